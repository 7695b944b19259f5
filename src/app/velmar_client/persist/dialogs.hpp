#pragma once
// The words and buttons of every question the persistence host asks: the prompt the viewer
// opens for it, and the meaning of each of its buttons, in the same order.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/persist/asks.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::velmar_client {

struct DialogView {
    std::string title;
    std::string message;  // lines separated by "\n"
    std::optional<std::string> input;  // the initial text of a one-line field, in the name and details dialogs
    std::vector<ui_frames::DialogButton> buttons;  // left to right
    std::size_t default_button = 0;  // Enter
    std::size_t cancel_button = 0;   // Escape
    std::vector<ButtonMeaning> answers;  // one per button

    // What the viewer's prompt opens with.
    ui_frames::PromptSpec spec() const { return {title, message, buttons, input, default_button, cancel_button}; }
};

// The ask on screen: its prompt and the meanings of its buttons.
struct OpenDialog {
    PersistAsk ask;
    std::vector<ButtonMeaning> buttons;
    ui_frames::PromptSpec prompt;
};

// `fork_owner`: the owner name of the panel's record, for the make-my-copy prompt.
DialogView dialog_view(const PersistAsk& ask, std::string_view fork_owner);

// Past `limit` characters (not bytes), the first limit - 1 and "…".
std::string elide_chars(std::string_view text, std::size_t limit);
// The first run of characters between white space; empty when there is none.
std::string_view first_word(std::string_view text);

}  // namespace velmar::velmar_client
