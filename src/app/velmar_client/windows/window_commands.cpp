#include "app/velmar_client/windows/window_commands.hpp"

#include <utility>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/stage_render.hpp"
#include "shell/ui_shell_gfx/wrapper.hpp"

namespace velmar::velmar_client {

namespace shell = ui_shell_gfx;

std::vector<shell::WindowCommand> take_window_commands(App& app, StageRender* renderer, const platform::Window* root,
                                                       WindowAttributesMaker make_attributes,
                                                       std::vector<shell::WindowCommand>& held) {
    std::vector<shell::WindowCommand> taken;
    // Windows asked for while a frame was built go after the others.
    auto& requests = window_requests_of(app);
    for (WindowRequest& request : frame_window_requests_of(app)) requests.push_back(std::move(request));
    frame_window_requests_of(app).clear();
    for (WindowRequest& request : requests) {
        switch (request.op) {
        case WindowOp::kCreate: {
            const float scale = request.scale > 0.0f ? request.scale : 1.0f;
            const double min_width = request.min_width / double{scale}, min_height = request.min_height / double{scale};
            platform::WindowAttributes attributes;
            if (root && !request.position) {
                attributes = shell::satellite_window_attributes(request.title, min_width, min_height,
                                                                request.width / scale, request.height / scale,
                                                                request.dx, request.dy, *root);
            } else {
                attributes = make_attributes(request.title, request.width / scale, request.height / scale);
                attributes.min_width = min_width;
                attributes.min_height = min_height;
            }
            if (request.position) {
                attributes.x = request.position->first;
                attributes.y = request.position->second;
            }
            shell::OpenWindow open;
            open.attributes = std::move(attributes);
            open.number = request.number;
            open.params.frame_period = request.frame_period;
            open.params.clock = request.wait_mode == 2 ? shell::ClockKind::kFixed : shell::ClockKind::kPaced;
            // On the fixed clock a tool window steps its own motion (the browser's sheet) by its period.
            if (request.wait_mode == 2 && request.hidden) open.params.fixed_step = request.frame_period;
            // Every window is born hidden. Tool windows wait for the user's verb, nothing forces
            // them on screen; a dashboard window shows with its first presented frame, so it never
            // flashes empty.
            open.params.hidden_birth = true;
            open.params.no_show_guard = request.hidden;
            taken.emplace_back(std::move(open));
            break;
        }
        case WindowOp::kRelease:
            if (renderer) renderer->remove_window(static_cast<shell::WindowId>(request.window));
            taken.emplace_back(shell::DestroyWindow{static_cast<shell::WindowId>(request.window)});
            break;
        // A hidden window comes back with its next presented frame (the shell's show guard), so
        // it never shows a stale picture.
        case WindowOp::kShow: taken.emplace_back(shell::RedrawWindow{static_cast<shell::WindowId>(request.window)}); break;
        case WindowOp::kFocus: taken.emplace_back(shell::FocusWindow{static_cast<shell::WindowId>(request.window)}); break;
        case WindowOp::kHide: taken.emplace_back(shell::CloseWindow{static_cast<shell::WindowId>(request.window)}); break;
        case WindowOp::kExit: taken.emplace_back(shell::ExitLoop{}); break;
        }
    }
    requests.clear();
    for (shell::WindowCommand& command : held) taken.push_back(std::move(command));
    held.clear();
    return taken;
}

platform::DragEdge window_drag_edge(const App& app, std::uint64_t window, float x, float y) {
    const auto found = viewer_for_window(app, window);
    if (!found || found->role != WindowRole::kDashboard || found->index == 0) return platform::DragEdge::kNone;
    auto* viewer = dynamic_cast<RootViewer*>(windows_of(app)[found->index].viewer.get());
    return viewer && viewer->window_drag_area_at(x, y) ? platform::DragEdge::kMove : platform::DragEdge::kNone;
}

}  // namespace velmar::velmar_client
