#pragma once
// PaneSheet: a hosted data-view pane's input and the configure-view sheet it opens. A host (a
// dashboard's data-view tab) hands it pointer, wheel and keys in the pane's coordinates, or, while
// the sheet is open, in those of the area the sheet is painted over (the host's window); then
// everything goes to the sheet, else to the pane. The pane's Configure opens the sheet on the pane's view and the sheet's Submit is applied
// to the pane and its adapter here; every other action, and a Publish or Open feed from the
// sheet, comes back from the release for the host to carry out. Frame thread only.
//
//   PaneSheet sheet("Risk@3", pool);
//   press:    sheet.press(pane, at, secondary, modifier, fonts);
//   release:  PaneSheet::Outcome done = sheet.release(pane, adapter, fonts);   // act on done.action
//   frame:    sheet.pump(adapter);  if (sheet.shown()) { sheet.paint(sink, theme, window_area, fonts); }
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/velmar_client/app/feed_catalogue.hpp"
#include "dataview/configure/dialog_host.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "ui/docking/panel.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}

namespace velmar::velmar_client {

// Key codes a host passes in KeyEvent::key (the platform's, which agree for these).
inline constexpr std::uint32_t kKeyReturn = 13;
inline constexpr std::uint32_t kKeyBackspace = 8;
inline constexpr std::uint32_t kKeyDelete = 127;
inline constexpr std::uint32_t kKeyA = 'a';
inline constexpr std::uint32_t kKeyRight = 0x4000004F, kKeyLeft = 0x40000050, kKeyHome = 0x4000004A,
                               kKeyEnd = 0x4000004D, kKeyDown = 0x40000051, kKeyUp = 0x40000052;
// Modifier bits of KeyEvent::modifiers (the platform's).
inline constexpr std::uint32_t kKeyShift = 0x4, kKeyControl = 0x20;

// A key named as the platform names it ("Escape", "Return", "Left", "A") as a tab pane's key
// event; none for keys no tab has a use for (C and X count only with Control).
std::optional<docking::KeyEvent> dock_key_from_name(std::string_view name, std::uint32_t modifiers);

class PaneSheet;

// The configure dialog's Submit as the user left it: in a window's room the card host applies it
// to the tab the dialog edits at its next reconcile; a sheet with a room of its own applies it at once.
struct DialogSubmit {
    dataview::DataViewSpec spec;
    std::optional<dataview::FeedAddress> feed;          // the feed the card is to follow
    std::optional<dataview::Presentation> presentation;  // ... and its presentation over that feed
    std::optional<dataview_pane::TableOptions> table_options;
};

// The configure dialog a window's views share: built at the first Configure in the window and
// reused for every opening after, bound to the one view it edits. A sheet that no window handed
// a room keeps one of its own.
struct SheetRoom {
    std::unique_ptr<configure::DialogHost> host;
    const PaneSheet* bound = nullptr;  // the sheet whose view the dialog edits (or last edited)
    // A window's card host holds the room and closes a dialog whose view went at its next
    // reconcile; a sheet's own room closes with the sheet.
    bool hosted = false;
};

class PaneSheet {
public:
    // `label` names the host in the sheet's log lines; without a pool the preview builds inline.
    PaneSheet(std::string label, std::shared_ptr<ui_shell::WorkerPool> pool);
    ~PaneSheet();  // a dialog still editing this view closes, or is left to the room's host
    PaneSheet(const PaneSheet&) = delete;
    PaneSheet& operator=(const PaneSheet&) = delete;

    // The window's room from now on; a dialog shown on this view keeps its own until it closed.
    void use_room(std::shared_ptr<SheetRoom> room);
    const std::shared_ptr<SheetRoom>& room() const { return room_; }

    struct Outcome {
        std::optional<dataview_pane::PaneAction> action;  // for the host: anything but Configure
        configure::HostRequest request;                  // a Publish or Open feed from the sheet
        bool submitted = false;                          // the sheet's Submit reached the adapter
        std::optional<DialogSubmit> submit;              // the sheet's Submit, for the window's host
        bool changed = false;                            // something to repaint
    };

    // --- Input (pane coordinates) -------------------------------------------------------------
    // A secondary press opens the pane's actions menu there; a primary one arms what it hits.
    bool press(dataview_pane::DataViewPane& pane, ui_paint::Point at, bool secondary, bool modifier,
               ui_paint::FontSystem& fonts);
    // Completes the gesture at the last pointer position.
    Outcome release(dataview_pane::DataViewPane& pane, dataview_feed::FeedAdapter& adapter,
                    ui_paint::FontSystem& fonts);
    bool move(dataview_pane::DataViewPane& pane, ui_paint::Point at);
    // The pointer left the host: armed things are let go.
    bool leave(dataview_pane::DataViewPane& pane);
    // `notches` of the wheel, positive away from the user; with the zoom modifier the pane zooms.
    bool wheel(dataview_pane::DataViewPane& pane, ui_paint::Point at, float notches, bool zoom);
    // Sideways lines scroll the table's columns; the open sheet takes none.
    bool wheel_sideways(dataview_pane::DataViewPane& pane, ui_paint::Point at, float lines);
    // Escape, Return, Backspace, Delete and typed text; Return may submit the sheet.
    Outcome key(dataview_pane::DataViewPane& pane, dataview_feed::FeedAdapter& adapter,
                const docking::KeyEvent& event);

    // Opens the sheet on the pane's view: the pane's Configure, or a card menu's pick, whose
    // "Follow a feed…" (`follow`) opens the Source on "A feed" for a card that follows none.
    void open_configure(dataview_pane::DataViewPane& pane, dataview_feed::FeedAdapter& adapter,
                        ui_paint::FontSystem& fonts, bool follow = false);
    // What the host knows of the view's feed as the sheet opens (its card's feed information);
    // none: the adapter's own record.
    using SourceReader = std::function<configure_model::SourceRecord(bool follow)>;
    void set_source_reader(SourceReader reader) { source_of_ = std::move(reader); }
    // Who applies a Submit's specification to a view that neither follows nor takes a feed (the
    // tab, which classifies and logs it); none: the dialog's host applies it to the adapter.
    using SpecApplier = std::function<void(dataview::DataViewSpec spec)>;
    void set_spec_applier(SpecApplier applier) { apply_spec_ = std::move(applier); }

    // Applies a Submit to the pane and its adapter: a view on its own data takes the specification
    // through the spec applier; following, adopting or leaving a feed goes through the dialog's host.
    void apply_submit(DialogSubmit submit, dataview_pane::DataViewPane& pane, dataview_feed::FeedAdapter& adapter);

    // --- Frame --------------------------------------------------------------------------------
    bool tick(float dt);
    // The sheet's exchange with the adapter while it is open; in a window's room the card host runs
    // it at the pump and the sheet only hands the dialog new feed choices.
    void pump(dataview_feed::FeedAdapter& adapter);
    // In a window's room: the dialog left requests or a preview for the host's exchange, or opened
    // or closed since the last ask; the tab then asks for the pump.
    bool exchange_owed();
    bool shown() const { return host() && host()->dialog().shown(); }
    bool open() const { return host() && host()->dialog().is_open(); }
    // Whether any sheet of the process shows (or is open), read without a walk over the tabs:
    // only a sheet its room's dialog is bound to can, and those are few. False means that no
    // tab's `shown()` (`open()`) holds, so a window needs no search for the sheet over it.
    static bool any_shown();
    static bool any_open();
    // Over `area` (the window's, in the sink's coordinates): the sheet's dimming backdrop, then the sheet.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::Rect& area, float pixel_scale,
               ui_paint::FontSystem& fonts);
    std::optional<ui_paint::Point> pointer() const { return pointer_; }
    // The dialog once the pane's Configure opened it; null before.
    const configure::ConfigureDialog* dialog() const { return host() ? &host()->dialog() : nullptr; }
    // The host's theme changed: the sheet shapes its labels again.
    void retheme();
    // The pool the sheet's preview runs on from its first opening; none: inline.
    void set_pool(std::shared_ptr<ui_shell::WorkerPool> pool) { pool_ = std::move(pool); }
    // Asked each time the pane's actions menu opens: whether the clipboard holds a configuration
    // the host could paste. None: the paste entry stays disabled.
    void set_paste_probe(std::function<bool()> probe) { paste_probe_ = std::move(probe); }
    // The App's feed catalogue, whose feed choices the sheet's Source offers; a refreshed
    // catalogue reaches an open sheet at its next pump. True when the sheet was handed new choices.
    void set_feed_catalogue(std::shared_ptr<const FeedCatalogue> catalogue) { catalogue_ = std::move(catalogue); }
    bool offer_feeds();

private:
    Outcome apply(configure::ConfigureOutcome done, dataview_pane::DataViewPane& pane,
                  dataview_feed::FeedAdapter& adapter);
    void route(const dataview_pane::PaneAction& action, dataview_pane::DataViewPane& pane,
               dataview_feed::FeedAdapter& adapter, ui_paint::FontSystem& fonts, Outcome& out);
    // The room's dialog while it is bound to this sheet; null otherwise.
    // Asked every frame of every tab: a sheet that never bound its room is not bound, read without
    // reaching the room, which is the tab's own until the window lends it its one.
    configure::DialogHost* host() const {
        return ever_bound_ && room_ && room_->bound == this ? room_->host.get() : nullptr;
    }
    // Binds the room's dialog to this sheet, building it at the first Configure; null while it
    // edits another view.
    configure::DialogHost* bind(ui_paint::FontSystem& fonts, const dataview_feed::FeedAdapter& adapter);
    void unbind();

    std::string label_;
    std::shared_ptr<ui_shell::WorkerPool> pool_;
    std::function<bool()> paste_probe_;
    SourceReader source_of_;
    SpecApplier apply_spec_;
    std::optional<ui_paint::Point> pointer_;
    // What tells one theme from another: its clear colour and text ink, as last painted.
    using PaintedTheme = std::pair<std::array<double, 4>, std::uint32_t>;
    std::optional<PaintedTheme> painted_theme_;
    bool sheet_press_ = false;  // the gesture began on the sheet, so its release goes there too
    bool press_modifier_ = false;  // a header click made with it adds to the view's sorts
    bool open_seen_ = false;       // the sheet's open state at the last exchange_owed
    bool ever_bound_ = false;      // a room's dialog was bound to this sheet once
    std::shared_ptr<const FeedCatalogue> catalogue_;
    std::optional<std::uint64_t> offered_revision_;  // the catalogue revision the dialog holds
    // Its dialog is built at the first Configure: most views are never configured.
    std::shared_ptr<SheetRoom> room_ = std::make_shared<SheetRoom>();
};

}  // namespace velmar::velmar_client
