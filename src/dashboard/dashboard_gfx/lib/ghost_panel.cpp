/*
 * Rasters a translucent pane with a plus sign into a mip-mapped sRGB texture and owns the GL
 * objects behind it. A resize replaces the texture and its multisampled target together and marks
 * the picture stale; a raster draws into the multisampled target, resolves it into level 0 and has
 * the mip generator derive the other levels. The raster takes its pixel size from the last resize,
 * so the resize has to come first.
 */
#include "dashboard/dashboard_gfx/lib/ghost_panel.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "dashboard/dashboard/records/texels.hpp"
#include "dashboard/dashboard_gfx/lib/mip_gen.hpp"
#include "dashboard/dashboard_gfx/lib/panel_textures.hpp"
#include "paint/render_core/renderers.hpp"

namespace velmar::dashboard_gfx {
namespace {

// Call it after the first bind: a name fresh from glGen is not yet an object that can be labelled.
// The -1 says the text is null-terminated.
void label(GLenum kind, GLuint id, const char* text) {
    if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(kind, id, -1, text);
}

}  // namespace

std::array<std::uint32_t, 2> ghost_texels(float width, float height, float scale, std::uint32_t limit) noexcept {
    // A limit of 4096 is cut to 2048, and a limit of 0 is raised to 1.
    return dashboard::raster_texels(width, height, scale, std::max(std::min(limit, 2048u), 1u));
}

std::expected<std::unique_ptr<GhostPanel>, std::string> GhostPanel::create() {
    std::unique_ptr<GhostPanel> ghost(new GhostPanel());
    auto rects = render_core::Rects::create(4);
    if (!rects) return std::unexpected(rects.error().message);
    ghost->rects_ = std::move(*rects);
    // A small first target, so that a texture exists from creation on; the ghost stays stale until
    // it is rastered.
    ghost->resize({256, 256});
    return ghost;
}

GhostPanel::~GhostPanel() { drop(); }

void GhostPanel::drop() {
    for (GLuint framebuffer : {framebuffer_, msaa_framebuffer_})
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    for (GLuint texture : {texture_, msaa_})
        if (texture) glDeleteTextures(1, &texture);
    // Zeroed because `resize` takes a non-zero texture as a live one, and so that a second drop
    // deletes nothing.
    texture_ = framebuffer_ = msaa_ = msaa_framebuffer_ = 0;
}

void GhostPanel::resize(std::array<std::uint32_t, 2> size) {
    const auto [width, height] = size;
    // The same size keeps the picture and leaves the stale flag as it was.
    if (texture_ && width == width_ && height == height_) return;
    drop();
    width_ = width, height_ = height, levels_ = mip_levels(width, height);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Immutable storage cannot be resized, which is why a new size needs a new texture name.
    glTexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(levels_), GL_SRGB8_ALPHA8, static_cast<GLsizei>(width),
                   static_cast<GLsizei>(height));
    label(GL_TEXTURE, texture_, "panel texture");  // made as every panel picture is
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glGenTextures(1, &msaa_);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msaa_);
    // The 4 samples match the count the rectangle renderer was created with.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_SRGB8_ALPHA8, static_cast<GLsizei>(width),
                            static_cast<GLsizei>(height), GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    label(GL_TEXTURE, msaa_, "ghost raster msaa");
    glGenFramebuffers(1, &msaa_framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, msaa_, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    stale_ = true;
}

// The accent's own alpha byte is not read. A channel byte of 128 gives (128 / 255)^2.2, about
// 0.22.
std::array<float, 4> ghost_accent(std::uint32_t argb) noexcept {
    const auto channel = [argb](int shift) {
        return std::pow(static_cast<float>((argb >> shift) & 0xffu) / 255.0f, 2.2f);
    };
    return {channel(16), channel(8), channel(0), 0.5f};
}

std::uint32_t pack_srgb(const std::array<float, 3>& linear) noexcept {
    const auto byte = [](float c) {
        // Clamping keeps each result within one byte, so no channel spills into its neighbour when
        // shifted. Linear 0.5 encodes to about 0.735, which is byte 188.
        c = std::clamp(c, 0.0f, 1.0f);
        const float encoded = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
        return static_cast<std::uint32_t>(std::lround(encoded * 255.0f));
    };
    return 0xff000000u | byte(linear[0]) << 16 | byte(linear[1]) << 8 | byte(linear[2]);
}

void GhostPanel::raster(const MipGen& mipgen, const std::array<float, 4>& base, std::uint32_t accent, float width,
                        float height, float scale) {
    stale_ = false;
    render_core::Rects& rects = *rects_;
    rects.clear();
    rects.push({0.0f, 0.0f, width, height}, {0, 0, 0, 0}, {base[0], base[1], base[2], base[3] * 0.2f});
    // A plus sign a little above the centre, where the label below leaves it room.
    const std::array<float, 4> decoded = ghost_accent(accent);
    const render_core::Colour plus{decoded[0], decoded[1], decoded[2], decoded[3]};
    const float cx = width / 2.0f, cy = height / 2.0f - 52.0f;
    // The level bar comes in two pieces that stop at the upright's edges: the colour is half
    // transparent, and overlapping bars would blend twice at the crossing. For a 400 x 300 ghost
    // the centre is (200, 98), the upright spans x 193.5 to 206.5, and the pieces span 145 to
    // 193.5 and 206.5 to 255.
    rects.push({cx - 6.5f, cy - 55.0f, 13.0f, 110.0f}, {0, 0, 0, 0}, plus);
    rects.push({cx - 55.0f, cy - 6.5f, 48.5f, 13.0f}, {0, 0, 0, 0}, plus);
    rects.push({cx + 6.5f, cy - 6.5f, 48.5f, 13.0f}, {0, 0, 0, 0}, plus);
    // The extent passed is the whole texture in logical px, not the ghost's size, since the
    // texture is rounded up: 1024 texels at scale 2 are 512 px, of which a 400 px ghost covers
    // only part.
    rects.upload(static_cast<float>(width_) / scale, static_cast<float>(height_) / scale, scale);

    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    const auto w = static_cast<GLsizei>(width_), h = static_cast<GLsizei>(height_);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_framebuffer_);
    glViewport(0, 0, w, h);
    // A scissor left on would clip the clear and the resolving blit as well as the draw.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    rects.draw();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    // This resolves the samples; a multisampled blit needs source and destination rectangles of
    // equal size.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    mipgen.generate(texture_, width_, height_, levels_);
    // Restored only after the mips, because `generate` binds and deletes framebuffers of its own.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

}  // namespace velmar::dashboard_gfx
