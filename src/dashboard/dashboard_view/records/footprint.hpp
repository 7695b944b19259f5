#pragma once
// Small numeric rules the viewer and the renderer share when they size rasters and pack colours:
// a panel's on-screen footprint, texel sizes and the sRGB byte of a linear channel. (The preview
// pages' raster requests are the scene's item rasters; the packed ARGB word is the encoder's.)
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dashboard/dashboard/records/texels.hpp"
#include "dashboard/dashboard_view/records/retained.hpp"

namespace velmar::dashboard_view {

struct PanelKit;

inline constexpr float kPreviewWidth = 1536.0f;
inline constexpr float kPreviewHeight = 960.0f;
inline constexpr float kPanelHalfWidth = 0.8f;  // panels are 1.6 units wide

// Where the panel quad (+-half_width, +-half_height) lands in the viewport under a column-major
// mvp, in pixels, or nothing when a corner lies behind the eye.
struct PanelBounds {
    float min_x, min_y, max_x, max_y;
};
std::optional<PanelBounds> panel_bounds(const std::array<float, 16>& mvp, float half_width, float half_height,
                                        float viewport_width, float viewport_height);
// Pixel size of the panel quad (+-half_width, +-half_height) under a column-major mvp, or
// nothing when a corner lies behind the eye.
std::optional<std::array<float, 2>> panel_footprint(const std::array<float, 16>& mvp, float half_width,
                                                    float half_height, float viewport_width, float viewport_height);
using dashboard::raster_texels;
// A linear channel through the sRGB transfer curve, x 255, rounded, clamped to 0..255.
std::uint8_t srgb_byte(float linear);
using dashboard::saturate_u32;

}  // namespace velmar::dashboard_view
