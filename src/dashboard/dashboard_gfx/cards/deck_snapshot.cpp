/*
 * Copies the picture in the bound draw framebuffer into a single-sampled sRGB texture that a quad
 * batch can draw as an image. Each copy first makes sure that the texture has the requested size,
 * then blits into it through a framebuffer that stays attached to it, passing through a temporary
 * buffer when the source is multisampled. The texture is shared with the batch, and its place
 * there is reused when a new size replaces it.
 */
#include "dashboard/dashboard_gfx/cards/deck_snapshot.hpp"

#include <epoxy/gl.h>

#include "paint/render_core/renderers.hpp"

namespace velmar::dashboard_gfx {

DeckSnapshot::DeckSnapshot(std::unique_ptr<render_core::Quads> quads) : quads_(std::move(quads)) {}

// Only the framebuffer is deleted by hand; the texture is held through shared pointers. The GL
// context must still be current here.
DeckSnapshot::~DeckSnapshot() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
}

// Zero until the first `ensure`.
std::uint32_t DeckSnapshot::texture() const noexcept { return texture_ ? texture_->id() : 0; }

bool DeckSnapshot::ensure(std::uint32_t width, std::uint32_t height) {
    // At an unchanged size the texture and its contents stay. Past this line the new texture has
    // undefined contents until something is drawn or copied into it.
    if (texture_ && width == width_ && height == height_) return false;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(GL_TEXTURE, id, -1, "deck dashboard snapshot");
    auto texture = std::make_shared<render_core::Texture>(id, width, height);
    // Generated once and attached to each later texture, so its name survives a change of size.
    if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The batch drops its hold on the old texture when the new one takes its place.
    binding_ = binding_ ? quads_->adopt_background(texture, true, *binding_) : quads_->adopt_background(texture);
    texture_ = std::move(texture);
    width_ = width;
    height_ = height;
    return true;
}

void DeckSnapshot::take(std::uint32_t width, std::uint32_t height) {
    ensure(width, height);
    GLint draw = 0, read = 0, samples = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    // Zero means a single-sampled source, which is flipped straight into the texture without the
    // scratch buffer.
    glGetIntegerv(GL_SAMPLES, &samples);  // of the bound draw framebuffer
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // The scissor test also clips blits: left on, it would copy only part of the picture.
    glDisable(GL_SCISSOR_TEST);
    const auto w = static_cast<GLint>(width), h = static_cast<GLint>(height);
    // The texture holds the picture top row first, as an image is drawn: the card shows it
    // through the quads' plain image call. A resolve cannot flip, so a multisampled picture is
    // resolved into a scratch buffer first and flipped from there.
    GLuint scratch_fb = 0, scratch_rb = 0;
    GLuint source = static_cast<GLuint>(draw);
    if (samples > 0) {
        glGenRenderbuffers(1, &scratch_rb);
        glBindRenderbuffer(GL_RENDERBUFFER, scratch_rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_SRGB8_ALPHA8, w, h);
        glGenFramebuffers(1, &scratch_fb);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratch_fb);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scratch_rb);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = scratch_fb;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    // The swapped destination rows do the flip: with h = 1080, source row 0 lands in row 1079. The
    // sizes match, so nearest filtering copies pixel for pixel.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Deleting a bound framebuffer resets its binding to 0, so the caller's bindings are set after
    // this.
    if (scratch_fb) glDeleteFramebuffers(1, &scratch_fb);
    if (scratch_rb) glDeleteRenderbuffers(1, &scratch_rb);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace velmar::dashboard_gfx
