/*
 * Keeps one prompt in step with the host's open dialog and carries the user's answer back.
 */
#include "app/velmar_client/persist/dialog_screen.hpp"

#include <utility>

#include "app/velmar_client/persist/persist_host.hpp"

namespace velmar::velmar_client {

// Compares only whether each side is open, not which question it holds; deliver dismisses the
// prompt, so a next question can open here.
bool DialogScreen::sync(const PersistHost& host, ui_paint::FontSystem& fonts) {
    const std::optional<OpenDialog>& open = host.open_dialog();
    if (open && !prompt_.is_open()) {
        prompt_.open(open->prompt, fonts);
        texts_ = DialogTexts::shape(open->prompt, prompt_.metrics, fonts);
        return true;
    }
    if (!open && prompt_.is_open()) {
        prompt_.dismiss();
        return true;
    }
    // Both sides agree, so nothing is shaped again.
    return false;
}

bool DialogScreen::deliver(PersistHost& host) {
    std::optional<ui_frames::PromptOutcome> outcome = prompt_.take_outcome();
    if (!outcome) return false;
    // Closed before the host answers: the answer may queue the next question at once.
    prompt_.dismiss();
    host.answer_dialog(outcome->index, std::move(outcome->text));
    return true;
}

}  // namespace velmar::velmar_client
