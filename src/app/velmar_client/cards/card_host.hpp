#pragma once
// DvHost: the card host of one dashboard window. It owns the window's modal rooms (the shared
// popup menu, the settings pop-over, which the root window's viewer paints in its stage overlay,
// and the Share room, which holds the sharing dialog and the audience picker; a card's configure
// sheet opens over its own data-view tab and counts as the dialog room) and keeps one modal open at a time: a request while
// another room is open is refused. The Share room names people through two shared handles, the
// team slot's access model and the App's people, which `with_people` gives it; without them it
// never opens. What the user picks becomes a small pending record: card verbs, a tab swap and a
// tab selection for `reconcile_tabs` at the window's next request step or pump; the workspace
// pick, a feed's dashboard placement, an audience change, visibility changes and a team to open
// for the App.
//
//   DvHost host(std::chrono::system_clock::now(), icons, kinds, &fonts);
//   host.with_people(team_slot.handle(), share_people);
//   host.route_verbs(panels, pointer);                  // the panes' header commands
//   window.hosted = std::move(host);                    // the window reaches it as its ViewerHost
//   hosted.pointer_down(x, y, area);  hosted.pointer_up(x, y, area);
//   each pump:  host.sync_share_room();
//               if (host.reconcile_tabs(panels, docked, style, fonts)) repaint();
//               if (auto pick = host.take_workspace_pick()) run(*pick);
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access/access_pane/audience_picker.hpp"
#include "access/access_pane/share_view.hpp"
#include "app/velmar_client/app/viewer_host.hpp"
#include "app/velmar_client/cards/dialog_preview.hpp"
#include "app/velmar_client/deck/settings.hpp"
#include "app/velmar_client/dvtab/pane_sheet.hpp"
#include "app/velmar_client/dvtab/tab_swaps.hpp"
#include "app/velmar_client/slots/slot.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "ui/tabpane/registry.hpp"
#include "ui/ui_core/menu.hpp"

namespace velmar::dashboard_view {
struct Panel;
}

namespace velmar::ui_paint {
class IconSource;
}

namespace velmar::velmar_client {

struct SheetRoom;
struct SharePeople;
class CardRoomPainter;
struct TeamSlotRecord;
class ShareRoom;

// A card host's nonce, which its swapped tabs' ids carry: the seconds since the Unix epoch XOR
// their sub-second nanoseconds, so two hosts made in one second still differ; 1 when the clock
// reads before the epoch.
std::uint64_t host_nonce_at(std::chrono::system_clock::time_point now);

struct CardVerb {
    std::string tab_id;
    std::uint64_t panel_id = 0;
    bool follow = false;  // "Follow a feed…" rather than "Configure…"
    friend bool operator==(const CardVerb&, const CardVerb&) = default;
};

struct TabSelection {
    std::uint64_t panel_id = 0;
    std::uint64_t pane_id = 0;
    std::uint64_t tab_id = 0;
    friend bool operator==(const TabSelection&, const TabSelection&) = default;
};

// Where the user put a followed feed: on the dashboard `panel_id`, or on a new one.
struct FeedPlacement {
    dataview::FeedAddress feed;
    std::optional<std::uint64_t> panel_id;
    friend bool operator==(const FeedPlacement&, const FeedPlacement&) = default;
};

// A card's Publish: its view offered as a feed, for the App to seed the Studio's New Subscription
// form with; the card is named by its tab's title on the dashboard `panel_id`.
struct PendingPublish {
    std::string tab_id;
    std::uint64_t panel_id = 0;
    std::string card_title;
    dataview::DataViewSpec spec;
};

// What the host says when it refuses a room.
struct RoomRoutes {
    std::function<void(std::string_view line)> say;  // the refusals' lines
};

// The tab the window's configure dialog edits: its instance id on the dashboard `panel_id`.
struct DialogBinding {
    std::string tab_id;
    std::uint64_t panel_id = 0;
    friend bool operator==(const DialogBinding&, const DialogBinding&) = default;
};

// What the configure dialog leaves for the host: its Submit (`from` the tab whose sheet sent it),
// the view offered as a feed (`publish`, for the tab it was opened on), or a feed to open in the
// Studio's Wire section; `bound` is false when the dialog had no tab.
struct DialogOutcome {
    enum class Kind : std::uint8_t { kNone, kSubmit, kPublish, kOpenInWire };
    Kind kind = Kind::kNone;
    bool bound = true;
    DialogSubmit submit;                  // kSubmit
    std::optional<DialogBinding> from;    // kSubmit: the tab whose sheet submitted
    PendingPublish publish;               // kPublish
    dataview::FeedAddress address;        // kOpenInWire
};

// What the open menu was opened for; a pick is read by it.
struct MenuPurpose {
    enum class Kind : std::uint8_t { kNone, kShowOnDashboard, kCard, kTabList, kWorkspace };
    Kind kind = Kind::kNone;
    dataview::FeedAddress feed;  // kShowOnDashboard
    std::string tab_id;          // kCard
    std::uint64_t panel_id = 0;  // kCard, kTabList
    std::uint64_t pane_id = 0;   // kTabList
};

class DvHost;
// The card host of a dashboard window, made now, with its rooms routed as the window paints them.
std::unique_ptr<DvHost> new_card_host(std::shared_ptr<const tabpane::ComponentRegistry> kinds, RoomRoutes routes,
                                      std::shared_ptr<const ui_paint::IconSource> icons = nullptr,
                                      ui_paint::FontSystem* fonts = nullptr);

// "tab:" and "dash:" numbers: an optional "+", then decimal digits that fit 64 bits, nothing else.
std::optional<std::uint64_t> parse_row_number(std::string_view text);

class DvHost final : public ViewerHost {
public:
    static constexpr float kRowHeight = 26.0f, kInset = 8.0f, kSeparatorGap = 6.0f, kContentWidth = 200.0f;

    DvHost(std::shared_ptr<const tabpane::ComponentRegistry> kinds, std::uint64_t nonce);
    // The host of a window, read off the host clock at `now` (its nonce and the dialog's today):
    // the configure dialog is built at once over `fonts`, with the followed feed's notice; without
    // fonts it is built at the first Configure. `icons` is the set the window's rooms draw with.
    DvHost(std::chrono::system_clock::time_point now, std::shared_ptr<const ui_paint::IconSource> icons,
           std::shared_ptr<const tabpane::ComponentRegistry> kinds, ui_paint::FontSystem* fonts);
    ~DvHost() override;

    void route_rooms(RoomRoutes routes) { routes_ = std::move(routes); }
    // The two directories the Share room reads and edits: the team slot's access model and the
    // people it names. Either may be null; the room opens only with both.
    DvHost& with_people(RecordHandle<TeamSlotRecord> teams, RecordHandle<SharePeople> people);

    // --- The window's view of the rooms ---------------------------------------------------------
    // A room is open: the dialog, the menu, the settings pop-over, the sharing dialog or the picker.
    bool has_room() const override;
    // A room is open, or its sheet still moves.
    bool animating() const override;
    // The configure dialog is open, or the sharing dialog's search has the keys.
    bool takes_keys() const override;
    bool animate(float dt) override;
    void layout(ui_paint::Rect area, const ui_paint::Theme& theme, float scale, ui_paint::FontSystem& fonts) override;
    // The sharing dialog and the picker as the last layout placed them.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
               ui_paint::Rect area) override;
    // The sharing dialog's popups, then the open menu with its marked rows.
    void paint_overlays(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                        ui_paint::Rect area) override;
    // A press goes to the first room that shows: the audience picker, the sharing dialog (whose
    // queue then reaches the access model), the settings pop-over, the menu. False when no room
    // took it (it goes on to the panes).
    bool pointer_down(float x, float y, const ui_paint::Rect& area) override;
    // A release goes where the press went; on the menu it picks the row that was pressed and files
    // it by the menu's purpose.
    bool pointer_up(float x, float y, const ui_paint::Rect& area) override;
    // The open room's hover follows the pointer; true when that changed.
    bool pointer_move(float x, float y, const ui_paint::Rect& area) override;
    bool scroll(float x, float y, float delta, bool zoom) override;
    bool pointer_left() override;
    CursorShape cursor_at(float x, float y) const override;
    std::any as_any() override { return this; }
    // Where the pointer last moved over a room, where the wheel scrolls.
    ui_paint::Point pointer() const { return pointer_; }
    // A room takes the window's pointer and keys: the sharing dialog, the picker or the settings
    // pop-over shows, or the menu is open. The configure dialog is its tab's own and takes them through its pane.
    bool holds_pointer() const;

    // --- Rooms ---------------------------------------------------------------------------------
    // "Show on dashboard": one row a dashboard ("dash:<panel id>"), then "New dashboard…".
    bool offer_dashboard_pick(dataview::FeedAddress feed, std::span<const std::pair<std::uint64_t, std::string>> dashboards,
                              ui_core::Point at);
    // The card menu of a tab whose type id is `type_id` (none: the tab does not describe itself).
    bool open_card_menu(std::string tab_id, std::uint64_t panel_id, std::optional<std::string_view> type_id,
                        ui_core::Point at);
    // One "tab:<id>" row a tab of the pane.
    bool open_tab_list_menu(std::uint64_t panel_id, std::uint64_t pane_id,
                            std::span<const std::pair<std::uint64_t, std::string>> tabs, ui_core::Point at);
    // Replaces an open menu; refused while any other room is open.
    bool open_workspace_menu(std::span<const std::vector<ui_core::MenuItem>> sections, std::vector<std::size_t> marked,
                             ui_core::Point at);
    // The settings pop-over with its four rows at the given choices, nothing pressed or pending;
    // false while a room is open. Only the main window's rail asks for it, whose viewer paints it.
    bool open_settings_room(std::uint64_t theme, std::uint64_t size, std::uint64_t font, bool reduced_motion);
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    // Where the pop-over stands in the window (under the top bar, beside the rail), as its painter
    // places it; its presses are hit there.
    void place_settings(ui_paint::Rect area) { settings_area_ = area; }
    void open_settings(std::uint64_t theme, std::uint64_t size, std::uint64_t font, bool reduced_motion) override {
        open_settings_room(theme, size, font, reduced_motion);
    }
    // The sharing dialog on `item`, its rows built at once; false (and the item dropped, with its
    // line) while a room is open or before the host has its people.
    bool open_share_room(access_pane::ShareItem item);
    // The audience picker asking who may see `request`, its choices from the team directory; false
    // (the request dropped) while a room is open or before the host has its people.
    bool open_audience_picker(access_pane::ShareItem request);
    // A key for the open audience picker; a finished choice waits as the pending audience change.
    bool picker_key(std::string_view key);
    // Hands what the sharing dialog queued to the access model (general access also waits for the
    // App as a visibility change, "Open team" as the team to open) and rebuilds its rows when the
    // people moved; nothing before the host has its people. True when the dialog had queued anything.
    bool sync_share_room();
    ShareRoom& share_room() { return *share_room_; }
    const ShareRoom& share_room() const { return *share_room_; }
    // The host's menu or configure dialog, the rooms over the dashboards themselves.
    bool has_own_room() const { return menu_.open || dialog_open_; }
    void close_menu();
    bool menu_contains(ui_core::Point at, const ui_core::Rect& area) const;

    // --- Verbs and presses ---------------------------------------------------------------------
    // Polls every tab pane's header command; "dataview:configure" opens the card menu and
    // "tabpane:tabs" the tab list at `at`. True when a menu opened.
    bool route_verbs(std::span<dashboard_view::Panel> panels, ui_core::Point at);
    // Whether a tab's configure sheet holds the window's dialog, read again from the tabs; every pump
    // asks, so a closed sheet frees the menus at once, not at the next reconcile. `docked` is the
    // dashboard whose panes take the window's input (none while none is docked): only there can a
    // pane open its own sheet, so only its tabs are lent the window's dialog each time; the other
    // dashboards' tabs are walked only while some sheet is open.
    bool follow_dialog(std::span<dashboard_view::Panel> panels, std::optional<std::size_t> docked);

    // --- Reconciliation ------------------------------------------------------------------------
    // Applies the picks to the hosted tabs: tab selection, then either the pending swap or the
    // newest card verb; then the dialog's Submit to its bound tab, the dialog's field requests and
    // chart preview against that tab, and closes the dialog when that tab went. True when
    // anything changed. `docked` as for `follow_dialog`.
    bool reconcile_tabs(std::span<dashboard_view::Panel> panels, std::optional<std::size_t> docked,
                        const tabpane::TabStyle& style, tabpane::FontSystem& fonts);
    // Whether a reconcile since the last ask opened a tab's configure dialog; asked once.
    bool take_opened_dialog() { return std::exchange(opened_dialog_, false); }

    // --- For the App ---------------------------------------------------------------------------
    std::optional<std::string> take_picked_row() override { return std::exchange(workspace_pick_, std::nullopt); }
    // The caption's menu button asks for the workspace menu; the App, which knows the rows, opens it.
    void open_workspace_menu(float x, float y) override { workspace_ask_ = ui_core::Point{x, y}; }
    std::optional<ui_core::Point> take_workspace_ask() { return std::exchange(workspace_ask_, std::nullopt); }
    std::optional<FeedPlacement> take_feed_placement() { return std::exchange(placement_, std::nullopt); }
    // The dialog's Submit, applied to its bound tab at the next reconcile, and a card's Publish and
    // Open in Studio › Wire: one of each kept (a newer one replaces it); a publish from a dialog
    // bound to no tab is dropped. A Submit names the tab whose sheet sent it, which the dialog
    // then edits: the pane's own Configure opens the sheet before the host has looked at the tabs.
    void accept_outcome(DialogOutcome outcome);
    std::optional<PendingPublish> take_publish() { return std::exchange(publish_, std::nullopt); }
    std::optional<dataview::FeedAddress> take_open_in_wire() { return std::exchange(open_in_wire_, std::nullopt); }
    // Lines for the user: a pick that found nothing left to act on.
    std::vector<std::string> take_notices() { return std::exchange(notices_, {}); }
    // The App mirrors what it applied into the pop-over's rows through the window's viewer, which
    // paints them; the window's dialog is shaped again for a new look, whichever tab it opens on
    // next (a tab's own look change reaches it only once the tab was lent it).
    void select_look(std::uint64_t, std::uint64_t, bool) override;
    void relayout_fonts(const Fonts&) override {}
    void select_theme(std::uint64_t) override {}

    const ui_core::Menu& menu() const { return menu_; }
    const MenuPurpose& menu_purpose() const { return purpose_; }
    const std::vector<std::size_t>& marked_rows() const { return marked_; }
    const std::vector<CardVerb>& verbs() const { return verbs_; }
    const std::optional<TabSwap>& pending_swap() const { return swap_; }
    const std::optional<TabSelection>& pending_selection() const { return selection_; }
    // The tab the configure dialog was opened on, until the dialog is found closed or the tab gone.
    const std::optional<DialogBinding>& dialog_binding() const { return binding_; }
    const std::optional<DialogSubmit>& pending_submit() const { return submit_; }
    static ui_core::MenuMetrics menu_metrics() { return {kRowHeight, kInset, kSeparatorGap, kContentWidth}; }

private:
    bool other_room_open() const;  // every room but the menu
    bool share_room_open() const;
    void forget_menu();            // rows, purpose and marks of a menu that closed
    void open_menu(std::span<const std::vector<ui_core::MenuItem>> sections, MenuPurpose purpose, ui_core::Point at);
    void file_pick(const std::string& id, MenuPurpose purpose);
    bool open_verb_tab(std::span<dashboard_view::Panel> panels, const CardVerb& verb);
    // The bound tab is still there: the dialog runs against it, and the binding ends once the
    // dialog closed. It went: an open dialog closes, its field requests are dropped and the
    // binding ends.
    bool follow_binding(std::span<dashboard_view::Panel> panels);
    void close_dialog();
    // Lends the window's dialog to each data-view tab of `panel`; a tab whose sheet is open binds it
    // (true).
    bool lend_room(dashboard_view::Panel& panel);

    std::shared_ptr<const tabpane::ComponentRegistry> kinds_;
    std::shared_ptr<const ui_paint::IconSource> icons_;
    ui_core::Menu menu_;
    MenuPurpose purpose_;
    std::vector<std::size_t> marked_;
    bool menu_press_ = false;  // the press went to the menu, so its release does too
    bool dialog_open_ = false;
    bool opened_dialog_ = false;

    std::vector<CardVerb> verbs_;
    std::optional<TabSwap> swap_;
    std::optional<TabSelection> selection_;
    std::optional<DialogBinding> binding_;
    std::optional<DialogSubmit> submit_;
    std::optional<std::string> workspace_pick_;
    std::optional<ui_core::Point> workspace_ask_;
    std::optional<FeedPlacement> placement_;
    std::optional<PendingPublish> publish_;
    std::optional<dataview::FeedAddress> open_in_wire_;
    RoomRoutes routes_;
    std::vector<std::string> notices_;
    TabKindSwaps swaps_;
    // The window's one configure dialog, lent to each of its data-view tabs in turn.
    std::shared_ptr<SheetRoom> sheet_room_;
    // Where the dialog's chart previews land from the pool; shared with the jobs in flight.
    std::shared_ptr<PreviewSlot> preview_slot_ = std::make_shared<PreviewSlot>();
    std::unique_ptr<ShareRoom> share_room_;
    RecordHandle<TeamSlotRecord> teams_;
    RecordHandle<SharePeople> people_;
    std::optional<std::uint64_t> people_generation_;  // of the people the share room holds
    Settings settings_;
    ui_paint::Rect settings_area_{};
    std::unique_ptr<CardRoomPainter> painter_;        // the menu's, its labels shaped once a text
    float scale_ = 1.0f;                              // device pixels a logical pixel at the last layout
    ui_paint::Point pointer_{};
};

}  // namespace velmar::velmar_client
