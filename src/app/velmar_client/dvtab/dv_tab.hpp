#pragma once
// DvTab: the data-view tab a dashboard panel's tab pane holds ("dataview.v1", "table.v1"). It
// wraps one data-view pane and the pane's feed adapter and adds what a tab needs around them:
// the stored configuration and the personal half, the builds (on the tab's worker pool when it
// has one, else inline) landed once a frame, the feed status line, and the tab pane's
// component operations. Frame thread only.
//
//   auto tab = DvTab::open("t-3", "dataview.v1", stored_config, services, fonts);
//   tab->attach_pool(pool);                     // when the app builds off the frame thread
//   each frame:  hub.drain_commands(arm, tab->adapter());  ...  hub.route_replies(arm);
//                tab->pump_feed(hub);  tab->land_jobs();
//   the tab pane paints it through Component::paint.
//
// Pointer, wheel and keys go to the pane, or to the configure sheet while it is open (see
// PaneSheet). The sheet stands over the host's window, not the tab: the window paints it
// (`paint_sheet`) after its panes and hands it the window's events, in window coordinates
// (window_sheet.hpp). A press with kSecondaryPress set opens the pane's actions menu.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/dvtab/pane_sheet.hpp"
#include "app/velmar_client/dvtab/tab_work.hpp"
#include "app/velmar_client/shared/pipeline_jobs.hpp"
#include "app/velmar_client/slots/dataview_visitors.hpp"
#include "dataview/dataview_feed/feed_adapter.hpp"
#include "dataview/dataview_pane/host/personal.hpp"
#include "dataview/dataview_pane/host/tab_config.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/pane_builds.hpp"
#include "ui/tabpane/component.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}
namespace velmar::dataview_feed {
class DataViewHub;
}

namespace velmar::velmar_client {

// The two catalogue texts of a followed feed (display name, detail), when the catalogue knows it.
struct FeedNames {
    std::optional<std::string> display_name;
    std::optional<std::string> detail;
};

struct DvTabServices {
    std::function<ui_paint::Theme()> theme;  // asked at every paint
    std::shared_ptr<const ui_paint::IconSource> icons;
    std::function<FeedNames(const dataview::FeedAddress&)> feed_names;  // empty: no names
    std::shared_ptr<const FeedCatalogue> feed_catalogue;  // the configure sheet's feed choices; none: none listed
    std::function<std::int64_t()> clock_ms;  // the pane's input and as-of clock; empty: the system's
    std::shared_ptr<const LookCell> look;    // its size picks the pane's metrics; none: medium
    dataview_pane::BuildFunction build;      // empty: the data view's own build
    // Whether the clipboard holds a configuration a paste would apply; asked as the actions menu
    // opens. Empty: "Paste configuration" stays disabled.
    std::function<bool()> clipboard_has_config;
    // Asks for the App's pump: a frame left commands for the data exchange (the configure sheet
    // asks for its look-ups as it is drawn), which no input or reply may be about to run.
    // Empty: the host pumps on its own.
    std::function<void()> wake_pump;
    // Where the tab notes that it has work for the data exchange; none: the exchange polls it
    // every pump.
    std::shared_ptr<TabWork> work;
};

// The system clipboard holds a data-view configuration (read quietly): the App's
// `DvTabServices::clipboard_has_config`.
bool clipboard_holds_config();

// The pane's sizes for a look size (0 small, 1 medium, 2 large; larger values count as large).
dataview_pane::PaneStyle pane_style_for_size(std::uint64_t ui_size);
// Installs the pane metrics of the look's text size (an index above 2 counts as large) with the
// body text styles 11.5/16, 13/18 and 15/21; every hosted data view takes the same.
void apply_pane_metrics(dataview_pane::DataViewPane& pane, std::uint64_t ui_size);
// The configuration's JSON text (`DvtabConfig::to_json_text`), timed under `span` while
// performance recording is on; none when it does not encode.
std::optional<std::string> timed_encode(std::string_view span, const dataview_pane::DvtabConfig& config);
// The table colours of a hosted data view: the theme's, with the rule picked against the panel
// the pane lays under its table.
table::TablePalette pane_table_palette(const ui_paint::Theme& theme);

// What a card shows of the feed its tab follows; all absent for a tab that follows none.
struct FeedCardInfo {
    std::optional<dataview::FeedAddress> address;
    std::optional<dataview::DataViewSpec> feed_spec;
    std::optional<std::string> problem;
    std::optional<std::uint32_t> expand_to;
    std::optional<bool> show_changes;
    friend bool operator==(const FeedCardInfo&, const FeedCardInfo&) = default;
};

// How far a replaced specification reaches: nothing, what is derived locally from the rows held,
// or what the data service is asked.
// The cursor kind of a drag target (a column grip, a split divider): the column-resize cursor.
inline constexpr std::uint8_t kResizeCursor = 0;

enum class SubmitClass : std::uint8_t { kUnchanged, kCosmetic, kStructural };
std::string_view submit_class_word(SubmitClass value);  // "Unchanged", "Cosmetic", "Structural"

class DvTab final : public tabpane::Component, public DataViewTab {
public:
    static constexpr std::string_view kDataViewType = "dataview.v1";
    static constexpr std::string_view kTableType = "table.v1";
    // Set by the host in press()'s argument for the secondary button; bit 0 is the first modifier.
    static constexpr std::uint32_t kSecondaryPress = 1u << 16;

    // Builds the tab, applies the stored configuration (a text that does not decode is logged
    // and kept for writing back) and requests the first build.
    static std::unique_ptr<DvTab> open(std::string instance_id, std::string type_id, std::optional<std::string> config,
                                       DvTabServices services, ui_paint::FontSystem& fonts);
    ~DvTab() override;

    // --- Jobs -------------------------------------------------------------------------------
    // Builds go to the pool from now on; none makes them inline. Either way the answer shown is
    // built again on the new path. The view's own specification is submitted again (header sorts
    // kept); a followed feed stays followed.
    void attach_pool(std::shared_ptr<ui_shell::WorkerPool> pool);
    // Inline from now on: this tab's queued builds leave the pool unrun.
    void detach_pool();
    // Requests a build of the adapter's current answer unless the one in flight has the same inputs.
    void queue_build();
    // The hub's answers for this tab; true when anything arrived.
    bool pump_feed(dataview_feed::DataViewHub& hub);
    // Lands finished builds and personal captures, and with a pool hands the tables' column fits
    // and re-projections to it and lands theirs; true when the pane took something.
    bool land_jobs();
    // Whether the adapter waits for an answer or a build is still out.
    bool busy() const;
    // The work the tab holds, four counts added: commands and follows waiting for the hub, an
    // answer the adapter waits for, a build out.
    std::uint64_t queued_work() const;
    // After a restore: the personal half applied over the freshly opened tab changes what its pane
    // shows (filters, sorts), so the current answer is built again over it; the request the
    // opening filed stands.
    void reprime() { queue_build(); }
    // Whether rows the tab asked for have yet to reach its table: its own request is unanswered,
    // or the build of an answer has not landed. A followed feed owes nothing until it fires.
    bool rows_owed() const;
    bool on_pool() const { return pool_ != nullptr; }
    // Held on a dashboard out of view (`Panel::held`): its request waits in its outbox until the
    // exchange serves it again, so drawing it asks for no pump. The exchange lets go of it.
    void hold() { held_ = true; }
    void let_go() { held_ = false; }
    bool held() const { return held_; }
    // The pool its configure dialog's previews run on and its discarded payloads are dropped on;
    // none: inline.
    const std::shared_ptr<ui_shell::WorkerPool>& preview_pool() const { return pool_; }
    // A job of the tab's (a build, a column fit, a re-projection, a personal capture) has not
    // landed yet: the exchange keeps serving the tab until it has.
    bool owes_landing() const;
    // The work list the tab notes itself on; none: it notes nowhere and must be polled.
    const TabWork* work_list() const { return services_.work.get(); }

    // --- Configuration ----------------------------------------------------------------------
    // The user gave the tab a new source: the configuration kept from opening is dropped.
    void apply_config(const dataview_pane::DvtabConfig& config);
    // The tab follows another feed, as a configuration that names only that source.
    void set_source(dataview_pane::FeedSource source) { apply_config(dataview_pane::DvtabConfig{std::move(source)}); }
    FeedCardInfo feed_card_info() const;
    // Replaces the tab's own specification; a tab that stored none counts as a structural change.
    SubmitClass apply_spec(dataview::DataViewSpec spec);
    // What the configure dialog is told of the tab's feed as it opens: its feed card information,
    // and with `follow` (the card menu's "Follow a feed…") a card that follows none opens on
    // "A feed" with none picked.
    configure_model::SourceRecord source_record(bool follow) const;
    // Opens the configure sheet (the card menu's Configure…, or Follow a feed… with `follow`);
    // true when it is open.
    bool open_configure(bool follow = false);
    // The configure dialog of the window the tab shows in (its host hands it over each pump).
    void use_sheet_room(std::shared_ptr<SheetRoom> room) { sheet_.use_room(std::move(room)); }
    // Lays the sheet out over `area`, the host window's area in the coordinates its input comes
    // in, and paints it with its backdrop; nothing while it does not show.
    void paint_sheet(ui_paint::PaintSink& sink, const ui_paint::Rect& area, ui_paint::FontSystem& fonts);

    // --- DataViewTab ------------------------------------------------------------------------
    bool fed() const override { return adapter_.following(); }
    std::optional<chart::ChartInput> chart_input() const override;
    void adopt_spec(dataview::DataViewSpec spec) override;

    // --- Component --------------------------------------------------------------------------
    void set_rect(tabpane::Rect rect) override {
        rect_ = rect;
        anchor_menu();
    }
    // The dock's area: the pane's actions menu may reach over the neighbouring panes up to its
    // edges, so a menu opened near the tab's edge shows whole (the window draws it, see
    // `paint_menu`).
    void set_area(tabpane::Rect area) override {
        menu_area_ = area;
        anchor_menu();
    }
    void paint(tabpane::Painter& painter, tabpane::Records& records, tabpane::Rect content,
               tabpane::FontSystem& fonts) override;
    void set_scale(float scale) override { pixel_scale_ = scale; }
    // The host's component flag (reduced motion); set, the pane is passive: the chart draws
    // without its transitions and the refresh pulse rests at its midway colour. The pane's chart
    // takes no pointer, so there is no chart hover to switch.
    void set_flag(bool flag) override;
    bool wheel(tabpane::Point at, float delta, bool zoom_modifier) override;
    bool wheel_sideways(tabpane::Point at, float lines) override;
    tabpane::HoverAnswer hover_move(tabpane::Point at) override;
    bool press(tabpane::Point at, std::uint32_t buttons_and_modifiers) override;
    bool press_plain(tabpane::Point at) override { return press(at, 0); }
    bool release() override;
    bool drag_move(tabpane::Point at) override;
    // The resize cursor over the pane's divider; the default arrow elsewhere and under the sheet.
    std::uint8_t cursor_at(tabpane::Point at) override;
    bool pointer_leave() override { return sheet_.leave(pane_); }
    bool key(const tabpane::KeyEvent& event, tabpane::FontSystem& fonts) override;
    bool takes_text() const override;
    // The tab pane tells the selected tab when its pane holds the window's keys.
    void set_key_focus(bool on) override;
    // The open sheet takes input over the whole tab, its header strip included.
    bool is_modal() const override { return sheet_.open(); }
    bool tick(double dt) override;
    // The pane's own motions count: the dock asks for frames only while this holds.
    bool is_animating() const override { return sheet_.shown() || pane_.animating(); }
    // The refresh pulse's next level and the status tooltip's delay are timed: the loop sleeps
    // until the sooner of them instead of drawing every turn.
    std::optional<float> next_frame_in() const override;
    void refit_labels(tabpane::FontSystem& fonts) override { pane_.refit_text(fonts); }
    bool owes_content() const override { return rows_owed(); }
    // The pane's actions menu and zoom pop-over are its transients.
    bool has_transient() const override { return pane_.actions_menu().open || pane_.zoom_popover_open(); }
    bool dismiss_transient(std::uint64_t /*argument*/) override { return pane_.dismiss_overlays(); }
    std::optional<tabpane::Description> describe() const override {
        return tabpane::Description{type_id_, instance_id_};
    }
    tabpane::SavedHalf config_half() const override;
    tabpane::SavedHalf personal_half() const override;
    std::optional<std::uint64_t> signature() const override;
    void restore_personal(tabpane::SavedHalf personal) override;
    // The personal text for the pane at `signature`, written inline and cached (none for the
    // default state); a capture in flight is no longer waited for.
    tabpane::SavedHalf rebuild_personal(std::uint64_t signature) const;
    // Writes the personal text inline when the cache does not hold the pane's current one: a
    // forced save must not write what a capture still in flight would have replaced.
    void settle_personal();
    void adopt_foreign(tabpane::SavedHalf personal, std::uint64_t extra) override;
    tabpane::Component* as_any() override { return this; }
    std::uint64_t held_work() const override { return queued_work(); }

    dataview_feed::FeedAdapter& adapter() { return adapter_; }
    const dataview_feed::FeedAdapter& adapter() const { return adapter_; }
    const dataview_pane::DataViewPane& pane() const { return pane_; }
    // The actions menu stands over the whole dock, its neighbours included: the window paints it
    // after every pane and hands it the window's input while it is open (window_sheet.hpp).
    bool menu_open() const { return pane_.actions_menu().open; }
    // The menu is open, or a press it took (one that closed it, too) waits for its release.
    bool holds_menu_input() const { return menu_open() || menu_press_; }
    bool menu_press_pending() const { return menu_press_; }
    // A release of a button other than the primary one ends the press the menu took.
    void end_menu_press() { menu_press_ = false; }
    void paint_menu(ui_paint::PainterSink& sink);
    // Where the tab's pane stands in its window: the pane's own coordinates start there.
    tabpane::Rect area() const { return rect_; }
    const std::string& instance_id() const { return instance_id_; }
    const PaneSheet& sheet() const { return sheet_; }
    tabpane::FontSystem& fonts() const { return *fonts_; }
    // What the pane asked of the dashboard or the app (refresh of the dashboard or of all, copies,
    // a view switch) and the sheet's Publish and Open feed, in order, since the last call.
    struct HostAsk {
        std::optional<dataview_pane::PaneAction> action;
        configure::HostRequest request;
        std::optional<DialogSubmit> submit;  // the configure sheet's Submit, for the card host
    };
    std::vector<HostAsk> take_host_asks() { return std::exchange(host_asks_, {}); }
    // The card host applies the configure sheet's Submit here; the view builds again.
    void apply_submit(DialogSubmit submit);
    // The sheet's Submit is still on its way to the card host.
    bool submit_waiting() const {
        return std::any_of(host_asks_.begin(), host_asks_.end(), [](const HostAsk& ask) { return ask.submit.has_value(); });
    }

private:
    void hand_spec_again();  // the stored specification submitted again when the build path changes
    // Marks the pane as waiting while a new specification has no build yet (note_new_spec), and
    // clears the mark once one landed or nothing more is on its way (follow_awaited_spec).
    void note_new_spec();
    void follow_awaited_spec(const dataview_pane::FeedSnapshot& snapshot);

    DvTab(std::string instance_id, std::string type_id, DvTabServices services, ui_paint::FontSystem& fonts);

    // The inputs of a build, compared to skip a request that would build the same view.
    struct BuildInputs {
        dataview::SharedViewData answer;
        dataview::SharedViewData previous;
        std::uint64_t generation = 0;
        bool show_changes = false;
        dataview::DataViewSpec spec;
        table::FilterSpec filter;
        friend bool operator==(const BuildInputs&, const BuildInputs&) = default;
    };

    void frame(ui_paint::FontSystem& fonts, const ui_paint::Theme& theme, const table::TablePalette& palette);
    void compose_feed_status();
    void apply_look();
    // The pane's host clock follows the services' clock before every tick, frame and input, so
    // the pulse, the tooltip and the filter strip's typing window all read one time.
    void sync_clock();
    ui_paint::Point to_pane(tabpane::Point at) const { return {at.x - rect_.x, at.y - rect_.y}; }
    // The menu's bounds in the pane's coordinates: the dock's area less the tab's origin.
    void anchor_menu() {
        if (menu_area_)
            pane_.overlay_bounds = ui_paint::Rect{menu_area_->x - rect_.x, menu_area_->y - rect_.y, menu_area_->width,
                                                  menu_area_->height};
    }
    // The open sheet is laid out in the window's coordinates, the pane in its own.
    ui_paint::Point to_target(tabpane::Point at) const { return sheet_.open() ? ui_paint::Point{at.x, at.y} : to_pane(at); }
    void take_outcome(PaneSheet::Outcome outcome);
    void note_work() const {
        if (services_.work) services_.work->note(this);
    }
    // With a pool: the pane's pending re-projection, then its pending column fit, go out as jobs;
    // true when one went.
    bool submit_reprojection();
    bool submit_fit();
    // Takes the fit and re-projection mailboxes; what was sent this frame stays counted as out.
    bool land_table_jobs(bool fit_sent, bool reprojection_sent);
    bool land_capture();

    dataview_pane::DataViewPane pane_;
    dataview_feed::FeedAdapter adapter_;
    std::string type_id_;
    std::string instance_id_;
    DvTabServices services_;

    tabpane::Rect rect_{};
    std::optional<tabpane::Rect> menu_area_;  // none until the dock gives its area
    bool menu_press_ = false;                  // a press arrived while the actions menu was open
    float pixel_scale_ = 1.0f;
    bool flag_ = false;
    bool repaint_once_ = false;  // a flag or the focus changed: the next tick asks for a frame
    bool held_ = false;
    std::optional<std::uint64_t> look_applied_;  // the look's change count last applied
    PaneSheet sheet_;
    std::vector<HostAsk> host_asks_;
    tabpane::FontSystem* fonts_;  // the tab pane's, which outlives its tabs

    mutable dataview_pane::TabConfigText config_text_;
    mutable dataview_pane::PersonalTexts personal_texts_;
    dataview::PersonalCarry carry_;

    std::shared_ptr<ui_shell::WorkerPool> pool_;
    // The pool a detached tab keeps only to drop the payloads its inline builds replace.
    std::shared_ptr<ui_shell::WorkerPool> retire_pool_;
    // The inputs of the last build submitted: a request with the same inputs is dropped, also
    // after it landed, so a landed build does not ask for itself again.
    std::optional<BuildInputs> requested_;
    std::optional<std::uint64_t> in_flight_serial_;
    std::uint64_t generation_seen_ = 0;  // the rows' generation at the last build request
    std::optional<std::uint64_t> failed_generation_;  // the rows whose last build failed
    // The specification whose labels the pane's per-view state is keyed by.
    std::optional<dataview::DataViewSpec> labelled_spec_;
    // The adapter's specification generation last seen, and while the pane awaits the first
    // build of a new specification, the data generation the change found.
    std::optional<std::uint64_t> seen_spec_generation_;
    std::optional<std::uint64_t> awaited_after_data_;
    std::shared_ptr<FitBox> fits_ = std::make_shared<FitBox>();
    std::shared_ptr<ReprojectionBox> reprojections_ = std::make_shared<ReprojectionBox>();
    // A column fit, a re-projection handed to the pool and not landed yet.
    bool fit_out_ = false;
    bool reprojection_out_ = false;
    // With a pool the personal text is written by a "capture" job; a save meanwhile gets what the
    // cache holds. The signature of the job in flight, so a pane at rest submits one.
    std::shared_ptr<CaptureBox> captures_ = std::make_shared<CaptureBox>();
    mutable std::optional<std::uint64_t> capture_pending_;
    // The "build" jobs' mailbox, new with each pool so that a late build of the old one lands
    // where nobody reads; serials only grow.
    std::shared_ptr<BuildBox> builds_ = std::make_shared<BuildBox>();
    std::uint64_t build_serial_ = 0;
};

}  // namespace velmar::velmar_client
