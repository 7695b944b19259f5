#pragma once
// The direct pass draws a panel's rects, images and text straight into the frame's
// multisampled target, in the panel surface's depth space, instead of sampling a rastered panel
// texture: pre-tessellated rounded rects, and instanced quads (solid, glyph mask, colour image)
// from the glyph atlas pages. One uniform places points on a flat panel, on the cylinder, or
// in plain window pixels. Built with the GL context current; immutable afterwards.
//
//   auto pass = DirectPass::create(4, /*legacy=*/false);
//   pass->draw_opaque_lanes(layer, pages);   // front to back, depth written
//   pass->draw_main(layer, pages, {});       // translucent rects, then quads
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"

namespace velmar::dashboard_gfx {

class PanelDirect;
class FlatSlot;

inline constexpr int kDirectLanes = 9;

// The depth biases of the opaque lanes (b0), the translucent rects and quads (b1), and two
// more kept for callers (b2) and the band (b3).
std::array<std::int32_t, 4> direct_depth_biases(bool legacy) noexcept;
// Lane k's bias: b0 - 8k when the interiors and the translucent rects differ, else b0.
std::int32_t lane_bias(const std::array<std::int32_t, 4>& biases, int lane) noexcept;

struct MainDraw {
    bool skip_rects = false;
    bool skip_quads = false;
    bool include_opaque = false;  // draw the opaque interiors with the translucent pipeline too
};

class DirectPass {
public:
    // Stops the program for fewer than two samples: the pass's edges rely on multisampling.
    static std::expected<std::unique_ptr<DirectPass>, std::string> create(int samples, bool legacy);
    ~DirectPass();
    DirectPass(const DirectPass&) = delete;
    DirectPass& operator=(const DirectPass&) = delete;

    const std::array<std::int32_t, 4>& depth_biases() const noexcept { return biases_; }

    void draw_opaque_lanes(const PanelDirect& layer, const AtlasPages& pages) const;
    void draw_main(const PanelDirect& layer, const AtlasPages& pages, const MainDraw& options) const;
    // Lane 0 draws with the band's bias, lane 1 with the pills' strict depth test.
    void draw_lane(const PanelDirect& layer, const AtlasPages& pages, int lane) const;
    void draw_raster(const FlatSlot& slot, const AtlasPages& pages) const;
    void draw_flat(const FlatSlot& slot, const AtlasPages& pages) const;

private:
    DirectPass() = default;
    enum class Depth : std::uint8_t { kNone, kLessEqual, kLess, kLessWrite };
    struct Pipeline {
        std::uint32_t program = 0;
        Depth depth = Depth::kNone;
        std::int32_t bias = 0;
        bool blend = true;
    };
    void bind(const Pipeline& pipeline, std::uint32_t uniform, const AtlasPages& pages) const;
    void draw_rects(const Pipeline& pipeline, const PanelDirect& layer, const AtlasPages& pages, std::uint32_t first,
                    std::uint32_t count) const;
    void draw_quads(const Pipeline& pipeline, std::uint32_t uniform, std::uint32_t buffer, std::uint32_t count,
                    const AtlasPages& pages) const;

    std::array<std::int32_t, 4> biases_{};
    std::uint32_t rect_program_ = 0, opaque_program_ = 0, quad_program_ = 0;
    std::uint32_t vao_ = 0;
    int mask_size_location_ = -1, colour_size_location_ = -1;
    std::array<Pipeline, kDirectLanes> opaque_{};
    Pipeline rect_, quad_, flat_quad_, raster_quad_, band_rect_, band_quad_, pill_rect_, pill_quad_;
};

}  // namespace velmar::dashboard_gfx
