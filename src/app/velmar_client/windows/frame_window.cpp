/*
 * Looks up the window's role and steps the matching tool slot; an unknown window or a dashboard
 * gets an empty outcome, and the tool host is not touched.
 */
#include "app/velmar_client/windows/frame_window.hpp"

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"

namespace velmar::velmar_client {

FrameOutcome frame_window(App& app, std::uint64_t window, float dt, const FrameServices& services) {
    const auto found = viewer_for_window(app, window);
    if (!found || found->role == WindowRole::kDashboard) return {};
    return frame_tool_window(app, tool_slot(found->role), dt, services.tool);
}

}  // namespace velmar::velmar_client
