/*
 * Derives what the viewer is doing from its stored fields instead of keeping a separate mode that
 * could fall out of step. The zoom blend and the docked flag give the base mode, and is_flat and
 * busy build on that or on the scene motion. Callers pass in the time, so one frame can ask
 * several questions about the same instant.
 */
#include "dashboard/dashboard/viewer/viewer.hpp"

#include "dashboard/dashboard/scene/process_clock.hpp"

namespace velmar::dashboard {

LabelMetrics label_metrics(const ViewerMetrics& m) {
    return LabelMetrics{
        .min_scale = m.caption_small_line,
        .scale_divisor = m.caption_size,
        .line_height = m.caption_line,
        .inner_margin = m.caption_pad_y,
        .lift = m.caption_band_gap,
        .badge_inset = m.caption_gap,
        .badge_size = m.caption_icon_size,
        .size_factor = m.title_size,
    };
}

// Copies the viewer's default pitch and distance into the orbit, so that the camera starts where
// those fields say.
Viewer::Viewer() : arrangement(std::make_unique<Cylinder>()) {
    motion.orbit.pitch = pitch;
    motion.orbit.distance = distance;
}

double Viewer::now_ms() const {
    // A pause without a recorded time falls through to the running process clock.
    if (paused && frozen_at_ms) return *frozen_at_ms;
    return clock_now_ms();
}

bool Viewer::zoom_settled_docked(double now) const {
    const Blend& zoom_blend = motion.sel.blend;
    // With a start of 4900 and a duration of 300, a blend to 1 settles at 5200. One that starts at
    // 1 or has no duration counts as settled at once, whatever the time.
    return zoom_blend.present() && zoom_blend.to == 1.0f &&
           (zoom_blend.from == 1.0f || zoom_blend.duration_ms <= 0.0 || now >= zoom_blend.start_ms + zoom_blend.duration_ms);
}

std::uint32_t Viewer::view_mode(double now) const {
    // The order sets the priority: pause hides everything else, and the docking and switching
    // states have meaning only with a selection.
    if (paused) return kModePaused;
    if (!selected) return kModeEmpty;
    std::uint32_t mode = 0;
    if (docked && zoom_settled_docked(now)) {
        mode = kModeDocked;
    } else {
        mode = docked ? kModeZoomingIn : kModeZoomingOut;
    }
    // Adding acts as setting a bit, because the base codes are all below 256: docked while
    // switching is 4 + 256 = 260, which is_flat takes apart again with a mask.
    if (motion.flip.present()) mode += kModeSwitching;
    return mode;
}

bool Viewer::is_flat(double now) const {
    const std::uint32_t mode = view_mode(now);
    const bool switching = (mode & kModeSwitching) != 0;
    const std::uint32_t base = mode & ~static_cast<std::uint32_t>(kModeSwitching);
    return base == kModeDocked || (switching && (base == kModeZoomingIn || base == kModeZoomingOut));
}

bool Viewer::busy(double now) const {
    return motion.busy(panel_presence, selected.has_value(), now);
}

}  // namespace velmar::dashboard
