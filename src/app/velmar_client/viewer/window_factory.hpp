#pragma once
// The App's dashboard windows as the running client builds them: each has a viewer of its own,
// made like the root's (same fonts, record pool, settings and pane kinds, the App's look and theme
// without the section rail) by `make_viewer`, set up as a dashboard window (no deck) and holding
// its content docked flat from its first frame, and its card host from `make_host` (none without).
//
//   app.window_factory = std::make_unique<ViewerWindowFactory>([&] { return make_root_like_viewer(); }, fonts,
//                                                              [&] { return make_card_host(); });
#include <functional>
#include <memory>

#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "app/velmar_client/app/viewer_host.hpp"

namespace velmar::velmar_client {

class ViewerWindowFactory final : public DashboardWindowFactory {
public:
    using MakeViewer = std::function<std::unique_ptr<RootViewer>()>;
    using MakeHost = std::function<std::unique_ptr<ViewerHost>()>;
    ViewerWindowFactory(MakeViewer make_viewer, Fonts fonts, MakeHost make_host = {});

    DashboardWindow spawn(std::unique_ptr<DashboardPayload> dashboard) override;
    DashboardWindow carry_out(std::string_view caption, std::unique_ptr<DashboardPayload> content, std::uint64_t ui_size,
                              std::uint64_t theme) override;

private:
    DashboardWindow window_around(std::unique_ptr<RootViewer> viewer, std::unique_ptr<DashboardPayload> content);

    MakeViewer make_viewer_;
    Fonts fonts_;
    MakeHost make_host_;
};

}  // namespace velmar::velmar_client
