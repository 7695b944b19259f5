#pragma once
// The questions the agents pane asks before a restart or a delete, which cannot be undone from
// the pane, and the wrapping of their messages to the prompt's width.
#include <functional>
#include <string>
#include <string_view>

#include "ui/ui_frames/prompt.hpp"

namespace velmar::agents_pane {

// "Cancel" is both the default and the cancel button: Enter never deletes.
ui_frames::PromptSpec delete_prompt(std::string_view name);
// Enter restarts; `source` is the agent the session was launched from, empty when unknown.
ui_frames::PromptSpec restart_prompt(std::string_view name, std::string_view source);

// Fills each paragraph greedily, breaking only at single spaces; a word wider than `width` keeps
// a line of its own, and a blank paragraph stays as an empty line.
std::string wrap_prompt_message(std::string_view message, float width,
                                const std::function<float(std::string_view)>& measure);

}  // namespace velmar::agents_pane
