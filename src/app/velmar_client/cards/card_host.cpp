#include "app/velmar_client/cards/card_host.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/velmar_client/cards/window_cards.hpp"
#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "base/decimal.hpp"
#include "base/log.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {
namespace {

constexpr std::string_view kCardHostLog = "velmar_client::dvhost";

using Purpose = MenuPurpose::Kind;

std::vector<std::vector<ui_core::MenuItem>> one_section(std::vector<ui_core::MenuItem> rows) {
    std::vector<std::vector<ui_core::MenuItem>> sections;
    sections.push_back(std::move(rows));
    return sections;
}

bool is_data_view_kind(std::optional<std::string_view> type_id) {
    return type_id && (*type_id == DvTab::kDataViewType || *type_id == DvTab::kTableType);
}

}  // namespace

std::optional<std::uint64_t> parse_row_number(std::string_view text) { return parse_decimal<std::uint64_t>(text); }

DvHost::DvHost(std::shared_ptr<const tabpane::ComponentRegistry> kinds, std::uint64_t nonce)
    : kinds_(std::move(kinds)),
      swaps_(nonce),
      sheet_room_(std::make_shared<SheetRoom>()),
      share_room_(std::make_unique<ShareRoom>(principals::Directory{})),
      settings_(Settings::build()) {
    sheet_room_->hosted = true;
}

DvHost::DvHost(std::chrono::system_clock::time_point now, std::shared_ptr<const ui_paint::IconSource> icons,
               std::shared_ptr<const tabpane::ComponentRegistry> kinds, ui_paint::FontSystem* fonts)
    : DvHost(std::move(kinds), host_nonce_at(now)) {
    icons_ = std::move(icons);
    if (fonts) sheet_room_->host = std::make_unique<configure::DialogHost>(*fonts, nullptr, "", configure::utc_date_at(now));
}

DvHost::~DvHost() = default;

// Built over the pane kinds alone: the host holds rooms and pending picks, reconciled once a pump
// (CardHosting::reconcile), and draws no data view itself. The views in a window's cards are tabs
// of its panes, which paint with the viewer's frame and take the demo date from the data arm that
// answers them; the fonts reach the rooms through CardHosting::start. So the host is the window's
// `hosted` component rather than a per-frame hook of its viewer.
std::unique_ptr<DvHost> new_card_host(std::shared_ptr<const tabpane::ComponentRegistry> kinds, RoomRoutes routes,
                                      std::shared_ptr<const ui_paint::IconSource> icons, ui_paint::FontSystem* fonts) {
    auto host = std::make_unique<DvHost>(std::chrono::system_clock::now(), std::move(icons), std::move(kinds), fonts);
    host->route_rooms(std::move(routes));
    return host;
}

std::uint64_t host_nonce_at(std::chrono::system_clock::time_point now) {
    const auto since_epoch = now.time_since_epoch();
    if (since_epoch < std::chrono::system_clock::duration::zero()) return 1;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - secs);
    return static_cast<std::uint64_t>(secs.count()) ^ static_cast<std::uint64_t>(nanos.count());
}

// --- Rooms -------------------------------------------------------------------------------------

DvHost& DvHost::with_people(RecordHandle<TeamSlotRecord> teams, RecordHandle<SharePeople> people) {
    teams_ = std::move(teams);
    people_ = std::move(people);
    people_generation_.reset();
    return *this;
}

bool DvHost::share_room_open() const { return share_room_->modal_open(); }

bool DvHost::other_room_open() const {
    return dialog_open_ || settings_.is_open() || share_room_open();
}

bool DvHost::has_room() const { return menu_.open || other_room_open(); }

// --- The window's view of the rooms ---------------------------------------------------------------

bool DvHost::animating() const { return has_room() || settings_.shown() || share_room_->sheet_visible(); }

bool DvHost::takes_keys() const { return dialog_open_ || share_room_->wants_text_input(); }

bool DvHost::holds_pointer() const { return menu_.open || settings_.shown() || share_room_->sheet_visible(); }

bool DvHost::animate(float dt) {
    const bool settings = settings_.tick(dt);
    return share_room_->animate(dt) || settings;
}

void DvHost::layout(ui_paint::Rect area, const ui_paint::Theme& theme, float scale, ui_paint::FontSystem& fonts) {
    scale_ = scale;
    share_room_->layout(area, theme, scale, fonts);
}

void DvHost::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                   ui_paint::Rect area) {
    if (share_room_->sheet_visible()) share_room_->paint(sink, theme, fonts, area);
}

void DvHost::paint_overlays(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                            ui_paint::Rect area) {
    if (share_room_->sheet_visible()) share_room_->paint_overlay(sink, theme, fonts, area);
    if (!menu_.open) return;
    if (!painter_) painter_ = std::make_unique<CardRoomPainter>();
    painter_->paint(*this, sink, theme, fonts, area, scale_);
}

bool DvHost::pointer_down(float x, float y, const ui_paint::Rect& area) {
    menu_press_ = false;
    // The picker first: a press while its sheet still closes is its own too. Its choice waits as
    // the pending audience change.
    if (share_room_->picker_takes_pointer()) return share_room_->pointer_down(x, y);
    if (share_room_->sheet_visible()) {
        const bool changed = share_room_->pointer_down(x, y);
        // What the press queued reaches the access model before the next frame.
        sync_share_room();
        return changed;
    }
    if (settings_.shown()) {
        settings_.press({x, y}, settings_area_);
        return true;
    }
    if (!menu_.open) return false;
    menu_press_ = true;
    // A press outside the popup closes the menu and is spent on closing it.
    if (menu_.press({x, y}, menu_metrics(), area) == ui_core::MenuPress::kClosed) forget_menu();
    return true;
}

bool DvHost::pointer_up(float x, float y, const ui_paint::Rect& area) {
    if (share_room_->sheet_visible()) return share_room_->pointer_up(x, y);
    if (settings_.shown()) {
        settings_.release({x, y});
        return true;
    }
    if (!std::exchange(menu_press_, false)) return false;
    // A disabled row is never reported.
    if (const std::optional<std::string> picked = menu_.click({x, y}, menu_metrics(), area))
        file_pick(*picked, std::exchange(purpose_, {}));
    if (!menu_.open) forget_menu();
    return true;
}

bool DvHost::pointer_move(float x, float y, const ui_paint::Rect& area) {
    pointer_ = {x, y};
    if (share_room_->sheet_visible()) return share_room_->pointer_move(x, y);
    if (settings_.shown()) return settings_.hover({x, y}, settings_area_);
    return menu_.open && menu_.hover({x, y}, menu_metrics(), area);
}

bool DvHost::scroll(float x, float y, float delta, bool zoom) {
    // The menu has nothing to scroll and lets nothing under it scroll either.
    return share_room_->sheet_visible() && share_room_->scroll(x, y, delta, zoom);
}

bool DvHost::pointer_left() { return share_room_->sheet_visible() && share_room_->pointer_left(); }

CursorShape DvHost::cursor_at(float x, float y) const {
    return share_room_->sheet_visible() ? share_room_->cursor_at(x, y) : CursorShape::kDefault;
}

void DvHost::open_menu(std::span<const std::vector<ui_core::MenuItem>> sections, MenuPurpose purpose,
                       ui_core::Point at) {
    menu_.set_items(sections, at);
    purpose_ = std::move(purpose);
    marked_.clear();
}

bool DvHost::offer_dashboard_pick(dataview::FeedAddress feed,
                                  std::span<const std::pair<std::uint64_t, std::string>> dashboards, ui_core::Point at) {
    if (has_room()) return false;
    std::vector<std::vector<ui_core::MenuItem>> sections(2);
    for (const auto& [panel_id, title] : dashboards) sections[0].push_back({fmt::format("dash:{}", panel_id), title});
    sections[1].push_back({"new", "New dashboard\u2026"});
    open_menu(sections, {.kind = Purpose::kShowOnDashboard, .feed = std::move(feed)}, at);
    return true;
}

bool DvHost::open_card_menu(std::string tab_id, std::uint64_t panel_id, std::optional<std::string_view> type_id,
                            ui_core::Point at) {
    if (has_room()) return false;
    const bool data_view = is_data_view_kind(type_id);
    std::vector<ui_core::MenuItem> rows{{"configure", "Configure\u2026", {}, data_view},
                                        {"follow", "Follow a feed\u2026", {}, data_view}};
    // One row a kind in the order kinds were first registered, named as last registered; the
    // table kind is the data view shown another way and gets no row of its own.
    if (kinds_)
        for (const tabpane::PaneKind& entry : kinds_->entries()) {
            if (entry.type_id == DvTab::kTableType) continue;
            const std::string id = "component:" + entry.type_id;
            const auto known = std::find_if(rows.begin(), rows.end(), [&](const ui_core::MenuItem& row) { return row.id == id; });
            if (known != rows.end()) {
                known->label = entry.label;
                continue;
            }
            rows.push_back({id, entry.label, {}, !type_id || *type_id != entry.type_id});
        }
    open_menu(one_section(std::move(rows)),
              {.kind = Purpose::kCard, .tab_id = std::move(tab_id), .panel_id = panel_id}, at);
    return true;
}

bool DvHost::open_tab_list_menu(std::uint64_t panel_id, std::uint64_t pane_id,
                                std::span<const std::pair<std::uint64_t, std::string>> tabs, ui_core::Point at) {
    if (has_room()) return false;
    std::vector<ui_core::MenuItem> rows;
    for (const auto& [tab_id, title] : tabs) rows.push_back({fmt::format("tab:{}", tab_id), title});
    open_menu(one_section(std::move(rows)), {.kind = Purpose::kTabList, .panel_id = panel_id, .pane_id = pane_id}, at);
    return true;
}

bool DvHost::open_workspace_menu(std::span<const std::vector<ui_core::MenuItem>> sections,
                                 std::vector<std::size_t> marked, ui_core::Point at) {
    if (other_room_open()) return false;
    open_menu(sections, {.kind = Purpose::kWorkspace}, at);
    marked_ = std::move(marked);
    return true;
}

bool DvHost::open_settings_room(std::uint64_t theme, std::uint64_t size, std::uint64_t font, bool reduced_motion) {
    if (has_room()) return false;
    // Opening selects the four rows and forgets what the last opening left pressed or pending.
    return settings_.begin_edit(theme, size, font, reduced_motion);
}

bool DvHost::open_share_room(access_pane::ShareItem item) {
    if (has_room() || !teams_ || !people_ || !share_room_->open(item)) {
        if (routes_.say) routes_.say(share_busy_line(item.name));
        return false;
    }
    // The rows are built for the new item now, not at the next pump.
    people_generation_.reset();
    sync_share_room();
    return true;
}

bool DvHost::open_audience_picker(access_pane::ShareItem request) {
    if (has_room() || !teams_ || !people_) return false;
    return share_room_->ask_audience(std::move(request), teams_->read("audience")->access);
}

bool DvHost::picker_key(std::string_view key) { return share_room_->picker_key(key); }

bool DvHost::sync_share_room() {
    if (!teams_ || !people_) return false;
    {
        const auto people = people_->read("share rows");
        if (people_generation_ != people->generation) {
            share_room_->set_directory(people->directory);
            people_generation_ = people->generation;
        }
    }
    return share_room_->sync(teams_->write("share room")->access);
}

void DvHost::close_menu() {
    if (!menu_.open) return;
    menu_.open = false;
    menu_.hovered.reset();
    menu_.pressed.reset();
    forget_menu();
}

void DvHost::forget_menu() {
    menu_.items.clear();
    menu_.separators.clear();
    purpose_ = {};
    marked_.clear();
}

bool DvHost::menu_contains(ui_core::Point at, const ui_core::Rect& area) const {
    if (!menu_.open) return false;
    const ui_core::Rect popup = menu_.popup_rect(menu_metrics(), area);
    // Both far edges count as inside.
    return at.x >= popup.x && at.x <= popup.x + popup.width && at.y >= popup.y && at.y <= popup.y + popup.height;
}

// --- Verbs and presses ------------------------------------------------------------------------

bool DvHost::route_verbs(std::span<dashboard_view::Panel> panels, ui_core::Point at) {
    struct CardAsk {
        std::string tab_id;
        std::uint64_t panel_id = 0;
        std::optional<std::string> type_id;
    };
    struct ListAsk {
        std::uint64_t panel_id = 0, pane_id = 0;
        std::vector<std::pair<std::uint64_t, std::string>> tabs;
    };
    std::optional<CardAsk> card;
    std::optional<ListAsk> list;
    for (dashboard_view::Panel& panel : panels) {
        if (!panel.surface) continue;
        for (const docking::PanelId pane_id : panel.surface->pane_ids()) {
            docking::DockPanel* content = panel.surface->content_of(pane_id);
            if (!content) continue;
            const std::optional<docking::PendingCommand> verb = content->take_command();
            if (!verb) continue;
            if (verb->command_id == "tabpane:new") continue;
            if (verb->command_id == "dataview:configure") {
                // The last pane asking wins.
                card = CardAsk{verb->instance_id, panel.id, std::nullopt};
                for (const docking::TabRecord& record : content->tabs_info().tabs)
                    if (record.instance_id == verb->instance_id) card->type_id = record.type_id;
            } else if (verb->command_id == "tabpane:tabs") {
                auto* pane = dynamic_cast<tabpane::TabPane*>(content);
                if (!pane) continue;
                // The caret lists every tab of the pane, in the strip's order.
                std::vector<std::pair<std::uint64_t, std::string>> tabs;
                for (const auto& item : pane->strip().items) tabs.emplace_back(item.id, item.label.text());
                list = ListAsk{panel.id, pane_id, std::move(tabs)};
            } else {
                log::info(kCardHostLog, "[dvhost] verb {} on '{}' has no route (kept inert)", verb->command_id,
                          verb->instance_id);
            }
        }
    }
    bool opened = false;
    if (card) opened |= open_card_menu(std::move(card->tab_id), card->panel_id, card->type_id, at);
    if (list) opened |= open_tab_list_menu(list->panel_id, list->pane_id, list->tabs, at);
    return opened;
}

void DvHost::accept_outcome(DialogOutcome outcome) {
    switch (outcome.kind) {
        case DialogOutcome::Kind::kNone: return;
        case DialogOutcome::Kind::kSubmit:
            if (outcome.from) binding_ = std::move(outcome.from);
            submit_ = std::move(outcome.submit);
            return;
        case DialogOutcome::Kind::kPublish:
            if (outcome.bound) publish_ = std::move(outcome.publish);
            return;
        case DialogOutcome::Kind::kOpenInWire: open_in_wire_ = std::move(outcome.address); return;
    }
}

void DvHost::file_pick(const std::string& id, MenuPurpose purpose) {
    const std::string_view row = id;
    switch (purpose.kind) {
        case Purpose::kWorkspace: workspace_pick_ = id; return;
        case Purpose::kTabList:
            if (row.starts_with("tab:"))
                if (const auto tab = parse_row_number(row.substr(4)))
                    selection_ = TabSelection{purpose.panel_id, purpose.pane_id, *tab};
            return;
        case Purpose::kShowOnDashboard:
            if (row == "new") {
                placement_ = FeedPlacement{std::move(purpose.feed), std::nullopt};
            } else if (row.starts_with("dash:")) {
                if (const auto panel = parse_row_number(row.substr(5)))
                    placement_ = FeedPlacement{std::move(purpose.feed), *panel};
            }
            return;
        case Purpose::kCard:
            if (row == "configure" || row == "follow") {
                verbs_.push_back({std::move(purpose.tab_id), purpose.panel_id, row == "follow"});
            } else if (row.starts_with("component:")) {
                swap_ = TabSwap{std::move(purpose.tab_id), purpose.panel_id, std::string(row.substr(10))};
            }
            return;
        case Purpose::kNone: return;
    }
}


// --- Reconciliation ---------------------------------------------------------------------------

bool DvHost::open_verb_tab(std::span<dashboard_view::Panel> panels, const CardVerb& verb) {
    bool taken = false;
    visit_panel_dvtab(panels, verb.panel_id, verb.tab_id, [&](DvTab& tab) {
        tab.use_sheet_room(sheet_room_);
        taken = tab.open_configure(verb.follow);
    });
    if (taken) {
        binding_ = DialogBinding{verb.tab_id, verb.panel_id};
        submit_.reset();  // an earlier dialog's
    }
    return taken;
}

bool DvHost::reconcile_tabs(std::span<dashboard_view::Panel> panels, std::optional<std::size_t> docked,
                            const tabpane::TabStyle& style, tabpane::FontSystem& fonts) {
    bool changed = false;
    if (const std::optional<TabSelection> pick = std::exchange(selection_, std::nullopt)) {
        for (dashboard_view::Panel& panel : panels) {
            if (panel.id != pick->panel_id || !panel.surface) continue;
            if (auto* pane = dynamic_cast<tabpane::TabPane*>(panel.surface->content_of(pick->pane_id)))
                changed |= pane->select(pick->tab_id);
            break;
        }
    }
    if (const std::optional<TabSwap> swap = std::exchange(swap_, std::nullopt)) {
        if (kinds_) swaps_.swap(panels, *swap, *kinds_, style, fonts);
        return true;
    }
    if (!verbs_.empty()) {
        // Only the newest pick of a pump counts; older ones are stale by the time it runs.
        const CardVerb verb = std::move(verbs_.back());
        verbs_.clear();
        if (open_verb_tab(panels, verb)) {
            changed = true;
            opened_dialog_ = true;
        } else {
            log::info(kCardHostLog, "[dvhost] verb for '{}' in dashboard {}: no data view tab there (kept inert)", verb.tab_id,
                      verb.panel_id);
            notices_.push_back(fmt::format("The card you picked is gone from dashboard {}; nothing was opened.",
                                           verb.panel_id));
        }
    }
    changed |= follow_dialog(panels, docked);
    if (!binding_) {
        // A dialog no tab holds any more, its tab gone before the host saw it open.
        if (sheet_room_->host && !sheet_room_->bound && sheet_room_->host->dialog().is_open()) {
            close_dialog();
            return true;
        }
        return changed;
    }
    if (std::optional<DialogSubmit> submit = std::exchange(submit_, std::nullopt)) {
        bool applied = false;
        visit_panel_dvtab(panels, binding_->panel_id, binding_->tab_id, [&](DvTab& tab) {
            tab.apply_submit(std::move(*submit));
            applied = true;
        });
        for (dashboard_view::Panel& panel : panels)
            if (applied && panel.id == binding_->panel_id) panel.dirty = true;
        // Also when the tab went: the caller repaints the dialog's closing.
        changed = true;
    }
    return follow_binding(panels) || changed;
}

bool DvHost::follow_binding(std::span<dashboard_view::Panel> panels) {
    bool found = false, open = false;
    bool changed = false;
    visit_panel_dvtab(panels, binding_->panel_id, binding_->tab_id, [&](DvTab& tab) {
        found = true;
        if (sheet_room_->host && sheet_room_->bound == &tab.sheet())
            changed = run_dialog_preview(sheet_room_->host->dialog(), tab, *preview_slot_);
        // A Submit the host has not been handed yet still needs the binding.
        open = tab.sheet().open() || tab.submit_waiting();
    });
    if (found) {
        if (!open) binding_.reset();
        return changed;
    }
    if (sheet_room_->host && sheet_room_->host->dialog().is_open()) {
        log::info(kCardHostLog, "[dvhost] '{}' went while its dialog was open -- closing", binding_->tab_id);
        close_dialog();
    }
    if (sheet_room_->host) (void)sheet_room_->host->dialog().take_requests();
    binding_.reset();
    return true;
}

void DvHost::close_dialog() {
    configure::ConfigureDialog& dialog = sheet_room_->host->dialog();
    // Inner editors close first; each escape closes one.
    for (int step = 0; step < 16 && dialog.is_open(); ++step) dialog.escape();
    (void)dialog.take_requests();
    sheet_room_->bound = nullptr;
    dialog_open_ = false;
}

void DvHost::select_look(std::uint64_t, std::uint64_t, bool) {
    if (sheet_room_->host) sheet_room_->host->dialog().retheme();
}

bool DvHost::lend_room(dashboard_view::Panel& panel) {
    // Every tab of the window configures in the window's one dialog; the room is open while it is.
    bool sheet_open = false;
    if (!panel.surface) return false;
    for (const docking::PanelId pane_id : panel.surface->pane_ids())
        if (auto* pane = dynamic_cast<tabpane::TabPane*>(panel.surface->content_of(pane_id)))
            pane->visit_components([&](std::string_view instance_id, tabpane::Component& component) {
                if (DvTab* tab = as_dv_tab(component)) {
                    tab->use_sheet_room(sheet_room_);
                    // The pane's own Configure opens the sheet inside the tab: the host binds
                    // the dialog to it here.
                    if (tab->sheet().open()) {
                        sheet_open = true;
                        DialogBinding bound{std::string(instance_id), panel.id};
                        if (binding_ != bound) submit_.reset();  // an earlier dialog's
                        binding_ = std::move(bound);
                    }
                }
            });
    return sheet_open;
}

bool DvHost::follow_dialog(std::span<dashboard_view::Panel> panels, std::optional<std::size_t> docked) {
    // The window's input reaches only the docked dashboard's panes, so a tab elsewhere opens its
    // sheet only through a card menu's pick, which lends it the dialog first (open_verb_tab): the
    // docked tabs are lent it here, before the next event reaches them. With no sheet open
    // anywhere there is nothing more to find, and the walk over every tab is spared.
    bool sheet_open = false;
    if (PaneSheet::any_open()) {
        for (dashboard_view::Panel& panel : panels) sheet_open = lend_room(panel) || sheet_open;
    } else if (docked && *docked < panels.size()) {
        lend_room(panels[*docked]);
    }
    const bool changed = sheet_open != dialog_open_;
    dialog_open_ = sheet_open;
    return changed;
}

}  // namespace velmar::velmar_client
