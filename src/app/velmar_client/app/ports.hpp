#pragma once
// What the App calls in the neighbours that show dashboards and tool windows and keep the
// workspace: the viewer, the deck, the hosted dashboard pane, a tool window and the persistence
// host. Each lands with its own component and is reached only through these; tests use fakes.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/shared/market_clocks.hpp"
#include "app/velmar_client/init/viewer_switches.hpp"
#include "app/velmar_client/app/window_state.hpp"
#include "app/velmar_client/app/window_types.hpp"

namespace velmar::platform {
class FontSystem;
}
namespace velmar::dashboard_persist {
struct DefinitionDoc;
}

namespace velmar::velmar_client {

using Fonts = std::shared_ptr<platform::FontSystem>;
struct LookCell;
using TextScale = std::array<float, 24>;

struct EditorKey;
struct FormKey;
struct PaneKey;
enum class MoveDirection : std::uint8_t;

// The dashboard browser (the root viewer's layer, or its own window).
// Where a point lies on the dashboard browser: on its column resizer, on its versions divider, on
// a link.
struct BrowserCursorFlags {
    bool resizer = false, divider = false, link = false;
};

class BrowserPort {
public:
    virtual ~BrowserPort() = default;
    virtual bool is_open() const = 0;
    virtual void set_open(bool open) = 0;
    // Keys.
    virtual void open_highlighted() = 0;
    virtual void type_text(std::string_view text) = 0;
    virtual void move_highlight(int step) = 0;
    virtual void move_cursor(MoveDirection direction, bool extend) = 0;
    virtual void delete_backward() = 0;
    virtual void delete_forward() = 0;
    virtual void select_all() = 0;
    // True when it dismissed something (a menu, a preview, the search text).
    virtual bool escape() = 0;
    // Pointer, at logical positions within `bounds`; each bool is "what it shows changed".
    virtual bool hover(float x, float y, FrameRect bounds) = 0;
    virtual CursorShape cursor(float x, float y) = 0;
    // What the point is on, in the bounds last laid out, wherever the browser is hosted.
    virtual BrowserCursorFlags cursor_flags(float x, float y) {
        (void)x, (void)y;
        return {};
    }
    virtual void clear_hover() = 0;
    virtual void end_press() = 0;
    // True when the browser took the press; one outside its sheet is left to what lies below.
    virtual bool press(float x, float y) = 0;
    virtual void release(float x, float y) = 0;
    virtual bool wheel(float x, float y, float delta) = 0;
    virtual std::optional<WindowDrag> take_drag() = 0;
    // True when what it shows changed.
    virtual bool set_visiting(bool visiting) { (void)visiting; return false; }
    virtual void clear_rows() {}
    // The layer moves into its own window (a floating frame filling it) or back into the scene.
    virtual void set_windowed(bool windowed) { (void)windowed; }
    virtual bool windowed() const { return false; }
    // Its motion over `dt`; true while animating.
    virtual bool advance(float dt) { (void)dt; return false; }
    // The font changed: shaped texts and measured widths are stale.
    virtual void invalidate_text() {}
    // The interface size changed: the look's text sizes and spacing steps.
    virtual void set_text_scale(const TextScale& scale) { (void)scale; }
};

// One dashboard open in a viewer: its panel's id (unique in the process) and caption.
struct ViewerPanel {
    std::uint64_t id = 0;
    std::string caption;
};
// A leaf of a dashboard's layout tree and its route from the root ("a" first child, "b" second).
struct LeafPath {
    std::uint64_t leaf = 0;
    std::string path;
};
struct PaneTab {
    std::string title;
    std::optional<std::string> type_id, instance_id;
};
// The tabs of the tab pane at a leaf, in order, and the position of the front one.
struct PaneTabs {
    std::vector<PaneTab> tabs;
    std::optional<std::size_t> active;
};
// A lit spotlight: the panel and the leaf it stands on.
struct Spotlight {
    std::uint64_t panel = 0, leaf = 0;
    bool operator==(const Spotlight&) const = default;
};

// A dashboard window's viewer.
class ViewerPort {
public:
    virtual ~ViewerPort() = default;
    // New sizes; the captions are measured again with `fonts` (none: the viewer's own).
    virtual void set_metrics(const ViewerMetrics& metrics, const Fonts& fonts) = 0;
    virtual void set_text_scale(const TextScale& scale) = 0;
    virtual void relayout_text(const Fonts& fonts) = 0;
    // The look the App applied, mirrored into the viewer's settings pop-over (its labels measured
    // again when the font changed).
    virtual void mirror_look(std::uint64_t size, std::uint64_t font, bool reduced_motion, bool font_changed) {
        (void)size, (void)font, (void)reduced_motion, (void)font_changed;
    }
    // Keeps the index within 0..2 and answers the theme it now shows.
    virtual std::uint64_t set_theme(std::uint64_t index) = 0;
    // The shared cell that receives the theme index whenever it changes (the main viewer's).
    virtual void set_theme_cell(std::shared_ptr<std::uint64_t> cell) { (void)cell; }
    virtual bool grid() const = 0;
    virtual void set_grid_layout() = 0;
    // Each true when what the viewer shows changed.
    virtual bool set_clocks(std::span<const ClockRow> rows) = 0;
    // Whether the top bar shows the clock strip (the pump's minute timer runs only then).
    virtual bool clocks_shown() const { return false; }
    virtual bool set_connection_status(std::string_view text, std::string_view icon, std::uint8_t tone) = 0;

    // --- panels, selection and the room (the window side of the App) -----------------------
    virtual std::size_t panel_count() const { return panels().size(); }
    virtual std::uint64_t panel_id(std::size_t index) const { return panels().at(index).id; }
    virtual std::string panel_caption(std::size_t index) const { return panels().at(index).caption; }
    // Panes listed by the panel's docking surface.
    virtual std::size_t panel_pane_count(std::size_t index) const { return index < panel_count() ? 1 : 0; }
    // The revision the panel's surface reports now (what the persistence walk compares); none when
    // the surface cannot say.
    virtual std::optional<std::uint64_t> panel_revision(std::size_t index) const { (void)index; return std::nullopt; }
    // Work its panels' panes hold: each data-view tab with a request or a build under way counts one.
    virtual std::uint64_t panels_held_work() const { return 0; }
    // While the stage settles (its pose transition runs, or a panel animates), the process-clock
    // time it comes to rest at; none when it stands still.
    virtual std::optional<double> settle_end(double clock_ms) const {
        (void)clock_ms;
        return std::nullopt;
    }
    virtual std::optional<std::uint64_t> selected_panel() const {
        const auto index = selected_index();
        if (!index) return std::nullopt;
        return panels().at(*index).id;
    }
    // Showing the selected panel docked (flat) rather than the overview.
    virtual bool docked() const { return selected_index().has_value(); }
    // The selected dashboard is shown 1:1 and takes input (docked, or switching between two).
    virtual bool is_flat() const { return docked(); }
    // The deck section shown over the panels, with its frame; none on the dashboards.
    virtual std::optional<FrameRect> room() const { return std::nullopt; }
    // The window shows its dashboards: it has no deck, or the deck rests on the dashboard section
    // with no switch under way.
    virtual bool shows_dashboard_section() const { return true; }
    // Stores the grid flag and switches the arrangement; the cylinder stands in one row below
    // `two_rows_at` panels, two below `three_rows_at`, three from there on.
    virtual void set_layout_mode(bool grid, std::uint32_t two_rows_at, std::uint32_t three_rows_at) {
        (void)grid, (void)two_rows_at, (void)three_rows_at;
    }
    virtual std::uint64_t theme() const { return 0; }
    virtual bool prompt_open() const { return false; }
    // Ends the input in progress (a panel drag, else what the selected panel's surface holds
    // open) before a modal dialog takes the window; true when something was closed. The panels
    // close their pop-ups with the fonts they were built over.
    virtual bool route_input() { return false; }
    virtual BrowserPort* browser() { return nullptr; }
    // Window sync: each bool is "what it shows changed".
    // The persistence status of panel `index` for its caption badge (none: a clean panel).
    virtual bool set_panel_status(std::size_t index, const std::optional<PanelBadge>& status, const Fonts& fonts) {
        (void)index, (void)status, (void)fonts;
        return false;
    }
    // Panel `index` shows `caption` in its title bar.
    virtual bool set_panel_caption(std::size_t index, std::string_view caption) { (void)index, (void)caption; return false; }
    virtual bool set_visiting(const std::optional<VisitBanner>& visit) { (void)visit; return false; }
    virtual void set_identity(std::string_view caption, std::string_view text) { (void)caption, (void)text; }
    virtual void escape_selected(const Fonts& fonts) { (void)fonts; }
    virtual void return_to_overview() {}
    virtual std::unique_ptr<DashboardPayload> take_panel(std::size_t index) { (void)index; return nullptr; }
    // The new panel's index.
    virtual std::size_t add_panel(const Fonts& fonts, std::unique_ptr<DashboardPayload> content) {
        (void)fonts, (void)content;
        return 0;
    }
    virtual void move_panel(std::size_t from, std::size_t to) { (void)from, (void)to; }
    virtual void focus_panel(std::size_t index) { (void)index; }
    virtual void select_panel(std::size_t index) { (void)index; }
    // A docked flat view flips to the panel; otherwise the viewer selects it.
    virtual void transfer_or_select(std::size_t index) { select_panel(index); }
    // A new dashboard titled `title` at the end, with its first pane; its index. None where the
    // viewer cannot make dashboards.
    virtual std::optional<std::size_t> add_new_dashboard(std::string title) {
        (void)title;
        return std::nullopt;
    }
    // Requests the viewer leaves for the window request pump, each taken once.
    virtual std::vector<std::uint64_t> take_close_requests() { return {}; }
    // The viewer recorded something the window has not drawn yet (a browser preview); taken once.
    virtual bool take_damage() { return false; }
    virtual bool take_new_dashboard_request() { return false; }
    // A panel torn out of its dashboard: where it came from, its title and its content.
    struct LeavingPanel {
        PanePlacement origin;
        std::optional<std::string> title;
        std::unique_ptr<DashboardPayload> content;
    };
    virtual std::optional<LeavingPanel> take_leaving_panel() { return std::nullopt; }
    // --- a pane carried between windows (windows/carry) -------------------------------------
    // A pane of the docked dashboard is being dragged (past the drag threshold).
    virtual bool dragging_pane() const { return false; }
    // Takes that pane out of the dashboard, with where it sat; the viewer's own drag ends.
    virtual std::unique_ptr<DashboardPayload> take_dragged_pane() { return nullptr; }
    // Offers the carried content to the docked dashboard at (x, y), logical pixels: true when it
    // took the pane into a drag of its own (the drop preview); `content` stays, empty, with the
    // pane's title and home.
    virtual bool offer_carry(float x, float y, DashboardPayload& content) {
        (void)x, (void)y, (void)content;
        return false;
    }
    // The carried pane moves over the docked dashboard, or is released there (it lands where the
    // drop slot shows, or waits for take_carried when no slot takes it). True when it changed.
    virtual bool move_carried(float x, float y) { (void)x, (void)y; return false; }
    virtual void release_carried() {}
    // Ends the drop preview and puts the pane it held back into `content`; false when it held none.
    virtual bool take_carried(DashboardPayload& content) { (void)content; return false; }
    // Puts a pane back where it sat in its own dashboard when that dashboard is on this viewer and
    // has room for it; gives it back otherwise.
    virtual std::unique_ptr<DashboardPayload> accept_home_place(std::unique_ptr<DashboardPayload> content) {
        return content;
    }
    // Puts a torn-off tab back into the pane it came off when that pane is on this viewer; gives
    // it back otherwise.
    virtual std::unique_ptr<DashboardPayload> offer_to_panel(std::unique_ptr<DashboardPayload> content,
                                                                const Fonts& fonts) {
        (void)fonts;
        return content;
    }
    // The view menu's picked row (0 Cylinder, 1 Grid, 2 Auto-rotate, 3 Curve, 4 Name labels)
    // and what its rows do; the check marks follow the viewer when refreshed.
    virtual std::optional<std::size_t> take_view_menu_pick() { return std::nullopt; }
    virtual void toggle_auto_rotate() {}
    virtual void toggle_curve() {}
    virtual void toggle_name_labels() {}
    virtual void refresh_view_menu() {}
    // The deck entry picked on the rail: its kind (1 Dashboard, 2 a section, 3 Settings, 4 AI)
    // and number (the section).
    virtual std::optional<std::pair<std::uint8_t, std::uint64_t>> take_deck_pick() { return std::nullopt; }
    // --- one frame of its window ------------------------------------------------------------
    // Written by the loop on each wait: a frame of the window is in flight, and whether the tick
    // should drive its next frame with a "deadline" redraw.
    virtual void set_frame_flags(bool in_flight, bool deadline_wanted) { (void)in_flight, (void)deadline_wanted; }
    virtual void set_stage(FrameRect stage) { (void)stage; }
    virtual float rail_width() const { return 0.0f; }
    // The length the deck keeps clear beside the stage, as the viewer last took it.
    virtual float reserved_extent() const { return 0.0f; }
    virtual void set_reserved_extent(float extent) { (void)extent; }
    virtual std::array<float, 5> stage_frame() const { return {}; }
    virtual void set_covered(bool covered) { (void)covered; }
    // True when what it shows moved.
    virtual bool advance(float dt, float scale) { (void)dt, (void)scale; return false; }
    virtual bool blend_running(double clock_ms) const { (void)clock_ms; return false; }
    // The measurement runs' phase loop: the dashboard docked flat maximises its first pane, or
    // restores it, unless that zoom still runs. True when it toggled.
    virtual bool phase_loop_step() { return false; }
    virtual bool content_owed() const { return false; }
    // The caption strip: a button's rectangle, and the maximise button's toggled look.
    virtual std::optional<FrameRect> caption_button_rect(std::size_t index) const { (void)index; return std::nullopt; }
    virtual void set_caption_toggled(bool toggled) { (void)toggled; }
    // A caption button clicked in the viewer's top bar, taken once.
    virtual std::optional<std::size_t> take_caption_press() { return std::nullopt; }
    // What the control host reads and drives. Panels in panel order.
    virtual std::vector<ViewerPanel> panels() const = 0;
    // The selected index while the viewer is both selected and raised (Escape lowers it).
    virtual std::optional<std::size_t> selected_index() const = 0;
    // The panel's leaves depth first, a split's first child before its second; none without a tree.
    virtual std::vector<LeafPath> leaf_paths(std::size_t panel) const = 0;
    virtual std::optional<PaneTabs> tabs_at(std::size_t panel, std::uint64_t leaf) const = 0;
    // Puts out every panel's spotlight.
    virtual void dismiss_all() = 0;
    virtual bool select_by_id(std::uint64_t panel) = 0;
    // Lights the leaf on the first panel carrying the id and puts out the other panels'.
    virtual bool light_spotlight(std::uint64_t panel, std::uint64_t leaf) = 0;
    // Moves the selected panel's spotlight `step` places along its order; true when it now
    // stands on the chosen leaf.
    virtual bool cycle_focus(std::int32_t step) = 0;
    // The first panel, in panel order, whose spotlight is lit.
    virtual std::optional<Spotlight> first_escape_target() const = 0;
    virtual void set_pane_overlay_on(bool shown) = 0;
};

// The root window's stack of cards.
class DeckPort {
public:
    virtual ~DeckPort() = default;
    // Drops the glyph layouts, hands the fonts to every card, lays the cards out again and
    // marks the deck for repaint.
    virtual void relayout_fonts(const Fonts& fonts) = 0;
    // --- one frame of the root window ---------------------------------------------------------
    struct Switch {
        double start_ms = 0, duration_ms = 0;
        float from = 0, to = 0;
    };
    virtual void place_in(FrameRect area, float scale) { (void)area, (void)scale; }
    virtual float reserved_extent() const { return 0.0f; }
    virtual void relayout_cards() {}
    virtual void advance(float dt) { (void)dt; }
    virtual bool moving() const { return false; }
    virtual std::optional<Switch> switch_target() const { return std::nullopt; }
    virtual std::size_t current_section() const { return 0; }  // 0 the dashboards, k the k-th card
    virtual bool card_busy(std::size_t card) const { (void)card; return false; }
    virtual bool card_owes_content(std::size_t card) const { (void)card; return false; }
    virtual bool is_animating() const { return false; }
    virtual bool layout_dirty() const { return false; }
    virtual void set_layout_dirty() {}
    // The viewer's stage frame as the deck last laid its cards out for it.
    virtual std::array<float, 5> stored_stage() const { return {}; }
    virtual void store_stage(const std::array<float, 5>& stage) { (void)stage; }
    virtual std::string_view motion_name() const { return "push"; }
    // The AI section: whether the deck offers it, and taking it away (the rail follows).
    virtual bool ai_enabled() const { return false; }
    virtual void remove_ai_section() {}
    // After any change of size, font or motion, with the look as it now stands.
    virtual void apply_look(const LookCell& look) = 0;
};

class App;
class ServiceSlot;
// The root window's deck, none before it has one: what the deck's own layer finds through the
// record without including it.
DeckPort* root_deck_port(App& app);
// Runs the App's hook that drops a card's pending promotion, when one is set.
void forget_promotion(App& app);

// A window's hosted dashboard pane with its size, font, motion and theme selectors.
class HostedPanePort {
public:
    virtual ~HostedPanePort() = default;
    virtual void select_look(std::uint64_t size, std::uint64_t font, bool reduced_motion) = 0;
    virtual void relayout_fonts(const Fonts& fonts) = 0;
    virtual void select_theme(std::uint64_t index) = 0;
    // The workspace menu: the row the user picked, taken once; opening it at a point.
    virtual std::optional<std::string> take_picked_row() { return std::nullopt; }
    virtual void open_workspace_menu(float x, float y) { (void)x, (void)y; }
    // What its settings sheet chose since the last call, each taken once.
    struct Choices {
        std::optional<std::uint64_t> theme, size, font;
        std::optional<bool> reduced_motion;
        bool teams = false;  // Teams & people asked for
    };
    virtual Choices take_choices() { return {}; }
    // Opens the settings sheet seeded with the current look (not over another sheet or dialog).
    virtual void open_settings(std::uint64_t theme, std::uint64_t size, std::uint64_t font, bool reduced_motion) {
        (void)theme, (void)size, (void)font, (void)reduced_motion;
    }
    // Pending work of its data-view panes (the root window then keeps drawing).
    virtual bool busy() const { return false; }
};

// A satellite's tool pane (browser scene, assistant, inspector, editor, teams).
class ToolPanePort {
public:
    virtual ~ToolPanePort() = default;
    virtual void relayout_fonts(const Fonts& fonts) = 0;

    // Input at logical positions; each bool is "redraw wanted" or "changed".
    virtual bool pointer_moved(float x, float y) { (void)x, (void)y; return false; }
    // The edge kinds 0 to 3 (left/right, top/bottom, the two diagonals), 4 a column divider,
    // 5 a row divider; none over plain content.
    virtual std::optional<std::uint8_t> cursor_kind(float x, float y) { (void)x, (void)y; return std::nullopt; }
    virtual void pointer_entered() {}
    virtual void pointer_left() {}
    // Ends a press still held, then clears the hover.
    virtual void focus_lost() { pointer_left(); }
    // The window has the keyboard again; true when that changes what it draws.
    virtual bool focus_gained() { return false; }
    virtual void press(float x, float y, bool shift) { (void)x, (void)y, (void)shift; }
    // A press of the secondary button (a context menu's gesture); true when something opened.
    virtual bool secondary_press(float x, float y) { (void)x, (void)y; return false; }
    virtual void release(float x, float y, std::uint64_t now_ms) { (void)x, (void)y, (void)now_ms; }
    virtual bool wheel(float x, float y, float delta, bool control_only, bool shift) {
        (void)x, (void)y, (void)delta, (void)control_only, (void)shift;
        return false;
    }
    virtual void pane_key(const PaneKey& key) { (void)key; }
    virtual void editor_key(const EditorKey& key) { (void)key; }
    virtual void form_key(const FormKey& key) { (void)key; }
    // Requests the pane leaves behind, each taken once.
    virtual std::optional<WindowDrag> take_drag() { return std::nullopt; }
    virtual bool take_show_request() { return false; }
    virtual std::optional<std::string> take_clipboard_text() { return std::nullopt; }
    // What it shows is open: its window shows while it is and hides once it is not.
    virtual bool content_open() const { return false; }
    // The pane draws into the whole window, opens at once and repaints.
    virtual void set_windowed() {}
    // An assistant's panel: open, closing (with its animation), opening at a wall-clock time.
    virtual bool panel_open() const { return false; }
    virtual void close_panel() {}
    virtual void open_panel(std::uint64_t now_ms) { (void)now_ms; }
    // One frame of its window: place at `area` (logical), step by `dt`, draw; true while it
    // animates.
    virtual bool step(FrameRect area, float dt, float scale) { (void)area, (void)dt, (void)scale; return false; }
};

// The workspace record's look, each field as stored.
struct WorkspaceLook {
    bool grid = false;
    std::optional<std::string> theme, size, font, motion;
};

// The persistence host as far as start-up and the look use it.
class PersistHostPort {
public:
    virtual ~PersistHostPort() = default;
    virtual WorkspaceLook workspace_look() const = 0;
    virtual void record_look(std::string_view size_word, std::string_view font_name, std::string_view motion_word) = 0;
    virtual void record_theme(std::string_view theme_name) = 0;
    // The identity labels of its dashboard service slot: (caption, text).
    virtual std::pair<std::string, std::string> principal() const = 0;
    // The dashboard service slot it holds (the dashboards' backend and their data views' arm);
    // none in a host that holds none.
    virtual ServiceSlot* service_slot() const { return nullptr; }
    // Its own next deadline for the frame loop's fold.
    virtual std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point now,
                                                                               std::chrono::nanoseconds period) const = 0;
    // The pending action becomes Quit: the quit flow runs from the next pump.
    virtual void request_quit() = 0;
    // Tells it the browser was closed by the user.
    virtual void set_browser_open(bool open) { (void)open; }
    // Forgets the dashboard it was to open or preview for the drawer (the gallery's samples replace
    // the drawer's rows).
    virtual void forget_browser_pick() {}
    // A new people directory arrived: what it lists by owner is built again with it.
    virtual void set_directory() {}

    // --- what the dashboard windows follow ----------------------------------------------------
    // Five counters that move whenever a panel's saved state may have changed.
    virtual std::array<std::uint64_t, 5> change_counters() const { return {}; }
    // The dashboard service's user id, none while the live identity is not known.
    virtual std::optional<std::string> user_id() const { return std::nullopt; }
    // The title of dashboard window `window` (0 the root), given its selected panel's position.
    virtual std::string window_title(std::size_t window, std::optional<std::size_t> selected) const {
        (void)window, (void)selected;
        return {};
    }
    // The status of the dashboard panel `panel` shows: owner, pinned version and state; none for a
    // clean dashboard of the user's own.
    virtual std::optional<PanelBadge> dirty_state(std::uint64_t panel) const { (void)panel; return std::nullopt; }
    // The name the dashboard is stored under now (Save As, a copy, a rename); empty when none.
    virtual std::string panel_name(std::uint64_t panel) const { (void)panel; return {}; }
    virtual std::optional<VisitBanner> visit_banner() const { return std::nullopt; }
    // Steps its running flow; true when the stage must be rebuilt from the workspace record.
    virtual bool return_home() { return false; }
    // Whether it keeps the dashboard in its id map; moving it into its placement memory.
    virtual bool tracks(std::uint64_t panel) const { (void)panel; return false; }
    virtual void remember_placement(std::uint64_t panel, std::size_t window, std::size_t position, bool selected) {
        (void)panel, (void)window, (void)position, (void)selected;
    }
    // Places the docked browser's panel on the main window's ring and gives its id; none when it
    // cannot.
    virtual std::optional<std::uint64_t> docked_browser_panel() { return std::nullopt; }
    // The stored document id of each open dashboard that has one, by panel id.
    virtual std::map<std::uint64_t, std::string> open_doc_ids() const = 0;
    // Every stored dashboard's id in listing order, then those of open ones the listing lacks.
    virtual std::vector<std::string> known_ids() const = 0;
    // Moves whenever an open dashboard's document may have changed; none when it keeps none.
    virtual std::optional<std::uint64_t> document_revision() const { return std::nullopt; }
    // Every open dashboard's document as the panel shows it, with its panel id, in panel-id order
    // (saved and not yet saved ones alike). The documents live until the host's next walk.
    virtual std::vector<std::pair<std::uint64_t, const dashboard_persist::DefinitionDoc*>> sorted_records() const {
        return {};
    }
    // Moves whenever the document of the panel's dashboard may have changed, so a reader of
    // sorted_records() redoes only the documents whose stamp moved; 0 when the host keeps none.
    virtual std::uint64_t document_stamp(std::uint64_t /*panel*/) const { return 0; }
    // Where the stamps stand now, for touched_since().
    virtual std::uint64_t stamp_now() const { return 0; }
    // The panels whose document or window title may have moved since the stamps stood at `since`,
    // those that opened or closed among them, oldest first; none when every document may have
    // moved or the host keeps no such log. A reader of many documents redoes only these.
    virtual std::optional<std::vector<std::uint64_t>> touched_since(std::uint64_t since) const {
        (void)since;
        return std::nullopt;
    }
    // The open dashboard's document with the title the windows give its panel, as of the host's
    // last walk; none when no window shows it.
    struct ShownDocument {
        const dashboard_persist::DefinitionDoc* doc = nullptr;
        std::string_view title;
    };
    virtual std::optional<ShownDocument> shown_document(std::uint64_t panel) const {
        (void)panel;
        return std::nullopt;
    }

    // --- what the access step takes ------------------------------------------------------------
    // "Share…" on an own saved dashboard: (id, name), taken once.
    virtual std::optional<std::pair<std::string, std::string>> take_share_ask() { return std::nullopt; }
    // Dashboards the user created (a first save, Save As, a copy of someone else's) since the last
    // call: (id, name) each, in order; each asks who may see it.
    virtual std::vector<std::pair<std::string, std::string>> take_created() { return {}; }
    // The mock store's general access of a dashboard (0 private, 1 the organisation); the live
    // arm's server keeps its own.
    virtual void set_general_access(std::string_view id, std::uint8_t level) { (void)id, (void)level; }
};

}  // namespace velmar::velmar_client
