#pragma once
// The OpenGL side of gpu.frame: after each submission a GPU timestamp query marks when the work
// submitted so far has finished, and the GPU clock's reading at the submit is kept beside it; a
// poll reads the queries that have landed, so each sample is the GPU's own submit-to-finish
// time however late the poll comes. The context is current on the render thread only, so the
// loop polls it there each cycle.
#include <memory>

#include "dashboard/dashboard_gfx/diag/gpu_frame_poller.hpp"

namespace velmar::dashboard_gfx {

// Nothing when the driver's timestamp counter has no bits. The context must be current.
std::shared_ptr<GpuCompletions> gl_completions();

}  // namespace velmar::dashboard_gfx
