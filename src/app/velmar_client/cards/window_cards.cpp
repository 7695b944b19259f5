#include "app/velmar_client/cards/window_cards.hpp"

#include "app/velmar_client/studio/studio_tabs.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/dvtab/tab_swaps.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/persist/records.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard_view/browser/labels.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "dataview/dataview_pane/view_csv.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {

namespace shell = ui_shell_gfx;

std::optional<std::size_t> input_dashboard(const dashboard_view::Stage& stage) {
    const std::optional<std::size_t> selected = stage.viewer().selected;
    if (!selected || *selected >= stage.panels().size()) return std::nullopt;
    return selected;
}

bool pump_card_host(DvHost& host, dashboard_view::Stage& stage, ui_core::Point at, std::vector<std::string>& notices) {
    const std::optional<std::size_t> docked = input_dashboard(stage);
    // A header command is raised by a press on a pane, which only the docked dashboard's panes
    // hear, and is served after that input: the other dashboards have none to take.
    const std::span<dashboard_view::Panel> asking =
        docked ? std::span(stage.panels()).subspan(*docked, 1) : std::span<dashboard_view::Panel>{};
    const bool changed = host.route_verbs(asking, at) | host.follow_dialog(stage.panels(), docked);
    for (std::string& line : host.take_notices()) notices.push_back(std::move(line));
    return changed;
}

std::optional<bool> card_host_input(DvHost& host, const shell::RunnerEvent& event, const ui_core::Rect& area, float scale) {
    // A configure sheet counts as the window's dialog room but is its tab's own: its input goes
    // through the pane like any other.
    if (!host.holds_pointer()) return std::nullopt;
    const bool sharing = host.share_room().sheet_visible();
    const bool settings = !sharing && host.settings().shown();
    const ui_core::Point at{event.x, event.y};
    constexpr std::uint32_t kPrimary = 0;
    switch (event.kind) {
        case shell::RunnerKind::kPointerMoved: return host.pointer_move(at.x, at.y, area);
        case shell::RunnerKind::kPointerLeft: return host.pointer_left();
        case shell::RunnerKind::kPressed:
            if (event.button == kPrimary) return host.pointer_down(at.x, at.y, area);
            // Another button's press inside the open menu is the menu's and does nothing; outside
            // it the menu closes. The sheets take only the primary button.
            if (!sharing && !settings && !host.menu_contains(at, area)) {
                host.close_menu();
                return true;
            }
            return false;
        case shell::RunnerKind::kReleased:
            if (event.button != kPrimary) return false;  // only a left release picks a row
            return host.pointer_up(at.x, at.y, area);
        case shell::RunnerKind::kWheel:
            return host.scroll(host.pointer().x, host.pointer().y, room_wheel_lines(event, scale), room_zoom_held(event));
        case shell::RunnerKind::kKey:
            // The sharing sheets hear every key: the picker's choice through the host, the
            // dialog's search and rows.
            if (sharing && host.share_room().picker_takes_pointer()) return event.flag && host.picker_key(event.text);
            if (sharing) return host.share_room().input(event, area, scale).value_or(false);
            // The settings pop-over: Escape closes it and it swallows the rest.
            if (settings) return event.flag && host.settings().key(event.text);
            // A release is not a key the menu acts on; the window still sees it end a held key.
            if (!event.flag) return std::nullopt;
            // An open card menu holds the keyboard: Escape closes it and no other key reaches
            // the stage or the window's shortcuts.
            if (event.text == "Escape") host.close_menu();
            return true;
        case shell::RunnerKind::kText:
            // Typed text is for the dialog's search while it has the keys; nothing under a room hears it.
            if (sharing && host.takes_keys()) return host.share_room().input(event, area, scale).value_or(false);
            return false;
        default: return false;
    }
}

void CardRoomPainter::paint(const DvHost& host, ui_paint::PaintSink& sink, const ui_paint::Theme& theme,
                            ui_paint::FontSystem& fonts, const ui_paint::Rect& area, float scale) {
    const ui_core::Menu& menu = host.menu();
    if (!menu.open) return;
    // Every menu's captions are cut to the menu's width, ending in "…": a long tab or dashboard
    // title stays inside the popup. They are fitted again only when the rows change.
    std::string rows;
    for (const ui_core::MenuItem& item : menu.items) rows += item.label + '\n';
    if (fitted_for_ != rows) {
        labels_.clear();
        picker_labels(menu.items, {}, DvHost::menu_metrics(), fonts, labels_);
        fitted_for_ = std::move(rows);
    }
    std::vector<const ui_paint::TextBuffer*> texts;
    for (const ui_paint::Label& label : labels_) texts.push_back(&label.buffer());
    ui_paint::paint_menu(sink, theme, menu.view(DvHost::menu_metrics(), area), texts, kIconSize, kIconInset, scale,
                         host.marked_rows());
}

DashboardMenuFlags menu_flags(const MenuState& state) {
    return {.recorded = state.has_record,
            .mine = state.own,
            .has_changes = state.maybe_dirty,
            .stored = state.saved,
            .revertable = state.saved && state.dirty};
}

std::string custody_line(const PanelStatus& status) {
    using dashboard_view::StatusKind;
    dashboard_view::PanelStatus state;
    if (status.version > 0) state.pinned = status.version;
    switch (status.kind) {
        case PanelStatus::Kind::kPlaceholder: state.status = StatusKind::kUnavailable; break;
        case PanelStatus::Kind::kNoRecord: state.status = StatusKind::kNotSaved; break;
        case PanelStatus::Kind::kOwn:
            state.status = status.dirty ? StatusKind::kChangedNotSaved : StatusKind::kFollowing;
            break;
        case PanelStatus::Kind::kForeign:
            state.owner = dashboard_view::PanelOwner{status.owner_id, status.owner_name};
            state.status = status.state == PanelStatus::Foreign::kDirty      ? StatusKind::kChangedNotSaved
                           : status.state == PanelStatus::Foreign::kFollowed ? StatusKind::kUpdated
                                                                             : StatusKind::kFollowing;
            break;
    }
    return dashboard_view::status_line(state);
}

bool open_workspace_menu(App& app, std::size_t index, DvHost& host, const PersistHost* persist,
                         ui_core::Point at, const std::function<void(std::string_view)>& say) {
    if (index >= windows_of(app).size() || !windows_of(app)[index].viewer) return false;
    ViewerPort& viewer = *windows_of(app)[index].viewer;
    std::optional<std::size_t> subject;
    if (!viewer.shows_dashboard_section()) {
        // A section of the deck stands over the dashboards: no dashboard is the subject, and only
        // the main window has the workspace to speak for.
        if (index != 0) return false;
    } else {
        subject = viewer.selected_index();
        if (subject && *subject >= viewer.panel_count()) subject.reset();
        if (!subject && index != 0) {
            // A window of its own speaks for its one dashboard; with several and none docked it
            // has no subject and no menu.
            if (viewer.panel_count() != 1) return false;
            subject = 0;
        }
    }
    const bool visiting = persist && persist->visit().has_value();
    WorkspaceGroups groups;
    if (subject) {
        const std::uint64_t panel = viewer.panel_id(*subject);
        // A change the walk has not reconciled yet enables "Save" at once.
        const DashboardMenuFlags flags =
            persist ? menu_flags(persist->menu_state(panel, viewer.panel_revision(*subject))) : DashboardMenuFlags{};
        groups = workspace_menu_rows(WorkspaceMenuState::of_dashboard(flags, index != 0));
        if (persist) groups = with_custody_row(std::move(groups), custody_line(persist->panel_status(panel)));
        if (visiting) groups = with_home_row(std::move(groups));
    } else {
        std::size_t open = 0;
        for (const DashboardWindow& window : windows_of(app))
            if (window.viewer) open += window.viewer->panel_count();
        groups = workspace_menu_rows(WorkspaceMenuState::of_workspace(visiting, open));
    }
    // The menu takes the pointer from here: a drag or press under way on the dashboard ends now.
    (void)viewer.route_input();
    windows_of(app)[index].redraw.emplace_back("input");
    if (!host.open_workspace_menu(to_menu_sections(groups), marked_rows(groups), at)) {
        if (say) say("[menu] the workspace menu waits: a dialog room is open");
        return false;
    }
    return true;
}

bool open_tab_card_menu(DvHost& host, dashboard_view::Stage& stage, ui_core::Point at) {
    // Only the docked page lays its panes out where the window shows them.
    if (!stage.is_flat() || !stage.viewer().selected || *stage.viewer().selected >= stage.panels().size()) return false;
    dashboard_view::Panel& flat = stage.panels()[*stage.viewer().selected];
    if (!flat.surface) return false;
    for (const docking::PanelId pane_id : flat.surface->pane_ids()) {
        auto* pane = dynamic_cast<tabpane::TabPane*>(flat.surface->content_of(pane_id));
        if (!pane) continue;
        const std::vector<ui_paint::Rect> rects = pane->strip().item_rects();
        for (std::size_t tab = 0; tab < rects.size() && tab < pane->strip().items.size(); ++tab) {
            if (!ui_paint::contains(rects[tab], at)) continue;
            const std::unique_ptr<tabpane::Component>& component = pane->strip().items[tab].payload;
            const std::optional<tabpane::Description> described = component ? component->describe() : std::nullopt;
            if (!described) return false;  // a tab that does not describe itself has no card menu
            // The menu acts on the tab it was opened for, which comes forward as it would for a click.
            if (!host.open_card_menu(described->instance_id, flat.id, described->type_id, at)) return false;
            if (pane->select(pane->strip().items[tab].id)) flat.dirty = true;
            return true;
        }
    }
    return false;
}

bool menu_waits_for_right_press(const DvHost& host, const shell::RunnerEvent& event) {
    constexpr std::uint32_t kSecondary = 1;
    return event.kind == shell::RunnerKind::kPressed && event.button == kSecondary && host.menu().open &&
           !host.share_room().sheet_visible() && !host.settings().shown();
}

void dashboard_right_press(App& app, std::size_t index, RootViewer& viewer, DvHost* host, const ui_core::Rect& area,
                           const shell::RunnerEvent& event, const std::function<void()>& open_workspace_menu) {
    if (index >= windows_of(app).size()) return;
    dashboard_view::Stage& stage = viewer.stage();
    const ui_core::Point at{event.x, event.y};
    const bool menu_open = host && menu_waits_for_right_press(*host, event);
    const bool over_layer = stage.own_layer_at(at.x, at.y) || (menu_open && host->menu_contains(at, area));
    std::vector<std::string>& redraw = windows_of(app)[index].redraw;
    if (!over_layer) {
        if (viewer.right_press(event)) {
            if (menu_open) host->close_menu();  // the press landed outside it
            redraw.emplace_back("input");
            return;
        }
        if (host && !viewer.deck_covers() && open_tab_card_menu(*host, stage, at)) {
            redraw.emplace_back("input");
            return;
        }
    }
    if (menu_open) {
        if (host->menu_contains(at, area)) return;
        host->close_menu();
        redraw.emplace_back("input");
    }
    if (over_layer || viewer.deck_covers() || !host) return;
    if (stage.top_bar_free_at(at.x, at.y) || stage.on_empty_stage(at.x, at.y)) open_workspace_menu();
}

namespace {

using Kind = dataview_pane::PaneAction::Kind;
using Request = configure::HostRequest::Kind;

// The text a copy puts on the clipboard, or why there is none.
std::optional<std::string> copy_text(const DvTab& tab, Kind kind) {
    const std::shared_ptr<const dataview::BuiltView> built = tab.pane().current_build();
    if (!built) return std::nullopt;
    if (kind == Kind::kCopyCsv) return dataview_pane::view_csv(*built);
    return dataview_pane::DvtabConfig{built->spec}.to_json_text();
}

// The title the tab's strip shows for it, which the promotion finds the card by again.
std::string tab_title(std::span<dashboard_view::Panel> panels, std::uint64_t panel_id, std::string_view tab_id) {
    for (dashboard_view::Panel& panel : panels) {
        if (panel.id != panel_id || !panel.surface) continue;
        for (const docking::PanelId pane_id : panel.surface->pane_ids()) {
            const docking::DockPanel* content = panel.surface->content_of(pane_id);
            if (!content) continue;
            for (const docking::TabRecord& record : content->tabs_info().tabs)
                if (record.instance_id == tab_id) return record.title;
        }
    }
    return std::string(tab_id);
}

struct Served {
    const TabAskServices& services;
    std::vector<std::string>& notices;

    void say(const std::string& line) const {
        if (services.say) services.say(line);
    }
    // A copy or paste that silently did nothing leaves the user with whatever was there before.
    void failed(const DashboardTabAsk& ask, std::string_view what, std::string_view reason) const {
        say(fmt::format("[dvtab] '{}': {} failed: {}", ask.tab_id, what, reason));
        notices.push_back(fmt::format("{}{} failed: {}.", static_cast<char>(std::toupper(what.front())), what.substr(1), reason));
    }
};

void serve_request(DashboardTabAsk& ask, std::span<dashboard_view::Panel> panels, DvHost& host, const Served& served) {
    configure::HostRequest& request = ask.ask.request;
    if (ask.ask.submit) {
        host.accept_outcome({.kind = DialogOutcome::Kind::kSubmit,
                             .submit = std::move(*ask.ask.submit),
                             .from = DialogBinding{ask.tab_id, ask.panel_id}});
    } else if (request.kind == Request::kPublish && request.spec) {
        const std::string title = tab_title(panels, ask.panel_id, ask.tab_id);
        served.say(fmt::format("[dvtab] '{}': publish as feed handed to the App (card '{}')", ask.tab_id, title));
        host.accept_outcome({.kind = DialogOutcome::Kind::kPublish,
                             .publish = {ask.tab_id, ask.panel_id, title, std::move(*request.spec)}});
    } else if (request.kind == Request::kOpenFeed && request.address) {
        served.say(fmt::format("[dvtab] '{}': open {} \u00b7 {} in Studio \u203a Wire handed to the App", ask.tab_id,
                               request.address->channel, request.address->topic));
        host.accept_outcome({.kind = DialogOutcome::Kind::kOpenInWire, .address = std::move(*request.address)});
    }
}

void serve_copy(const DashboardTabAsk& ask, Kind kind, std::span<dashboard_view::Panel> panels, const Served& served) {
    const char* what = kind == Kind::kCopyCsv ? "copying the view as CSV" : "copying the view's specification";
    std::optional<std::string> text;
    visit_panel_dvtab(panels, ask.panel_id, ask.tab_id, [&](DvTab& tab) { text = copy_text(tab, kind); });
    std::string failure;
    if (!text) {
        failure = "the view has nothing to copy yet";
    } else if (!served.services.put_text) {
        failure = "this session has no clipboard";
    } else if (auto put = served.services.put_text(*text); !put) {
        failure = put.error().reason;
    }
    if (!failure.empty()) return served.failed(ask, what, failure);
    served.say(fmt::format("[dvtab] '{}': copied {} ({} bytes)", ask.tab_id,
                           kind == Kind::kCopyCsv ? "the view as CSV" : "the view's specification", text->size()));
}

void serve_paste(const DashboardTabAsk& ask, std::span<dashboard_view::Panel> panels, const Served& served) {
    constexpr std::string_view kWhat = "pasting a configuration";
    const std::optional<std::string> text =
        served.services.get_text ? served.services.get_text() : std::optional<std::string>{};
    if (!served.services.get_text) return served.failed(ask, kWhat, "this session has no clipboard");
    if (!text || text->empty()) return served.failed(ask, kWhat, "the clipboard holds no text");
    // The reader logs what it could not read.
    const dataview_pane::DvtabConfig config = dataview_pane::decode_config(*text);
    if (config.is_none()) return served.failed(ask, kWhat, "the clipboard holds no data view configuration");
    bool applied = false;
    visit_panel_dvtab(panels, ask.panel_id, ask.tab_id, [&](DvTab& tab) {
        tab.apply_config(config);
        applied = true;
    });
    if (!applied) return served.failed(ask, kWhat, "the card is gone");
    for (dashboard_view::Panel& panel : panels)
        if (panel.id == ask.panel_id) panel.dirty = true;
    served.say(fmt::format("[dvtab] '{}': pasted a {} configuration from the clipboard", ask.tab_id,
                           config.feed() ? "feed" : "view"));
}

}  // namespace

void serve_tab_asks(std::span<DashboardTabAsk> asks, std::span<dashboard_view::Panel> panels, DvHost& host,
                    const TabAskServices& services, std::vector<std::string>& notices) {
    const Served served{services, notices};
    for (DashboardTabAsk& ask : asks) {
        const std::optional<dataview_pane::PaneAction>& action = ask.ask.action;
        if (!action) {
            serve_request(ask, panels, host, served);
            continue;
        }
        switch (action->kind) {
            case Kind::kCopyCsv:
            case Kind::kCopySpec: serve_copy(ask, action->kind, panels, served); break;
            case Kind::kPasteSpec: serve_paste(ask, panels, served); break;
            default:
                served.say(fmt::format("[dvtab] '{}': pane event {} has no dashboard route", ask.tab_id,
                                       dataview_pane::debug_text(*action)));
        }
    }
}

void serve_tab_asks_by_window(std::span<DashboardTabAsk> asks, std::span<const TabAskWindow> windows,
                              const TabAskServices& services) {
    std::vector<std::vector<DashboardTabAsk>> by_window(windows.size());
    if (windows.empty()) return;
    for (DashboardTabAsk& ask : asks) {
        const auto shows = [&](const TabAskWindow& window) {
            return std::ranges::any_of(window.panels, [&](const dashboard_view::Panel& panel) { return panel.id == ask.panel_id; });
        };
        const auto found = std::ranges::find_if(windows, shows);
        by_window[found == windows.end() ? 0 : static_cast<std::size_t>(found - windows.begin())].push_back(std::move(ask));
    }
    for (std::size_t index = 0; index < windows.size(); ++index) {
        const TabAskWindow& window = windows[index];
        if (by_window[index].empty() || !window.host || !window.notices) continue;
        serve_tab_asks(by_window[index], window.panels, *window.host, services, *window.notices);
    }
}

}  // namespace velmar::velmar_client
