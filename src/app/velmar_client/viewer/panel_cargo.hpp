#pragma once
// A dashboard's content on its way between windows: a whole panel taken off one stage for
// another, or one pane taken out of a docked dashboard together with where it sat, so that it can
// go back there when its window closes. Viewers make it (`take_panel`, a popped-out pane) and take
// it in (`add_panel`); the App only moves it. Frame thread only.
//
//   auto cargo = std::make_unique<PanelCargo>(std::move(panel), &fonts);    // off a stage
//   auto pane = std::make_unique<PanelCargo>("Sales", std::move(dock_panel), PaneOrigin{id, home});
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/velmar_client/app/window_types.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"

namespace velmar::velmar_client {

// Where a pane taken out of a dashboard sat: that dashboard's panel and the pane's slot in its
// split tree.
struct PaneOrigin {
    std::uint64_t panel_id = 0;
    dashboard_view::PaneHome home;
};

class PanelCargo final : public DashboardPayload {
public:
    // A whole panel; `fonts` lets a drag in progress end when it leaves its window.
    PanelCargo(dashboard_view::Panel panel, platform::FontSystem* fonts);
    // One pane, titled by its active tab, with the place it came from when it has one.
    PanelCargo(std::optional<std::string> title, std::unique_ptr<docking::DockPanel> pane, std::optional<PaneOrigin> origin);

    std::optional<std::string> title() const override { return title_; }
    // A panel cancels the gesture its surface holds (a pane half dragged goes back in place).
    void leave_window() override;

    bool empty() const override { return !panel_ && !pane_; }
    // Content that never had a home offers itself as a place: nobody takes it and it docks in the
    // main window, so nothing carried is lost.
    PanelHome home() const override;
    bool layout_empty() const override { return panel_ && (!panel_->surface || panel_->surface->is_empty()); }

    bool holds_panel() const { return panel_.has_value(); }
    // Each taken once; empty after.
    std::optional<dashboard_view::Panel> take_panel() { return std::exchange(panel_, std::nullopt); }
    std::unique_ptr<docking::DockPanel> take_pane() { return std::move(pane_); }
    // A pane taken for a while (a carry's drop preview in another window) comes back; the cargo
    // keeps its title and origin meanwhile.
    void put_pane(std::unique_ptr<docking::DockPanel> pane) { pane_ = std::move(pane); }
    const std::optional<PaneOrigin>& origin() const { return origin_; }

private:
    std::optional<std::string> title_;
    std::optional<dashboard_view::Panel> panel_;
    std::unique_ptr<docking::DockPanel> pane_;
    std::optional<PaneOrigin> origin_;
    platform::FontSystem* fonts_ = nullptr;
};

}  // namespace velmar::velmar_client
