/*
 * Hands a window's input to the data-view tab whose sheet or menu is open, before the panes under
 * it get any. Each function first looks for that tab; an empty result means there is none or the
 * event is not its concern, while true or false means the event was taken. After a change the
 * owning panel is marked dirty so that its page is drawn again. A sheet is looked for in every
 * panel, a menu only in the docked dashboard.
 */
#include "app/velmar_client/dvtab/window_sheet.hpp"

#include "app/velmar_client/app/cursor_shape.hpp"
#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/shared/wheel_turn.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {

namespace {

using ui_shell_gfx::RunnerEvent;
using ui_shell_gfx::RunnerKind;

constexpr std::uint32_t kPrimary = 0, kSecondary = 1;

// Returns the first tab that satisfies `wanted`, in panel and then pane order, and writes its
// panel to `owner` if one was passed. When nothing matches, `owner` is left untouched.
template <class Wanted>
DvTab* find_tab(std::span<dashboard_view::Panel> panels, dashboard_view::Panel** owner, Wanted&& wanted) {
    DvTab* found = nullptr;
    for (dashboard_view::Panel& panel : panels) {
        if (!panel.surface) continue;
        for (const docking::PanelId id : panel.surface->pane_ids()) {
            auto* pane = dynamic_cast<tabpane::TabPane*>(panel.surface->content_of(id));
            if (!pane) continue;
            pane->visit_components([&](std::string_view, tabpane::Component& component) {
                // The walk goes on after a match, so this guard keeps the first one from being
                // replaced.
                if (found) return;
                auto* tab = dynamic_cast<DvTab*>(&component);
                if (tab && wanted(*tab)) found = tab;
            });
            if (found) {
                if (owner) *owner = &panel;
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

DvTab* window_sheet_tab(std::span<dashboard_view::Panel> panels) {
    // Asked every frame: with no sheet showing anywhere, no walk over every tab of the window.
    if (!PaneSheet::any_shown()) return nullptr;
    return find_tab(panels, nullptr, [](const DvTab& tab) { return tab.sheet().shown(); });
}

std::optional<bool> window_sheet_input(std::span<dashboard_view::Panel> panels, float scale, const RunnerEvent& event) {
    // The static check comes first, so with no sheet open an event costs no walk over the tabs.
    if (!PaneSheet::any_open()) return std::nullopt;
    dashboard_view::Panel* panel = nullptr;
    DvTab* tab = find_tab(panels, &panel, [](const DvTab& tab) { return tab.sheet().open(); });
    if (!tab) return std::nullopt;
    bool changed = false;
    switch (event.kind) {
        case RunnerKind::kPointerMoved: changed = tab->drag_move({event.x, event.y}); break;
        case RunnerKind::kPressed:
            // Other buttons are taken without effect, so they do not reach the panes under the
            // sheet.
            if (event.button != kPrimary && event.button != kSecondary) return false;
            changed = tab->press({event.x, event.y}, event.button == kSecondary ? DvTab::kSecondaryPress : 0u);
            break;
        case RunnerKind::kReleased:
            if (event.button != kPrimary) return false;
            changed = tab->release();
            break;
        case RunnerKind::kWheel: {
            // The wheel is applied where the sheet last saw the pointer, as the event's own values
            // serve as the turn. With no known position the event is taken, but the tab and the
            // panel are left alone.
            const std::optional<ui_paint::Point> at = tab->sheet().pointer();
            if (!at) return true;
            changed = tab->wheel({at->x, at->y}, wheel_lines(event.y, event.flag, scale), false);
            break;
        }
        case RunnerKind::kKey: {
            // Key events without the flag, and names that have no dock key, stop here: they are
            // taken but not passed to the tab.
            if (!event.flag) return true;
            const std::optional<docking::KeyEvent> key = dock_key_from_name(event.text, event.modifiers);
            if (!key) return true;
            changed = tab->key(*key, tab->fonts());
            break;
        }
        case RunnerKind::kText:
            changed = tab->key(docking::KeyEvent{0, event.text, event.modifiers}, tab->fonts());
            break;
        case RunnerKind::kPointerLeft:
        case RunnerKind::kFocusLost: changed = tab->pointer_leave(); break;
        default: return std::nullopt;
    }
    // The pane under the sheet shows what a Submit changed once its page is drawn again.
    if (changed && panel) panel->dirty = true;
    return changed;
}

namespace {

// The docked dashboard's panel, the only one whose panes take input; null while none is docked.
dashboard_view::Panel* docked_panel(dashboard_view::Stage& stage) {
    const std::optional<std::size_t> selected = stage.viewer().selected;
    // The selection is tested against the panel count before it is used, since it may be empty or
    // point past the end.
    if (!stage.is_flat() || !selected || *selected >= stage.panels().size()) return nullptr;
    return &stage.panels()[*selected];
}

}  // namespace

DvTab* window_menu_tab(dashboard_view::Stage& stage) {
    dashboard_view::Panel* panel = docked_panel(stage);
    if (!panel) return nullptr;
    return find_tab(std::span(panel, 1), nullptr, [](const DvTab& tab) { return tab.menu_open(); });
}


std::optional<bool> window_menu_input(dashboard_view::Stage& stage, const RunnerEvent& event) {
    dashboard_view::Panel* panel = docked_panel(stage);
    DvTab* tab =
        panel ? find_tab(std::span(panel, 1), nullptr, [](const DvTab& tab) { return tab.holds_menu_input(); }) : nullptr;
    if (!tab) return std::nullopt;
    // A release belongs to the menu only when its press did (one that closed it, too); the
    // release of the press that opened it ends that press where it began, in the dock.
    if (event.kind == RunnerKind::kReleased ? !tab->menu_press_pending() : !tab->menu_open()) return std::nullopt;
    bool changed = false;
    switch (event.kind) {
        case RunnerKind::kPointerMoved: changed = tab->hover_move({event.x, event.y}).handled; break;
        case RunnerKind::kPressed:
            if (event.button != kPrimary && event.button != kSecondary) return false;
            // A gesture the dock still holds lost its release to a room over it: this press is
            // the menu's, so that gesture ends here rather than at a later Escape.
            if (panel->surface && panel->surface->wants_events()) stage.finish_input(tab->fonts());
            changed = tab->press({event.x, event.y}, event.button == kSecondary ? DvTab::kSecondaryPress : 0u);
            break;
        case RunnerKind::kReleased:
            if (event.button != kPrimary) {
                // Only the primary button's release is passed on; another button's release just
                // ends the pending press, so the tab does not go on waiting for it.
                tab->end_menu_press();
                return false;
            }
            changed = tab->release();
            break;
        case RunnerKind::kWheel: {
            // The open menu keeps the wheel's meaning: Ctrl without Alt zooms the view under it.
            const float scale = stage.advance_scale();
            const bool zoom = wheel_turn(event.x, event.y, event.flag, event.modifiers, stage.overlay_open(), scale).zoom;
            const float notches = wheel_lines(event.y, event.flag, scale);
            changed = tab->wheel({event.x, event.y}, notches, zoom);
            break;
        }
        case RunnerKind::kKey: {
            // Escape is the one key the menu acts on. Other keys are taken without effect, so
            // typing does not change the view behind an open menu.
            if (!event.flag || event.text != "Escape") return false;
            changed = tab->key(docking::KeyEvent{docking::kKeyEscape, {}, event.modifiers}, tab->fonts());
            break;
        }
        case RunnerKind::kText: return false;
        // A point far outside the window takes the hover off whatever entry had it.
        case RunnerKind::kPointerLeft: changed = tab->hover_move({-10000.0f, -10000.0f}).handled; break;
        case RunnerKind::kFocusLost:
            // The release may never arrive once focus is gone, so the pending press is ended
            // before the menu is closed.
            tab->end_menu_press();
            changed = tab->dismiss_transient(0);
            break;
        default: return std::nullopt;
    }
    // A tab was found, so the panel it was looked for in is not null here.
    if (changed) panel->dirty = true;
    return changed;
}

std::optional<CursorShape> window_sheet_cursor(std::span<dashboard_view::Panel> panels) {
    if (!PaneSheet::any_open()) return std::nullopt;
    const DvTab* tab = find_tab(panels, nullptr, [](const DvTab& tab) { return tab.sheet().open(); });
    if (!tab) return std::nullopt;
    const std::optional<ui_paint::Point> at = tab->sheet().pointer();
    const configure::ConfigureDialog* dialog = tab->sheet().dialog();
    const std::optional<ui_frames::CursorKind> edge = at && dialog ? dialog->cursor_at(*at) : std::nullopt;
    // An open sheet settles the cursor even away from its edges: the default shape is returned
    // rather than nothing, so what lies under the sheet does not show its own.
    if (!edge) return CursorShape::kDefault;
    return cursor_shape_of(*edge);
}

}  // namespace velmar::velmar_client
