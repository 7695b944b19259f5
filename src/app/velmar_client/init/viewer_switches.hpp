#pragma once
// The viewer's and the renderer's tuning switches that start-up reads itself, each announced by
// its own line on standard error. Every reader takes the variables through `Lookup`, so that
// tests give them without touching the process environment.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/init/settings.hpp"

namespace velmar::velmar_client {

using Lookup = std::function<std::optional<std::string>(const char* name)>;
Lookup process_environment();
using Lines = std::vector<std::string>;

// The A/B skip names, in the renderer's order.
inline constexpr std::array<std::string_view, 7> kAbSkipNames = {"nofar",    "notext", "norects", "noground",
                                                                 "noband",   "novignette", "nopills"};

// The A/B skips set by a DASH_AB value, and its words that name no skip (lower-cased, in order).
struct AbSkipsParse {
    std::array<bool, 7> skips{};
    std::vector<std::string> unknown;
};
// Comma-separated words, each trimmed and ASCII lower-cased; empty pieces are skipped.
AbSkipsParse parse_ab_skips(std::string_view text);
// The names of the skips set, in the renderer's order.
std::vector<std::string_view> ab_skip_names(const std::array<bool, 7>& skips);

// DASH_REBUILD_CAP, DASH_AB and DASH_GOLDEN into the renderer settings.
void adjust_renderer_settings(RendererSettings& settings, const Lookup& lookup, Lines& lines);

// The root viewer's switches, held until the viewer takes them.
struct ViewerSwitches {
    bool stage_clip = true;
    std::optional<std::uint64_t> raster_k;
    std::optional<float> gpu_ms_per_mtexel;
    std::optional<float> raster_ms;
    std::optional<std::uint64_t> glass_g;
    bool tier2 = true;
    std::optional<float> preview_margin;  // held to 1..8
    bool preview_breath = false;
    bool cuts_inline = false;
    float cut_slow_ms = 8.0f;
    bool direct_draw = true;
    bool fill_legacy = false;  // read only on the direct-draw path
};
ViewerSwitches read_viewer_switches(const Lookup& lookup, bool has_worker_pool, Lines& lines);

// The root driver's switches.
struct DriverSwitches {
    std::optional<std::uint64_t> stall_ms;  // DASH_STALL_MS, above 0
    bool perf_hud = false;                  // DASH_PERF exactly "1"
    bool phase_loop = false;                // DASH_PHASE_LOOP trimmed "1"
    std::optional<double> phase_ms;         // DASH_PHASE_MS above 0
    bool hud = false;                       // DASH_HUD set and not "0"
    bool browser_layer = false;             // DASH_BROWSER_LAYER exactly "1"
};
std::optional<std::uint64_t> read_stall_ms(const Lookup& lookup, Lines& lines);
DriverSwitches read_driver_switches(const Lookup& lookup, Lines& lines);

// The viewer's chrome measures for a UI size (0 small, 1 medium, 2 large; others medium).
using ViewerMetrics = std::array<float, 42>;
ViewerMetrics viewer_metrics(std::uint64_t ui_size);

}  // namespace velmar::velmar_client
