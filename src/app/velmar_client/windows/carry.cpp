/*
 * Carries one pane between dashboard windows. carry_move turns a drag inside a dock into the app's
 * single carry once the pointer is over another window, then offers the pane to the window under
 * it. The pane sits in the carry's content or, in state kOverTarget, in the target window's dock.
 * While a carry is on, carry_route consumes the events that steer it: a release ends it through
 * drop_carry, Escape or the source window losing focus through cancel_carry. Both empty the app's
 * slot first and finish in send_panel_home, which does nothing if the pane has landed.
 */
#include "app/velmar_client/windows/carry.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "base/panic.hpp"

namespace velmar::velmar_client {

namespace {

using ui_shell_gfx::RunnerEvent;
using ui_shell_gfx::RunnerKind;
using Point = std::array<double, 2>;

// A window a carried pane may land in: it shows its dashboard docked flat, no modal prompt holds
// it, and its drawable area covers the point. Screen positions and pointer positions share the
// platform's logical units, so the area's extent is its pixel size over the scale.
bool holds(const DashboardWindow& window, Point point) {
    if (!window.window || !window.viewer) return false;
    if (!window.viewer->is_flat() || window.viewer->prompt_open()) return false;
    const auto origin = window.window->inner_position();
    if (!origin) return false;
    const auto [width, height] = window.window->inner_size();
    const float scale = window.window->scale();
    // An area of 1600 by 1200 pixels at scale 2 covers 800 by 600 logical units. A scale of zero
    // or less counts as 1, which keeps the division defined.
    const double factor = scale > 0.0f ? double(scale) : 1.0;
    const double x = point[0] - origin->first, y = point[1] - origin->second;
    // The right and bottom edges are exclusive, so of two windows side by side only one claims a
    // point on the shared edge.
    return x >= 0.0 && y >= 0.0 && x < double(width) / factor && y < double(height) / factor;
}

// The screen point in the window's logical pixels, from its drawable area's corner.
std::array<float, 2> logical(const DashboardWindow& window, Point point) {
    // With the window at 200,100 the screen point 500,300 becomes 300,200. An unknown position
    // counts as 0,0 and leaves the point unchanged.
    const auto origin = window.window->inner_position().value_or(std::pair<std::int32_t, std::int32_t>{0, 0});
    return {static_cast<float>(point[0] - origin.first), static_cast<float>(point[1] - origin.second)};
}

// The carry names windows by id because an index can shift while it lasts. Nullopt means that no
// window has this id now.
std::optional<std::size_t> index_of(const App& app, std::uint64_t window_id) {
    for (std::size_t index = 0; index < windows_of(app).size(); ++index)
        if (windows_of(app)[index].window_id == window_id) return index;
    return std::nullopt;
}

// Window `index` ends the drop preview it shows and gives the pane back into the carry. A pane
// it cannot give back stays as its dock's cargo, which the request pump sends to the main window.
void take_back(App& app, std::size_t index, PanelCarry& carry) {
    root_driver_for(app, "drag");
    DashboardWindow& window = windows_of(app)[index];
    // Fills carry.content again, which offer_carry had emptied, so the pane can be offered to
    // another window or sent home.
    if (window.viewer && carry.content) window.viewer->take_carried(*carry.content);
    window.state.stamp.reset();
    window.redraw.emplace_back("input");
}

void dock_home(App& app, std::unique_ptr<DashboardPayload> content, std::string_view reason) {
    const RootDriver& driver = root_driver_for(app, "dock_home");
    VELMAR_ASSERT(driver.dock != nullptr, "a pane goes home to the root viewer, which exists from init on");
    // The last resort for a pane: where its old place cannot take it, add_panel puts a new panel
    // around it.
    driver.dock->add_panel(driver.fonts, std::move(content));
    DashboardWindow& main = windows_of(app).front();
    main.state.stamp.reset();
    main.redraw.emplace_back(reason);
}

}  // namespace

std::optional<Point> screen_point(const DashboardWindow& window) {
    if (!window.window) return std::nullopt;
    const auto origin = window.window->inner_position();
    if (!origin) return std::nullopt;
    // The pointer may lie outside its own window: a window at 400 with the pointer at -50 gives
    // 350, which is how a drag finds the window beside it.
    return Point{origin->first + window.state.pointer_x, origin->second + window.state.pointer_y};
}

std::optional<std::size_t> window_at(const App& app, Point point) {
    // Searched from the back, so where windows overlap the later one in the list wins. The test
    // comes before the decrement: 3 windows are visited as 2, 1, 0, and an empty list not at all.
    for (std::size_t index = windows_of(app).size(); index-- > 0;)
        if (holds(windows_of(app)[index], point)) return index;
    return std::nullopt;
}

// Returns the window that should handle the event, or nullopt when the carry has consumed it. It
// cannot start a carry: with none on, every event passes through to its own window.
std::optional<std::size_t> carry_route(App& app, std::size_t index, const RunnerEvent& event) {
    if (!carry_of(app) || index >= windows_of(app).size()) return index;
    switch (event.kind) {
    case RunnerKind::kPointerMoved: carry_move(app, index); return std::nullopt;
    case RunnerKind::kReleased:
        // Other buttons pass through and leave the carry on.
        if (event.button != 0) return index;
        drop_carry(app);
        root_driver_for(app, "input");
        return std::nullopt;
    case RunnerKind::kKey:
        if (!event.flag || event.text != "Escape") return index;
        cancel_carry(app);
        return std::nullopt;
    case RunnerKind::kFocusLost:
        // Focus lost by any window but the source does not end the carry.
        if (carry_of(app)->source != windows_of(app)[index].window_id) return index;
        cancel_carry(app);
        return std::nullopt;
    case RunnerKind::kWheel: return carry_target_window(app, index);
    default: return index;
    }
}

// The first half starts a carry and falls through to the second, so the pointer move that lifts
// the pane also offers it to the window it reached.
void carry_move(App& app, std::size_t index) {
    if (index >= windows_of(app).size()) return;
    DashboardWindow& window = windows_of(app)[index];
    if (!carry_of(app)) {
        // The docked dashboard's own drag until the pointer reaches another dashboard window; over
        // the desktop it stays inside its dashboard.
        if (!window.viewer || !window.viewer->dragging_pane()) return;
        const std::optional<Point> point = screen_point(window);
        if (!point) return;
        const std::optional<std::size_t> under = window_at(app, *point);
        if (!under || *under == index) return;
        root_driver_for(app, "drag");
        std::unique_ptr<DashboardPayload> pane = window.viewer->take_dragged_pane();
        if (!pane) return;
        window.state.stamp.reset();
        window.redraw.emplace_back("input");
        // Kept beside the content, so the way home is still known while the content is empty and
        // the target's dock has the pane.
        const PanelHome home = pane->home();
        carry_of(app) = PanelCarry{.home = home, .source = window.window_id, .content = std::move(pane)};
    }
    const std::optional<Point> point = screen_point(window);
    if (!point) return;
    PanelCarry& carry = *carry_of(app);
    carry.screen = *point;
    const std::optional<std::size_t> under = window_at(app, *point);
    if (carry.state == PanelCarry::State::kOverTarget) {
        const std::optional<std::size_t> target = index_of(app, carry.target);
        // Still over the same target: its dock already holds the pane, so the preview follows the
        // pointer and no new offer is made.
        if (target && under == target) {
            DashboardWindow& over = windows_of(app)[*target];
            const auto [x, y] = logical(over, *point);
            over.viewer->move_carried(x, y);
            over.redraw.emplace_back("input");
            return;
        }
        // The pane has to be back in the carry before another window can be offered it. If the
        // target is gone, the content stays empty and the check below ends the move.
        if (target) take_back(app, *target, carry);
        carry.state = PanelCarry::State::kLifted;
        carry.target = 0;
    }
    if (!under || !carry.content || carry.content->empty()) return;
    DashboardWindow& over = windows_of(app)[*under];
    const auto [x, y] = logical(over, *point);
    // A refusal leaves the pane in the content, so the next pointer move offers it again.
    if (!over.viewer->offer_carry(x, y, *carry.content)) return;
    carry.state = PanelCarry::State::kOverTarget;
    carry.target = over.window_id;
    over.state.stamp.reset();
    over.redraw.emplace_back("input");
}

void cancel_carry(App& app) {
    if (!carry_of(app)) return;
    // Moved into a local before the slot is cleared, so the code called from here on finds no
    // carry in progress.
    PanelCarry carry = std::move(*carry_of(app));
    carry_of(app).reset();
    if (carry.state == PanelCarry::State::kOverTarget)
        if (const std::optional<std::size_t> target = index_of(app, carry.target)) take_back(app, *target, carry);
    send_panel_home(app, carry.home, std::move(carry.content), "input");
}

void drop_carry(App& app) {
    if (!carry_of(app)) return;
    PanelCarry carry = std::move(*carry_of(app));
    carry_of(app).reset();
    if (carry.state == PanelCarry::State::kOverTarget) {
        if (const std::optional<std::size_t> target = index_of(app, carry.target)) {
            root_driver_for(app, "drag");
            DashboardWindow& over = windows_of(app)[*target];
            // The release must come first, since take_carried cancels whatever input is still open
            // and would end the drop before it happened.
            over.viewer->release_carried();
            // What found no drop slot comes back and goes home.
            if (carry.content) over.viewer->take_carried(*carry.content);
            over.state.stamp.reset();
            over.redraw.emplace_back("input");
        }
        send_panel_home(app, carry.home, std::move(carry.content), "input");
        return;
    }
    // Refused by the window under it, or released over no window at all: the pane goes home.
    send_panel_home(app, carry.home, std::move(carry.content), "input");
}

std::size_t carry_target_window(const App& app, std::size_t index) {
    if (!carry_of(app) || carry_of(app)->state != PanelCarry::State::kOverTarget) return index;
    // Falls back to the window that got the event when the target is gone.
    return index_of(app, carry_of(app)->target).value_or(index);
}

// True for the window the pane came from and for the one showing its drop preview.
bool carry_concerns(const App& app, std::size_t index) {
    if (!carry_of(app) || index >= windows_of(app).size()) return false;
    const std::uint64_t id = windows_of(app)[index].window_id;
    return carry_of(app)->source == id || (carry_of(app)->state == PanelCarry::State::kOverTarget && carry_of(app)->target == id);
}

// Offers the pane to each window's viewer in turn until one takes it. Null coming back means
// taken; otherwise the same content goes on to the next window. If none takes it, the main window
// docks it.
void send_panel_home(App& app, const PanelHome& home, std::unique_ptr<DashboardPayload> content, std::string_view reason) {
    if (!content || content->empty()) return;
    const HomeKind kind = home.kind;
    if (kind == HomeKind::kNone) return;  // nowhere to go back to: it is dropped
    for (DashboardWindow& window : windows_of(app)) {
        if (!window.viewer) continue;
        // A kValue home rejoins a pane as a tab; the other kinds go back to a slot in the layout.
        if (kind == HomeKind::kValue) content = window.viewer->offer_to_panel(std::move(content), root_driver_for(app, "restore").fonts);
        else content = window.viewer->accept_home_place(std::move(content));
        if (content) continue;
        window.state.stamp.reset();
        window.redraw.emplace_back(reason);
        return;
    }
    dock_home(app, std::move(content), reason);
}

}  // namespace velmar::velmar_client
