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
    std::uint64_t cells = 0, eviction_passes = 0, parked = 0, refused = 0;  // parked: waiting now

    // Adds what `more` counts; the atlases' sides, the cache's size and the glyphs parked for the
    // worker are states: the newest holds.
    RenderFigures& operator+=(const RenderFigures& more) {
        lod_rasters += more.lod_rasters;
        lod_ms += more.lod_ms;
        thumbnails += more.thumbnails;
        rebuilds += more.rebuilds;
        deferred += more.deferred;
        flat_builds += more.flat_builds;
        flat_build_ms += more.flat_build_ms;
        rung_misses += more.rung_misses;
        rungs_landed += more.rungs_landed;
        raster_micros += more.raster_micros;
        mask_side = more.mask_side;
        colour_side = more.colour_side;
        cells = more.cells;
        eviction_passes += more.eviction_passes;
        parked = more.parked;
        refused += more.refused;
        return *this;
    }
};

}  // namespace velmar::dashboard
