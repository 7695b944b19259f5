#include "dashboard/dashboard_gfx/cylinder/cylinder_pass.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <cstdio>

#include <fmt/format.h>

#include "base/panic.hpp"
#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_gfx/cards/deck_cards.hpp"
#include "dashboard/dashboard_gfx/cards/deck_snapshot.hpp"
#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"
#include "dashboard/dashboard_gfx/direct/panel_direct.hpp"
#include "dashboard/dashboard_gfx/lib/cylinder_geometry.hpp"
#include "dashboard/dashboard_gfx/lib/ghost_panel.hpp"
#include "dashboard/dashboard_gfx/lib/no_glyphs.hpp"
#include "dashboard/dashboard_gfx/lib/preview_pictures.hpp"
#include "dashboard/dashboard_gfx/lib/panel_bodies.hpp"
#include "dashboard/dashboard_gfx/lib/panel_textures.hpp"
#include "dashboard/dashboard_gfx/direct/flat_slot.hpp"
#include "dashboard/dashboard/budget/frame_budget.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"
#include "dashboard/dashboard_gfx/diag/terminal_line.hpp"
#include "paint/render_core/renderers.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell_gfx/gpu.hpp"

namespace velmar::dashboard_gfx {
namespace {

// A record drawn straight from its ops: its content at the density it was encoded at.
RecordSummary direct_extent(std::uint64_t panel_id, std::uint64_t generation, float width, float height, float density) {
    return {.panel_id = panel_id,
            .generation = generation,
            .width = static_cast<std::uint32_t>(std::lround(width * density)),
            .height = static_cast<std::uint32_t>(std::lround(height * density)),
            .density = density};
}
RecordSummary direct_extent(std::uint64_t panel_id, std::uint64_t generation, const Retained& record, float density) {
    return direct_extent(panel_id, generation, record.content_width, record.content_height, density);
}

// A page that carries lists of its own above its content: its late layer.
bool has_late_content(const Retained& page) {
    return !page.overlay_rects.empty() || !page.overlay_glyphs.empty() || !page.overlay_ops.empty();
}

float presence_at(const dashboard::Blend& blend, double t_ms) {
    return blend.present() ? std::clamp(dashboard::scene_blend_value(blend, t_ms), 0.0f, 1.0f) : 1.0f;
}

// From when on a panel's fade and pills hold still: its facts taken then hold as long as it does.
double facts_settle_ms(const dashboard::ScenePanel& panel) {
    const dashboard::Blend& presence = panel.presence;
    const bool still = !presence.present() || presence.from == presence.to || presence.duration_ms <= 0.0;
    const double faded = still ? -std::numeric_limits<double>::infinity() : presence.start_ms + presence.duration_ms;
    return std::max({faded, dashboard::approach_end_ms(panel.pill_a), dashboard::approach_end_ms(panel.pill_b)});
}

bool faces(const dashboard::Pose& pose, const dashboard::Vec3& eye) {
    const dashboard::Vec3 normal = dashboard::rotate(pose.rotation, {0.0f, 0.0f, 1.0f});
    const dashboard::Vec3& at = pose.position;
    return normal.x * (eye.x - at.x) + normal.y * (eye.y - at.y) + normal.z * (eye.z - at.z) > 0.0f;
}

// Texels for `content` px at `density`, whole 256s, within `cap`.
std::uint32_t kept_texels(float content, float density, std::uint32_t cap) {
    const auto texels = static_cast<std::uint32_t>(std::max(content * density, 1.0f));
    return std::min((texels + 255u) / 256u * 256u, cap);
}

// A turning ring keeps textures for this many of its nearest panels, facing or turned away; the
// rest (a ring of thousands) draw their records.
constexpr std::size_t kKeptPictures = 8;
constexpr std::size_t kKeptStepsPerFrame = 1;
// How long a frame read back waits for the glyphs a kept texture's raster asked for.
constexpr std::chrono::milliseconds kGlyphPatience{2000};

// Below this many device pixels of body height a panel shows nothing of its record's detail (its
// text is under a pixel): it is drawn in one of the frame's batches, in its record's tone.
constexpr float kBatchedPanelPx = 16.0f;

// Whether a panel whole on screen (at full presence) and `screen_scale` of its content's size
// there is drawn in its tone.
bool drawn_in_tone(float presence, float screen_scale, float scale, float content_height) {
    return presence >= 1.0f && screen_scale * scale * content_height < kBatchedPanelPx;
}

}  // namespace

dashboard::Mat4 pose_model(const dashboard::Pose& pose) {
    const dashboard::Quat& q = pose.rotation;
    dashboard::Mat4 model = dashboard::Mat4::identity();
    auto& m = model.m;
    m[0] = 1 - 2 * (q.y * q.y + q.z * q.z), m[1] = 2 * (q.x * q.y + q.z * q.w), m[2] = 2 * (q.x * q.z - q.y * q.w);
    m[4] = 2 * (q.x * q.y - q.z * q.w), m[5] = 1 - 2 * (q.x * q.x + q.z * q.z), m[6] = 2 * (q.y * q.z + q.x * q.w);
    m[8] = 2 * (q.x * q.z + q.y * q.w), m[9] = 2 * (q.y * q.z - q.x * q.w), m[10] = 1 - 2 * (q.x * q.x + q.y * q.y);
    m[12] = pose.position.x, m[13] = pose.position.y, m[14] = pose.position.z;
    return model;
}

namespace {
// The ring's turning speed at t (radians a second): its steady speed once settled, else easing
// toward it from the speed it was given.
float orbit_velocity(const dashboard::Orbit& orbit, double t_ms) {
    const bool settled = !(orbit.epsilon < std::fabs(orbit.velocity - orbit.steady) && t_ms < dashboard::orbit_settle_ms(orbit));
    if (settled) return orbit.steady;
    const double age_s = std::max((t_ms - orbit.start_ms) / 1000.0, 0.0);
    return orbit.steady + (orbit.velocity - orbit.steady) * std::exp(-orbit.friction * static_cast<float>(age_s));
}
}  // namespace

void back_to_front(const dashboard::Mat4& view, const std::vector<dashboard::Pose>& poses, std::vector<float>& depth,
                   std::vector<std::size_t>& order) {
    depth.resize(poses.size());
    for (std::size_t index = 0; index < poses.size(); ++index) {
        const dashboard::Vec3& p = poses[index].position;
        depth[index] = view.at(2, 0) * p.x + view.at(2, 1) * p.y + view.at(2, 2) * p.z + view.at(2, 3);
    }
    order.resize(poses.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // View space looks down -z: the most negative z is the farthest. Ties keep ring order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
}

std::vector<std::size_t> back_to_front(const dashboard::Mat4& view, const std::vector<dashboard::Pose>& poses) {
    std::vector<float> depth;
    std::vector<std::size_t> order;
    back_to_front(view, poses, depth, order);
    return order;
}

struct VignetteSheet::PanelGpu {
    PanelDirect layer;
    PanelDirect caption;  // the band's title, when the scene carries it
    UniBuffer body{"cylinder body uni"};
    UniBuffer band{"cylinder band uni"};
    UniBuffer halo{"cylinder halo uni"};
    // The pill over the panel: its plate, title and close cell records on uniforms of their
    // own, and the outline round the plate.
    PanelDirect plate, title, cell;
    UniBuffer plate_uni{"cylinder pill uni"}, title_uni{"cylinder pill text uni"}, cell_uni{"cylinder label uni"};
    UniBuffer outline{"cylinder pill outline uni"};
    bool pill = false, cell_shown = false;  // this frame's
    std::unique_ptr<PanelTextures> picture;  // the picture path's raster, or a turning ring's kept texture
    bool kept = false;  // this frame's body comes from the kept texture of its record
    // The kept texture missed images (asked for at the raster) of this image generation: it is
    // rastered again once the stage's generation moves on.
    std::optional<std::uint64_t> kept_missed;
    float hover = 0.0f;  // this frame's halo strength
    // This frame's: the records drawn (no body record for a panel turned away), facing and opacity.
    std::shared_ptr<const Retained> record, caption_record;
    std::uint64_t seen_in = 0;  // the last ring pass that drew the panel
    bool facing = true;
    bool opaque = true;
    // A panel a few pixels tall goes into the frame's batches, in the tone of the record it
    // shows (kept with that record's generation).
    bool batched = false;
    std::optional<std::pair<std::uint64_t, std::array<float, 3>>> tone;
};

VignetteSheet::PanelGpu& VignetteSheet::panel_gpu(std::size_t index, std::uint64_t id) {
    if (panel_at_.size() <= index) panel_at_.resize(index + 1);
    PanelAt& at = panel_at_[index];
    if (at.gpu == nullptr || at.id != id) {
        std::unique_ptr<PanelGpu>& entry = panels_[id];
        if (!entry) entry = std::make_unique<PanelGpu>();
        at = PanelAt{.id = id, .gpu = entry.get()};
    }
    return *at.gpu;
}

std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> VignetteSheet::picture_sizes() {
    std::sort(pictured_ids_.begin(), pictured_ids_.end());
    pictured_ids_.erase(std::unique(pictured_ids_.begin(), pictured_ids_.end()), pictured_ids_.end());
    std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> sizes;
    std::erase_if(pictured_ids_, [&](std::uint64_t id) {
        const auto found = panels_.find(id);
        if (found == panels_.end() || !found->second->picture) return true;
        const PanelTextures& set = *found->second->picture;
        const auto [width, height] = set.drawn_size();
        sizes.emplace_back(width, height, set.drawn_scale() > 1.0f);
        return false;
    });
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

VignetteSheet::VignetteSheet() = default;
VignetteSheet::~VignetteSheet() {
    if (backdrop_.texture) glDeleteTextures(1, &backdrop_.texture);
}

namespace {

float dot_self(const dashboard::Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The bound target's first colour attachment when the backdrop's samples can be copied into it: a
// texture (multisampled, or plain on a software renderer's single-sampled target), on a context
// with image copies; its name, sample count (0 for a plain texture) and format.
struct CopyTarget {
    GLuint name = 0;
    GLint samples = 0;
    std::uint32_t format = 0;
};

GLenum texture_kind(GLint samples) { return samples > 0 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D; }
GLenum texture_binding(GLint samples) { return samples > 0 ? GL_TEXTURE_BINDING_2D_MULTISAMPLE : GL_TEXTURE_BINDING_2D; }

std::optional<CopyTarget> copy_target() {
    static const bool copies = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    if (!copies || glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) return std::nullopt;
    // The window's own buffers (a moving frame drawn straight into them) are no texture to copy.
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer == 0) return std::nullopt;
    GLint type = 0, name = 0, samples = 0, encoding = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_TEXTURE) return std::nullopt;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING,
                                          &encoding);
    glGetIntegerv(GL_SAMPLES, &samples);
    if (name == 0 || samples == 1) return std::nullopt;
    // The kept texture is made in the target's own format; only the window's two are copied.
    GLint bound = 0, format = 0;
    const GLenum kind = texture_kind(samples);
    glGetIntegerv(texture_binding(samples), &bound);
    glBindTexture(kind, static_cast<GLuint>(name));
    glGetTexLevelParameteriv(kind, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(kind, static_cast<GLuint>(bound));
    const GLint expected = encoding == GL_SRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    if (format != expected) return std::nullopt;
    return CopyTarget{static_cast<GLuint>(name), samples, static_cast<std::uint32_t>(format)};
}

void copy_whole(GLuint from, GLuint to, GLint samples, PixelSize size) {
    const GLenum kind = texture_kind(samples);
    glCopyImageSubData(from, kind, 0, 0, 0, 0, to, kind, 0, 0, 0, 0,
                       static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), 1);
}

}  // namespace

CylinderColours cylinder_colours(const std::array<float, 3>& clear, const dashboard::StageLook& look) {
    CylinderColours colours;
    colours.stage = clear;
    colours.dock_ground = clear;
    // A panel's back and its band take the ring bar's tone of the viewer's look.
    if (const auto& bar = look.colours[0]; bar[3] > 0.0f) colours.card = {bar[0], bar[1], bar[2]};
    if (const auto& accent = look.colours[3]; accent[3] > 0.0f) colours.halo = {accent[0], accent[1], accent[2]};
    if (const auto& tint = look.vignette_tint; tint[3] > 0.0f)
        colours.vignette_tint = {tint[0], tint[1], tint[2]};
    else
        colours.vignette_tint = {clear[0] * 0.35f, clear[1] * 0.35f, clear[2] * 0.35f};
    return colours;
}

float VignetteSheet::backdrop_strength(const dashboard::Scene& scene, double t_ms) {
    // The backdrop gives way as a zoom brings a panel in to fill the view.
    const dashboard::SelMotion& zoom = scene.motion.sel;
    return zoom.present() ? 1.0f - std::clamp(dashboard::scene_blend_value(zoom.blend, t_ms), 0.0f, 1.0f) : 1.0f;
}

std::array<float, 8> VignetteSheet::backdrop_tone(const CylinderColours& colours, float strength) {
    return {strength, colours.vignette_tint[0], colours.vignette_tint[1], colours.vignette_tint[2], colours.stage[0],
            colours.stage[1], colours.stage[2], 0.0f};
}

bool VignetteSheet::backdrop_covers(const StageRenderer& stage, const dashboard::Scene& scene, double t_ms) {
    return !stage.ab_skips.novignette && backdrop_strength(scene, t_ms) >= 1.0f;
}

bool VignetteSheet::copy_backdrop(const StageRenderer& stage, PixelSize target, const CylinderColours& colours,
                                 const dashboard::Scene& scene, double t_ms) {
    backdrop_copied_ = false;
    const float strength = backdrop_strength(scene, t_ms);
    if (stage.ab_skips.novignette || !backdrop_.texture || strength <= 0.001f) return false;
    const std::optional<CopyTarget> into = copy_target();
    if (!into || backdrop_.width != target.width || backdrop_.height != target.height || backdrop_.format != into->format ||
        backdrop_.samples != into->samples || backdrop_.tone != backdrop_tone(colours, strength))
        return false;
    copy_whole(backdrop_.texture, into->name, into->samples, target);
    backdrop_copied_ = true;
    return true;
}

std::uint32_t VignetteSheet::vignette_uniform(const std::array<float, 8>& tone) {
    if (!vignette_) {
        vignette_ = std::make_unique<UniBuffer>("vignette uni");
        glBindBuffer(GL_UNIFORM_BUFFER, vignette_->id());
        glBufferData(GL_UNIFORM_BUFFER, sizeof(float) * tone.size(), nullptr, GL_DYNAMIC_DRAW);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, vignette_->id());
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(float) * tone.size(), tone.data());
    return vignette_->id();
}

bool VignetteSheet::backdrop_waits(float strength) const {
    if (strength < 1.0f || backdrop_copied_) return false;
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer == 0;
}

void VignetteSheet::draw_backdrop_behind(StageRenderer& stage, PixelSize target, const std::array<float, 8>& tone) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    stage.draw_vignette_behind(vignette_uniform(tone));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void VignetteSheet::backdrop_seen(PixelSize target, const std::array<float, 8>& tone) {
    std::optional<CopyTarget> from = copy_target();
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // Drawn straight into the window, the frame stands for the window's samples, which its first
    // frame drawn whole goes into.
    if (!from && framebuffer == 0 && glIsEnabled(GL_SCISSOR_TEST) == GL_FALSE)
        from = CopyTarget{0, ui_shell_gfx::kMsaaSamples, GL_SRGB8_ALPHA8};
    if (!from || tone[0] != 1.0f) return;
    const Backdrop seen{0, target.width, target.height, from->format, from->samples, tone};
    if (backdrop_.width == seen.width && backdrop_.height == seen.height && backdrop_.format == seen.format &&
        backdrop_.samples == seen.samples && backdrop_.tone == seen.tone)
        return;
    if (backdrop_.texture) glDeleteTextures(1, &backdrop_.texture);
    backdrop_ = seen;
}

void VignetteSheet::draw_backdrop(StageRenderer& stage, PixelSize target, const std::array<float, 8>& tone) {
    if (std::exchange(backdrop_copied_, false)) {
        stage.use_vignette_state();  // the state the drawn vignette would leave
        return;
    }
    stage.draw_vignette(vignette_uniform(tone), tone[0] >= 1.0f);
    // A whole target's vignette at full strength is kept for the frames after it (a zoom's
    // fading one changes every frame).
    const std::optional<CopyTarget> from = copy_target();
    if (!from || tone[0] != 1.0f) return;
    // Kept from the second frame that draws it alike: a software renderer fills every sample of
    // the new texture, which the window's first frame (and each frame of a resize) would pay for
    // a copy it may never use.
    const bool seen = backdrop_.width == target.width && backdrop_.height == target.height &&
                      backdrop_.format == from->format && backdrop_.samples == from->samples && backdrop_.tone == tone;
    if (backdrop_.texture) glDeleteTextures(1, &backdrop_.texture);
    backdrop_ = {};
    if (!seen) {
        backdrop_ = {0, target.width, target.height, from->format, from->samples, tone};
        return;
    }
    GLint bound = 0;
    const GLenum kind = texture_kind(from->samples);
    glGetIntegerv(texture_binding(from->samples), &bound);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(kind, texture);
    const auto width = static_cast<GLsizei>(target.width), height = static_cast<GLsizei>(target.height);
    if (from->samples > 0) {
        glTexImage2DMultisample(kind, from->samples, from->format, width, height, GL_TRUE);
    } else {
        glTexImage2D(kind, 0, static_cast<GLint>(from->format), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(kind, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glBindTexture(kind, static_cast<GLuint>(bound));
    copy_whole(from->name, texture, from->samples, target);
    backdrop_ = {texture, target.width, target.height, from->format, from->samples, tone};
}

std::optional<TargetCover> StageRenderer::frame_cover(const dashboard::Scene& scene, PixelSize target, float scale,
                                                      double t_ms) const {
    if (!scene.cover || scene.kind != dashboard::SceneKind::kStaged) return std::nullopt;
    const dashboard::SceneCover& cover = *scene.cover;
    if (!scene.panels.empty() || scene.ghost || !scene.item_rasters.empty() || (scene.deck && !scene.deck->cards.empty()))
        return std::nullopt;
    if (cover.colour[3] < 1.0f || !VignetteSheet::backdrop_covers(*this, scene, t_ms)) return std::nullopt;
    for (const dashboard::LayerRaster& layer : scene.label_rasters) {
        if (layer.key <= cover.key || layer.key >= kOverlayKinds) continue;
        const std::shared_ptr<const Retained> record = dashboard::record_of(layer.raster);
        if (record && (!record->over_rects.empty() || !record->glyphs.empty() || !record->ops.empty())) return std::nullopt;
    }
    // A box off whole pixels would leave its edge pixels to the samples it covers in part.
    const float edges[] = {cover.rect.x * scale, cover.rect.y * scale, (cover.rect.x + cover.rect.width) * scale,
                           (cover.rect.y + cover.rect.height) * scale};
    for (const float edge : edges)
        if (!std::isfinite(edge) || std::abs(edge - std::round(edge)) > 1e-3f) return std::nullopt;
    const auto width = static_cast<std::int32_t>(target.width), height = static_cast<std::int32_t>(target.height);
    const auto pixel = [](float edge, std::int32_t high) {
        return static_cast<std::int32_t>(std::clamp(std::round(edge), 0.0f, static_cast<float>(high)));
    };
    const std::int32_t left = pixel(edges[0], width), top = pixel(edges[1], height);
    const std::int32_t right = pixel(edges[2], width), bottom = pixel(edges[3], height);
    if (right <= left || bottom <= top) return std::nullopt;
    return TargetCover{{left, height - bottom, right - left, bottom - top}, cover.colour};
}

StageReport StageRenderer::draw_frame(VignetteSheet& sheet, const dashboard::Scene& scene, const DirectPass& pass,
                                      PixelSize target, float scale, double t_ms, const CylinderColours& colours,
                                      std::optional<PixelRect> hole) {
    StageRenderer& stage = *this;
    StageReport report;
    // The scene's stage starts a top bar above the panels' stage; the content rectangle is the
    // panels' stage itself.
    const dashboard::StageRect outer{scene.look.stage.x, scene.look.stage.y, scene.look.stage.width,
                                     scene.look.stage.height + kTopBar};
    const StageGeometry geometry = stage_geometry(outer, scale, target);
    StageDraw draw{scene, pass, target, scale, t_ms, colours, outer, geometry, std::nullopt};
    stage.begin_raster_slots();

    // A pooled raster target stays while a panel raster of its size and scale class or a preview
    // of its size needs it (previews raster at scale 1, so only a target of scale up to 1 serves
    // them), or while it was used lately and fits the frame's reserve.
    const auto sizes = sheet.picture_sizes();
    stage.prune_msaa_rasters([&](const MsaaRaster& raster) {
        const auto same_size = [&](const PanelTextures& set) {
            const auto [width, height] = set.drawn_size();
            return width == raster.width && height == raster.height;
        };
        for (const auto& [width, height, supersampled] : sizes)
            if (width == raster.width && height == raster.height && supersampled == (raster.scale > 1.0f)) return true;
        if (raster.scale <= 1.0f)
            for (const auto& [id, set] : stage.previews())
                if (set && same_size(*set)) return true;
        return false;
    }, sheet.picture_path, sheet.raster_reserve);

    // The browser's previews, rastered whenever their records change, whatever the ring shows.
    if (!sheet.previews_) sheet.previews_ = std::make_unique<PreviewRasters>();
    report.pending = sheet.previews_->raster(scene.item_rasters, stage, pass);
    stage.preview_rasters += sheet.previews_->rastered();
    if (sheet.previews_->rastered() > 0)
        for (const dashboard::ItemRaster& item : scene.item_rasters) report.preview_ids.push_back(item.dashboard_id);
    for (const dashboard::ItemRaster& item : scene.item_rasters) {
        const auto found = stage.previews().find(item.dashboard_id);
        if (found == stage.previews().end() || !found->second) continue;
        const PanelTextures& set = *found->second;
        RecordSummary preview{item.dashboard_id, set.raster_key, set.width(), set.height(), set.content_scale(),
                              !set.holds_picture(), set.holds_picture(), set.has_pending()};
        preview.next_width = set.drawn_size()[0];
        preview.next_height = set.drawn_size()[1];
        preview.raster_ms = set.last_raster_ms;
        report.previews.push_back(preview);
    }

    // The deck's changed pages go into their textures before the stage is drawn.
    report.pending = sheet.record_deck(scene, stage, scale) || report.pending;

    // A dashboard docked flat shows its page 1:1 in window coordinates, without the ring. The
    // chrome base (kind 0) comes first in the overlay's order, so it lies under the page; over
    // the ring it is drawn with the rest of the overlay. The page goes before the deck: a
    // dashboard stays docked while the deck shows a page over it.
    const std::shared_ptr<const Retained> flat_page =
        scene.kind == dashboard::SceneKind::kFlat ? dashboard::record_of(scene.surface.surface) : nullptr;

    if (hole) {
        // Round a cover only: each piece of the target outside it in turn, under its scissor, gets
        // the backdrop at full strength and the layers, as a whole frame draws them there
        // (frame_cover found nothing else to draw). The backdrop is not kept from this frame (its
        // samples under the cover stay undrawn), but counts as drawn alike: the next whole
        // frame keeps it, as it would after a whole first frame.
        sheet.backdrop_copied_ = false;
        const std::array<float, 8> tone = sheet.backdrop_tone(colours, sheet.backdrop_strength(scene, t_ms));
        sheet.backdrop_seen(target, tone);
        const auto width = static_cast<std::int32_t>(target.width), height = static_cast<std::int32_t>(target.height);
        for (const ui_shell_gfx::ChangedBox& piece :
             ui_shell_gfx::boxes_around({hole->x, hole->y, hole->width, hole->height}, width, height)) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(piece.x, piece.y, piece.width, piece.height);
            glViewport(0, 0, width, height);
            stage.draw_vignette(sheet.vignette_uniform(tone), true);
            glClearDepth(1.0);
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_POLYGON_OFFSET_FILL);
            sheet.draw_overlay(scene, stage, target, scale, t_ms, colours.stage, outer, report, true);
        }
        glDisable(GL_SCISSOR_TEST);
        return report;
    }

    // The backdrop: the stage tone deepening toward the edges, over the whole target. Drawn
    // straight into the window at full strength, a turning ring's frame draws it after the
    // ring's opaque parts instead, so that the pixels they cover are filled once (a software
    // renderer shades each of them).
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    if (const float strength = sheet.backdrop_strength(scene, t_ms); !stage.ab_skips.novignette && strength > 0.001f) {
        if (!flat_page && sheet.backdrop_waits(strength))
            draw.backdrop_behind = sheet.backdrop_tone(colours, strength);
        else
            sheet.draw_backdrop(stage, target, sheet.backdrop_tone(colours, strength));
    }
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (flat_page) {
        report.pending = sheet.draw_layers(scene, stage, target, scale, 0, 0) || report.pending;
        glClear(GL_DEPTH_BUFFER_BIT);
        {
            const std::shared_ptr<const Retained>& page = flat_page;
            if (!sheet.flat_) sheet.flat_ = std::make_unique<PanelBodies>();
            const auto [clip_x, clip_y, clip_w, clip_h] = flat_scissor(outer, scale, target);
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(clip_x), static_cast<GLint>(target.height - clip_y - clip_h),
                      static_cast<GLsizei>(clip_w), static_cast<GLsizei>(clip_h));
            // The layers below (the top bar with the dashboard's title) may still wait for glyphs.
            report.pending = sheet.flat_->draw_window_record(scene.flat_panel_id, *page, stage,
                                                             static_cast<float>(target.width) / scale,
                                                             static_cast<float>(target.height) / scale, scale) ||
                             report.pending;
            // What the page carries above its content (the path labels) goes over it, then its
            // highlights.
            prepare_late_layer(sheet, draw);
            if (has_late_content(*page)) {
                if (!sheet.flat_overlay_) sheet.flat_overlay_ = std::make_unique<PanelBodies>();
                glClear(GL_DEPTH_BUFFER_BIT);
                report.pending = sheet.flat_overlay_->draw_window_record(scene.flat_panel_id, *sheet.overlay_, stage,
                                                                         static_cast<float>(target.width) / scale,
                                                                         static_cast<float>(target.height) / scale,
                                                                         scale) ||
                                 report.pending;
            }
            sheet.draw_highlights(scene, target);
            glDisable(GL_SCISSOR_TEST);
            report.drawn = 1;
            report.records.push_back(direct_extent(scene.flat_panel_id, page->generation, *page, scale));
            sheet.draw_overlay(scene, stage, target, scale, t_ms, colours.stage, outer, report, false);
            return report;
        }
    }
    draw_cylinder(sheet, draw, report);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    sheet.draw_overlay(scene, stage, target, scale, t_ms, colours.stage, outer, report, true);
    return report;
}

void VignetteSheet::draw_overlay(const dashboard::Scene& scene, StageRenderer& stage, PixelSize target, float scale,
                                 double t_ms, const std::array<float, 3>& clear, const dashboard::StageRect& viewer,
                                 StageReport& report, bool with_base) {
    if (pass_stamp) pass_stamp(PassMark::kOverlayBegins);
    if (with_base) report.pending = draw_layers(scene, stage, target, scale, 0, 0) || report.pending;
    draw_deck(scene, stage, target, scale, t_ms, clear, viewer);
    report.pending = draw_layers(scene, stage, target, scale, 3, kOverlayKinds - 1) || report.pending;
    if (pass_stamp) pass_stamp(PassMark::kOverlayEnds);
}

void StageRenderer::draw_cylinder(VignetteSheet& sheet, const StageDraw& draw, StageReport& report) {
    using PanelGpu = VignetteSheet::PanelGpu;
    StageRenderer& stage = *this;
    const dashboard::Scene& scene = draw.scene;
    const dashboard::StageLook& look = scene.look;
    const DirectPass& pass = draw.pass;
    const PixelSize target = draw.target;
    const float scale = draw.scale;
    const double t_ms = draw.t_ms;
    const CylinderColours& colours = draw.colours;
    const StageGeometry& geometry = draw.geometry;
    const Box& content = geometry.content;
    // The camera sees the whole stage, its top bar included: a panel landed flat puts its body
    // where the docked page lies and its own bar under the top bar.
    const Box view{draw.outer.x, draw.outer.y, draw.outer.width, draw.outer.height};
    const GLint view_x = geometry.viewport_x, view_w = static_cast<GLint>(geometry.viewport_width);
    const GLint view_h = static_cast<GLint>(geometry.viewport_height);
    const GLint view_y = static_cast<GLint>(target.height) - geometry.viewport_y - view_h;

    // The ghost pane stands in the slot after the last panel while the viewer offers it.
    std::optional<dashboard::Pose> ghost_pose;
    if (scene.ghost && scene.ghost->blend.present()) ghost_pose = dashboard::ghost_pose_at(scene.motion, t_ms);
    if (ghost_pose && !sheet.raster_ghost(scene, stage, content, scale, colours)) ghost_pose.reset();
    glViewport(view_x, view_y, view_w, view_h);

    VignetteSheet::Scratch& scratch = sheet.scratch_;
    // A ring that batched panels last frame is large: what the frame drew so far (the clears, the
    // backdrop) goes to the raster now, which a software renderer's raster threads then work on
    // while this thread walks the ring, instead of after the last draw.
    if (!scratch.batch.empty()) glFlush();
    std::vector<dashboard::Pose>& poses = scratch.poses;
    poses.resize(scene.panels.size());
    for (std::size_t index = 0; index < scene.panels.size(); ++index)
        poses[index] = dashboard::panel_pose_at(scene.motion, index, t_ms);
    // The camera stays on its orbit. A selected panel flies to it and lands flat, filling the
    // view, while the rest recede; while the docked view switches dashboards the panel it leaves
    // stands landed just in front of the one it lands on and fades.
    float focus = 0.0f;
    std::optional<std::size_t> focused, leaving;
    float handing = 0.0f;  // the switch's progress: the leaving panel's fade
    const dashboard::CameraRig rig = dashboard::camera_rig_at(scene.motion, t_ms);
    const dashboard::SelMotion& sel = scene.motion.sel;
    if (sel.present() && sel.sel_panel < poses.size()) {
        focused = static_cast<std::size_t>(sel.sel_panel);
        focus = std::clamp(dashboard::scene_blend_value(sel.blend, t_ms), 0.0f, 1.0f);
    }
    if (const dashboard::FlipMotion& flip = scene.motion.flip; flip.present()) {
        const auto from = std::find_if(scene.panels.begin(), scene.panels.end(),
                                       [&](const dashboard::ScenePanel& panel) { return panel.id == flip.from_panel; });
        if (from != scene.panels.end() && static_cast<std::size_t>(from - scene.panels.begin()) != focused) {
            leaving = static_cast<std::size_t>(from - scene.panels.begin());
            handing = std::clamp(dashboard::scene_blend_value(flip.blend, t_ms), 0.0f, 1.0f);
        }
    }
    // How far from the centre the ring reaches: its farthest panel's centre, then a body and its
    // band beyond it in any direction.
    float reach = 0.0f;
    for (const dashboard::Pose& pose : poses) reach = std::max(reach, dot_self(pose.position));
    if (const std::optional<dashboard::Pose> ghost = dashboard::ghost_pose_at(scene.motion, t_ms))
        reach = std::max(reach, dot_self(ghost->position));
    reach = std::sqrt(reach) + dashboard::kPanelWidth + geometry.body_height + geometry.band_height;
    const dashboard::Camera camera = dashboard::camera_from_rig(rig, view.x, view.y, view.w, view.h, reach);
    const dashboard::Mat4 view_projection = camera.projection * camera.view;
    const float radius = std::max(dashboard::cylinder_radius_at(scene.motion, t_ms), 0.05f);
    const float curve = std::clamp(dashboard::scene_blend_value(scene.motion.curve, t_ms), 0.0f, 1.0f) *
                        dashboard::curve_scale_at(scene.motion, t_ms);
    // Each panel's share of the flight (0 at rest) and its scale; a landed panel of the direct
    // path sits on whole pixels.
    std::vector<float>& along = scratch.along;
    std::vector<float>& flight_scale = scratch.flight_scale;
    along.assign(poses.size(), 0.0f);
    flight_scale.assign(poses.size(), 1.0f);
    for (std::size_t index = 0; index < poses.size(); ++index) {
        if (leaving == index) along[index] = 1.0f;
        else if (focused == index) along[index] = focus;
        if (along[index] <= 0.0f) continue;
        PanelFlight flight = flight_pose(poses[index], camera, along[index], leaving == index ? 0.005f : 0.0f, view);
        if (along[index] >= 0.999999f && !sheet.picture_path)
            flight.pose.position = snap_landing(flight, camera, view, geometry.body_height, scale);
        poses[index] = flight.pose;
        flight_scale[index] = flight.scale;
    }
    const bool light = light_stage(colours.stage);
    // Behind every panel the stage: from the dock ground toward the stage tone as a zoom recedes.
    const auto& ground = colours.dock_ground;
    const auto& tone = colours.stage;
    const std::array<float, 4> behind =
        dashboard::mix_colour({ground[0], ground[1], ground[2], 1.0f}, {tone[0], tone[1], tone[2], 1.0f}, 1.0f - focus);
    const std::array<float, 3> stage_colour{behind[0], behind[1], behind[2]};

    StageAtlas glyphs(stage);
    DirectAtlas& atlas = glyphs.atlas;
    const AtlasPages& pages = glyphs.pages;

    // A panel's set is kept while the ring still lists it: each pass stamps the sets it draws,
    // and the sets are walked for the stale ones only when fewer were stamped than are kept.
    const std::uint64_t ring_pass = ++sheet.ring_passes_;
    std::size_t stamped = 0;
    const bool picture = sheet.picture_path && glyphs.slot;
    if (picture) {
        report.pending =
            sheet.raster_panels(scene, stage, pass, poses, camera.eye, focused, scale, t_ms) || report.pending;
        glViewport(view_x, view_y, view_w, view_h);  // the rasters drew into their own targets
    }
    // Each panel's uniforms and direct caches first; the drawing follows in the pass's order.
    back_to_front(camera.view, poses, scratch.depth, scratch.order);
    const std::vector<std::size_t>& order = scratch.order;
    // A frame that only turns the ring draws each facing panel's body from a kept texture of its
    // record instead of the record's grounds, rects and text: on a software renderer each layer
    // costs its pixels at every sample, and the record does not change while the ring turns.
    // The textures are sized from the largest scale a ring panel shows at (at the ring's point
    // nearest the camera); a camera that close shows panels above 1:1, and those frames, like
    // the ones that zoom, land or switch, draw the records.
    const float kept_scale =
        std::ceil(screen_scale(geometry.units_per_px, std::max(rig.distance - radius, 0.1f), view.h, 1.0f) * 16.0f) /
        16.0f;
    const bool turning = !picture && glyphs.slot && !sel.present() && !scene.motion.flip.present() &&
                         dashboard::orbit_spinning(scene.motion.orbit, t_ms) && kept_scale <= 1.0f;
    if (turning) {
        report.rasters_in_flight =
            sheet.keep_turning_pictures(scene, stage, pass, poses, order, camera.eye, kept_scale,
                                        {geometry.units_per_px, view.h, content.h, scale, t_ms}) ||
            report.rasters_in_flight;
        glViewport(view_x, view_y, view_w, view_h);
    }
    const float on_screen = screen_scale(geometry.units_per_px, rig.distance, view.h, 1.0f);
    // A landed panel's glyphs sit on the screen's pixels from the stage's whole-pixel origin.
    const float origin_x = std::round(content.x * scale) / scale, origin_y = std::round(content.y * scale) / scale;
    std::uint64_t rebuilds = 0;
    std::vector<PanelGpu*>& drawn = scratch.drawn;
    drawn.assign(scene.panels.size(), nullptr);
    std::vector<VignetteSheet::PanelFrame>& frames = scratch.frame;
    frames.assign(scene.panels.size(), {});
    if (sheet.panel_at_.size() < scene.panels.size()) sheet.panel_at_.resize(scene.panels.size());
    // The batches' records go in nearest first, the order of this pass, and are turned round
    // before they are drawn.
    std::vector<BatchPanel>& batch = scratch.batch;
    batch.clear();
    // A batched panel wholly outside the view is left out of the batches: the GPU would clip
    // away each of its triangles. Its body and band lie within `batched_reach` of its centre (half
    // its width across, up to the band's top edge), bent or not.
    const ClipFaces view_faces = clip_faces(view_projection);
    const float batched_top = geometry.body_height / 2.0f + 18.0f * geometry.units_per_px + geometry.band_height / 2.0f;
    const float batched_reach = std::hypot(dashboard::kPanelWidth / 2.0f, batched_top);
    // What the batched panels share of their bodies' and bands' uniforms, from the first of them.
    Uni batch_body, batch_band;
    const bool far_skipped = stage.ab_skips.nofar;  // a measurement run (DASH_AB nofar)
    std::size_t unvisited = 0;  // batched panels whose sets this pass left alone
    std::vector<VignetteSheet::PanelFacts>& panel_facts = scratch.facts;
    panel_facts.resize(scene.panels.size());
    // The facts of a chunk of panels are worked out again only when the chunk changed (a write
    // gives it a new serial) or its fades and pills were still moving when they were last worked
    // out: a ring that turns at rest reads none of its panels here.
    std::vector<VignetteSheet::FactsKept>& kept_facts = scratch.facts_kept;
    kept_facts.resize(scene.panels.chunk_count());
    // A panel's record lies at the end of a chain (the raster's shared block, its content, the
    // record), cold for most of a large ring: each link is asked for a few panels ahead of its use.
    constexpr std::size_t kBlockAhead = 16, kContentAhead = 8, kRecordAhead = 8;
    for (std::size_t chunk = 0; chunk < kept_facts.size(); ++chunk) {
        VignetteSheet::FactsKept& kept = kept_facts[chunk];
        const std::uint64_t serial = scene.panels.chunk_serial(chunk);
        if (kept.serial == serial && kept.worked_ms >= kept.settled_ms && t_ms >= kept.settled_ms) continue;
        kept = {serial, t_ms, -std::numeric_limits<double>::infinity()};
        const std::size_t first = chunk * dashboard::ScenePanels::kChunk;
        const std::size_t end = first + scene.panels.chunk_size(chunk);
        for (std::size_t index = first; index < end; ++index) {
            if (index + kBlockAhead < end) __builtin_prefetch(scene.panels[index + kBlockAhead].content_raster.identity());
            if (index + kContentAhead < end)
                if (const dashboard::RasterContent* content = scene.panels[index + kContentAhead].content_raster.content())
                    __builtin_prefetch(content);
            const dashboard::ScenePanel& panel = scene.panels[index];
            VignetteSheet::PanelFacts& facts = panel_facts[index];
            facts.record = dashboard::record_in(panel.content_raster);
            facts.id = panel.id;
            facts.plain = panel.plain;
            facts.presence = presence_at(panel.presence, t_ms);
            facts.hover = std::clamp(dashboard::approach_value(panel.pill_b, t_ms), 0.0f, 1.0f);
            facts.pill = std::clamp(dashboard::approach_value(panel.pill_a, t_ms), 0.0f, 1.0f);
            facts.banded = panel.band_rasters.has_value();
            kept.settled_ms = std::max(kept.settled_ms, facts_settle_ms(panel));
        }
        for (std::size_t index = first; index < end; ++index) {
            if (index + kRecordAhead < end)
                if (const Retained* ahead = panel_facts[index + kRecordAhead].record) {
                    __builtin_prefetch(&ahead->content_width);
                    __builtin_prefetch(&ahead->background.back());
                }
            VignetteSheet::PanelFacts& facts = panel_facts[index];
            if (!facts.record) continue;
            facts.generation = facts.record->generation;
            facts.width = facts.record->content_width, facts.height = facts.record->content_height;
            facts.background = facts.record->background;
        }
    }
    // The walk's lists are read by depth, out of ring order: a panel's entries are asked for a few
    // panels ahead.
    constexpr std::ptrdiff_t kWalkAhead = 8;
    // Nearest first, so the frame's rebuilds go to the panels in front.
    for (auto near = order.rbegin(); near != order.rend(); ++near) {
        if (order.rend() - near > kWalkAhead) {
            const std::size_t ahead = near[kWalkAhead];
            __builtin_prefetch(&poses[ahead]);
            __builtin_prefetch(&panel_facts[ahead]);
            __builtin_prefetch(&sheet.panel_at_[ahead]);
        }
        const std::size_t index = *near;
        const dashboard::ScenePanel& panel = scene.panels[index];
        VignetteSheet::PanelFrame& frame = frames[index];

        // A panel turned away shows its plain back, not its record: the viewer records a panel
        // again only while it faces the eye, so the record a back would show is the one it had
        // when it last faced, with whatever status it showed then.
        const dashboard::Vec3 normal = dashboard::rotate(poses[index].rotation, {0.0f, 0.0f, 1.0f});
        const dashboard::Vec3& at = poses[index].position;
        const float toward_eye =
            normal.x * (camera.eye.x - at.x) + normal.y * (camera.eye.y - at.y) + normal.z * (camera.eye.z - at.z);
        frame.facing = toward_eye > 0.0f;
        const VignetteSheet::PanelFacts& facts = panel_facts[index];
        const Retained* const record = facts.record;
        const Retained* const shown_record = frame.facing ? record : nullptr;

        PanelLook panel_look;
        panel_look.radius = radius;
        // A flying panel straightens as it comes, so it lands flat; the rest recede as the zoom
        // runs.
        const bool flying = along[index] > 0.0f;
        panel_look.curve = curve * (1.0f - along[index]);
        panel_look.presence = facts.presence * (leaving == index ? 1.0f - handing : 1.0f);
        panel_look.dim = flying ? 0.0f : focus;
        panel_look.decoration = leaving == index ? 0.0f : focused == index ? 1.0f - focus : 1.0f;
        panel_look.stage_colour = stage_colour;
        // A panel without a record to draw (not recorded yet, or turned away) shows its own ground.
        panel_look.ground = shown_record           ? facts.background
                            : facts.plain[3] > 0.0f ? std::array<float, 3>{facts.plain[0], facts.plain[1], facts.plain[2]}
                                                    : colours.card;
        panel_look.card = colours.card;
        panel_look.dock_ground = colours.dock_ground;
        frame.opaque = panel_look.presence >= 1.0f && !(leaving && (leaving == index || focused == index));
        dashboard::Mat4 model = pose_model(poses[index]);
        for (std::size_t cell = 0; cell < 12; ++cell) model.m[cell] *= flight_scale[index];
        const dashboard::Vec3 to_eye{camera.eye.x - at.x, camera.eye.y - at.y, camera.eye.z - at.z};
        const float q = screen_scale(geometry.units_per_px,
                                     std::sqrt(to_eye.x * to_eye.x + to_eye.y * to_eye.y + to_eye.z * to_eye.z),
                                     view.h, flight_scale[index]);
        // Ladder glyphs at the panel's screen scale; a flying panel warms its exact glyphs, and
        // once it has landed flat one to one it draws them.
        EncodeParams params;
        params.exact = false;
        params.scale = q * scale;
        if (flying && std::fabs(panel_look.curve) < 0.0001f && std::fabs(q - 1.0f) <= 0.01f) {
            params.exact = true;
            params.origin_x = origin_x, params.origin_y = origin_y;
            params.scale = scale;
        } else if (flying) {
            params.warm = true;
            params.warm_offset_x = origin_x, params.warm_offset_y = origin_y;
            params.warm_scale = scale;
        }
        // Rungs and image sizes follow the panel's size on screen, so a zoom or a display scale
        // change moves them (and the rebuild cap then spreads the re-encodes over frames).
        params.image_scale = params.scale;
        const Box record_size{0, 0, record ? facts.width : content.w, record ? facts.height : content.h};
        // The batches are opaque and drawn ahead of the other panels: a panel that flies, hands
        // over or fades keeps draws of its own, in their place in the order.
        frame.batched =
            !picture && !flying && leaving != index && drawn_in_tone(panel_look.presence, q, scale, content.h);
        frame.hover = facts.hover;
        const float pill_shown = facts.pill;
        // Neither a pill nor a label cell shows below these: the placement is not worked out.
        const bool decorated = facts.banded && (pill_shown > 0.003f || frame.hover > 0.003f);

        // A batched panel without a halo or pill, batched last pass too, needs nothing of its set.
        VignetteSheet::PanelAt& known = sheet.panel_at_[index];
        const bool set_known = known.gpu != nullptr && known.id == facts.id;
        if (frame.batched && set_known && known.batched && frame.hover <= 0.003f && !decorated) {
            ++unvisited;
        } else {
            PanelGpu* const gpu = &sheet.panel_gpu(index, facts.id);
            if (gpu->seen_in != ring_pass) ++stamped;
            gpu->seen_in = ring_pass;
            drawn[index] = gpu;
        }
        VignetteSheet::PanelAt& found = sheet.panel_at_[index];
        PanelGpu* const gpu = drawn[index];
        if (gpu) {
            gpu->facing = frame.facing;
            // A batched panel draws nothing of its record but its tone: its set holds none.
            gpu->record = frame.facing && !frame.batched ? dashboard::record_of(panel.content_raster) : nullptr;
            gpu->opaque = frame.opaque;
            gpu->batched = frame.batched;
            gpu->hover = frame.hover;
            gpu->kept = !frame.batched && turning && gpu->record && gpu->picture && gpu->picture->holds_picture() &&
                        gpu->picture->raster_key == gpu->record->generation;
            frame.kept = gpu->kept;
        }
        found.batched = frame.batched;
        if (frame.batched) {
            if (gpu) gpu->caption_record = nullptr;
            if (shown_record) {
                // The tone kept beside the set, else the set's own (a panel that moved places).
                if (!found.toned || found.tone_generation != facts.generation) {
                    PanelGpu& owner = gpu ? *gpu : sheet.panel_gpu(index, facts.id);
                    if (!owner.tone || owner.tone->first != facts.generation)
                        owner.tone = std::pair{facts.generation, record_tone(*shown_record)};
                    VignetteSheet::PanelAt& again = sheet.panel_at_[index];
                    again.toned = true, again.tone_generation = owner.tone->first, again.tone = owner.tone->second;
                }
                panel_look.ground = sheet.panel_at_[index].tone;
                ++report.drawn;
                report.records.push_back(direct_extent(facts.id, facts.generation, facts.width, facts.height, params.scale));
            }
            const float distance = std::sqrt(to_eye.x * to_eye.x + to_eye.y * to_eye.y + to_eye.z * to_eye.z);
            if (!(far_skipped && !frame.facing) &&
                !outside_view(view_faces, at, batched_reach * flight_scale[index], distance)) {
                // Every batched panel is at full presence, neither flying nor handed over, so all
                // share these fields but the ground and the border's width.
                if (batch.empty()) {
                    batch_body = body_uniform({}, geometry, panel_look, {}, q, scale, record_size);
                    batch_band = band_uniform({}, geometry, panel_look, q, scale);
                }
                BatchPanel& entry = batch.emplace_back();
                const dashboard::Mat4 body_mvp = view_projection * model;
                const dashboard::Mat4 band_mvp = view_projection * band_model(model, geometry);
                std::copy(body_mvp.m.begin(), body_mvp.m.end(), entry.body_mvp);
                std::copy(band_mvp.m.begin(), band_mvp.m.end(), entry.band_mvp);
                std::copy(panel_look.ground.begin(), panel_look.ground.end(), entry.tone);
                entry.border = border_width(q, geometry.units_per_px);
            }
        } else {
            RasterSampling sampling;
            if ((picture || gpu->kept) && gpu->picture && gpu->picture->holds_picture()) {
                // The part of the texture the record was rastered into, at the scale the raster used.
                const PanelTextures& set = *gpu->picture;
                sampling = raster_sampling(set.width(), set.height(), set.content_scale(), scale,
                                           std::max(record_size.w, 1.0f), std::max(record_size.h, 1.0f));
            }
            Uni body = body_uniform(view_projection * model, geometry, panel_look, sampling, q, scale, record_size);
            // A raster's first content row is the texture's last: the body reads its rows downward
            // from there, however much of the texture the record filled.
            if (picture || gpu->kept) body.uv_rect[1] = 1.0f, body.uv_rect[2] = -sampling.v_scale;
            gpu->body.write(body);
            gpu->band.write(band_uniform(view_projection * band_model(model, geometry), geometry, panel_look, q, scale));

            if (gpu->record && (picture || gpu->kept)) {
                ++report.drawn;
                RecordSummary drawn_at = direct_extent(panel.id, gpu->record->generation, *gpu->record, scale);
                if (gpu->picture) {
                    const PanelTextures& set = *gpu->picture;
                    drawn_at.width = set.width();
                    drawn_at.height = set.height();
                    drawn_at.density = set.content_scale();
                    drawn_at.glass = !set.holds_picture();
                    drawn_at.picture = set.holds_picture();
                    drawn_at.retarget_pending = set.has_pending();
                    drawn_at.next_width = set.drawn_size()[0];
                    drawn_at.next_height = set.drawn_size()[1];
                    drawn_at.raster_ms = set.last_raster_ms;
                }
                report.records.push_back(drawn_at);
            } else if (gpu->record) {
                // At most `rebuild_cap` records are encoded again a frame; the rest keep their last
                // encoding and try again next frame.
                gpu->layer.set_uniform(gpu->body.id());
                const PrepareOutcome outcome = gpu->layer.prepare(*gpu->record, atlas, params, rebuilds < stage.rebuild_cap,
                                                                  stage.images(), stage.image_misses(),
                                                                  stage.image_generation());
                if (outcome == PrepareOutcome::kEncoded) {
                    ++rebuilds, ++report.encoded, ++stage.rebuilds;
                } else if (outcome == PrepareOutcome::kDeferred) {
                    ++stage.deferred;
                    ui_shell::perf_mark("rebuild.deferred", 1);
                }
                if (outcome == PrepareOutcome::kDeferred || gpu->layer.pending()) report.pending = true;
                ++report.drawn;
                // A deferred panel still shows the record it drew last.
                report.records.push_back(direct_extent(panel.id, gpu->layer.generation(), *gpu->record, params.scale));
            }
            // The band's title is recorded again whenever it changes, so every panel shows it.
            gpu->caption_record = dashboard::record_of(panel.preview_raster);
            if (gpu->caption_record) {
                gpu->caption.set_uniform(gpu->band.id());
                gpu->caption.prepare(*gpu->caption_record, atlas, params, true, stage.images(), stage.image_misses(),
                                     stage.image_generation());
                if (gpu->caption.pending()) report.pending = true;
            }
        }
        if (!gpu) continue;
        // The halo is a ring round the assembly: it reads the same from behind.
        if (frame.hover > 0.003f)
            gpu->halo.write(halo_uniform(view_projection, model, geometry, panel_look, q, frame.hover, focus, light,
                                         colours.halo));

        // The pill over the panel where the viewer's placement puts it, facing the camera.
        gpu->pill = gpu->cell_shown = false;
        if (decorated) {
            PillInputs pill;
            pill.layout = dashboard::scene_decorations(camera, poses[index], draw.outer, scale, panel.label_width,
                                                       look.panel_metrics);
            pill.content_width = panel.label_width;
            pill.content_height = 2.0f * look.panel_metrics.inner_margin + look.panel_metrics.line_height;
            pill.cell_side = look.panel_metrics.badge_size;
            pill.pill_size = look.panel_metrics.size_factor;
            pill.corner = look.pill_radius;
            pill.presence = panel_look.presence;
            pill.zoom = focus;
            pill.pill = pill_shown;
            pill.hover = frame.hover;
            pill.curve_factor = dashboard::curve_scale_at(scene.motion, t_ms);
            pill.alpha_floor = look.pill_alpha_floor;
            pill.light = light;
            pill.stage_colour = colours.stage;
            pill.halo = colours.halo;
            const PillUniforms uniforms = pill_uniforms(view_projection, pill, scale);
            EncodeParams at_label;
            at_label.exact = false;
            at_label.scale = pill.layout.content_scale * scale;
            at_label.image_scale = at_label.scale;
            const auto prepare = [&](PanelDirect& layer, UniBuffer& uniform, const Uni& values,
                                     const dashboard::RasterHandle& raster) {
                const std::shared_ptr<const Retained> record = dashboard::record_of(raster);
                if (!record) return false;
                uniform.write(values);
                layer.set_uniform(uniform.id());
                layer.prepare(*record, atlas, at_label, true, stage.images(), stage.image_misses(),
                              stage.image_generation());
                if (layer.pending()) report.pending = true;
                return true;
            };
            const auto& records = *panel.band_rasters;
            if (uniforms.pill) {
                gpu->pill = prepare(gpu->plate, gpu->plate_uni, uniforms.plate, records[0]) &&
                            prepare(gpu->title, gpu->title_uni, uniforms.title, records[1]);
                gpu->outline.write(uniforms.outline);
            }
            // The hovered panel's label cell shows only while the viewer's name labels are on.
            if (uniforms.cell && look.name_labels)
                gpu->cell_shown = prepare(gpu->cell, gpu->cell_uni, uniforms.cell_uni, records[2]);
        }
        frame.pill = gpu->pill, frame.cell_shown = gpu->cell_shown;
    }
    std::reverse(batch.begin(), batch.end());

    // The ghost's uniforms and label, prepared with the panels' before the ring's draws begin.
    const float shown = 1.0f - focus;
    const bool ghost_drawn = ghost_pose && shown > 0.003f;
    bool ghost_label_shown = false;
    std::optional<float> ghost_depth;
    if (ghost_drawn) {
        const dashboard::Mat4 model = pose_model(*ghost_pose);
        const dashboard::Vec3& at = ghost_pose->position;
        ghost_depth = camera.view.at(2, 0) * at.x + camera.view.at(2, 1) * at.y + camera.view.at(2, 2) * at.z +
                      camera.view.at(2, 3);
        PanelLook ghost_look;
        ghost_look.radius = radius;
        ghost_look.curve = curve;
        ghost_look.presence = shown;
        ghost_look.stage_colour = stage_colour;
        const GhostPanel& ghost = *sheet.ghost_;
        const float density = raster_scale(ghost.width(), ghost.height(), content.w, content.h, scale);
        const RasterSampling sampling{density, std::min(content.w * density / static_cast<float>(ghost.width()), 1.0f),
                                      std::min(content.h * density / static_cast<float>(ghost.height()), 1.0f)};
        sheet.ghost_body_->write(ghost_uniform(view_projection, model, geometry, ghost_look, sampling, on_screen, scale,
                                               colours.border));
        const float ring = std::clamp(dashboard::scene_blend_value(scene.ghost->blend, t_ms), 0.0f, 1.0f);
        // The ring fades with the zoom once: the ghost's presence already carries 1 - z.
        sheet.ghost_ring_->write(halo_uniform(view_projection, model, geometry, ghost_look, on_screen, ring, 0.0f,
                                              light, colours.halo));
        ghost_label_shown = sheet.prepare_ghost_label(scene, stage, atlas, camera, *ghost_pose, view_projection,
                                                      geometry, ghost_look, ring, on_screen, scale, t_ms, report);
    }

    // The ring's draws: the clock times from here to the last pill.
    if (sheet.pass_stamp) sheet.pass_stamp(VignetteSheet::PassMark::kCylinderBegins);
    // The cut fill's opaque interiors, nearest first, so the early depth test rejects what they
    // cover; translucent panels stay out of it.
    const bool cut = stage.fill_mode() == FillMode::kCut;
    // A measurement run (DASH_AB nofar) leaves out every panel turned away from the camera.
    if (cut && !stage.ab_skips.norects)
        for (auto at = order.rbegin(); at != order.rend(); ++at)
            if (const VignetteSheet::PanelFrame& frame = frames[*at];
                frame.opaque && !picture && !frame.kept && !frame.batched && !(far_skipped && !frame.facing) &&
                drawn[*at]->record)
                pass.draw_opaque_lanes(drawn[*at]->layer, pages);

    // A kept body of an opaque panel hides what lies behind its interior: the interiors' depth
    // first, nearest first, and the early depth test skips the backs, bands and bodies behind.
    if (!stage.ab_skips.noground)
        for (auto at = order.rbegin(); at != order.rend(); ++at)
            if (const VignetteSheet::PanelFrame& frame = frames[*at]; frame.kept && frame.opaque)
                stage.draw_interior_depth(drawn[*at]->body.id());
    // The backdrop left for the pixels that the opaque parts above did not take.
    if (draw.backdrop_behind) sheet.draw_backdrop_behind(stage, target, *draw.backdrop_behind);

    // The batched panels farthest first, their bodies and then their bands, ahead of the rest:
    // opaque and depth-writing, they hide what lies behind them as the panels drawn one by one do.
    // The backdrop goes to the raster before the batches' many small triangles are set up, and
    // they before the rest of the ring's draws are.
    if (!batch.empty()) glFlush();
    stage.set_batch(batch, batch_body, batch_band);
    if (!stage.ab_skips.noground) stage.draw_batch(StageRenderer::Batch::kBodies, false);
    if (!stage.ab_skips.noband) stage.draw_batch(StageRenderer::Batch::kBands, cut && !picture);
    if (!batch.empty()) glFlush();

    // Then each other panel farthest first: its ground, its record, its band with the title.
    for (const std::size_t index : order) {
        if (frames[index].batched || (far_skipped && !frames[index].facing)) continue;
        PanelGpu& gpu = *drawn[index];
        if (gpu.kept) {
            if (!stage.ab_skips.noground) stage.draw_kept_body(gpu.body.id(), gpu.picture->texture());
        } else if (picture && gpu.record && gpu.picture && gpu.picture->holds_picture()) {
            if (!stage.ab_skips.noground) stage.draw_quad(stage.panel_pipeline(), gpu.body.id(), gpu.picture->texture());
        } else if (!stage.ab_skips.noground) {
            stage.draw_quad(stage.ground_pipeline(), gpu.body.id(), 0);
        }
        if (gpu.record && !picture && !gpu.kept)
            pass.draw_main(gpu.layer, pages,
                           {.skip_rects = stage.ab_skips.norects, .skip_quads = stage.ab_skips.notext,
                            .include_opaque = !cut || !gpu.opaque});
        if (stage.ab_skips.noband) continue;
        // The bar, then its title over it on the band's own depth bias. Bodies from a texture
        // write no opaque pre-pass, so their bars take the plain band pipeline.
        stage.draw_quad(stage.band_pipeline(cut && !picture && !gpu.kept), gpu.band.id(), 0);
        if (gpu.caption_record && !stage.ab_skips.notext) pass.draw_lane(gpu.caption, pages, 0);
    }

    // The ghost's glass and ring, then the halos, farthest first; none writes depth, so one never
    // hides another, while a panel in front of the ghost still does.
    const auto draw_ghost = [&] {
        if (!sheet.ghost_ || !sheet.ghost_body_ || !sheet.ghost_ring_) panic("ghost_draw implies residency");
        stage.draw_quad(stage.label_pipeline(), sheet.ghost_body_->id(), sheet.ghost_->texture());
        if (dashboard::scene_blend_value(scene.ghost->blend, t_ms) > 0.003f)
            stage.draw_quad(stage.label_pipeline(), sheet.ghost_ring_->id(), 0);
        if (ghost_label_shown) pass.draw_lane(*sheet.ghost_label_, pages, 1);
    };
    for (const std::size_t index : order) {
        const dashboard::Vec3& at = poses[index].position;
        const float depth = camera.view.at(2, 0) * at.x + camera.view.at(2, 1) * at.y + camera.view.at(2, 2) * at.z +
                            camera.view.at(2, 3);
        if (ghost_depth && *ghost_depth < depth) draw_ghost(), ghost_depth.reset();
        if (frames[index].hover > 0.003f) stage.draw_quad(stage.label_pipeline(), drawn[index]->halo.id(), 0);
    }
    if (ghost_depth) draw_ghost();

    // The pills over the halos, farthest first: each plate, its title and outline, then the
    // hovered panel's close cell. They test the panels' depth and write none.
    if (!stage.ab_skips.nopills)
        for (const std::size_t index : order) {
            const VignetteSheet::PanelFrame& frame = frames[index];
            if (!frame.pill && !frame.cell_shown) continue;
            const PanelGpu& gpu = *drawn[index];
            if (frame.pill) {
                pass.draw_lane(gpu.plate, pages, 1);
                pass.draw_lane(gpu.title, pages, 1);
                stage.draw_quad(stage.label_pipeline(), gpu.outline.id(), 0);
            }
            if (frame.cell_shown) pass.draw_lane(gpu.cell, pages, 1);
        }
    if (sheet.pass_stamp) sheet.pass_stamp(VignetteSheet::PassMark::kCylinderEnds);

    if (stamped + unvisited != sheet.panels_.size()) {
        // The sets the batches left alone are still the ring's.
        for (std::size_t index = 0; index < drawn.size(); ++index)
            if (!drawn[index]) sheet.panel_at_[index].gpu->seen_in = ring_pass;
        std::erase_if(sheet.panels_, [&](const auto& entry) { return entry.second->seen_in != ring_pass; });
        sheet.panel_at_.clear();
    }
}

void StageRenderer::prepare_late_layer(VignetteSheet& sheet, const StageDraw& draw) {
    const dashboard::Scene& scene = draw.scene;
    const std::shared_ptr<const Retained> page = dashboard::record_of(scene.surface.surface);
    if (scene.kind != dashboard::SceneKind::kFlat || !page) return;
    if (has_late_content(*page) &&
        (!sheet.overlay_ || sheet.overlay_->generation != page->generation || sheet.overlay_source_ != page.get())) {
        auto above = std::make_shared<Retained>();
        above->over_rects = page->overlay_rects;
        above->glyphs = page->overlay_glyphs;
        above->ops = page->overlay_ops;
        above->content_width = page->content_width;
        above->content_height = page->content_height;
        above->rebuild();
        above->generation = page->generation;
        sheet.overlay_ = std::move(above);
        sheet.overlay_source_ = page.get();
    }
    if (scene.rounded_rects.empty()) return;
    if (!sheet.highlights_) {
        auto made = render_core::Rects::create(static_cast<int>(sample_count()));
        if (!made) {
            terminal_line("[viewer] the flat page's highlights cannot be drawn: " + made.error().message);
            return;
        }
        sheet.highlights_ = std::move(*made);
        sheet.late_key_.reset();
    }
    const float width = static_cast<float>(draw.target.width) / draw.scale;
    const float height = static_cast<float>(draw.target.height) / draw.scale;
    VignetteSheet::LateKey key{{scene.rounded_rects.begin(), scene.rounded_rects.end()}, width, height, draw.scale};
    if (sheet.late_key_ == key) return;
    sheet.highlights_->clear();
    for (const dashboard::FlatHighlight& lit : scene.rounded_rects)
        sheet.highlights_->push({lit[0], lit[1], lit[2], lit[3]}, {lit[8], lit[9], lit[10], lit[11]},
                                {lit[4], lit[5], lit[6], lit[7]});
    sheet.highlights_->upload(width, height, draw.scale);
    sheet.late_key_ = std::move(key);
}

bool VignetteSheet::prepare_ghost_label(const dashboard::Scene& scene, StageRenderer& stage, DirectAtlas& atlas,
                                       const dashboard::Camera& camera, const dashboard::Pose& pose,
                                       const dashboard::Mat4& view_projection, const StageGeometry& geometry,
                                       const PanelLook& look, float ring, float screen_scale, float display_scale,
                                       double t_ms, StageReport& report) {
    const std::shared_ptr<const Retained> record = dashboard::record_of(scene.ghost->raster);
    if (!record || !stage.direct_slot()) return false;
    // With panels on the ring the label shows while the ghost is lit, or while the ring turns
    // with the ghost facing the camera; alone on the stage it always shows.
    float shown = 1.0f;
    if (!scene.panels.empty()) {
        const dashboard::Vec3 normal = dashboard::rotate(pose.rotation, {0.0f, 0.0f, 1.0f});
        const dashboard::Vec3 to_eye{camera.eye.x - pose.position.x, camera.eye.y - pose.position.y,
                                     camera.eye.z - pose.position.z};
        const float distance = std::sqrt(to_eye.x * to_eye.x + to_eye.y * to_eye.y + to_eye.z * to_eye.z);
        const float cosine =
            distance > 0.0f ? (normal.x * to_eye.x + normal.y * to_eye.y + normal.z * to_eye.z) / distance : 0.0f;
        shown = std::max(ring, dashboard::facing_motion_weight(cosine, orbit_velocity(scene.motion.orbit, t_ms)));
    }
    if (!ghost_label_) {
        ghost_label_ = std::make_unique<PanelDirect>();
        ghost_label_uni_ = std::make_unique<UniBuffer>("ghost uniform");
    }
    ghost_label_uni_->write(ghost_label_uniform(view_projection, pose_model(pose), geometry, look, scene.ghost->width,
                                                look.presence * shown, screen_scale, display_scale));
    ghost_label_->set_uniform(ghost_label_uni_->id());
    EncodeParams at_label;
    at_label.exact = false;
    at_label.scale = screen_scale * display_scale;
    at_label.image_scale = at_label.scale;
    ghost_label_->prepare(*record, atlas, at_label, true, stage.images(), stage.image_misses(),
                          stage.image_generation());
    if (ghost_label_->pending()) report.pending = true;
    return true;
}

bool VignetteSheet::raster_ghost(const dashboard::Scene& scene, StageRenderer& stage, const dashboard::Box& content,
                                float scale, const CylinderColours& colours) {
    if (!ghost_) {
        auto made = GhostPanel::create();
        if (!made) {
            terminal_line("[viewer] the ghost pane's texture could not be made: " + made.error());
            return false;
        }
        ghost_ = std::move(*made);
        ghost_body_ = std::make_unique<UniBuffer>("ghost uniform");
        ghost_ring_ = std::make_unique<UniBuffer>("ghost uniform");
    }
    ghost_->resize(ghost_texels(content.w, content.h, scale, stage.max_texture_2d()));
    // The glass takes the panels' plate; without one, the band's card tone.
    const std::array<float, 4>& plate = scene.look.colours[2];
    const std::array<float, 4> base =
        plate[3] > 0.0f ? plate : std::array<float, 4>{colours.card[0], colours.card[1], colours.card[2], 1.0f};
    const GhostLook look{base, colours.halo, content.w, content.h, scale};
    // Drawn again when its texture was made anew, its look changed or the scene's ghost moved on.
    const std::uint64_t generation = scene.ghost ? scene.ghost->generation : 0;
    if (!ghost_->stale() && look == ghost_look_ && generation == ghost_generation_) return true;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float density = raster_scale(ghost_->width(), ghost_->height(), content.w, content.h, scale);
    ghost_->raster(stage.mipgen(), base, pack_srgb(colours.halo), content.w, content.h, density);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    ghost_look_ = look;
    ghost_generation_ = generation;
    return true;
}

bool VignetteSheet::raster_panels(const dashboard::Scene& scene, StageRenderer& stage, const DirectPass& pass,
                                 const std::vector<dashboard::Pose>& poses, const dashboard::Vec3& eye,
                                 std::optional<std::size_t> focused, float scale, double t_ms) {
    StageAtlas glyphs(stage);
    std::vector<dashboard::BudgetEntry> entries(scene.panels.size());
    std::vector<PanelTextures*> sets(scene.panels.size(), nullptr);
    std::vector<std::shared_ptr<const Retained>> records(scene.panels.size());
    for (std::size_t index = 0; index < scene.panels.size(); ++index) {
        const dashboard::ScenePanel& panel = scene.panels[index];
        PanelGpu* const gpu = &panel_gpu(index, panel.id);
        records[index] = dashboard::record_of(panel.content_raster);
        if (!gpu->picture) {
            auto made = PanelTextures::create(static_cast<int>(stage.sample_count()));
            if (!made) continue;  // no set: the panel keeps its plain ground
            gpu->picture = std::move(*made);
            panel_at_[index].pictured = true;
            pictured_ids_.push_back(panel.id);
        }
        PanelTextures& set = *gpu->picture;
        sets[index] = &set;
        // A new size is a pending texture: the old picture shows until the new one is rastered.
        const std::uint32_t cap = std::min<std::uint32_t>(stage.max_texture_2d(), 8192);
        if (panel.extent.active == 1 &&
            set.ensure_texture(std::clamp(panel.extent.width, 1u, cap), std::clamp(panel.extent.height, 1u, cap),
                               panel.extent.scale))
            set.raster_key = PanelTextures::kNoRaster;
        const dashboard::Vec3& at = poses[index].position;
        const dashboard::Vec3 to_eye{eye.x - at.x, eye.y - at.y, eye.z - at.z};
        const float distance = std::sqrt(to_eye.x * to_eye.x + to_eye.y * to_eye.y + to_eye.z * to_eye.z);
        const dashboard::Vec3 normal = dashboard::rotate(poses[index].rotation, {0.0f, 0.0f, 1.0f});
        dashboard::BudgetEntry& entry = entries[index];
        entry.score = 1.0f / std::max(distance, 0.001f);
        entry.cost_ms = set.last_raster_ms;
        entry.dirty = records[index] && set.raster_key != records[index]->generation;
        entry.glass = !set.holds_picture();
        entry.retarget = set.has_pending();
        entry.shown = !focused && presence_at(panel.presence, t_ms) > 0.0f;
        entry.facing = focused == index || normal.x * to_eye.x + normal.y * to_eye.y + normal.z * to_eye.z >= 0.0f;
    }
    const dashboard::BudgetPlan plan = dashboard::FrameBudget::plan(entries, budget_cursor_, stage.lod_k, stage.lod_glass,
                                                                     stage.lod_ms, budget_carry_);
    budget_cursor_ = plan.cursor;
    budget_carry_ = plan.carry;
    // The rasters and their mip passes bind targets of their own; the stage's comes back after.
    GLint draw_target = 0, read_target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_target);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_target);
    for (const std::size_t index : plan.chosen) {
        if (index >= sets.size() || !sets[index] || !records[index]) continue;
        PanelTextures& set = *sets[index];
        const Retained& record = *records[index];
        const std::size_t pooled = stage.msaa_rasters().size();
        const auto [width, height] = set.drawn_size();
        const std::size_t msaa = stage.msaa_target(GL_SRGB8_ALPHA8, width, height, set.drawn_scale());
        // A panel that still shows a picture never pays for a new target and its raster in one frame.
        if (stage.msaa_rasters().size() > pooled && set.holds_picture()) {
            budget_carry_ = index;
            continue;
        }
        stage.msaa_rasters()[msaa].last_used = stage.ladder_frame();
        FlatSlot& slot = stage.next_raster_slot();
        const PanelPicture shot{record.opaque_rects, record.over_rects, &record, record.generation, record.background};
        const std::uint32_t msaa_texture = stage.msaa_rasters()[msaa].texture;
        const float ms = set.record_raster(shot, msaa_texture ? std::optional<std::uint32_t>(msaa_texture) : std::nullopt,
                                           RasterOps{&pass, &slot, &glyphs.atlas, &glyphs.pages, &stage.images(),
                                                     &stage.image_misses()},
                                           record.content_width, record.content_height, scale);
        set.fill_mips(stage.mipgen());
        set.last_raster_ms = ms;
        ++stage.lod_rasters;
        stage.lod_raster_ms += ms;
        // Glyphs still on their way to the atlas: the picture is rastered again once they land.
        set.raster_key = slot.pending() ? PanelTextures::kNoRaster : record.generation;
        ui_shell::perf_mark("raster, Mtexel", static_cast<std::uint64_t>(set.width()) * set.height() / 1'000'000);
        if (ms > 8.0f)
            terminal_line(fmt::format("[viewer] SLOW picture: panel {} at {}x{} density {:g} from its record: {:.1f} ms", index,
                               set.width(), set.height(), static_cast<double>(set.content_scale()), static_cast<double>(ms)));
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_target));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_target));
    for (std::size_t index = 0; index < sets.size(); ++index) {
        if (!sets[index]) continue;
        entries[index].dirty = records[index] && sets[index]->raster_key != records[index]->generation;
        entries[index].glass = !sets[index]->holds_picture();
        entries[index].retarget = sets[index]->has_pending();
    }
    return budget_carry_.has_value() || dashboard::FrameBudget::has_work(entries, stage.lod_k);
}

bool VignetteSheet::keep_turning_pictures(const dashboard::Scene& scene, StageRenderer& stage, const DirectPass& pass,
                                          const std::vector<dashboard::Pose>& poses,
                                          const std::vector<std::size_t>& order, const dashboard::Vec3& eye,
                                          float kept_scale, const ToneSize& tone_size) {
    const float scale = tone_size.scale;
    StageAtlas glyphs(stage);
    GLint draw_target = 0, read_target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_target);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_target);
    const std::uint32_t cap = std::min<std::uint32_t>(stage.max_texture_2d(), 4096);
    std::size_t eligible = 0, stepped = 0;
    std::array<std::uint64_t, kKeptPictures> kept_ids{};
    bool left = false;
    const auto let_go = [&](PanelGpu& gpu) {
        if (gpu.picture && spare_pictures_.size() < kKeptPictures) {
            gpu.picture->recycle();
            spare_pictures_.push_back(std::move(gpu.picture));
        }
        gpu.picture.reset();
    };
    // The walk ends at the last panel that keeps a texture: the sets of the rest of the ring let
    // go of theirs below, found through the list of the sets that may hold one.
    const std::size_t listed = pictured_ids_.size();
    for (auto near = order.rbegin(); near != order.rend() && eligible < kKeptPictures; ++near) {
        const std::size_t index = *near;
        const dashboard::ScenePanel& panel = scene.panels[index];
        if (!dashboard::record_in(panel.content_raster)) {
            // A set known to hold no texture is not visited.
            if (index < panel_at_.size() && panel_at_[index].gpu && panel_at_[index].id == panel.id &&
                !panel_at_[index].pictured)
                continue;
            let_go(panel_gpu(index, panel.id));
            panel_at_[index].pictured = false;
            continue;
        }
        kept_ids[eligible++] = panel.id;
        // Drawn in its tone, as the ring's draw batches it, a panel shows nothing of its picture;
        // one coming near enough to show it takes it then.
        const dashboard::Vec3& at = poses[index].position;
        const float distance = std::sqrt(dot_self({eye.x - at.x, eye.y - at.y, eye.z - at.z}));
        if (drawn_in_tone(presence_at(panel.presence, tone_size.t_ms),
                          screen_scale(tone_size.units_per_px, distance, tone_size.view_height, 1.0f), scale,
                          tone_size.content_height))
            continue;
        PanelGpu* const gpu = &panel_gpu(index, panel.id);
        const std::shared_ptr<const Retained> record = dashboard::record_of(panel.content_raster);
        // A panel turned away shows its plain back but keeps the texture it has: it comes back
        // into view with the same record. One without a picture of its record is rastered while
        // turned away too, so that the picture is there when it comes round; a frame read back
        // shows only what faces, and leaves those for later.
        const bool facing = faces(poses[index], eye);
        if (!facing && finish_rasters) continue;
        if (!gpu->picture && !spare_pictures_.empty()) {
            gpu->picture = std::move(spare_pictures_.back());
            spare_pictures_.pop_back();
            panel_at_[index].pictured = true;
            pictured_ids_.push_back(panel.id);
        }
        if (!gpu->picture) {
            auto made = PanelTextures::create(static_cast<int>(stage.sample_count()));
            if (!made) continue;  // no texture: the panel draws its record
            gpu->picture = std::move(*made);
            panel_at_[index].pictured = true;
            pictured_ids_.push_back(panel.id);
        }
        PanelTextures& set = *gpu->picture;
        // Rastered at twice the density it shows at (at most 1:1): a thin stroke of the text
        // keeps its weight through the mip levels instead of falling between two texels.
        const float kept_density = std::min(2.0f * kept_scale, 1.0f);
        const float density = scale * kept_density;
        if (set.ensure_texture(kept_texels(record->content_width, density, cap),
                               kept_texels(record->content_height, density, cap), kept_density))
            set.raster_key = PanelTextures::kNoRaster;
        const bool images_came = gpu->kept_missed && *gpu->kept_missed != stage.image_generation();
        if (set.holds_picture() && set.raster_key == record->generation && !images_came) {
            set.drop_steps();
            continue;
        }
        // A whole raster of a record holds its frame on a software renderer for several frames'
        // time, so it is drawn into a back texture a band of rows a frame, one panel's band a
        // frame, and the panel shows its last whole picture of the same record, or draws its
        // record, meanwhile. A frame read back draws what is left whole: its picture never
        // depends on how many frames came before it.
        if (!finish_rasters && stepped >= kKeptStepsPerFrame) {
            left = true;
            continue;
        }
        ++stepped;
        const auto [width, height] = set.drawn_size();
        const std::size_t msaa = stage.msaa_target(GL_SRGB8_ALPHA8, width, height, set.drawn_scale());
        stage.msaa_rasters()[msaa].last_used = stage.ladder_frame();
        const PanelPicture shot{record->opaque_rects, record->over_rects, record.get(), record->generation,
                                record->background};
        const std::uint32_t msaa_texture = stage.msaa_rasters()[msaa].texture;
        const std::optional<std::uint32_t> msaa_target =
            msaa_texture ? std::optional<std::uint32_t>(msaa_texture) : std::nullopt;
        std::optional<PanelTextures::StepDone> done;
        // Read back, the picture waits for the glyphs its ops missed, within a bound.
        for (int attempt = 0; attempt < (finish_rasters ? 3 : 1); ++attempt) {
            FlatSlot& slot = stage.next_raster_slot();
            const RasterOps ops{&pass, &slot, &glyphs.atlas, &glyphs.pages, &stage.images(), &stage.image_misses()};
            done = set.raster_step(shot, msaa_target, ops, record->content_width, record->content_height, scale,
                                   stage.mipgen(), finish_rasters);
            if (!done || !done->glyphs_pending || !finish_rasters) break;
            DirectSlot* direct = stage.direct_slot();
            if (!direct || !direct->ladder || !direct->ladder->wait_idle(kGlyphPatience)) break;
        }
        if (!done) {
            left = true;
            continue;
        }
        // Glyphs still on their way to the atlas: the texture is rastered again once they land,
        // and the record is drawn until then.
        set.raster_key = done->glyphs_pending ? PanelTextures::kNoRaster : record->generation;
        gpu->kept_missed.reset();
        if (done->images_missed) gpu->kept_missed = stage.image_generation();
        left = left || done->glyphs_pending;
        ui_shell::perf_mark("kept raster, Mtexel", static_cast<std::uint64_t>(set.width()) * set.height() / 1'000'000);
    }
    // The sets given a texture before this frame that are not among the nearest let go of it; the
    // ones given one above are.
    const auto kept_end = kept_ids.begin() + static_cast<std::ptrdiff_t>(eligible);
    for (std::size_t at = 0; at < listed; ++at) {
        const std::uint64_t id = pictured_ids_[at];
        if (std::find(kept_ids.begin(), kept_end, id) != kept_end) continue;
        if (const auto found = panels_.find(id); found != panels_.end()) let_go(*found->second);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_target));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_target));
    return left;
}

void VignetteSheet::draw_layer_pictures(const Retained& record, StageRenderer& stage, PixelSize target, float width,
                                       float height, float scale) {
    // An image naming a dashboard preview is drawn from the stage's raster of it, never from the
    // atlas: it misses nothing, and waiting for it would keep the layer pending.
    const auto& previews = stage.previews();
    if (previews.empty()) return;
    std::erase_if(stage.image_misses(), [&](const ImageMiss& miss) { return previews.contains(miss.key); });
    if (!layer_pictures_) {
        auto made = PreviewPictures::create(static_cast<int>(stage.sample_count()));
        if (!made) {
            terminal_line("[viewer] the browser's previews cannot be drawn: " + made.error());
            return;
        }
        layer_pictures_ = std::move(*made);
    }
    if (layer_pictures_->collect(record.ops, stage) == 0) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    layer_pictures_->draw(width, height, scale);
}

bool VignetteSheet::draw_layers(const dashboard::Scene& scene, StageRenderer& stage, PixelSize target, float scale,
                               std::uint8_t first, std::uint8_t last) {
    if (!layers_) layers_ = std::make_unique<PanelBodies>();
    const float width = static_cast<float>(target.width) / scale, height = static_cast<float>(target.height) / scale;
    // Each kind is drawn once and in kind order, whatever the list's order: a kind listed twice
    // shows its later record, as the later one replaces the earlier in the kind's slot.
    std::array<const dashboard::LayerRaster*, kOverlayKinds> by_kind{};
    for (const dashboard::LayerRaster& layer : scene.label_rasters)
        if (layer.key < kOverlayKinds && dashboard::record_of(layer.raster)) by_kind[layer.key] = &layer;
    bool pending = false;
    for (std::uint8_t key = first; key <= last && key < kOverlayKinds; ++key) {
        if (!by_kind[key] || key == 1 || key == 2) continue;
        const std::shared_ptr<const Retained> record = dashboard::record_of(by_kind[key]->raster);
        if (record->over_rects.empty() && record->glyphs.empty() && record->ops.empty()) continue;
        glClear(GL_DEPTH_BUFFER_BIT);
        if (key == 0) stage.prepare_layer_image(scene.layer_image, width, height, scale);
        // A layer's pictures lie on its rects and under its text and images.
        pending = layers_->draw_keyed_record(key, *record, stage, width, height, scale, [&] {
            if (key == 0) {
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_POLYGON_OFFSET_FILL);
                glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
                stage.image_quads().draw();
            }
            draw_layer_pictures(*record, stage, target, width, height, scale);
        }) || pending;
    }
    if (last + 1 >= kOverlayKinds) layers_->forget_others();
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    return pending;
}

void VignetteSheet::draw_highlights(const dashboard::Scene& scene, PixelSize target) {
    if (scene.rounded_rects.empty() || !highlights_) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    highlights_->draw();
}

bool VignetteSheet::record_deck(const dashboard::Scene& scene, StageRenderer& stage, float scale) {
    // The card entries stay while the deck is closed: opening it again finds its textures made.
    if (!scene.deck || scene.deck->cards.empty()) return false;
    if (!cards_) cards_ = std::make_unique<DeckCards>(static_cast<int>(stage.sample_count()));
    return cards_->record(*scene.deck, stage, scale);
}

void VignetteSheet::draw_deck(const dashboard::Scene& scene, StageRenderer& stage, PixelSize target, float scale,
                              double t_ms, const std::array<float, 3>& stage_tone, const dashboard::StageRect& viewer) {
    if (deck_snapshot_asked) {
        deck_snapshot_asked = false;
        snapshot_taken_ = take_deck_snapshot(stage, target);
    }
    if (!scene.deck || scene.deck->cards.empty() || !cards_) return;
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    cards_->draw(*scene.deck, target, scale, t_ms, stage_tone, {viewer.x, viewer.y, viewer.width, viewer.height},
                 snapshot_.get());
}

StageReport VignetteSheet::draw_sheet(StageRenderer& stage, const SheetContent& content, PixelSize target,
                                      float scale) {
    if (!sheet_layer_) {
        auto layer = SheetLayer::create(static_cast<int>(stage.sample_count()));
        if (!layer) panic("sheet layer: " + layer.error());
        sheet_layer_ = std::move(*layer);
    }
    return sheet_layer_->draw(content, stage, target, scale);
}

PixelSize VignetteSheet::take_deck_snapshot(const StageRenderer& stage, PixelSize target) {
    if (!snapshot_) {
        auto quads = render_core::Quads::create(static_cast<int>(stage.sample_count()));
        if (!quads) panic("deck snapshot: " + quads.error().message);
        snapshot_ = std::make_unique<DeckSnapshot>(std::move(*quads));
    }
    snapshot_->take(target.width, target.height);
    return target;
}

}  // namespace velmar::dashboard_gfx
