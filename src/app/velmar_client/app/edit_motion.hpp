#pragma once
// A caret key of the client's key vocabulary as the text editor's motion.
#include "app/velmar_client/app/keys.hpp"
#include "ui/ui_edit/editor.hpp"

namespace velmar::velmar_client {

inline ui_edit::Motion edit_motion(MoveDirection direction) {
    switch (direction) {
        case MoveDirection::kLeft: return ui_edit::Motion::Left;
        case MoveDirection::kRight: return ui_edit::Motion::Right;
        case MoveDirection::kUp: return ui_edit::Motion::Up;
        case MoveDirection::kDown: return ui_edit::Motion::Down;
        case MoveDirection::kHome: return ui_edit::Motion::Home;
        case MoveDirection::kEnd: return ui_edit::Motion::End;
    }
    return ui_edit::Motion::Left;
}

}  // namespace velmar::velmar_client
