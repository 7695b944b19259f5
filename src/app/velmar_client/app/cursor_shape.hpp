/*
 * Turns a floating frame's resize edge into the window's cursor shape, usable in constant
 * expressions.
 */
#pragma once
// The window cursor for a floating frame's resize edge.
#include "app/velmar_client/app/window_types.hpp"
#include "ui/ui_frames/float_window.hpp"

namespace velmar::velmar_client {

constexpr CursorShape cursor_shape_of(ui_frames::CursorKind edge) {
    switch (edge) {
        case ui_frames::CursorKind::ResizeHorizontal: return CursorShape::kEwResize;
        case ui_frames::CursorKind::ResizeVertical: return CursorShape::kNsResize;
        case ui_frames::CursorKind::ResizeDiagonalDown: return CursorShape::kNwseResize;
        case ui_frames::CursorKind::ResizeDiagonalUp: return CursorShape::kNeswResize;
    }
    // Reached only by a value outside the four enumerators; without a default case, compilers can
    // warn when a new one is unhandled.
    return CursorShape::kDefault;
}

}  // namespace velmar::velmar_client
