#pragma once
// Letting a stage's time pass as it does between the client's frames: the viewer's clock is the
// process clock, so a rig that means panels at rest waits their fades out rather than editing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view::fakes {

// Returns once every panel's presence fade has run out on the viewer's clock.
inline void wait_for_presence_fades(const Stage& stage) {
    ASSERT_FALSE(stage.viewer().paused) << "a paused viewer's clock stands still";
    double end_ms = 0.0;
    for (const dashboard::Blend& presence : stage.viewer().panel_presence)
        end_ms = std::max(end_ms, presence.start_ms + presence.duration_ms);
    for (double now = stage.viewer().now_ms(); now < end_ms; now = stage.viewer().now_ms())
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(end_ms - now));
}

}  // namespace velmar::dashboard_view::fakes
