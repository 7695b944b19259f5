// The root viewer's side of dashboards moving between windows: panels and panes leaving its
// stage, coming onto it, panes its docks could not place, and a pane carried across windows.
#include <algorithm>

#include <fmt/format.h>

#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/persist/live_stage.hpp"
#include "base/panic.hpp"

namespace velmar::velmar_client {

namespace {

// Title of the selected tab, or nullopt for a pane with no tabs. A missing selection and one past
// the end both fall back to the first tab: with 3 tabs, a selected index of 5 reads tab 0.
std::optional<std::string> active_tab_title(const docking::DockPanel& pane) {
    const docking::TabsInfo info = pane.tabs_info();
    if (info.tabs.empty()) return std::nullopt;
    const std::size_t at = info.selected.value_or(0);
    return info.tabs[at < info.tabs.size() ? at : 0].title;
}

}  // namespace

dashboard_view::Panel RootViewer::new_docked_panel(std::string caption) {
    // A new pane of the dock (a split, a tab torn off) starts with a fresh tab. The factory holds
    // its own copies: the panel may move on to another window's viewer and outlive this one.
    return dashboard_view::Panel::docked(
        std::move(caption), [services = tab_services_, fonts = fonts_](std::uint64_t, const docking::DockStyle& dock)
                                -> std::unique_ptr<docking::DockPanel> {
            // The 1 asks for the fresh tab; it becomes 0 when the services have no new_tab to make
            // one with.
            return std::make_unique<tabpane::TabPane>(services.panes.new_tab ? 1 : 0, services, dock, *fonts);
        });
}

// An index past the end counts as zero panes, so a caller may ask with an index that has gone
// stale.
std::size_t RootViewer::panel_pane_count(std::size_t index) const {
    const auto& panels = stage_.panels();
    return index < panels.size() ? panels[index].surface->pane_ids().size() : 0;
}

// The free function needs its namespace spelled out, because this member has the same name and
// would hide it.
std::optional<std::uint64_t> RootViewer::panel_revision(std::size_t index) const {
    const auto& panels = stage_.panels();
    return index < panels.size() ? velmar_client::panel_revision(panels[index]) : std::nullopt;
}

void RootViewer::escape_selected(const Fonts& fonts) { stage_.escape_selected(fonts ? *fonts : *fonts_); }

// Asks the stage until it has no closed panel left, so one call returns the whole backlog in the
// stage's order.
std::vector<std::uint64_t> RootViewer::take_close_requests() {
    std::vector<std::uint64_t> closed;
    while (const std::optional<std::uint64_t> id = stage_.take_closed_panel()) closed.push_back(*id);
    return closed;
}

// Packs a panel for another window in one of two forms. A panel that add_panel made around a
// single pane, and that still holds exactly one, travels as that bare pane with its title and
// recorded origin, so it can find its old dashboard again. Any other panel travels whole. An index
// past the end gives null.
std::unique_ptr<DashboardPayload> RootViewer::take_panel(std::size_t index) {
    auto& panels = stage_.panels();
    if (index >= panels.size()) return nullptr;
    dashboard::Viewer& viewer = stage_.viewer();
    // Leaves the selected panel while the index still names it; after the removal below it would
    // name another panel or none.
    if (viewer.selected == index) stage_.escape_selected(*fonts_);
    std::unique_ptr<DashboardPayload> cargo;
    dashboard_view::Panel& panel = panels[index];
    const auto carried = carried_.find(panel.id);
    const std::vector<docking::PanelId> panes = panel.surface->pane_ids();
    // A second pane means the wrapper has become a dashboard in its own right, and the origin of
    // one pane no longer describes it, so it goes as a whole panel.
    if (carried != carried_.end() && panes.size() == 1) {
        std::optional<std::string> title = panel.surface->pane_title(panes.front());
        if (auto pane = panel.surface->remove_pane(panes.front()))
            cargo = std::make_unique<PanelCargo>(std::move(title), std::move(pane), carried->second);
    }
    // Erased in either form, and not before this point, since the cargo above reads the origin
    // through this iterator.
    if (carried != carried_.end()) carried_.erase(carried);
    // The stage carries the selection along with the panel it names, and hands the panel back.
    std::optional<dashboard_view::Panel> removed = stage_.remove_panel(index);
    // Reached without a cargo when the panel goes whole, including when remove_pane gave nothing.
    // If the pane was already packed, the emptied wrapper is simply dropped here.
    if (!cargo) cargo = std::make_unique<PanelCargo>(std::move(*removed), fonts_.get());
    ++revision_;
    return cargo;
}

// Returns the index of the panel that now shows the content. A whole panel is added as it is. A
// pane first tries its recorded place on this stage, and failing that gets a new docked panel
// around it.
std::size_t RootViewer::add_panel(const Fonts& fonts, std::unique_ptr<DashboardPayload> content) {
    ui_paint::FontSystem& text = fonts ? *fonts : *fonts_;
    auto* cargo = dynamic_cast<PanelCargo*>(content.get());
    if (!cargo) {
        lines_ << "[viewer] content of another kind cannot come on this stage -- it is dropped\n";
        // One past the last index, which names no panel: with 3 panels on the stage it returns 3.
        return stage_.panels().size();
    }
    ++revision_;
    if (std::optional<dashboard_view::Panel> panel = cargo->take_panel()) {
        panel->dirty = true;
        return stage_.add_panel(text, std::move(*panel));
    }
    std::unique_ptr<docking::DockPanel> pane = cargo->take_pane();
    // The two takes cover both forms a cargo can have, so a cargo that was already emptied stops
    // here.
    VELMAR_ASSERT(pane != nullptr, "a cargo holds a panel or a pane until taken");
    if (const std::optional<PaneOrigin>& origin = cargo->origin(); origin && cargo->home().kind == HomeKind::kPlace) {
        // The stage gives the pane back if it cannot place it, and null means it was placed. The
        // origin names its panel by id, so the index to return has to be searched for. A refused
        // pane goes on to the wrapping below.
        pane = stage_.return_pane(origin->panel_id, std::move(pane), origin->home, text);
        if (!pane) {
            const auto& panels = stage_.panels();
            for (std::size_t index = 0; index < panels.size(); ++index)
                if (panels[index].id == origin->panel_id) return index;
        }
    }
    dashboard_view::Panel panel = new_docked_panel(cargo->title().value_or("Pane"));
    panel.surface->insert(std::move(pane), std::nullopt, docking::Side::kLeft);
    // Remembers the origin under the new panel's id, which is what lets take_panel unwrap the pane
    // later. The id has to be read before the panel is moved onto the stage.
    if (cargo->origin()) carried_[panel.id] = *cargo->origin();
    return stage_.add_panel(text, std::move(panel));
}

void RootViewer::focus_panel(std::size_t index) { stage_.focus_panel(index); }

// While a panel is already shown flat, the view goes straight across to the other one; otherwise
// this is a plain selection. An index past the end is ignored.
void RootViewer::transfer_or_select(std::size_t index) {
    if (index >= stage_.panels().size()) return;
    const std::optional<std::size_t> selected = stage_.viewer().selected;
    if (stage_.is_flat() && selected) {
        stage_.transfer_to_panel(index, *fonts_);
        return;
    }
    stage_.select_panel(index);
}

std::optional<ViewerPort::LeavingPanel> RootViewer::take_leaving_panel() {
    std::optional<dashboard_view::PoppedPane> popped = stage_.take_popped_pane();
    if (!popped) return std::nullopt;
    LeavingPanel leaving;
    leaving.origin = PanePlacement{.home = !dashboard_window_, .panel_id = popped->panel_id, .window = 0};
    // Copied, not moved, because the cargo on the next statement needs the title as well and takes
    // it for good.
    leaving.title = popped->title;
    leaving.content = std::make_unique<PanelCargo>(std::move(popped->title), std::move(popped->pane),
                                                   PaneOrigin{popped->panel_id, popped->home});
    return leaving;
}

std::unique_ptr<DashboardPayload> RootViewer::selected_surface_call() {
    // Only the docked dashboard takes drops, so only it can be left holding one.
    const std::optional<std::size_t> selected = stage_.viewer().selected;
    if (!selected || *selected >= stage_.panels().size()) return nullptr;
    // Null when the dock has no pane left over. The cargo goes out without an origin, so
    // accept_home_place hands it back untouched and add_panel gives it a panel of its own.
    std::unique_ptr<docking::DockPanel> pane = stage_.panels()[*selected].surface->take_unhomed_cargo();
    if (!pane) return nullptr;
    std::optional<std::string> title = active_tab_title(*pane);
    return std::make_unique<PanelCargo>(std::move(title), std::move(pane), std::nullopt);
}

void RootViewer::become_dashboard_window() {
    // take_leaving_panel reads this flag to mark which kind of window a pane is leaving.
    dashboard_window_ = true;
    stage_.popout_icon = "house";
    // The section rail is the main window's alone: this window has none.
    build_rail({}, std::nullopt);
}

bool RootViewer::dragging_pane() const { return stage_.surface_engaged(); }

// Lifts the dragged pane out of this window's dock so that it can be carried to another. Null
// means that there was no drag to take out, or that it yielded no pane to carry.
std::unique_ptr<DashboardPayload> RootViewer::take_dragged_pane() {
    std::optional<std::pair<std::uint64_t, docking::TakenCarry>> out = stage_.take_drag_out(*fonts_);
    if (!out) return nullptr;
    // The drag left with the pane: the page no longer holds the pointer.
    stage_.pointer_down = false;
    stage_.pointer_phase = 3;
    ++revision_;
    auto& [panel_id, taken] = *out;
    if (!taken.panel || taken.slot.kind == docking::PanelSlot::Kind::kSpawned) return nullptr;
    // Read before the pane is moved into the cargo below.
    std::optional<std::string> title = active_tab_title(*taken.panel);
    // A tab torn off its pane has no place in the layout of its own; it goes back to that pane.
    std::optional<PaneOrigin> origin;
    // Only kNone with anchor 0 leaves the cargo without an origin. A torn-off tab with kNone and
    // anchor 7 keeps one, and offer_to_panel later passes that 7 on as the pane to rejoin.
    if (taken.slot.kind != docking::PanelSlot::Kind::kNone || taken.slot.anchor != 0)
        origin = PaneOrigin{panel_id, taken.slot};
    return std::make_unique<PanelCargo>(std::move(title), std::move(taken.panel), std::move(origin));
}

// Lets this stage hold the pane as if it were being dragged at the point. On true the stage owns
// the pane and the content is left empty; on false the content is as it came, so the caller can
// offer it elsewhere. Whole panels and empty cargo are refused.
bool RootViewer::offer_carry(float x, float y, DashboardPayload& content) {
    auto* cargo = dynamic_cast<PanelCargo*>(&content);
    if (!cargo || cargo->holds_panel() || cargo->empty()) return false;
    std::unique_ptr<docking::DockPanel> refused = stage_.accept_carry(x, y, cargo->take_pane());
    if (refused) {
        cargo->put_pane(std::move(refused));
        return false;
    }
    pointer_ = std::array<float, 2>{x, y};
    ++revision_;
    return true;
}

bool RootViewer::move_carried(float x, float y) {
    pointer_ = std::array<float, 2>{x, y};
    return stage_.pointer_moved(x, y, *fonts_);
}

void RootViewer::release_carried() {
    // take_carried clears pointer_down, so a release that comes after the pane was taken back does
    // nothing.
    if (!stage_.pointer_down) return;
    stage_.release(*fonts_, frame_scale_);
    ++revision_;
}

// The reverse of offer_carry. It wants the cargo that offer_carry emptied, so that the returning
// pane replaces nothing. It serves both a pointer that leaves the window and a drop that found no
// slot; after a drop that landed there is no cargo in the dock, and it returns false with the
// content still empty.
bool RootViewer::take_carried(DashboardPayload& content) {
    auto* cargo = dynamic_cast<PanelCargo*>(&content);
    if (!cargo || !cargo->empty()) return false;
    // Cancelled, the dock keeps the carried pane as its cargo; a drop that found no slot left it there too.
    stage_.cancel_input(*fonts_);
    stage_.pointer_down = false;
    stage_.pointer_phase = 3;
    const std::optional<std::size_t> selected = stage_.viewer().selected;
    if (!selected || *selected >= stage_.panels().size()) return false;
    dashboard_view::Panel& panel = stage_.panels()[*selected];
    std::unique_ptr<docking::DockPanel> pane = panel.surface->take_unhomed_cargo();
    panel.dirty = true;
    ++revision_;
    if (!pane) return false;
    cargo->put_pane(std::move(pane));
    return true;
}

// Returns null once the pane is back in its old place, otherwise the same content, so the caller
// can try the next window. Whole panels, empty cargo and cargo without an origin come straight
// back.
std::unique_ptr<DashboardPayload> RootViewer::accept_home_place(std::unique_ptr<DashboardPayload> content) {
    auto* cargo = dynamic_cast<PanelCargo*>(content.get());
    if (!cargo || cargo->holds_panel() || cargo->empty() || !cargo->origin()) return content;
    // Copied out first: the arguments of return_pane are evaluated in no fixed order, and
    // take_pane changes the cargo.
    const PaneOrigin origin = *cargo->origin();
    using Kind = docking::PanelSlot::Kind;
    // Only a slot at the root or beside another pane is a place in the layout; a torn-off tab goes
    // through offer_to_panel instead.
    if (origin.home.kind != Kind::kAtRoot && origin.home.kind != Kind::kBeside) return content;
    std::unique_ptr<docking::DockPanel> refused = stage_.return_pane(origin.panel_id, cargo->take_pane(), origin.home, *fonts_);
    if (refused) {
        cargo->put_pane(std::move(refused));
        return content;
    }
    ++revision_;
    return nullptr;
}

std::unique_ptr<DashboardPayload> RootViewer::offer_to_panel(std::unique_ptr<DashboardPayload> content,
                                                                const Fonts&) {
    auto* cargo = dynamic_cast<PanelCargo*>(content.get());
    if (!cargo || cargo->home().kind != HomeKind::kValue || cargo->empty()) return content;
    // A kValue home has to come with an origin, whose anchor names the pane that takes the tab
    // back.
    const PaneOrigin origin = *cargo->origin();
    std::unique_ptr<docking::DockPanel> refused =
        stage_.offer_to_panel(origin.panel_id, origin.home.anchor, cargo->take_pane(), *fonts_);
    if (refused) {
        cargo->put_pane(std::move(refused));
        return content;
    }
    ++revision_;
    return nullptr;
}

// Starts a carry without a pointer: the selected dashboard's last pane is lifted out and held over
// its first. It needs a flat view and at least two panes, and returns whether the stage now holds
// the pane.
bool RootViewer::carry_last_pane_over_first() {
    const std::optional<std::size_t> selected = stage_.viewer().selected;
    if (!stage_.is_flat() || !selected || *selected >= stage_.panels().size()) return false;
    dashboard_view::Panel& panel = stage_.panels()[*selected];
    const std::vector<docking::PanelId> panes = panel.surface->pane_ids();
    if (panes.size() < 2) return false;
    // Place and title are read before remove_pane, which takes the pane out of the layout they
    // come from.
    const dashboard_view::PaneHome home = panel.surface->split_of(panes.back());
    std::optional<std::string> title = panel.surface->pane_title(panes.back());
    std::unique_ptr<docking::DockPanel> pane = panel.surface->remove_pane(panes.back());
    if (!pane) return false;
    panel.dirty = true;
    auto cargo = std::make_unique<PanelCargo>(std::move(title), std::move(pane), PaneOrigin{panel.id, home});
    for (const docking::PaneRect& rect : panel.surface->panel_rects()) {
        if (rect.id != panes.front()) continue;
        // The point lies right of centre at mid-height: a rect at 100,50 sized 400 by 200 gives
        // 420,150.
        if (offer_carry(rect.rect.x + rect.rect.width * 0.8f, rect.rect.y + rect.rect.height * 0.5f, *cargo)) return true;
    }
    // Nowhere to hold it: the pane goes back where it sat, which it just left.
    const std::unique_ptr<DashboardPayload> left = accept_home_place(std::move(cargo));
    VELMAR_ASSERT(left == nullptr, "a pane just taken out of its dashboard has its place to go back to");
    return false;
}

// Toggles the first pane between maximised and restored, and returns whether it did. Calls made
// during the animation are turned down, so a caller can repeat it and get one full toggle after
// another.
bool RootViewer::phase_loop_step() {
    const dashboard::Viewer& viewer = stage_.viewer();
    if (!viewer.docked || !viewer.selected) return false;
    std::vector<dashboard_view::Panel>& panels = stage_.panels();
    VELMAR_ASSERT(*viewer.selected < panels.size(), "the selected panel is one of the viewer's panels");
    const std::uint64_t id = panels[*viewer.selected].id;
    // The id was read from this same vector, so the search cannot reach the end and the result can
    // be dereferenced.
    const auto found = std::find_if(panels.begin(), panels.end(), [id](const dashboard_view::Panel& panel) { return panel.id == id; });
    if (!found->surface || found->surface->is_animating()) return false;
    const std::vector<docking::PanelId> panes = found->surface->pane_ids();
    if (panes.empty()) return false;
    found->surface->toggle_maximise(panes.front());
    found->dirty = true;
    return true;
}

}  // namespace velmar::velmar_client
