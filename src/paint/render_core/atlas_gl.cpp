#include <epoxy/gl.h>

#include <algorithm>

#include "paint/render_core/atlas.hpp"

namespace velmar::render_core {

namespace {

class GlAtlasStorage final : public AtlasStorage {
public:
    GlAtlasStorage(AtlasKind kind, std::uint32_t side) : kind_(kind) { texture_ = make(side); side_ = side; }
    ~GlAtlasStorage() override {
        if (texture_) glDeleteTextures(1, &texture_);
    }

    void write(int level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
               std::span<const std::uint8_t> texels) override {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        const std::uint32_t level_side = std::max<std::uint32_t>(side_ >> level, 1);
        // A reduced border may reach past a reduced level's edge on the last row or column.
        const auto w = static_cast<GLsizei>(std::min(width, level_side - std::min(x, level_side)));
        const auto h = static_cast<GLsizei>(std::min(height, level_side - std::min(y, level_side)));
        if (w > 0 && h > 0) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(width));
            glTexSubImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(x), static_cast<GLint>(y), w, h, format(), GL_UNSIGNED_BYTE,
                            texels.data());
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void grow(std::uint32_t side) override {
        const GLuint grown = make(side);
        GLuint framebuffers[2];
        glGenFramebuffers(2, framebuffers);
        GLint previous_read = 0, previous_draw = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous_read);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_draw);
        const GLboolean srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
        glDisable(GL_FRAMEBUFFER_SRGB);  // a raw copy, no re-encoding
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);  // the whole atlas, whatever box the frame draws in
        for (int level = 0; level < kAtlasLevels; ++level) {
            const auto old_side = static_cast<GLint>(std::max<std::uint32_t>(side_ >> level, 1));
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, level);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, grown, level);
            glBlitFramebuffer(0, 0, old_side, old_side, 0, 0, old_side, old_side, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (srgb) glEnable(GL_FRAMEBUFFER_SRGB);
        if (scissor) glEnable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous_read));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous_draw));
        glDeleteFramebuffers(2, framebuffers);
        glDeleteTextures(1, &texture_);
        texture_ = grown;
        side_ = side;
    }

    std::uint32_t texture() const override { return texture_; }

private:
    GLenum format() const { return kind_ == AtlasKind::kMask ? GL_RED : GL_RGBA; }

    GLuint make(std::uint32_t side) const {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kAtlasLevels - 1);
        // Passes that bind no sampler object read the texture's own state. GL's default minifying
        // filter is nearest within a level: a sample on a texel border then picks its texel by the
        // rounding of the uv, which depends on where the glyph sits in the atlas. Linear filtering
        // within and between levels keeps a glyph's look independent of its place; every level
        // keeps at least one texel of empty border around a glyph, so no tap reaches a neighbour.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, static_cast<float>(kAtlasLevels - 1));
        if (kind_ == AtlasKind::kMask) {
            // Sampled as white with the mask as alpha, so the quad shader tints it by its colour.
            const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        const GLint internal = kind_ == AtlasKind::kMask ? GL_R8 : GL_SRGB8_ALPHA8;
        for (int level = 0; level < kAtlasLevels; ++level) {
            const auto level_side = static_cast<GLsizei>(std::max<std::uint32_t>(side >> level, 1));
            glTexImage2D(GL_TEXTURE_2D, level, internal, level_side, level_side, 0, format(), GL_UNSIGNED_BYTE, nullptr);
        }
        if (epoxy_has_gl_extension("GL_KHR_debug"))
            glObjectLabel(GL_TEXTURE, id, -1, kind_ == AtlasKind::kMask ? "glyph ladder (mask)" : "glyph ladder (color)");
        glBindTexture(GL_TEXTURE_2D, 0);
        return id;
    }

    AtlasKind kind_;
    GLuint texture_ = 0;
    std::uint32_t side_ = 0;
};

}  // namespace

std::unique_ptr<AtlasStorage> make_gl_atlas_storage(AtlasKind kind, std::uint32_t side) {
    return std::make_unique<GlAtlasStorage>(kind, side);
}

}  // namespace velmar::render_core
