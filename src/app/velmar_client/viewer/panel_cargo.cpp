#include "app/velmar_client/viewer/panel_cargo.hpp"

#include <utility>

namespace velmar::velmar_client {

PanelCargo::PanelCargo(dashboard_view::Panel panel, platform::FontSystem* fonts)
    : title_(panel.caption), panel_(std::move(panel)), fonts_(fonts) {}

PanelCargo::PanelCargo(std::optional<std::string> title, std::unique_ptr<docking::DockPanel> pane,
                       std::optional<PaneOrigin> origin)
    : title_(std::move(title)), pane_(std::move(pane)), origin_(std::move(origin)) {}

void PanelCargo::leave_window() {
    if (!panel_ || !panel_->surface || !fonts_) return;
    panel_->surface->finish_input(*fonts_);
    panel_->dirty = true;
}

}  // namespace velmar::velmar_client
