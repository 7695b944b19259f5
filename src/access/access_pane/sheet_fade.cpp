/*
 * Moves a fade linearly, dt over the duration for its direction, and clamps it at the end. The
 * clamp lands exactly on 0 or 1, so the exact float comparisons do end the animation.
 */
#include "access/access_pane/sheet_fade.hpp"

#include <algorithm>

#include "ui/ui_frames/float_window.hpp"

namespace velmar::access_pane {

SheetMotion step_sheet(float& progress, bool open, float dt, bool dirty) {
    const float target = open ? 1.0f : 0.0f;
    if (progress != target) {
        const float duration = open ? ui_frames::FloatWindow::kOpenDuration : ui_frames::FloatWindow::kCloseDuration;
        const float step = std::max(dt, 0.0f) / duration;
        progress = open ? std::min(progress + step, 1.0f) : std::max(progress - step, 0.0f);
        dirty = true;
    }
    return {progress != target, dirty};
}

}  // namespace velmar::access_pane
