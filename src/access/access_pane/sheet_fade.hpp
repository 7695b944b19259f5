#pragma once
// How a modal sheet fades: its progress runs toward 1 while it is open and back to 0 after it
// closes, over the floating window's open and close durations. The sharing dialog and the
// audience picker step theirs each frame:
//   const SheetMotion motion = step_sheet(progress_, open_, dt, std::exchange(dirty_, false));
namespace velmar::access_pane {

struct SheetMotion {
    bool animating = false;  // the sheet still moves
    bool repaint = false;    // it moved, or something shown changed since the last step
};

// Moves `progress` one step of `dt` seconds toward the target; `dirty` is what changed besides.
SheetMotion step_sheet(float& progress, bool open, float dt, bool dirty);

}  // namespace velmar::access_pane
