#pragma once
// What the App's windows ask of the window shell, in the shell's words: the window requests of
// the App (those filed while a frame was built go last) turned into commands, and what a press in
// a borderless dashboard window does to it.
//
//   for (auto& command : take_window_commands(app, renderer, root, window_attributes, held))
//       commands.push_back(std::move(command));
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/window.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

class App;
class StageRender;

// How a window of the App is made when it names no place of its own beside the root window.
using WindowAttributesMaker = platform::WindowAttributes (*)(std::string_view title, double width, double height);

// The App's window requests as shell commands, then `held` (commands the client raised itself);
// both lists are emptied. A released window leaves the renderer first.
std::vector<ui_shell_gfx::WindowCommand> take_window_commands(App& app, StageRender* renderer,
                                                              const platform::Window* root,
                                                              WindowAttributesMaker attributes,
                                                              std::vector<ui_shell_gfx::WindowCommand>& held);

// What a press at (x, y) in dashboard window `window` (not the root) does to the borderless
// window: its top bar moves it, as the root's does; anywhere else is the stage's.
platform::DragEdge window_drag_edge(const App& app, std::uint64_t window, float x, float y);

}  // namespace velmar::velmar_client
