#pragma once
// Small numeric rules the viewer and the renderer share when they size rasters and pack colours:
// a panel's on-screen footprint, the preview pages' raster requests, texel sizes and the packed
// ARGB word.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dashboard/dashboard/records/texels.hpp"
#include "dashboard/dashboard_view/records/retained.hpp"

namespace velmar::dashboard_view {

struct PanelState;

// A browser preview page: its id and the records of its panel.
struct PreviewEntry {
    std::uint64_t id = 0;
    PanelState* state = nullptr;  // owned by the browser
};

struct PreviewRequest {
    SharedRecord record;
    std::uint64_t preview_id = 0;
    std::uint32_t width = 0, height = 0;  // texels
    std::uint64_t generation = 0;         // the planned job's number
};

inline constexpr float kPreviewWidth = 1536.0f;
inline constexpr float kPreviewHeight = 960.0f;
inline constexpr float kPanelHalfWidth = 0.8f;  // panels are 1.6 units wide

// Pixel size of the panel quad (+-half_width, +-half_height) under a column-major mvp, or
// nothing when a corner lies behind the eye.
std::optional<std::array<float, 2>> panel_footprint(const std::array<float, 16>& mvp, float half_width,
                                                    float half_height, float viewport_width, float viewport_height);
// One request per preview with a planned job, at 1536 x 960 times the scale.
std::vector<PreviewRequest> preview_requests(std::span<const PreviewEntry> previews, float scale);
using dashboard::raster_texels;
// round(clamp(alpha, 0, 1) x 255) << 24 | r << 16 | g << 8 | b.
std::uint32_t pack_argb(std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha);
// A linear channel through the sRGB transfer curve, x 255, rounded, clamped to 0..255.
std::uint8_t srgb_byte(float linear);
using dashboard::saturate_u32;

}  // namespace velmar::dashboard_view
