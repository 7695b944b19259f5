#pragma once
// The viewer's record: the state of one dashboard window's stage, owned by the frame thread.
// This holds the fields the clock, scene motion, arrangement and repaint budget read; the
// viewer's operations (frame driver, input, chrome, browser) add theirs as they are built.
#include <cstdint>
#include <memory>
#include <optional>

#include "dashboard/dashboard/layout/arrangement.hpp"
#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard/scene/motion.hpp"

namespace velmar::dashboard {

// The viewer's 42 size metrics in logical pixels, filled per interface size by the application
// (defaults: the normal size).
struct ViewerMetrics {
    // preview label captions
    float caption_size = 16, caption_line = 22, caption_pad = 8, caption_pad_y = 2, caption_gap = 6,
          caption_band_gap = 6, caption_max_width = 220, caption_radius = 8, caption_alpha = 0.7f,
          caption_icon_size = 22, caption_small_size = 12, caption_small_line = 15;
    // fractions of the stage height kept free of the ring
    float reserve_top = 0.1f, reserve_bottom = 0.08f;
    float band_height = 28, band_pad = 12;
    float small_size = 13, small_line = 17;
    float band_text_size = 16, band_text_pad = 10;
    // rail; a dashboard window of its own has no rail (width 0)
    float rail_width = 0, rail_pad = 12, icon_button_size = 64, rail_label_size = 14, rail_label_line = 18,
          tile_label_size = 11, tile_label_line = 14, rail_button_height = 28, tile_box_width = 48,
          tile_box_height = 38, tile_icon_size = 22, rail_icon_size = 14, rail_extra = 28, rail_extra_small = 18,
          mark_box = 28, mark_size = 22, avatar_size = 40, avatar_text_size = 16, mark_inset = 0;
    // title pills
    float title_size = 16, title_line = 22, title_pad = 12;

    // Field by field and exact: a NaN never equals itself, so a metric set to NaN always counts
    // as a change.
    bool operator==(const ViewerMetrics&) const = default;
};

// The label sizes a viewer hands to `place_label`, taken from its caption metrics.
LabelMetrics label_metrics(const ViewerMetrics& metrics);

// View mode codes, derived on demand and never stored.
enum ViewMode : std::uint32_t {
    kModeZoomingOut = 0,
    kModeZoomingIn = 1,
    kModeEmpty = 2,
    kModeDocked = 4,
    kModePaused = 5,
    kModeSwitching = 256,  // added to a selected mode while a switch between docked dashboards runs
};

struct Viewer {
    Viewer();

    // Panels, in ring order; a panel's presence fade sits at its index.
    std::vector<Blend> panel_presence;

    ViewerMetrics metrics;

    // Selection, docking, zoom and pause. `zoom` ("sel"), `transfer` ("flip"), `fade_in`
    // ("birth"), `curve` and `yaw` ("spin") are channels of `motion`, read through it.
    std::optional<std::size_t> selected;
    bool docked = false;
    std::optional<std::uint64_t> escape_target;  // id of the panel last stepped out of
    bool paused = false;
    std::optional<double> frozen_at_ms;

    // Camera and arrangement
    SceneMotion motion;
    std::unique_ptr<Arrangement> arrangement;
    float pitch = -0.12f;
    float distance = 6.0f;
    bool curve_on = true;
    bool auto_rotate = false;
    bool deep_zoom = false;
    bool deep_zoom_near = false;

    // Repaint budget (DASH_RASTER_K, DASH_GLASS_G, DASH_RASTER_MS, set by the application)
    std::uint64_t raster_k = 8;
    std::uint64_t glass_cap = 3;
    float raster_ms = 6.0f;
    std::uint64_t budget_cursor = 0;
    std::optional<std::size_t> budget_carry;

    SelMotion& zoom() { return motion.sel; }
    const SelMotion& zoom() const { return motion.sel; }
    FlipMotion& transfer() { return motion.flip; }
    const FlipMotion& transfer() const { return motion.flip; }
    Blend& fade_in() { return motion.birth; }
    Blend& curve() { return motion.curve; }
    Orbit& yaw() { return motion.orbit; }

    // The viewer's time: its frozen time while paused, else the process clock.
    double now_ms() const;
    // The zoom has come to rest docked: it runs to 1 and has ended, or never left 1.
    bool zoom_settled_docked(double now) const;
    std::uint32_t view_mode(double now) const;
    // The selected dashboard is shown 1:1 and takes input.
    bool is_flat(double now) const;
    // Whether a timed transition is still under way (poses count only while a panel is selected).
    bool busy(double now) const;
};

}  // namespace velmar::dashboard
