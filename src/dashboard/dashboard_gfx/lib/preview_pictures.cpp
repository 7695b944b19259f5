/*
 * Keeps one rastered texture per listed dashboard preview and draws those textures wherever a
 * record's image ops name them. PreviewRasters::raster runs first: it sizes each set held by the
 * stage, rasters the records whose generation changed and reports whether another pass is needed.
 * PreviewPictures::collect then turns matching ops into textured quads, and draw submits and
 * empties that batch. The two halves meet only in the stage's preview sets, and preview_uv must
 * repeat the raster's scale so that the quads sample just the painted part.
 */
#include "dashboard/dashboard_gfx/lib/preview_pictures.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard_gfx/direct/flat_slot.hpp"
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"
#include "dashboard/dashboard_gfx/lib/no_glyphs.hpp"
#include "dashboard/dashboard_gfx/lib/panel_textures.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "paint/render_core/renderers.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::dashboard_gfx {
namespace {

// A browser shows one preview at a time; a few bindings cover a switch between two.
constexpr std::size_t kPictureBindings = 4;

}  // namespace

// A texture twice the logical width, with enough height, is rastered at 1, so u is 0.5 and the
// blank remainder is not sampled. The negative height starts at the texture's top edge and walks
// down, since GL puts row 0 at the bottom.
render_core::RectF preview_uv(const PanelTextures& set) {
    const float tw = static_cast<float>(std::max(set.width(), 1u)), th = static_cast<float>(std::max(set.height(), 1u));
    const float s = raster_scale(set.width(), set.height(), kPreviewLogicalWidth, kPreviewLogicalHeight, 1.0f);
    const float u = std::min(kPreviewLogicalWidth * s / tw, 1.0f), v = std::min(kPreviewLogicalHeight * s / th, 1.0f);
    return {0.0f, 1.0f, u, -v};
}

PreviewRasters::PreviewRasters() = default;
PreviewRasters::~PreviewRasters() = default;

// Returns true when a preview was put off or still lacks glyphs, so the caller should run it
// again. On each pass, items whose key matches their record's generation cost no drawing.
bool PreviewRasters::raster(std::span<const dashboard::ItemRaster> items, StageRenderer& stage, const DirectPass& pass) {
    rastered_ = 0;
    auto& sets = stage.previews();
    std::vector<std::uint64_t> listed;
    listed.reserve(items.size());
    for (const dashboard::ItemRaster& item : items) listed.push_back(item.dashboard_id);
    // Sets of dashboards that left the list are erased along with their textures. A mere
    // reordering also enters here but erases nothing. This precedes the glyph check, so it happens
    // even when nothing can be rastered.
    if (listed != listed_) {
        for (const std::uint64_t id : listed_)
            if (std::find(listed.begin(), listed.end(), id) == listed.end()) sets.erase(id);
        listed_ = std::move(listed);
    }
    StageAtlas glyphs(stage);
    if (!glyphs.slot) return false;  // without glyphs a preview would be rastered bare
    // Saved here because the rasters below change the viewport and both framebuffer bindings.
    GLint draw_target = 0, read_target = 0, viewport[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_target);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_target);
    glGetIntegerv(GL_VIEWPORT, viewport);
    bool pending = false;
    for (const dashboard::ItemRaster& item : items) {
        const std::shared_ptr<const Retained> record = dashboard::record_of(item.raster);
        std::unique_ptr<PanelTextures>& set = sets[item.dashboard_id];
        if (!set) {
            auto made = PanelTextures::create(static_cast<int>(stage.sample_count()));
            if (!made) continue;
            set = std::move(*made);
        }
        // Clamping turns a zero side into 1 and limits large ones: 10000 becomes 8192, or less
        // where the device allows less.
        const std::uint32_t cap = std::min<std::uint32_t>(stage.max_texture_2d(), 8192);
        set->ensure_texture(std::clamp(item.width, 1u, cap), std::clamp(item.height, 1u, cap), 1.0f);
        // Without a record the set keeps whatever it showed before.
        if (!record || set->raster_key == record->generation) continue;
        const auto started = std::chrono::steady_clock::now();
        // The pool's size before the request; growth after msaa_target shows that a new target had
        // to be made.
        const std::size_t pooled = stage.msaa_rasters().size();
        const auto [width, height] = set->drawn_size();
        // Held as an index, since the pool can grow and a reference into it might not survive
        // that.
        const std::size_t msaa = stage.msaa_target(GL_SRGB8_ALPHA8, width, height, set->drawn_scale());
        // A preview on screen never pays for a new target and its raster in one frame.
        if (stage.msaa_rasters().size() > pooled && set->holds_picture()) {
            pending = true;
            // raster_key is left alone, so the next pass tries again and can find the target
            // already pooled. A set with no picture yet does not wait.
            continue;
        }
        stage.msaa_rasters()[msaa].last_used = stage.ladder_frame();
        FlatSlot& slot = stage.next_raster_slot();
        const PanelPicture shot{record->opaque_rects, record->over_rects, record.get(), record->generation,
                                record->background};
        const std::uint32_t msaa_texture = stage.msaa_rasters()[msaa].texture;
        // A texture name of 0 means no multisampled target, and the rects then go directly into
        // the preview's texture.
        set->record_raster(shot, msaa_texture ? std::optional<std::uint32_t>(msaa_texture) : std::nullopt,
                           RasterOps{&pass, &slot, &glyphs.atlas, &glyphs.pages, &stage.images(), &stage.image_misses()},
                           kPreviewLogicalWidth, kPreviewLogicalHeight, 1.0f);
        // Has to follow the raster, because the smaller levels are made from level 0.
        set->fill_mips(stage.mipgen());
        set->last_raster_ms =
            std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count();
        // Glyphs still on their way: the preview is rastered again once they land.
        set->raster_key = slot.pending() ? PanelTextures::kNoRaster : record->generation;
        // One unfinished preview is enough to ask for another pass, whatever the later ones
        // report.
        pending = pending || slot.pending();
        ui_shell::perf_mark("preview raster, Mtexel", std::uint64_t{width} * height / 1'000'000);
        ++rastered_;
    }
    // Restored separately, as the caller may have had different draw and read framebuffers while
    // the raster binds one to both.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_target));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_target));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return pending;
}

std::expected<std::unique_ptr<PreviewPictures>, std::string> PreviewPictures::create(int samples) {
    std::unique_ptr<PreviewPictures> pictures(new PreviewPictures());
    auto quads = render_core::Quads::create(samples);
    if (!quads) return std::unexpected(quads.error().message);
    pictures->quads_ = std::move(*quads);
    return pictures;
}

PreviewPictures::~PreviewPictures() = default;

// Image ops whose id names no preview are passed over. Quads pile up over several calls until
// draw, and the return value covers this call alone.
std::size_t PreviewPictures::collect(std::span<const dashboard::DirectOp> ops, const StageRenderer& stage) {
    std::size_t added = 0;
    for (const dashboard::DirectOp& op : ops) {
        if (op.tag != dashboard::OpTag::kImage && op.tag != dashboard::OpTag::kPicture) continue;
        const PanelTextures* set = stage.preview_picture(op.image_id);
        if (!set) continue;
        // Looked up by texture name, so a preview that moved to a texture with another name gets a
        // binding of its own.
        auto bound = std::find_if(bindings_.begin(), bindings_.end(),
                                  [&](const auto& entry) { return entry.first == set->texture(); });
        if (bound == bindings_.end()) {
            // The set owns its texture; the batch only names it.
            auto texture = render_core::Texture::borrowed(set->texture());
            if (bindings_.size() < kPictureBindings) {
                bindings_.emplace_back(set->texture(), quads_->adopt_background(std::move(texture)));
                bound = bindings_.end() - 1;
            } else {
                // The oldest binding makes room; its place in the batch is reused.
                std::rotate(bindings_.begin(), bindings_.begin() + 1, bindings_.end());
                // With A, B, C, D bound and E arriving, the rotation gives B, C, D, A, and A's
                // entry is then rewritten for E. Age counts from binding: a later hit does not
                // renew an entry.
                bound = bindings_.end() - 1;
                bound->first = set->texture();
                bound->second = quads_->adopt_background(std::move(texture), true, bound->second);
            }
        }
        const render_core::RectF rect{op.rect.x, op.rect.y, op.rect.w, op.rect.h};
        const render_core::RectF clip{op.clip.x, op.clip.y, op.clip.w, op.clip.h};
        const render_core::RectF uv = preview_uv(*set);
        if (!quads_->push_image_uv(rect, op.corner_radius, bound->second, op.opacity, clip, uv.width, uv.height))
            ++added;
    }
    collected_ += added;
    return added;
}

// Uses up what was collected: a second call without a new collect returns at once. The texture
// bindings stay for the next frame.
void PreviewPictures::draw(float logical_width, float logical_height, float scale) {
    if (collected_ == 0) return;
    quads_->upload(logical_width, logical_height, scale);
    quads_->draw();
    quads_->clear();
    collected_ = 0;
}

}  // namespace velmar::dashboard_gfx
