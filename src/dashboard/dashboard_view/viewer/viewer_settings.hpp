#pragma once
// The viewer's switches, read from the environment when a viewer is set up: the repaint budget
// (panels a frame beyond glass ones, glass panels a frame, milliseconds a frame), fill, direct
// draw, where cuts run and when a cut counts as slow. Accepted budget values are written to
// standard error as the viewer takes them.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace velmar::dashboard_view {

struct ViewerSettings {
    std::uint64_t raster_k = 8;
    std::uint64_t glass_cap = 3;
    float raster_ms = 6.0f;
    bool fill = false;
    bool direct_draw = true;
    bool cuts_inline = false;
    float cut_slow_ms = 8.0f;
    float gpu_ms_per_mtexel = 1.0f;  // the GPU's charge in a panel's expected repaint cost
    float preview_margin = 4.0f;     // the ring's previews: their projected size times this
    // The panels away from view whose records keep their cuts' detail; the rest show a stand-in.
    std::size_t far_detail = 1024;
};

using EnvReader = std::function<std::optional<std::string>(const char* name)>;

// `has_pool`: whether the application has a worker pool for cuts; without one they run inline.
ViewerSettings read_viewer_settings(const EnvReader& env, bool has_pool, std::ostream& lines);
ViewerSettings read_viewer_settings(bool has_pool);  // the process environment, lines to stderr

}  // namespace velmar::dashboard_view
