#pragma once
// The root window's viewer as the App reaches it: the dashboard stage with its panels on the
// ring, the door through which restored dashboards come on stage, and the frame it hands the
// renderer. Panels record on the frame thread; their cuts run on the worker pool (inline with
// DASH_CUTS=inline) and land with the frame after they finish. Frame thread only.
//
//   RootViewer viewer(fonts, settings, pool, lines);
//   viewer.use_pane_kinds({kinds, new_tab, look});   // before the first dashboard is placed
//   viewer.place_dashboard({"Risk", doc, view, std::nullopt});
//   bool moving = viewer.advance(dt, scale, width / scale, height / scale);
//   auto frame = viewer.build_frame(window, width, height, scale);  // none: nothing changed
#include <array>
#include <cstdint>
#include <map>
#include <functional>
#include <memory>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/ui_core/section_rail.hpp"

#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/app/window_state.hpp"
#include "app/velmar_client/persist/dialog_paint.hpp"
#include "app/velmar_client/persist/stage.hpp"
#include "app/velmar_client/viewer/panel_cargo.hpp"
#include "app/velmar_client/viewer/hud_strip.hpp"
#include "app/velmar_client/viewer/root_layers.hpp"
#include "app/velmar_client/viewer/root_settings.hpp"
#include "app/velmar_client/shared/overlay_sheet.hpp"
#include "dataview/dataview_pane/host/tab_config.hpp"
#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"
#include "ui/tabpane/registry.hpp"
namespace velmar::ui_shell_gfx {
struct RunnerEvent;
struct NoticeRecords;
class RenderHandle;
}

namespace velmar::velmar_client {

class Deck;
struct LookCell;
class RootBrowser;
class SatelliteFrame;
class TabWork;
class WorkTally;

// What the dashboards' panes are made of: each stored tab is rebuilt through the registry by its
// type id, "+" makes a tab with `new_tab`, and the strips follow the look's size.
struct PaneKinds {
    std::shared_ptr<const tabpane::ComponentRegistry> kinds;
    tabpane::NewTabFactory new_tab;
    std::shared_ptr<const LookCell> look;  // none: the medium size
    // The list the data-view tabs note their work on; none: counting their held work walks them all.
    std::shared_ptr<TabWork> work;
};

// The stage's tone behind the ring: the dark look's window background (sRGB 24, 26, 31).
inline constexpr std::uint32_t kStageBackground = 0xff181a1f;

class RootViewer final : public ViewerPort, public StageBuilder {
public:
    RootViewer(Fonts fonts, dashboard_view::ViewerSettings settings, std::shared_ptr<dashboard::RetainedPool> pool,
               std::ostream& lines);
    ~RootViewer() override;

    // Without kinds every stored tab keeps its halves in a placeholder and "+" adds nothing.
    void use_pane_kinds(PaneKinds kinds);

    // ---- StageBuilder
    PlacedDashboard build_dashboard(const DashboardBuild& build) override;
    std::pair<std::uint64_t, bool> build_text(const TextPlacement& placement) override;
    // On the ring (before the named panel, selected when asked) or sent away to its own window.
    void place(const PanelPlacement& placement) override;
    bool worth_keeping(std::string_view type_id, std::string_view config) const override;
    std::uint32_t text_colour() const override;

    // Restored dashboards and tiles whose placement names a window of their own: each panel,
    // built here and kept off the ring, with its caption and the frame its window is to take.
    // The App opens a dashboard window around each.
    struct WindowBound {
        std::unique_ptr<DashboardPayload> panel;
        std::string caption;
        WindowFrame frame;
    };
    std::vector<WindowBound> take_window_bound() { return std::exchange(window_bound_, {}); }

    // A new dashboard titled `title` at the end of the stage, with one pane holding a fresh tab
    // unless `empty`; its index.
    std::size_t new_dashboard(std::string title, bool empty = false);
    std::optional<std::size_t> add_new_dashboard(std::string title) override { return new_dashboard(std::move(title)); }
    // A data view showing `config` under `title` on the dashboard: in its last pane when
    // `use_last_pane` (the fresh tab of a new dashboard's only pane takes it), else in a new pane
    // beside its last. The new tab's instance id, or none when no dashboard carries the id, no
    // pane took the tab or data views cannot be made here. `shown_title`, when given, takes the
    // title the new tab shows.
    std::optional<std::string> apply_dataview_to_panel(std::uint64_t panel_id, std::string_view title,
                                                       const dataview_pane::DvtabConfig& config, bool use_last_pane,
                                                       std::string* shown_title = nullptr);

    // ---- the browser's previews: live dashboards recorded beside the ring, keyed by the
    // browser's preview key (at most two; the oldest makes room)
    // Drops every preview whose key is not listed; an empty list drops them all.
    void keep_previews(std::span<const std::uint64_t> keys);
    // A second preview under a key already held is dropped.
    void install_preview(const DashboardBuild& build, std::uint64_t key);

    // ---- ViewerPort
    void set_metrics(const ViewerMetrics& metrics, const Fonts& fonts) override;
    void set_text_scale(const TextScale& scale) override {
        if (browser_) browser_->set_text_scale(scale);
    }
    void relayout_text(const Fonts& fonts) override;
    void mirror_look(std::uint64_t size, std::uint64_t font, bool reduced_motion, bool font_changed) override {
        if (Settings* settings = settings_popover_.held()) settings->mirror_look(size, font, reduced_motion, font_changed);
    }
    std::uint64_t set_theme(std::uint64_t index) override;
    void set_theme_cell(std::shared_ptr<std::uint64_t> cell) override { stage_.set_theme_cell(std::move(cell)); }
    std::uint64_t theme() const override { return theme_; }
    bool grid() const override;
    void set_grid_layout() override;
    void set_layout_mode(bool grid, std::uint32_t two_rows_at, std::uint32_t three_rows_at) override;
    bool set_clocks(std::span<const ClockRow> rows) override;
    bool clocks_shown() const override { return stage_.clocks_shown(); }
    bool set_connection_status(std::string_view text, std::string_view icon, std::uint8_t tone) override;
    void set_identity(std::string_view user_id, std::string_view name) override;
    bool set_visiting(const std::optional<VisitBanner>& visit) override;
    float rail_width() const override;
    // A time-driven channel of the scene still moves (the ring turning, a blend, a fade).
    bool blend_running(double clock_ms) const override { return stage_.live_channel(clock_ms).has_value(); }
    bool content_owed() const override { return stage_.content_owed(); }
    // A deck page or a deck switch over the stage holds its time still until the stage shows again.
    void set_covered(bool covered) override;
    std::optional<std::pair<std::uint8_t, std::uint64_t>> take_deck_pick() override;
    std::optional<std::size_t> take_view_menu_pick() override;
    // The deck's shown section, over the stage right of the rail; none on the dashboards.
    std::optional<FrameRect> room() const override;
    bool shows_dashboard_section() const override;
    bool set_panel_status(std::size_t index, const std::optional<PanelBadge>& status, const Fonts& fonts) override;
    bool set_panel_caption(std::size_t index, std::string_view caption) override;
    std::optional<FrameRect> caption_button_rect(std::size_t index) const override;
    void set_caption_toggled(bool toggled) override;
    // The borderless window's own buttons, drawn at the top bar's right end.
    void install_caption(ui_core::Caption caption);
    std::optional<std::size_t> take_caption_press() override;
    void toggle_auto_rotate() override;
    void toggle_curve() override;
    void toggle_name_labels() override;
    void refresh_view_menu() override { refresh_footer(); }
    bool name_labels() const;
    std::vector<ViewerPanel> panels() const override;
    // One panel without a copy of the list: the App asks each panel in turn on every pump.
    std::uint64_t panel_id(std::size_t index) const override;
    std::string panel_caption(std::size_t index) const override;
    std::optional<std::size_t> selected_index() const override;
    std::vector<LeafPath> leaf_paths(std::size_t panel) const override;
    std::optional<PaneTabs> tabs_at(std::size_t panel, std::uint64_t leaf) const override;
    void dismiss_all() override { stage_.clear_focus(); }
    bool select_by_id(std::uint64_t panel) override;
    bool light_spotlight(std::uint64_t panel, std::uint64_t leaf) override;
    bool cycle_focus(std::int32_t step) override;
    bool take_new_dashboard_request() override;  // a click on the ghost pane
    std::optional<Spotlight> first_escape_target() const override;
    void set_pane_overlay_on(bool shown) override;
    bool pane_overlay_on() const { return pane_overlay_on_; }

    // ---- dashboards between windows
    // Panes in the panel's docked layout.
    std::size_t panel_pane_count(std::size_t index) const override;
    std::optional<std::uint64_t> panel_revision(std::size_t index) const override;
    void escape_selected(const Fonts& fonts) override;
    void return_to_overview() override { stage_.escape_selected(*fonts_); }
    // A panel built around a pane carried in gives back that pane alone, bound for where it came
    // from, while it holds nothing else; any other panel leaves whole.
    std::unique_ptr<DashboardPayload> take_panel(std::size_t index) override;
    // Panels whose closing fade (a label's close cell) has ended, for the request pump to remove.
    std::vector<std::uint64_t> take_close_requests() override;
    bool take_damage() override { return stage_.take_damage(); }
    // A panel comes on stage as it was; a pane goes back into the dashboard it came from when that
    // one is here and takes it, else it becomes a panel of its own. Content of another kind is
    // refused with a line (the index is then past the last panel).
    std::size_t add_panel(const Fonts& fonts, std::unique_ptr<DashboardPayload> content) override;
    void move_panel(std::size_t from, std::size_t to) override { stage_.move_panel(from, to); }
    // Docks the panel flat (a panel past the last is ignored).
    void focus_panel(std::size_t index) override;
    void select_panel(std::size_t index) override { stage_.select_panel(index); }
    // A docked flat view flips to the panel; otherwise the ring zooms into it.
    void transfer_or_select(std::size_t index) override;
    // A pane whose pop-out button was pressed, taken out of its dashboard.
    std::optional<LeavingPanel> take_leaving_panel() override;
    // A pane the docked dashboard could not put anywhere (a cancelled or refused drop), with its
    // tab's title.
    std::unique_ptr<DashboardPayload> selected_surface_call();
    // ---- a pane carried between windows (viewer_carry.cpp)
    bool dragging_pane() const override;
    // A pane made for the drag (the rail's new-pane tile) holds nothing yet: it is not carried.
    std::unique_ptr<DashboardPayload> take_dragged_pane() override;
    // Only the dashboard shown flat takes a carry, and only while no other gesture holds it.
    bool offer_carry(float x, float y, DashboardPayload& content) override;
    bool move_carried(float x, float y) override;
    void release_carried() override;
    bool take_carried(DashboardPayload& content) override;
    std::unique_ptr<DashboardPayload> accept_home_place(std::unique_ptr<DashboardPayload> content) override;
    std::unique_ptr<DashboardPayload> offer_to_panel(std::unique_ptr<DashboardPayload> content,
                                                        const Fonts& fonts) override;
    // Lifts the docked dashboard's last pane and carries it over the first pane's right part, as a
    // pane dragged in from another window shows there (its drop slot and the layout thumbnail).
    // False when the dashboard is not docked or has fewer than two panes.
    bool carry_last_pane_over_first();
    bool phase_loop_step() override;

    // This viewer stands in a dashboard window of its own: no deck, a rail of one entry, the
    // panes' pop-out button reads "house" (it sends a pane back to the main window).
    void become_dashboard_window();

    // ---- the frame
    // Steps motion and the panels' and previews' surfaces; true while the stage, or a layer over
    // it (`layers`, as the application stepped them), moves by itself.
    bool advance(float dt, float scale, float logical_width, float logical_height,
                 dashboard_view::LayerLive layers = {});
    // The same at the scale the stage last took.
    bool advance(float dt, float logical_width, float logical_height) {
        return advance(dt, stage_.advance_scale(), logical_width, logical_height);
    }
    // The window's next frame, or none when the scene equals the one sent last and nothing forces
    // it. `force` sends it anyway (a read-back waits for it); so does `keep_drawing` (the window
    // is busy or owes frames), but such a frame counts as a repeat when its scene is unchanged.
    std::optional<dashboard_gfx::PublishedFrame> build_frame(std::uint64_t window, std::uint32_t width,
                                                             std::uint32_t height, float scale, bool force,
                                                             bool keep_drawing = false);
    // Frames sent only because the window kept drawing, their scene the one sent before.
    std::uint64_t repeats() const noexcept { return repeats_; }
    // The next frame is sent whatever it holds (the last one never reached the screen).
    void forget_published() { gate_.forget(); }
    // Whether the stage still has panels to record or motion under way.
    bool busy() const;
    std::uint64_t panels_held_work() const override;
    // The pose transition's end while it runs; the clock itself while a panel still fades in or
    // out (the earlier of the two when both run).
    std::optional<double> settle_end(double clock_ms) const override;
    std::size_t panel_count() const override;
    // A number that moves whenever a panel is recorded anew.
    std::uint64_t revision() const { return revision_; }

    // One line a panel, in panel order, of what its last record holds: "[golden]   record
    // '<caption>': <n> glyphs, <n> rects, <n> opaque, <n> quads", or ": none" before its first.
    std::vector<std::string> record_lines();

    // One input event of the root window: the primary button, pointer motion and the wheel act
    // on the ring; Escape steps back out of a selection (on the bare ring, back into the dashboard
    // it last left), Home frames the ring, Left and Right flip between docked
    // dashboards. True when the window should be drawn again.
    bool handle_input(const ui_shell_gfx::RunnerEvent& event);

    // The cursor the stage asks for where the pointer last was: the docked dashboard's
    // resize and content wishes, the pointing hand over the chrome's live buttons, the move
    // cursor where a press drags the window, else the arrow (also once the pointer left).
    CursorShape cursor_wish() const;
    // Whether the point is on the browser sheet's column resizer, its divider or a link; all
    // false unless the browser is open as a sheet of this window (not in its own).
    BrowserCursorFlags browser_cursor_flags(float x, float y) const;
    // Where a press moves the window: the stage's drag band, less what the shown section's header
    // acts on (the Studio's section tabs sit in it).
    bool window_drag_area_at(float x, float y) const;
    // The wish when it differs from the one taken last, so the window is told only of changes.
    std::optional<CursorShape> take_cursor_change();

    dashboard_view::Stage& stage() { return stage_; }
    // The text context the stage's input operations take.
    ui_paint::FontSystem& fonts() const { return *fonts_; }
    // The people's revision whose photo evictions the stage's chrome has heard.
    std::uint64_t& people_seen() { return people_seen_; }
    // A secondary press, a key or typed text for the docked dashboard's data views; true when one
    // took it (a view whose configure sheet is open takes every key, the rest only what it uses).
    bool forward_to_flat_view(const ui_shell_gfx::RunnerEvent& event);
    // A secondary press for the shown section's page, else for the docked dashboard's data view
    // under it (its actions menu); true when one took it.
    bool right_press(const ui_shell_gfx::RunnerEvent& event);
    // The pool the panels' cuts run on unless the settings keep them inline; a finished cut
    // wakes the frame thread through the pool's hook and lands with the next frame.
    void set_cut_pool(std::shared_ptr<ui_shell::WorkerPool> pool) { cut_pool_ = std::move(pool); }
    // Each frame waits for the cuts it handed to the pool and shows them: a golden run's frames
    // follow a fixed clock, not the wall, so a picture must not depend on how busy the workers are.
    void set_cuts_awaited(bool awaited) { await_cuts_ = awaited; }
    // The cuts wait on the stage until `release_cuts` (kCutHold at most): the window's first
    // picture, drawn over a veil the fade-in lifts, has the cores to itself, and the cuts land
    // while the veil still covers most of what they change. An awaited cut is never held.
    void hold_cuts_for_first_picture() { cuts_held_since_ = std::chrono::steady_clock::now(); }
    void release_cuts() { cuts_held_since_.reset(); }

    // ---- the deck (root_deck.cpp)
    // The root window's deck: its pages stand beside the rail over the stage, stepped with each
    // frame and published with the scene (the App's request pump serves the rail's section
    // picks). None before init.
    void attach_deck(Deck* deck);
    // The dashboard browser the App's window verbs reach through this viewer (the App owns it).
    void attach_browser(BrowserPort* browser) { browser_ = browser; }
    BrowserPort* browser() override { return browser_; }
    // Whether the root window's prompt holds a question (the persistence host's, or one of the
    // root's own); the tool windows hold still while it does.
    void attach_prompt_test(std::function<bool()> open) { prompt_test_ = std::move(open); }
    bool prompt_open() const override { return prompt_test_ && prompt_test_(); }
    bool is_flat() const override { return stage_.is_flat(); }
    bool route_input() override { return stage_.finish_input(*fonts_); }
    // A viewer that draws directly has every frame it builds sent, changed or not.
    bool draws_directly() const { return stage_.settings().direct_draw; }
    // The render host this viewer's frames go to; the previous handle is released.
    void set_shared_host(std::shared_ptr<ui_shell_gfx::RenderHandle> host) { render_host_ = std::move(host); }
    Deck* deck() const { return deck_; }
    // The renderer's reports for this window merged since its last frame: their counters join
    // the viewer's running statistics, and a deck snapshot the renderer took moves the deck on.
    void absorb_ledger(const RenderLedger& ledger);
    // The records the renderer painted for this window's frame: the stage takes their rasters,
    // missed images and whether more drawing is owed (`busy`, or the records' own flag).
    void layout_for(const ui_shell_gfx::NoticeRecords* records, bool busy);
    const RenderLedger& render_statistics() const noexcept { return render_statistics_; }
    // Whether the deck asked for the Dashboard's snapshot in the frame just built (taken once):
    // the caller sends the renderer the request before it publishes that frame.
    bool take_snapshot_ask() { return std::exchange(snapshot_ask_, false); }
    // A page is shown or a switch runs: the page, not the ring, takes the pointer in its area.
    bool deck_covers() const;
    // A key or typed text for the shown page (its text fields); true when the page took it.
    bool deck_key(const ui_shell_gfx::RunnerEvent& event);
    // The rail's section entries, the assistant's first when it is available; the entry of the
    // section the deck shows is lit.
    void set_rail(bool assistant);
    // What the window shows, for the log: the section, the docked dashboard's caption, the pane
    // holding the keys (its selected tab's instance id) and the docked data views' filter texts.
    struct Shown {
        std::string section;
        std::string docked;
        std::string focus;
        std::vector<std::string> filters;
        // The focused data view's "more" button and, while its configure sheet is open, the
        // sheet's page, its Name field and the name in the draft.
        std::string sheet;
        bool switching = false;  // the deck still waits for its snapshot or slides toward `section`
        // Every data view of the docked page: its centre and its table's sideways scroll
        // (` name@x,y x=offset/most`).
        std::string tables;
        // Every tab of the docked page's panes: its title and the centre of its place on the strip
        // (` 'title'@x,y`).
        std::string tabs;
        bool table_menu = false;  // a docked data view's actions menu stands open
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const;
    // Whether the deck still moves or its page asks for frames.
    bool deck_busy() const;

    // The settings pop-over, over the stage right of the rail and below the top bar.
    // The window's host's settings pop-over as this viewer paints it, and where it stands.
    RootSettings& settings_popover() { return settings_popover_; }
    const ui_paint::Rect& settings_area() const { return settings_host_; }
    // The rooms the stage's modal overlay paints this frame over the pop-over (its lower and upper
    // list); empty recorders paint nothing there.
    void set_overlay_rooms(OverlayRecorder lower, OverlayRecorder upper);
    // The viewer's question over `stage` (logical pixels) in the viewer's palette: the dimmed stage
    // and the prompt with its `texts`; nothing once the prompt has faded out. The sink takes both
    // the shapes and the text runs. Stores each drawn button rectangle in the prompt.
    void paint_dialog(ui_frames::Prompt& prompt, DialogTexts& texts, ui_paint::PaintSink& sink,
                      const ui_paint::Rect& stage, ui_paint::FontSystem& fonts);
    // The dashboard browser in a window of its own (`window`, logical pixels) at `scale`, with
    // `over` painted over it (a question it asked), into `list`; true when the list holds a new
    // sheet. An unchanged painting leaves the list's sheet as it was; a browser that does not fill
    // its window empties the list, so it is sent again when it shows.
    bool paint_browser_window(RootBrowser& browser, ui_paint::FontSystem& fonts, const ui_paint::Rect& window,
                              float scale, SatelliteFrame& list, const OverlayRecorder& over = {});
    // What the stage's prompt layer paints this frame in a dashboard window of its own (the main
    // window's prompt layer is its input's, which paints the prompt itself).
    void set_prompt_painting(OverlayRecorder painting) { prompt_paint_.set_painting(std::move(painting)); }
    // DASH_HUD: the text of the HUD strip over the foot of the stage; none takes it away.
    void set_hud_text(std::optional<std::string> text) { hud_.set_text(std::move(text)); }
    const HudStrip& hud() const { return hud_; }
    // Takes a completed click on the top bar's home chip ("Back to my dashboards", shown while
    // visiting another user's dashboards).
    bool take_home_click() { return std::exchange(home_clicked_, false); }

private:
    void build_rail(std::vector<ui_core::SectionRailEntry> rail, std::optional<std::size_t> active);
    Fonts fonts_;
    PaneKinds kinds_;
    tabpane::TabServices tab_services_;  // handed on to every tab pane of this viewer's panels
    std::ostream& lines_;
    dashboard_view::Stage stage_;
    // Counts what `panels_held_work` answers over the tabs that changed (asked each frame the HUD is
    // on); made at the first ask.
    mutable std::unique_ptr<WorkTally> work_tally_;
    std::uint64_t people_seen_ = 0;
    dashboard::SceneChangeTest gate_;
    std::uint64_t identity_ = 0;
    std::uint64_t repeats_ = 0;
    std::uint64_t revision_ = 0;
    std::uint64_t theme_ = 0;
    bool pane_overlay_on_ = false;
    std::vector<std::pair<std::uint8_t, std::uint64_t>> deck_picks_;
    std::optional<std::size_t> view_menu_pick_;  // a footer row chosen, served by the request step
    std::optional<bool> rail_assistant_;  // what the rail was built with; none before
    std::vector<ui_core::SectionRailEntry> rail_;  // the rail's entries, which its clicks name
    std::array<float, 2> window_size_{0, 0};  // logical pixels, from the last advance
    std::optional<std::size_t> caption_press_;
    bool home_clicked_ = false;
    std::optional<std::array<float, 2>> pointer_;  // logical pixels; none outside the window
    float frame_scale_ = 1.0f;                     // the last frame's, which laid the flat page out
    std::optional<CursorShape> cursor_taken_;
    std::shared_ptr<ui_shell::WorkerPool> cut_pool_;
    bool await_cuts_ = false;
    std::optional<std::chrono::steady_clock::time_point> cuts_held_since_;
    Deck* deck_ = nullptr;
    RenderLedger render_statistics_;
    BrowserPort* browser_ = nullptr;
    std::function<bool()> prompt_test_;
    RootSettings settings_popover_;
    HudStrip hud_;
    dashboard::RecordHandle hud_handle_;
    ui_paint::Rect settings_host_{};
    SettingsLayer* settings_layer_ = nullptr;  // the stage's overlay (the pop-over and the rooms), which the stage owns
    PaintedPromptLayer prompt_paint_;
    std::shared_ptr<ui_shell_gfx::RenderHandle> render_host_;
    float deck_elapsed_ = 0.0f;  // since the deck's last tick, in seconds
    bool snapshot_ask_ = false;  // the frame being built carries the deck's snapshot request

    bool dashboard_window_ = false;
    std::vector<WindowBound> window_bound_;
    std::map<std::uint64_t, dashboard_view::Panel> built_;  // built, not placed yet
    std::map<std::uint64_t, PaneOrigin> carried_;  // panels built around a carried pane, by id

    // An empty docked panel whose new panes (a split, a tab torn off) start with a fresh tab.
    dashboard_view::Panel new_docked_panel(std::string caption);
    // The pane of the docked dashboard at the point becomes its focused one (the spotlight).
    void focus_pane_at(float x, float y);
    // Puts the panel on the ring, or aside for a window of its own; gives its id.
    std::uint64_t stage_or_send_away(dashboard_view::Panel panel, const std::optional<WindowFrame>& satellite);
    // A docked panel restored from the placement, not yet on stage.
    dashboard_view::Panel restored_panel(const DashboardBuild& build, dashboard_persist::JsonMap* configs = nullptr);
    // Steps the deck for this frame and hands its cards to the scene.
    // The deck's steps before the stage's own frame (place, header, tick), then its frame into the scene.
    void step_deck(float width, float height, float scale);
    void publish_deck(dashboard::Scene& scene);
    // The rail lights the deck's section.
    void follow_deck_on_rail();
    // Input over a covering deck; none when the event is not the deck's.
    std::optional<bool> deck_input(const ui_shell_gfx::RunnerEvent& event);

    // Lands every cut in flight, waiting for the pool to finish them.
    void land_awaited_cuts();
    // Acts on what the chrome was clicked for; true when the stage changed.
    bool serve_chrome_clicks();
    // The footer's selected flags follow the arrangement and the toggles.
    void refresh_footer();
};

// The view menu's check marks and enabled states of `viewer`, from `grid` and its own toggles.
void sync_view_marks(RootViewer& viewer, bool grid);

// The stage settings the root viewer runs with, from the switches start-up read.
dashboard_view::ViewerSettings root_viewer_settings(const ViewerSwitches& switches);
// Reads the render switches again (DASH_DIRECT_DRAW, DASH_FILL, DASH_CUTS, DASH_CUT_SLOW_MS) into
// the settings of a viewer about to be made.
void refresh_render_switches(dashboard_view::ViewerSettings& settings, const Lookup& lookup, bool has_worker_pool);

}  // namespace velmar::velmar_client
