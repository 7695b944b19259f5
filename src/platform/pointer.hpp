#pragma once
// The pointer's state as the system holds it now, apart from the events already delivered.

namespace velmar::platform {

// Whether the primary mouse button is down now: a window's hit test is also asked on mere motion
// on some systems, and only a held button makes it a press.
bool primary_button_held();

}  // namespace velmar::platform
