#pragma once
// The render thread's frame cycle: wait for work or a deadline, take the queued commands, stage
// updates and published frames, draw the windows that need it, and post events back to the frame
// thread. Frames are drawn as soon as they arrive; the present's own vsync wait paces the thread.
#include <memory>
#include <vector>

#include "dashboard/dashboard_gfx/exec/threaded_executor.hpp"

namespace velmar::dashboard_gfx {

enum class WakeReason : std::uint8_t { kFresh, kTimer, kLanded, kRetry };

struct RenderLoop {
    static void run(std::unique_ptr<RenderHost> host, std::shared_ptr<RenderShared> shared, WakeCallback wake,
                    std::vector<TargetId> windows, std::shared_ptr<RetainedPool> pool, bool summary);
};

// DASH_PHASE_OFF exactly "0" asks for phase-held presentation; a fixed clock never has it.
bool phase_wanted(bool clock_fixed);

}  // namespace velmar::dashboard_gfx
