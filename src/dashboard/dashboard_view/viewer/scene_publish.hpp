#pragma once
// The stage's records as the scene the renderer draws: each record travels as a shared raster
// whose identity stays the same while the record does, so an unchanged stage yields an equal
// scene signature and publishes nothing new. Stage::scene (scene_publish.cpp) builds it.
#include <array>
#include <cstdint>
#include <memory>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard_view/surface/surface_style.hpp"

namespace velmar::dashboard_view {

using dashboard::RecordHandle;
using dashboard::RecordRaster;

// A panel's look as the scene carries it, twelve bytes in native order: the surface's spacing
// unit (f32), its gap (f32) and its packed text colour (0xAARRGGBB).
std::array<std::uint8_t, 12> scene_look(const SurfaceStyle& style);

}  // namespace velmar::dashboard_view
