#pragma once
// The render host over the process's OpenGL device: one 4-sample target per dashboard window.
// A host frame draws the published frame's panels as rounded rects over its background,
// resolves into the window and swaps. The stage renderer (ring, cylinder pass, direct layers,
// deck) draws into the same target once it is built.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dashboard/dashboard_gfx/exec/render_host.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"

namespace velmar::render_core {
class GlyphRasterizer;
}

namespace velmar::dashboard_gfx {

struct HostOptions {
    bool vsync = true;
    std::optional<std::uint32_t> texture_limit;  // DASH_TEX_MAX
    // Makes the glyph rasteriser of the stage's direct slot on the ladder's worker; without it
    // records draw no text.
    std::function<std::unique_ptr<render_core::GlyphRasterizer>()> fonts;
    bool legacy_fill = false;  // DASH_FILL=legacy; the viewer's frames carry it to the stage
    std::uint64_t rebuild_cap = 3;  // DASH_REBUILD_CAP
    std::uint64_t lod_k = 8, lod_glass = 3;
    float lod_ms = 6.0f;
    AbSkips ab_skips;  // DASH_AB
    bool gpu_clock = false;        // DASH_PERF=1: time the primary window's frames on the GPU
    bool scratch_bracket = false;  // DASH_GPU_BRACKET=scratch
};

// Boots the device on the first window and a target on each. The error names the failed step;
// an empty window list is a broken caller ("boot takes at least one window").
std::expected<std::unique_ptr<RenderHost>, std::string> boot_gl_host(
    const std::vector<std::pair<TargetId, std::shared_ptr<platform::Window>>>& windows, const HostOptions& options);

}  // namespace velmar::dashboard_gfx
