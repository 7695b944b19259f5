#pragma once
// The ghost pane's picture: a faint glass in the panels' plate colour with an accent plus sign,
// rastered once into a mip-mapped texture through a 4-sample target and drawn on the ring after
// the last panel, where a click asks for a new dashboard. Sized by the stage, re-rastered only
// when its size or its look changes. Made and used with the GL context current.
//
//   ghost->resize(ghost_texels(width, height, scale, limit));
//   if (ghost->stale() || look changed) ghost->raster(mipgen, base, accent, width, height, s);
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

namespace velmar::render_core {
class Rects;
}

namespace velmar::dashboard_gfx {

class MipGen;

// The texture side for `logical` px at `scale`: at least 1, rounded up to a multiple of 256,
// at most `limit` (the stage's texture limit, never above 2048).
std::array<std::uint32_t, 2> ghost_texels(float width, float height, float scale, std::uint32_t limit) noexcept;

// The plus sign's colour from the packed ARGB accent: each colour byte b becomes (b / 255)^2.2
// (the tile's own gamma, not the sRGB curve), at half alpha.
std::array<float, 4> ghost_accent(std::uint32_t argb) noexcept;
// A linear colour packed back into opaque ARGB with sRGB-encoded bytes, as the look's colours
// were given before the viewer decoded them.
std::uint32_t pack_srgb(const std::array<float, 3>& linear) noexcept;

class GhostPanel {
public:
    static std::expected<std::unique_ptr<GhostPanel>, std::string> create();
    ~GhostPanel();
    GhostPanel(const GhostPanel&) = delete;
    GhostPanel& operator=(const GhostPanel&) = delete;

    // A new texture and multisampled target when the size changed (the ghost is then stale).
    void resize(std::array<std::uint32_t, 2> size);
    // Draws the glass and the plus sign for a ghost of (width, height) logical px at `scale`,
    // then its mip levels. `base` (the glass, at a fifth of its alpha) is linear; `accent` (the
    // plus sign) is packed ARGB, decoded by `ghost_accent`.
    void raster(const MipGen& mipgen, const std::array<float, 4>& base, std::uint32_t accent, float width, float height,
                float scale);

    bool stale() const noexcept { return stale_; }
    std::uint32_t texture() const noexcept { return texture_; }
    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }

private:
    GhostPanel() = default;
    void drop();

    std::unique_ptr<render_core::Rects> rects_;  // 4 samples
    std::uint32_t texture_ = 0, framebuffer_ = 0;  // the texture's level 0
    std::uint32_t msaa_ = 0, msaa_framebuffer_ = 0;  // "ghost raster msaa"
    std::uint32_t width_ = 0, height_ = 0, levels_ = 1;
    bool stale_ = true;
};

}  // namespace velmar::dashboard_gfx
