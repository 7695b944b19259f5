#include "app/velmar_client/viewer/window_factory.hpp"

#include <string>

#include "app/velmar_client/init/viewer_switches.hpp"

namespace velmar::velmar_client {

ViewerWindowFactory::ViewerWindowFactory(MakeViewer make_viewer, Fonts fonts, MakeHost make_host)
    : make_viewer_(std::move(make_viewer)), fonts_(std::move(fonts)), make_host_(std::move(make_host)) {}

DashboardWindow ViewerWindowFactory::window_around(std::unique_ptr<RootViewer> viewer,
                                                   std::unique_ptr<DashboardPayload> content) {
    viewer->become_dashboard_window();
    if (content) {
        const std::size_t index = viewer->add_panel(fonts_, std::move(content));
        viewer->focus_panel(index);
    }
    // A window of its own fades in over its first quarter second.
    viewer->stage().start_fade_in();
    DashboardWindow window;
    window.viewer = std::move(viewer);
    if (make_host_) window.hosted = make_host_();
    return window;
}

DashboardWindow ViewerWindowFactory::spawn(std::unique_ptr<DashboardPayload> dashboard) {
    return window_around(make_viewer_(), std::move(dashboard));
}

DashboardWindow ViewerWindowFactory::carry_out(std::string_view caption, std::unique_ptr<DashboardPayload> content,
                                               std::uint64_t ui_size, std::uint64_t theme) {
    std::unique_ptr<RootViewer> viewer = make_viewer_();
    // The main window's metrics, less the section rail, which only the main window shows.
    ViewerMetrics metrics = viewer_metrics(ui_size);
    metrics[20] = 0;
    viewer->set_metrics(metrics, {});
    viewer->set_theme(theme);
    // The panel around the pane is captioned as the pane's tab was.
    if (auto* cargo = dynamic_cast<PanelCargo*>(content.get()); cargo && !cargo->holds_panel()) {
        auto pane = cargo->take_pane();
        content = std::make_unique<PanelCargo>(std::string(caption), std::move(pane), cargo->origin());
    }
    return window_around(std::move(viewer), std::move(content));
}

}  // namespace velmar::velmar_client
