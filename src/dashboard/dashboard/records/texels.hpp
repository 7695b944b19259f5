#pragma once
// Texel sizes of rasters, one rule for the viewer (the stage extent) and the renderer (panel,
// preview and ghost textures).
#include <array>
#include <cstdint>

namespace velmar::dashboard {

// Truncates toward zero into u32: negative and NaN give 0, too large gives the largest u32.
std::uint32_t saturate_u32(float value);
// Per side max(side x scale, 1), rounded up to a multiple of 256, at most `limit`.
std::array<std::uint32_t, 2> raster_texels(float width, float height, float scale, std::uint32_t limit);

}  // namespace velmar::dashboard
