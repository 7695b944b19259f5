/*
 * Rasters a painted picture into a mip-mapped texture and manages the textures that replace one
 * another as size or content changes. ensure_texture settles the size and parks a new one in
 * pending_. Then either record_raster followed by fill_mips draws the picture in one go, or
 * repeated raster_step calls draw it band by band into a back texture that is swapped in at the
 * end. Both routes use the same rect batches and multisample framebuffer, so record_raster
 * discards a stepped raster under way. The texture structs hold bare GL names, which are released
 * through drop.
 */
#include "dashboard/dashboard_gfx/lib/panel_textures.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/direct/flat_slot.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_gfx/lib/cylinder_geometry.hpp"
#include "paint/render_core/renderers.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::dashboard_gfx {
namespace {

// Leaves the new framebuffer bound for both drawing and reading; the caller puts the old binding
// back and owns the returned name.
GLuint framebuffer_over(GLenum target, GLuint texture, GLint level) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
    return framebuffer;
}

}  // namespace

// The bit width of the longest side is floor(log2) + 1: 800 by 600 gives bit_width(800) = 10
// levels. The 1u keeps a zero size at one level.
std::uint32_t mip_levels(std::uint32_t width, std::uint32_t height) noexcept {
    return static_cast<std::uint32_t>(std::bit_width(std::max({width, height, 1u})));
}

// One side is widened first, so the product is taken in 64 bits. The division truncates: 1024 by
// 1024 counts 1, and 256 by 256 counts 0, which make_texture does not report.
std::uint64_t created_megatexels(std::uint32_t width, std::uint32_t height) noexcept {
    return std::uint64_t{width} * height / 1'000'000;
}

// The tighter of the two axes decides, so the whole logical picture fits. An 800 by 600 texture
// for a 1000 by 500 picture has ratios 0.8 and 1.2, hence 0.8.
float raster_scale(std::uint32_t texture_width, std::uint32_t texture_height, float logical_width, float logical_height,
                   float wanted) {
    const float ratio = std::min(static_cast<float>(texture_width) / std::max(logical_width, 1.0f),
                                 static_cast<float>(texture_height) / std::max(logical_height, 1.0f));
    if (ratio >= wanted) return wanted;
    // The same steps as the stage's sampling density, so the two agree on a lagging raster.
    const float quantum = density_step(ratio);
    // Rounds down to a whole number of steps, never below one, so the scale cannot reach zero.
    // With a step of 0.25, a ratio of 0.8 becomes 3 * 0.25 = 0.75.
    return std::max(std::floor(ratio / quantum) * quantum, quantum);
}

std::expected<std::unique_ptr<PanelTextures>, std::string> PanelTextures::create(int stage_samples) {
    (void)stage_samples;  // the flat-layer batches come with the overlay
    // On an early error return the half-built set is destroyed normally: its GL names are still
    // zero, and drop skips those.
    std::unique_ptr<PanelTextures> set(new PanelTextures());
    auto rects = render_core::Rects::create(1);
    if (!rects) return std::unexpected(rects.error().message);
    set->rects_ = std::move(*rects);
    auto msaa_rects = render_core::Rects::create(4);
    if (!msaa_rects) return std::unexpected(msaa_rects.error().message);
    set->msaa_rects_ = std::move(*msaa_rects);
    for (auto& uniform : set->uniforms_) uniform = std::make_unique<UniBuffer>("panel uniform");
    // A small placeholder, so current_ names a real texture before the first ensure_texture call.
    set->current_ = make_texture(256, 256, 1.0f);
    return set;
}

PanelTextures::~PanelTextures() {
    drop_steps();
    mip_chain_.reset();
    drop(current_);
    if (pending_) drop(*pending_);
    if (msaa_framebuffer_) glDeleteFramebuffers(1, &msaa_framebuffer_);
}

// The uniforms, rect batches and multisample framebuffer survive. raster_generation_ is not
// rewound either, so its count keeps rising across a recycle.
void PanelTextures::recycle() {
    drop_steps();
    mip_chain_.reset();
    drop(current_);
    if (pending_) drop(*pending_);
    pending_.reset();
    current_ = make_texture(256, 256, 1.0f);
    holds_picture_ = false;
    // Resetting the key keeps a caller that compares it with a record's generation from taking the
    // blank placeholder for an up-to-date picture.
    raster_key = kNoRaster;
    last_raster_ms = 0.0f;
}

PanelTextures::PanelTexture PanelTextures::make_texture(std::uint32_t width, std::uint32_t height,
                                                        float content_scale) {
    PanelTexture made{0, 0, width, height, mip_levels(width, height), content_scale};
    glGenTextures(1, &made.texture);
    glBindTexture(GL_TEXTURE_2D, made.texture);
    glTexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(made.levels), GL_SRGB8_ALPHA8, static_cast<GLsizei>(width),
                   static_cast<GLsizei>(height));
    if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(GL_TEXTURE, made.texture, -1, "panel texture");
    // framebuffer_over changes the binding, so the caller's draw framebuffer is noted and bound
    // again. The new texture does stay bound to GL_TEXTURE_2D.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    made.framebuffer = framebuffer_over(GL_TEXTURE_2D, made.texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (const std::uint64_t mega = created_megatexels(width, height)) ui_shell::perf_mark("texture.created, Mtexel", mega);
    return made;
}

// Zeroing the struct afterwards makes a second drop harmless. Copies are not tracked, so after a
// handover just one holder may drop the names.
void PanelTextures::drop(PanelTexture& texture) {
    if (texture.framebuffer) glDeleteFramebuffers(1, &texture.framebuffer);
    if (texture.texture) glDeleteTextures(1, &texture.texture);
    texture = {};
}

void PanelTextures::drop_steps() {
    if (steps_) drop(steps_->back);
    steps_.reset();
}

// With 800 by 600 shown, asking for 1000 by 600 makes a pending texture and returns true; the same
// request next frame returns false; going back to 800 by 600 drops the pending one and returns
// true again.
bool PanelTextures::ensure_texture(std::uint32_t width, std::uint32_t height, float content_scale) {
    // A back raster of another size or scale would swap in a picture nobody wants any more.
    if (steps_ && (width != steps_->back.width || height != steps_->back.height ||
                   content_scale != steps_->back.content_scale))
        drop_steps();
    if (width == current_.width && height == current_.height) {
        const bool dropped = pending_.has_value();
        if (pending_) drop(*pending_);
        pending_.reset();
        // A changed scale alone needs no new texture: it is stored for the next raster, and the
        // result tells the caller that something changed.
        const bool rescaled = std::exchange(current_.content_scale, content_scale) != content_scale;
        return rescaled || dropped;
    }
    if (pending_ && pending_->width == width && pending_->height == height)
        return std::exchange(pending_->content_scale, content_scale) != content_scale;
    if (pending_) drop(*pending_);
    pending_ = make_texture(width, height, content_scale);
    // Without a picture there is nothing to keep on screen meanwhile.
    if (!holds_picture_) adopt_pending();
    return true;
}

void PanelTextures::adopt_pending() {
    if (!pending_) return;
    ui_shell::perf_mark("texture.adopted (old one dropped)", 1);
    mip_chain_.reset();
    drop(current_);
    // Copies the names and then clears the optional without drop, so ownership moves and the
    // texture is not deleted. It has no picture yet, hence the flag below.
    current_ = *pending_;
    pending_.reset();
    holds_picture_ = false;
}

float PanelTextures::record_raster(const PanelPicture& picture, std::optional<std::uint32_t> msaa_texture,
                                   const RasterOps& ops, float logical_width, float logical_height, float scale) {
    const auto started = std::chrono::steady_clock::now();
    // A stepped raster relies on the rect batch it uploaded at its start, and the upload below
    // would replace that batch.
    drop_steps();
    ++raster_generation_;
    adopt_pending();
    holds_picture_ = true;
    // Read after adopt_pending, so size and content scale are those of the texture about to be
    // filled.
    const float s = raster_scale(current_.width, current_.height, logical_width, logical_height,
                                 scale * current_.content_scale);
    // The logical area the full texture covers at s, which may exceed the picture's own: 512
    // texels at s = 0.5 span 1024 logical px.
    const float view_width = static_cast<float>(current_.width) / s;
    const float view_height = static_cast<float>(current_.height) / s;

    render_core::Rects& rects = msaa_texture ? *msaa_rects_ : *rects_;
    rects.clear();
    rects.extend_vertices(picture.under);
    rects.extend_vertices(picture.top);
    rects.upload(view_width, view_height, s);
    if (picture.record && ops.slot && ops.atlas)
        ops.slot->encode_raster(*ops.atlas, *picture.record, view_width, view_height, s, *ops.images, *ops.misses);

    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    const auto width = static_cast<GLsizei>(current_.width), height = static_cast<GLsizei>(current_.height);
    if (msaa_texture) {
        if (!msaa_framebuffer_) glGenFramebuffers(1, &msaa_framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, msaa_framebuffer_);
        // The attachment is set on each raster because one framebuffer serves whichever
        // multisampled texture the caller passes.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, *msaa_texture, 0);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    }
    glViewport(0, 0, width, height);
    // A scissor left on by earlier drawing would clip the clear, the rects and the resolving blit
    // alike.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(picture.background[0], picture.background[1], picture.background[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    rects.draw();
    if (msaa_texture) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, current_.framebuffer);
        // Resolves the samples into level 0. Source and target rectangles are equal because GL
        // does not allow a scaled multisample blit.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    }
    // Ops are drawn after the resolve, straight into the single-sample texture.
    if (picture.record && ops.pass && ops.slot) ops.pass->draw_raster(*ops.slot, *ops.pages);
    // Read and draw targets both end on the former draw framebuffer. Viewport, clear colour and
    // the disabled scissor test stay changed, so a caller that needs them must save them.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void PanelTextures::fill_mips(const MipGen& mipgen) {
    // The chain refers to current_'s texture, which is why each place that replaces the texture
    // resets it first.
    if (!mip_chain_) mip_chain_ = mipgen.prepare_chain(current_.texture, current_.width, current_.height, current_.levels);
    for (const MipLink& link : mip_chain_->links()) mipgen.blit(link);
}

// For a texture 300 rows high with ops to draw and whole unset, calls 1 to 10 draw rect bands of
// 32 rows, calls 11 to 13 draw op bands of 128, and call 14 finds nothing left, swaps the textures
// and fills the mips. Earlier calls return nullopt.
std::optional<PanelTextures::StepDone> PanelTextures::raster_step(const PanelPicture& picture,
                                                                  std::optional<std::uint32_t> msaa_texture,
                                                                  const RasterOps& ops, float logical_width,
                                                                  float logical_height, float scale, const MipGen& mipgen,
                                                                  bool whole) {
    // Bands of two pictures, or of the multisampled and direct routes, must not mix in one
    // texture.
    if (steps_ && (steps_->key != picture.key || steps_->msaa != msaa_texture.has_value())) drop_steps();
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    if (!steps_) {
        // Takes the pending size when one waits, so a resize goes directly to a back texture of
        // the new size.
        const auto [width, height] = drawn_size();
        Steps made{.key = picture.key, .back = make_texture(width, height, drawn_scale()), .msaa = msaa_texture.has_value()};
        made.scale = raster_scale(width, height, logical_width, logical_height, scale * made.back.content_scale);
        const float view_width = static_cast<float>(width) / made.scale;
        const float view_height = static_cast<float>(height) / made.scale;
        render_core::Rects& rects = msaa_texture ? *msaa_rects_ : *rects_;
        rects.clear();
        rects.extend_vertices(picture.under);
        rects.extend_vertices(picture.top);
        rects.upload(view_width, view_height, made.scale);
        // The ops are encoded now too, only to ask for their glyphs and images: by the bands
        // that draw them those have landed, and the picture needs no second raster.
        if (picture.record && ops.slot && ops.atlas)
            ops.slot->encode_raster(*ops.atlas, *picture.record, view_width, view_height, made.scale, *ops.images,
                                    *ops.misses);
        steps_ = std::move(made);
    }
    // A true result means a band was drawn, not that more remain, so the finish below needs one
    // further call that draws nothing.
    bool bands_left = draw_band(*steps_, picture, msaa_texture, ops);
    while (whole && bands_left) bands_left = draw_band(*steps_, picture, msaa_texture, ops);
    if (bands_left) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        return std::nullopt;
    }
    // Whole: the levels, and the back texture takes the shown one's place (and the place of a
    // texture of the new size that waited for this raster).
    const StepDone done{steps_->glyphs_pending, steps_->images_missed};
    // Counted at the swap and not per band, so the generation moves only when the shown picture
    // does.
    ++raster_generation_;
    mip_chain_.reset();
    drop(current_);
    if (pending_) drop(*pending_);
    pending_.reset();
    // The names move to current_ and steps_ is reset without drop, which would delete the texture
    // now shown.
    current_ = steps_->back;
    steps_.reset();
    holds_picture_ = true;
    // Must follow the swap, as it builds its chain from current_.
    fill_mips(mipgen);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return done;
}

bool PanelTextures::draw_band(Steps& steps, const PanelPicture& picture, std::optional<std::uint32_t> msaa_texture,
                              const RasterOps& ops) {
    const PanelTexture& back = steps.back;
    const auto width = static_cast<GLsizei>(back.width), height = static_cast<GLsizei>(back.height);
    // Each band is cleared and drawn under a scissor: the rasteriser leaves the rest of the
    // target alone, and the band's pixels come out as a whole raster draws them.
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    // All rect bands come before the first op band, because a rect band's clear would wipe ops
    // already drawn in its rows.
    if (steps.rect_row < back.height) {
        const auto band_y = static_cast<GLint>(steps.rect_row);
        // The last band is cut at the edge: with 300 rows, the one starting at 288 ends at 300,
        // not 320.
        const GLint band_end = std::min<GLint>(band_y + static_cast<GLint>(kRectRows), height);
        if (msaa_texture) {
            if (!msaa_framebuffer_) glGenFramebuffers(1, &msaa_framebuffer_);
            glBindFramebuffer(GL_FRAMEBUFFER, msaa_framebuffer_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, *msaa_texture, 0);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, back.framebuffer);
        }
        glScissor(0, band_y, width, band_end - band_y);
        glClearColor(picture.background[0], picture.background[1], picture.background[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        (msaa_texture ? *msaa_rects_ : *rects_).draw();
        glDisable(GL_SCISSOR_TEST);
        if (msaa_texture) {
            // The multisampled target is the stage's, shared: its band is resolved before anyone
            // else draws into it.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_framebuffer_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, back.framebuffer);
            glBlitFramebuffer(0, band_y, width, band_end, 0, band_y, width, band_end, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        steps.rect_row = static_cast<std::uint32_t>(band_end);
        return true;
    }
    // A picture without a record, or a pass without what ops need, skips this stage and is
    // finished after its rects.
    if (steps.ops_row < back.height && picture.record && ops.pass && ops.slot && ops.atlas) {
        const auto band_y = static_cast<GLint>(steps.ops_row);
        const GLint band_end = std::min<GLint>(band_y + static_cast<GLint>(kOpsRows), height);
        glBindFramebuffer(GL_FRAMEBUFFER, back.framebuffer);
        glScissor(0, band_y, width, band_end - band_y);
        // The miss list may already hold entries from elsewhere, so only growth during this encode
        // counts as this picture's.
        const std::size_t misses = ops.misses ? ops.misses->size() : 0;
        ops.slot->encode_raster(*ops.atlas, *picture.record, static_cast<float>(back.width) / steps.scale,
                                static_cast<float>(back.height) / steps.scale, steps.scale, *ops.images, *ops.misses);
        ops.pass->draw_raster(*ops.slot, *ops.pages);
        glDisable(GL_SCISSOR_TEST);
        // Both flags accumulate over the bands: one incomplete band marks the whole picture, even
        // if later bands find everything.
        steps.glyphs_pending = steps.glyphs_pending || ops.slot->pending();
        steps.images_missed = steps.images_missed || (ops.misses && ops.misses->size() > misses);
        steps.ops_row = static_cast<std::uint32_t>(band_end);
        return true;
    }
    glDisable(GL_SCISSOR_TEST);
    return false;
}

}  // namespace velmar::dashboard_gfx
