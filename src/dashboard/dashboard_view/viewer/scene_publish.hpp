#pragma once
// The stage's records as the scene the renderer draws: each record travels as a shared raster
// whose identity stays the same while the record does, so an unchanged stage yields an equal
// scene signature and publishes nothing new. Stage::scene (scene_publish.cpp) builds it.
#include <memory>

#include "dashboard/dashboard/records/record_raster.hpp"

namespace velmar::dashboard_view {

using dashboard::RecordHandle;
using dashboard::RecordRaster;

}  // namespace velmar::dashboard_view
