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
    panel_->surface->cancel_gesture(*fonts_);
    panel_->dirty = true;
}

HomeKind PanelCargo::home_kind() const {
    if (!origin_) return HomeKind::kPlace;
    switch (origin_->home.kind) {
    case docking::PanelSlot::Kind::kAtRoot:
    case docking::PanelSlot::Kind::kBeside: return HomeKind::kPlace;
    case docking::PanelSlot::Kind::kNone: return origin_->home.anchor != 0 ? HomeKind::kValue : HomeKind::kPlace;
    case docking::PanelSlot::Kind::kSpawned: break;
    }
    return HomeKind::kNone;
}

}  // namespace velmar::velmar_client
