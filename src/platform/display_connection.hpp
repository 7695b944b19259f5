#pragma once
// The connection to the X display the windows are on, which the event loop's wait watches
// beside its wake descriptor. Window::create notes it for each window it makes; the loop
// forgets it when it shuts SDL down.
namespace velmar::platform {

void note_display_connection(void* sdl_window);
void forget_display_connection();
// The connection's descriptor; -1 before the first X11 window and under other drivers.
int display_connection();

}  // namespace velmar::platform
