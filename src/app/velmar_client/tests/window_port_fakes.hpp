/*
 * Lets tests script the window side through public fields and read back what happened from call
 * logs, counters and stored values. Requests that are taken once go through std::exchange, so a
 * second take finds nothing until the test sets the field again. Dashboard payloads move between
 * viewers as unique_ptr, while a drop preview is just a loan, marked on the payload and remembered
 * by a raw pointer. FakeFactory puts each payload into a new FakeViewer and keeps a pointer to it,
 * so a test can inspect a viewer that its DashboardWindow owns.
 */
#pragma once
// Fakes for the App's window side: an operating-system window, a viewer with panels, the
// dashboard browser, a tool pane, a hosted pane, the persistence host, dashboard content and
// the window factory. Each records what it was asked. They stand behind the App's ports without
// the App; windows_fakes.hpp builds an App around them.
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "tests/support/app_fakes.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client::window_fakes {

// Runner events as the window shell hands them to the App.
inline ui_shell_gfx::RunnerEvent moved(float x, float y) {
    return {.kind = ui_shell_gfx::RunnerKind::kPointerMoved, .x = x, .y = y};
}
inline ui_shell_gfx::RunnerEvent button(bool pressed, std::uint32_t number = 0) {
    // The kind and the flag both come from the same argument, so an event cannot say released in
    // one and pressed in the other.
    return {.kind = pressed ? ui_shell_gfx::RunnerKind::kPressed : ui_shell_gfx::RunnerKind::kReleased,
            .button = number, .flag = pressed};
}
inline ui_shell_gfx::RunnerEvent wheel(float y, bool lines) {
    return {.kind = ui_shell_gfx::RunnerKind::kWheel, .y = y, .flag = lines};
}
inline ui_shell_gfx::RunnerEvent key(const char* name, bool repeat = false) {
    // The flag is fixed to true, the value that button() gives a press, so this helper builds key
    // presses and not key releases.
    return {.kind = ui_shell_gfx::RunnerKind::kKey, .flag = true, .repeat = repeat, .text = name};
}
inline ui_shell_gfx::RunnerEvent typed(const char* text) { return {.kind = ui_shell_gfx::RunnerKind::kText, .text = text}; }

// Setters that take a value append it even when it repeats the last one, so a test can count
// needless title or cursor changes. The maximised state is the exception: it is stored and read
// back.
struct FakeWindow final : WindowHandle {
    explicit FakeWindow(std::uint64_t id_in, float scale_in = 1.0f) : window_id(id_in), factor(scale_in) {}
    std::uint64_t id() const override { return window_id; }
    float scale() const override { return factor; }
    std::pair<std::uint32_t, std::uint32_t> inner_size() const override { return size; }
    std::optional<std::pair<std::int32_t, std::int32_t>> outer_position() const override { return outer; }
    // A test that sets just the outer corner gets a window whose inner corner is the same point.
    // With neither set, the position is unknown and the result is nullopt.
    std::optional<std::pair<std::int32_t, std::int32_t>> inner_position() const override { return inner ? inner : outer; }
    void set_title(const std::string& title) override { titles.push_back(title); }
    void set_cursor(CursorShape cursor) override { cursors.push_back(cursor); }
    void begin_drag(WindowDrag drag) override { drags.push_back(drag); }
    void minimise() override { ++minimised; }
    bool maximised() const override { return maximised_now; }
    void set_maximised(bool on) override { maximised_now = on; }
    void raise() override { ++raised; }
    // A fixed period of about 16.7 ms, so timing in tests does not depend on a real display.
    float frame_period() const override { return 1.0f / 60.0f; }

    std::uint64_t window_id;
    float factor;
    std::pair<std::uint32_t, std::uint32_t> size{800, 600};
    std::optional<std::pair<std::int32_t, std::int32_t>> outer;
    std::optional<std::pair<std::int32_t, std::int32_t>> inner;  // the outer corner when none
    std::vector<std::string> titles;
    int raised = 0;
    std::vector<CursorShape> cursors;
    std::vector<WindowDrag> drags;
    int minimised = 0;
    bool maximised_now = false;
};

struct FakeContent final : DashboardPayload {
    FakeContent(std::uint64_t id_in, std::optional<std::string> title_in = std::nullopt)
        : id(id_in), own_title(std::move(title_in)) {}
    std::optional<std::string> title() const override { return own_title; }
    void leave_window() override { left = true; }
    // While a viewer holds the content as a preview, the payload reports itself empty. FakeViewer
    // sets and clears this through `lent`, so whoever owns the payload can see that its content is
    // elsewhere.
    bool empty() const override { return lent; }
    bool layout_empty() const override { return no_panes; }
    PanelHome home() const override { return {home_kind}; }
    std::uint64_t id;
    std::optional<std::string> own_title;
    bool left = false;
    bool lent = false;      // a viewer holds what it carries (a drop preview)
    bool no_panes = false;  // a dashboard whose layout is empty
    HomeKind home_kind = HomeKind::kPlace;
};

// Returns the base type, as the ports expect. The fakes get back to the id with dynamic_cast.
inline std::unique_ptr<DashboardPayload> content(std::uint64_t id, std::optional<std::string> title = std::nullopt) {
    return std::make_unique<FakeContent>(id, std::move(title));
}

struct FakeBrowser final : BrowserPort {
    bool is_open() const override { return open; }
    void set_open(bool on) override { open = on; }
    void open_highlighted() override { calls.push_back("open row"); }
    void type_text(std::string_view text) override { calls.push_back("type " + std::string(text)); }
    void move_highlight(int step) override { calls.push_back("highlight " + std::to_string(step)); }
    void move_cursor(MoveDirection direction, bool extend) override {
        calls.push_back("cursor " + std::to_string(static_cast<int>(direction)) + (extend ? " extend" : ""));
    }
    void delete_backward() override { calls.push_back("backspace"); }
    void delete_forward() override { calls.push_back("delete"); }
    void select_all() override { calls.push_back("select all"); }
    // `dismissable` is the number of escapes the browser will still consume. With 2, the calls
    // answer true, true, false; the refused one is logged as well.
    bool escape() override {
        calls.push_back("escape");
        if (dismissable == 0) return false;
        --dismissable;
        return true;
    }
    // Keeps the bounds of the latest hover but logs no call, so pointer moves do not fill up
    // `calls`.
    bool hover(float, float, FrameRect bounds) override {
        last_bounds = bounds;
        return true;
    }
    CursorShape cursor(float, float) override { return CursorShape::kPointer; }
    void clear_hover() override { calls.push_back("clear hover"); }
    void end_press() override { calls.push_back("end press"); }
    bool press(float x, float y) override {
        // Coordinates are cut toward zero: a press at 12.9, 40.2 is logged as "press 12,40".
        calls.push_back("press " + std::to_string(int(x)) + "," + std::to_string(int(y)));
        return true;
    }
    void release(float, float) override {
        calls.push_back("release");
        // Lets a test play a release that closes the browser, so that the caller meets a changed
        // is_open() right after the call.
        if (close_on_release) open = false;
    }
    bool wheel(float, float, float delta) override {
        wheels.push_back(delta);
        return true;
    }
    std::optional<WindowDrag> take_drag() override { return std::exchange(drag, std::nullopt); }
    // Answers whether the value changed: the exchange stores the new one and yields the old. Going
    // from false to true gives true, and setting true again gives false.
    bool set_visiting(bool on) override { return std::exchange(visiting, on) != on; }
    void clear_rows() override { calls.push_back("clear rows"); }
    void set_windowed(bool on) override { windowed = on; }
    // Stays true until the test clears it, unlike the one-shot FakeViewer::advance.
    bool advance(float) override { return animating; }

    bool open = true;
    // Zero means the first escape is already refused.
    int dismissable = 0;
    bool close_on_release = false;
    bool visiting = false, windowed = false, animating = false;
    std::optional<WindowDrag> drag;
    FrameRect last_bounds;
    std::vector<float> wheels;
    std::vector<std::string> calls;
};

// The id is a copy made when the panel is added, so the panel can still be named after its content
// has been moved out.
struct Panel {
    std::uint64_t id;
    std::string caption;
    std::size_t panes = 1;
    std::unique_ptr<DashboardPayload> content;
};

// Panels live in `held` in display order, and the selection is kept as a panel id, not as a
// position. Moving panels therefore leaves the selection intact, and positions are worked out when
// asked for.
class FakeViewer final : public ViewerPort {
public:
    bool route_input() override {
        calls.push_back("route input");
        return true;
    }
    void set_metrics(const ViewerMetrics&, const Fonts&) override {}
    void set_text_scale(const TextScale&) override {}
    void relayout_text(const Fonts&) override {}
    std::uint64_t set_theme(std::uint64_t index) override {
        // Wraps around three themes, so index 4 is stored as 1. The caller must use the returned
        // index, which can differ from the one it asked for.
        theme_index = index % 3;
        calls.push_back("theme " + std::to_string(theme_index));
        return theme_index;
    }
    bool grid() const override { return grid_on; }
    // Turns the grid on without a log entry, while set_layout_mode logs each call and can also
    // turn it off.
    void set_grid_layout() override { grid_on = true; }
    bool set_clocks(std::span<const ClockRow>) override { return false; }
    bool set_connection_status(std::string_view, std::string_view, std::uint8_t) override { return false; }

    std::vector<ViewerPanel> panels() const override {
        std::vector<ViewerPanel> out;
        for (const Panel& panel : held) out.push_back({panel.id, panel.caption});
        return out;
    }
    std::optional<std::size_t> selected_index() const override {
        // A selection counts here just while docked. selected_panel() returns the stored id in
        // either case, so the two can disagree after escape_selected.
        if (!is_docked || !selected) return std::nullopt;
        for (std::size_t index = 0; index < held.size(); ++index)
            if (held[index].id == *selected) return index;
        return std::nullopt;
    }
    std::optional<std::uint64_t> panel_revision(std::size_t index) const override {
        // A missing function, an index past the end and a function that answers nothing all give
        // nullopt.
        return revision_of && index < held.size() ? revision_of(held[index].id) : std::nullopt;
    }
    std::vector<LeafPath> leaf_paths(std::size_t) const override { return {}; }
    std::optional<PaneTabs> tabs_at(std::size_t, std::uint64_t) const override { return std::nullopt; }
    void dismiss_all() override {}
    bool select_by_id(std::uint64_t) override { return false; }
    bool light_spotlight(std::uint64_t, std::uint64_t) override { return false; }
    bool cycle_focus(std::int32_t) override { return false; }
    std::optional<Spotlight> first_escape_target() const override { return std::nullopt; }
    void set_pane_overlay_on(bool shown) override { calls.push_back(shown ? "pane overlay on" : "pane overlay off"); }

    std::size_t panel_count() const override { return held.size(); }
    // The panel getters from here on do not check the index, so it must be below panel_count().
    std::uint64_t panel_id(std::size_t index) const override { return held[index].id; }
    std::string panel_caption(std::size_t index) const override { return held[index].caption; }
    std::size_t panel_pane_count(std::size_t index) const override { return held[index].panes; }
    std::optional<std::uint64_t> selected_panel() const override { return selected; }
    bool docked() const override { return is_docked; }
    std::optional<FrameRect> room() const override { return room_frame; }
    bool shows_dashboard_section() const override { return !room_frame; }
    void set_layout_mode(bool grid_in, std::uint32_t two, std::uint32_t three) override {
        grid_on = grid_in;
        // The two numbers are logged for the cylinder alone; a grid call leaves them out of its
        // entry.
        calls.push_back(grid_in ? "layout grid" : "layout cylinder " + std::to_string(two) + " " + std::to_string(three));
    }
    std::uint64_t theme() const override { return theme_index; }
    bool prompt_open() const override { return prompt; }
    bool is_flat() const override { return flat; }
    // Null until a test puts a FakeBrowser into `browser_layer`; the viewer keeps ownership.
    BrowserPort* browser() override { return browser_layer.get(); }
    bool set_panel_status(std::size_t index, const std::optional<PanelBadge>& status, const Fonts&) override {
        // Marks belong to positions and grow to the number of panels. They do not follow a panel
        // that is taken or moved, so read marks[i] as the last status set at position i.
        if (marks.size() < held.size()) marks.resize(held.size());
        calls.push_back("mark " + std::to_string(index));
        // The comparison must come before the store. The call is logged either way, so a test can
        // tell an unneeded call from one that changed the mark.
        const bool changed = marks[index] != status;
        marks[index] = status;
        return changed;
    }
    bool set_visiting(const std::optional<VisitBanner>& visit) override {
        const bool changed = visiting != visit;
        visiting = visit;
        return changed;
    }
    void set_identity(std::string_view caption, std::string_view text) override {
        identity = {std::string(caption), std::string(text)};
        calls.push_back("identity " + identity.first + " " + identity.second);
    }
    void escape_selected(const Fonts&) override {
        calls.push_back("escape selected");
        // The docked state ends but the selected id stays, so the panel can still be found through
        // selected_panel().
        is_docked = false;
    }
    void return_to_overview() override { calls.push_back("overview"); }
    std::unique_ptr<DashboardPayload> take_panel(std::size_t index) override {
        // The content is moved out first, because erasing the panel would destroy it. The
        // selection is compared while held[index] still names the panel being taken, and dropped
        // so that it cannot point to a panel that is gone.
        auto taken = std::move(held[index].content);
        if (selected == held[index].id) selected.reset();
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
        calls.push_back("take " + std::to_string(index));
        return taken;
    }
    std::size_t add_panel(const Fonts&, std::unique_ptr<DashboardPayload> added) override {
        const auto* fake = dynamic_cast<const FakeContent*>(added.get());
        // A payload that is not a FakeContent, or is null, gets 1000 plus the current count: with
        // two panels held, the id is 1002.
        const std::uint64_t id = fake ? fake->id : 1000 + held.size();
        // The title has to be read before the payload is moved into the panel on the next line. A
        // payload without a title, or a null one, is captioned "Panel".
        std::string caption = added && added->title() ? *added->title() : "Panel";
        held.push_back(Panel{id, caption, 1, std::move(added)});
        calls.push_back("add " + std::to_string(id));
        return held.size() - 1;
    }
    void move_panel(std::size_t from, std::size_t to) override {
        auto moved = std::move(held[from]);
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(from));
        // `to` is the position in the list after the removal: moving 0 to 2 in {1, 2, 3} gives {2,
        // 3, 1}. The largest valid value is thus the old last index.
        held.insert(held.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
        calls.push_back("move " + std::to_string(from) + " " + std::to_string(to));
    }
    void focus_panel(std::size_t index) override {
        // Sets the selection but not the docked state, as select_panel does too. A test that needs
        // selected_index() must set `is_docked` itself.
        selected = held[index].id;
        calls.push_back("focus " + std::to_string(index));
    }
    void select_panel(std::size_t index) override {
        selected = held[index].id;
        calls.push_back("select " + std::to_string(index));
    }
    // Hands over the whole list and leaves an empty one, so each request is seen once.
    std::vector<std::uint64_t> take_close_requests() override { return std::exchange(close_requests, {}); }
    bool take_new_dashboard_request() override { return std::exchange(new_dashboard, false); }
    std::optional<LeavingPanel> take_leaving_panel() override { return std::exchange(leaving, std::nullopt); }
    std::optional<std::size_t> take_view_menu_pick() override { return std::exchange(view_pick, std::nullopt); }
    void toggle_auto_rotate() override { calls.push_back("auto-rotate"); }
    void toggle_curve() override { calls.push_back("curve"); }
    void toggle_name_labels() override { calls.push_back("name labels"); }
    void refresh_view_menu() override { calls.push_back("view menu"); }
    std::optional<std::pair<std::uint8_t, std::uint64_t>> take_deck_pick() override {
        return std::exchange(deck_pick, std::nullopt);
    }
    std::optional<FrameRect> caption_button_rect(std::size_t index) const override {
        // Buttons 28 wide stand 30 apart, so index 2 starts at x 160 and neighbours do not
        // overlap. The index is not checked against the panels.
        return FrameRect{100.0f + 30.0f * index, 4, 28, 20};
    }
    // A pane carried between windows: `dragged` is what the docked dashboard drags; a carry is
    // taken while `takes_carry`; a release lands it unless `drop_refused`; a content whose id is in
    // `homes` goes back here.
    bool dragging_pane() const override { return dragged != nullptr; }
    std::unique_ptr<DashboardPayload> take_dragged_pane() override {
        calls.push_back("take dragged");
        // The move leaves `dragged` null, so dragging_pane() turns false at once and a second take
        // returns null.
        return std::move(dragged);
    }
    bool offer_carry(float x, float y, DashboardPayload& carried) override {
        calls.push_back(point_call("offer", x, y));
        auto* fake = dynamic_cast<FakeContent*>(&carried);
        // The offer is logged before this check, so refused offers show up in `calls` as well.
        if (!takes_carry || !fake) return false;
        // The preview is a loan: the caller still owns the payload, and this viewer marks it and
        // keeps its address. The payload must stay alive until the loan is ended by take_carried
        // or by a landing.
        fake->lent = true;
        previewed = fake;
        return true;
    }
    bool move_carried(float x, float y) override {
        calls.push_back(point_call("carry move", x, y));
        return true;
    }
    void release_carried() override {
        calls.push_back("release carried");
        // On a landing the preview is forgotten but `lent` stays true, so the carrier finds its
        // payload empty and knows the content was taken. On a refused drop the preview stays, and
        // take_carried can still fetch it back.
        if (previewed && !drop_refused) {
            landed.push_back(previewed->id);
            previewed = nullptr;
        }
    }
    bool take_carried(DashboardPayload& carried) override {
        calls.push_back("take carried");
        // Compares addresses, not ids, so another payload with the same id cannot end this loan.
        if (!previewed || previewed != &carried) return false;
        // Clearing the mark makes the payload report itself full again, and the caller can go on
        // carrying it.
        previewed->lent = false;
        previewed = nullptr;
        return true;
    }
    std::unique_ptr<DashboardPayload> accept_home_place(std::unique_ptr<DashboardPayload> carried) override {
        const auto* fake = dynamic_cast<const FakeContent*>(carried.get());
        // Returning the same pointer means the offer was refused and the caller keeps the payload;
        // null means it was accepted here.
        if (!fake || std::find(homes.begin(), homes.end(), fake->id) == homes.end()) return carried;
        calls.push_back("home " + std::to_string(fake->id));
        // Kept alive here so that a test can look at what came home.
        returned.push_back(std::move(carried));
        return nullptr;
    }
    // A torn-off tab goes back to its pane: `homes` names the contents whose pane is here.
    std::unique_ptr<DashboardPayload> offer_to_panel(std::unique_ptr<DashboardPayload> carried, const Fonts&) override {
        // Follows the same ownership rule as accept_home_place: the payload comes back when
        // refused and null when accepted. The log words differ, so a test can tell which way the
        // content returned.
        const auto* fake = dynamic_cast<const FakeContent*>(carried.get());
        if (!fake || std::find(homes.begin(), homes.end(), fake->id) == homes.end()) return carried;
        calls.push_back("home tab " + std::to_string(fake->id));
        returned.push_back(std::move(carried));
        return nullptr;
    }
    // Whole numbers keep the log easy to compare. They are cut toward zero, so an offer at 10.9,
    // 20.1 reads "offer 10,20".
    static std::string point_call(const char* what, float x, float y) {
        return std::string(what) + " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    }
    void set_caption_toggled(bool on) override { caption_toggled = on; }

    // An optional pair, so that a call with both flags false can be told from no call at all.
    void set_frame_flags(bool in_flight, bool deadline_wanted) override { frame_flags = {in_flight, deadline_wanted}; }
    void set_stage(FrameRect stage_in) override { stage = stage_in; }
    float rail_width() const override { return rail; }
    float reserved_extent() const override { return reserved; }
    void set_reserved_extent(float extent) override {
        reserved = extent;
        // Counts calls, including those that set the same extent again.
        ++reserved_sets;
    }
    std::array<float, 5> stage_frame() const override { return stage_value; }
    void set_covered(bool on) override { covered = on; }
    // Reports movement once for each time a test sets `moved`, so a loop that runs until nothing
    // moves will end.
    bool advance(float, float) override { return std::exchange(moved, false); }
    bool blend_running(double) const override { return blending; }
    bool content_owed() const override { return owes_content; }
    bool phase_loop_step() override {
        ++phase_steps;
        return phase_toggles;
    }

    // Adds panels with ids and captions.
    void hold(std::initializer_list<std::uint64_t> ids) {
        // Fills the list directly and writes nothing to `calls`, so a test starts with a clean
        // log. The caption, such as "Dash 7", belongs to the panel; the content itself has no
        // title.
        for (std::uint64_t id : ids) held.push_back(Panel{id, "Dash " + std::to_string(id), 1, content(id)});
    }
    // Gives the panel order as plain ids, which makes the result of a move or a take easy to
    // compare.
    std::vector<std::uint64_t> ids() const {
        std::vector<std::uint64_t> out;
        for (const Panel& panel : held) out.push_back(panel.id);
        return out;
    }
    std::uint64_t panels_held_work() const override { return held_work; }

    std::vector<Panel> held;
    std::uint64_t held_work = 0;  // data-view tabs with work under way
    std::vector<std::optional<PanelBadge>> marks;
    std::optional<std::uint64_t> selected;
    // What each held panel's surface reports as its revision, by panel id; unset: none.
    std::function<std::optional<std::uint64_t>(std::uint64_t)> revision_of;
    bool flat = true;  // the window takes a carried pane unless a test says otherwise
    bool is_docked = false, grid_on = false, prompt = false, new_dashboard = false, caption_toggled = false;
    std::uint64_t theme_index = 0;
    std::optional<FrameRect> room_frame;
    std::unique_ptr<FakeBrowser> browser_layer;
    std::optional<VisitBanner> visiting;
    std::pair<std::string, std::string> identity;
    std::vector<std::uint64_t> close_requests;
    std::optional<LeavingPanel> leaving;
    std::optional<std::size_t> view_pick;
    std::optional<std::pair<std::uint8_t, std::uint64_t>> deck_pick;
    std::vector<std::string> calls;
    // One frame.
    std::optional<std::pair<bool, bool>> frame_flags;
    FrameRect stage;
    float rail = 0, reserved = 0;
    int reserved_sets = 0;
    std::array<float, 5> stage_value{};
    bool covered = false, moved = false, blending = false, owes_content = false;
    bool phase_toggles = false;  // what the phase loop's step answers
    int phase_steps = 0;
    // The carry.
    std::unique_ptr<DashboardPayload> dragged;
    bool takes_carry = false, drop_refused = false;
    // Does not own the payload; null when nothing is previewed.
    FakeContent* previewed = nullptr;
    // `landed` collects the ids dropped here, in order; `homes` is set by the test and decides
    // which payloads are accepted back.
    std::vector<std::uint64_t> landed, homes;
    std::vector<std::unique_ptr<DashboardPayload>> returned;
};

class FakeHosted final : public test_support::RoomlessHost {
public:
    void select_look(std::uint64_t, std::uint64_t, bool) override {}
    void relayout_fonts(const Fonts&) override {}
    void select_theme(std::uint64_t) override {}
    std::optional<std::string> take_picked_row() override { return std::exchange(picked, std::nullopt); }
    void open_workspace_menu(float x, float y) override { menu_at = {x, y}; }
    // Leaves a default Choices behind, so a set of choices is handed over once.
    Choices take_choices() override { return std::exchange(choices, {}); }
    void open_settings(std::uint64_t theme, std::uint64_t size, std::uint64_t font, bool reduced) override {
        // Keeps the arguments of the latest call, in the order theme, size, font, reduced. Unset
        // means the settings were not opened.
        settings = {theme, size, font, reduced};
    }

    std::optional<std::string> picked;
    std::optional<std::pair<float, float>> menu_at;
    Choices choices;
    std::optional<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, bool>> settings;
};

class FakeDeck final : public DeckPort {
public:
    void relayout_fonts(const Fonts&) override {}
    void apply_look(const LookCell&) override {}
    bool ai_enabled() const override { return ai; }
    // Works one way: after this, ai_enabled() stays false until the test sets the field.
    void remove_ai_section() override { ai = false; }
    void place_in(FrameRect area_in, float) override { area = area_in; }
    float reserved_extent() const override { return extent; }
    void relayout_cards() override { ++layouts; }
    bool moving() const override { return is_moving; }
    std::optional<Switch> switch_target() const override { return target; }
    std::size_t current_section() const override { return section; }
    bool card_busy(std::size_t) const override { return busy_card; }
    bool card_owes_content(std::size_t) const override { return owes; }
    bool is_animating() const override { return animating; }
    bool layout_dirty() const override { return dirty; }
    // Nothing in this fake clears the mark, not even relayout_cards, so a test can still see it
    // after a layout and must reset it itself.
    void set_layout_dirty() override { dirty = true; }
    std::array<float, 5> stored_stage() const override { return stored; }
    // Read back by stored_stage(), so code that compares the current stage with the last one sees
    // its own value.
    void store_stage(const std::array<float, 5>& stage) override { stored = stage; }

    bool ai = true;
    FrameRect area;
    float extent = 0;
    int layouts = 0;
    bool is_moving = false, busy_card = false, owes = false, animating = false, dirty = false;
    std::optional<Switch> target;
    std::size_t section = 0;
    std::array<float, 5> stored{};
};

// A tool pane that names every call it takes, with the stored pointer position where one is given.
class FakePane final : public ToolPanePort {
public:
    void relayout_fonts(const Fonts&) override {}
    bool pointer_moved(float x, float y) override {
        calls.push_back(fmt("move", x, y));
        return true;
    }
    std::optional<std::uint8_t> cursor_kind(float, float) override { return cursor; }
    // Counted apart from `calls`, so that logs compared in full are not changed by the pointer
    // coming in.
    void pointer_entered() override { ++entered; }
    void pointer_left() override { calls.push_back("left"); }
    void focus_lost() override { calls.push_back("focus lost"); }
    void press(float x, float y, bool shift) override { calls.push_back(fmt(shift ? "press shift" : "press", x, y)); }
    void release(float x, float y, std::uint64_t) override { calls.push_back(fmt("release", x, y)); }
    bool wheel(float x, float y, float delta, bool control, bool shift) override {
        wheel_deltas.push_back(delta);
        // The suffixes have a fixed order, control before shift: with both held, a wheel at 5, 6
        // reads "wheel 5,6 control shift". The delta goes to `wheel_deltas` under the same running
        // order.
        calls.push_back(fmt("wheel", x, y) + (control ? " control" : "") + (shift ? " shift" : ""));
        return true;
    }
    // Each kind of key has its own list, so a test sees which route a key took. The order between
    // different kinds is not kept.
    void pane_key(const PaneKey& key) override { pane_keys.push_back(key); }
    void editor_key(const EditorKey& key) override { editor_keys.push_back(key); }
    void form_key(const FormKey& key) override { form_keys.push_back(key); }
    std::optional<WindowDrag> take_drag() override { return std::exchange(drag, std::nullopt); }
    bool take_show_request() override { return std::exchange(show, false); }
    std::optional<std::string> take_clipboard_text() override { return std::exchange(clipboard, std::nullopt); }
    void set_windowed() override { windowed = true; }
    // Both questions are answered from one field, so the panel and its content cannot be open
    // separately in this fake.
    bool panel_open() const override { return open; }
    bool content_open() const override { return open; }
    void close_panel() override {
        open = false;
        calls.push_back("close panel");
    }
    void open_panel(std::uint64_t now_ms) override {
        open = true;
        // The time is part of the entry, so a test can check which clock value was passed in.
        calls.push_back("open panel " + std::to_string(now_ms));
    }
    bool step(FrameRect area, float, float) override {
        last_area = area;
        // Keeps answering the same until the test changes it, so a caller that steps until the
        // pane rests needs `animating` to be false.
        return animating;
    }

    static std::string fmt(const char* what, float x, float y) {
        return std::string(what) + " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    }

    int entered = 0;  // the pointer came into the window
    std::vector<std::string> calls;
    std::vector<float> wheel_deltas;
    std::vector<PaneKey> pane_keys;
    std::vector<EditorKey> editor_keys;
    std::vector<FormKey> form_keys;
    std::optional<std::uint8_t> cursor;
    std::optional<WindowDrag> drag;
    std::optional<std::string> clipboard;
    bool show = false, windowed = false, animating = false, open = false;
    FrameRect last_area;
    std::array<float, 3> tint{};
};

class FakeHost final : public PersistHostPort {
public:
    WorkspaceLook workspace_look() const override { return record; }
    void record_look(std::string_view, std::string_view, std::string_view) override {}
    void record_theme(std::string_view) override {}
    std::pair<std::string, std::string> principal() const override { return labels; }
    std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point,
                                                                       std::chrono::nanoseconds) const override {
        // No deadline means that this host gives the caller no time to wake up for.
        return std::nullopt;
    }
    void request_quit() override { ++quits; }
    std::map<std::uint64_t, std::string> open_doc_ids() const override { return {}; }
    std::vector<std::string> known_ids() const override { return {}; }
    void set_browser_open(bool open) override { browser_open = open; }
    std::array<std::uint64_t, 5> change_counters() const override { return counters; }
    std::optional<std::string> user_id() const override { return user; }
    std::string window_title(std::size_t window, std::optional<std::size_t> selected) const override {
        ++title_calls;
        // Window 1 with panel 7 selected gives "W1 #7", followed by the suffix. A test changes
        // `title_suffix` to make the title differ while the window and the selection stay the
        // same.
        return "W" + std::to_string(window) + (selected ? " #" + std::to_string(*selected) : "") + title_suffix;
    }
    std::optional<PanelBadge> dirty_state(std::uint64_t panel) const override {
        // Counts queries, including those for panels without changes, so a test can check that a
        // caller does not ask more often than needed.
        ++dirty_calls;
        if (std::find(dirty.begin(), dirty.end(), panel) == dirty.end()) return std::nullopt;
        return PanelBadge{.state = 1};
    }
    std::optional<VisitBanner> visit_banner() const override { return visit; }
    // Answers true once for each time a test sets `reload`.
    bool return_home() override { return std::exchange(reload, false); }
    bool tracks(std::uint64_t panel) const override {
        return std::find(tracked.begin(), tracked.end(), panel) != tracked.end();
    }
    void remember_placement(std::uint64_t panel, std::size_t window, std::size_t position, bool selected) override {
        remembered.push_back({panel, window, position, selected});
    }
    std::optional<std::uint64_t> docked_browser_panel() override {
        ++docked_browsers;
        // A fixed panel id that tests can expect; the counter tells how often it was asked for.
        return 77;
    }

    WorkspaceLook record;
    std::pair<std::string, std::string> labels{"mock", "mock@example.org"};
    std::array<std::uint64_t, 5> counters{};
    std::optional<std::string> user;
    std::string title_suffix;
    // Mutable because the queries they count are const.
    mutable int title_calls = 0, dirty_calls = 0;
    std::vector<std::uint64_t> dirty, tracked;
    std::optional<VisitBanner> visit;
    bool reload = false;
    // Unset until set_browser_open is called, which keeps "told to close" apart from "not told".
    std::optional<bool> browser_open;
    int quits = 0, docked_browsers = 0;
    struct Remembered {
        std::uint64_t panel;
        std::size_t window, position;
        bool selected;
        // Lets a test compare the whole `remembered` list with an expected one.
        friend bool operator==(const Remembered&, const Remembered&) = default;
    };
    std::vector<Remembered> remembered;
};

// Builds dashboard windows around a fresh fake viewer holding the content.
class FakeFactory final : public DashboardWindowFactory {
public:
    DashboardWindow spawn(std::unique_ptr<DashboardPayload> dashboard) override {
        return window_with(std::move(dashboard), "spawn");
    }
    DashboardWindow carry_out(std::string_view caption, std::unique_ptr<DashboardPayload> pane, std::uint64_t ui_size,
                              std::uint64_t theme) override {
        // Logs its own, longer entry, and therefore passes an empty call name to window_with
        // below.
        calls.push_back("carry out " + std::string(caption) + " size " + std::to_string(ui_size) + " theme " +
                        std::to_string(theme));
        return window_with(std::move(pane), "");
    }
    DashboardWindow window_with(std::unique_ptr<DashboardPayload> dashboard, const char* call) {
        // An empty name adds no entry; without this check a carry-out would be logged twice, the
        // second time as an empty string.
        if (*call) calls.emplace_back(call);
        auto viewer = std::make_unique<FakeViewer>();
        // Going through add_panel gives the panel its id and caption from the payload, and makes
        // an "add" entry the first in the new viewer's log. The fonts can be null because the fake
        // does not use them.
        viewer->add_panel(nullptr, std::move(dashboard));
        // The address has to be taken before the viewer is moved into the window. The move passes
        // on ownership but leaves the object in place, so the pointer holds for as long as the
        // window keeps that viewer.
        viewers.push_back(viewer.get());
        DashboardWindow window;
        window.viewer = std::move(viewer);
        return window;
    }
    std::vector<std::string> calls;
    // In order of creation and not owned: an entry must not be used after its window is destroyed.
    std::vector<FakeViewer*> viewers;
};

}  // namespace velmar::velmar_client::window_fakes
