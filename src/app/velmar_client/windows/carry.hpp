#pragma once
// A pane dragged out of one dashboard window and carried across the screen into another. The drag
// starts as the docked dashboard's own; once the pointer leaves its window the pane is lifted out
// into the App's carry. Over another dashboard window the carry is offered to that window's
// docked dashboard, which shows its drop slots and takes the pointer's moves; a left release drops
// it there. Released over no window, refused, or cancelled (Escape, the source window losing
// focus, a window of the carry closing), it goes back where it came from: to its place in its
// dashboard, a torn-off tab to the pane it came off, and when that is gone into a dashboard of
// its own in the main window. Frame thread only.
//
//   // every input event of dashboard window `index`, before the window's own handling:
//   if (auto routed = carry_route(app, index, event)) handle(*routed, event);
//   if (moved && !was_carrying) carry_move(app, index);  // may lift a pane past the window's edge
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

class App;
class DashboardPayload;
struct PanelHome;
struct DashboardWindow;

// The pointer of dashboard window `index` on the screen (physical pixels): the window's position
// plus its pointer times its scale; none while the position cannot be read.
std::optional<std::array<double, 2>> screen_point(const DashboardWindow& window);
// The dashboard window whose area holds the screen point. Windows made later stand above the
// earlier ones (the main window is the lowest), so they are asked first.
std::optional<std::size_t> window_at(const App& app, std::array<double, 2> point);

// Where an event of dashboard window `index` goes while a carry exists: none when the carry took
// it (pointer moves move it, a left release drops it, Escape and the source window's focus loss
// cancel it), the window under the carry for a wheel turn, else `index` itself.
std::optional<std::size_t> carry_route(App& app, std::size_t index, const ui_shell_gfx::RunnerEvent& event);

// The carry follows the pointer of window `index`; without a carry, a pane that window's docked
// dashboard drags past the window's edge is lifted into one.
void carry_move(App& app, std::size_t index);
// The pane goes back where it came from.
void cancel_carry(App& app);
// The pane lands in the window under it; refused or over no window it goes home.
void drop_carry(App& app);
// The window under the carry when it hovers one that took it; `index` otherwise.
std::size_t carry_target_window(const App& app, std::size_t index);
// Whether the carry came from or hovers dashboard window `index` (its close cancels the carry).
bool carry_concerns(const App& app, std::size_t index);

// A pane goes back into the dashboard it came from, in whichever window that dashboard is now;
// when none takes it (its dashboard or its pane is gone), it becomes a dashboard of its own in the
// main window. An empty `content` is nothing to send; content with no home is dropped.
void send_panel_home(App& app, const PanelHome& home, std::unique_ptr<DashboardPayload> content, std::string_view reason);

}  // namespace velmar::velmar_client
