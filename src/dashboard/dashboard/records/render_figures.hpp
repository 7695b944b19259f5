#pragma once
// What the renderer did since its figures were last taken, as the viewer's periodic "direct" line
// reports it: picture rasters, record rebuilds within and past the cap, and the glyph ladder's
// cache. The renderer fills it, the application hands it to the viewer, which sums it per line.
#include <cstdint>

namespace velmar::dashboard {

struct RenderFigures {
    std::uint32_t lod_rasters = 0;
    float lod_ms = 0.0f;
    std::uint32_t thumbnails = 0;  // preview rasters
    std::uint32_t rebuilds = 0, deferred = 0;
    std::uint32_t flat_builds = 0;  // flat pages built
    float flat_build_ms = 0.0f;
    std::uint64_t rung_misses = 0, rungs_landed = 0;
    double raster_micros = 0.0;  // the ladder worker's, over the landed glyphs
    std::uint32_t mask_side = 0, colour_side = 0;  // the atlases' current sides
    std::uint64_t cells = 0, eviction_passes = 0, parked = 0, refused = 0;
};

}  // namespace velmar::dashboard
