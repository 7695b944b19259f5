/*
 * Wraps either a whole panel or a single pane for the move, ends the gesture a panel's surface
 * holds, and works out from the recorded origin where a pane can return.
 */
#include "app/velmar_client/viewer/panel_cargo.hpp"

#include <utility>

namespace velmar::velmar_client {

// The title is declared before the panel, so the caption is read before the panel is moved from;
// keep the members in that order.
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

PanelHome PanelCargo::home() const {
    if (!origin_) return {};
    const std::uint64_t panel = origin_->panel_id;
    switch (origin_->home.kind) {
    case docking::PanelSlot::Kind::kAtRoot:
    case docking::PanelSlot::Kind::kBeside: return {HomeKind::kPlace, panel};
    case docking::PanelSlot::Kind::kNone:
        // Without a slot, a nonzero anchor is still carried along; zero leaves only the panel to
        // go by.
        if (origin_->home.anchor != 0) return {HomeKind::kValue, panel, origin_->home.anchor};
        return {HomeKind::kPlace, panel};
    case docking::PanelSlot::Kind::kSpawned: break;
    }
    return {HomeKind::kNone, panel};
}

}  // namespace velmar::velmar_client
