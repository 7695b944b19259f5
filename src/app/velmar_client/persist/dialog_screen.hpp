#pragma once
// The persistence host's question on screen: the one prompt the viewer lays over its stage.
// Each frame the viewer mirrors the host's open dialog into the prompt, hands back an answer the
// user gave and paints the prompt on top of everything:
//   screen.sync(host, fonts);
//   Enter -> screen.prompt().confirm(); Escape -> screen.prompt().cancel();
//   screen.deliver(host);
//   viewer.paint_dialog(screen.prompt(), *screen.texts(), sink, stage_rect, fonts);  // last, over the stage
#include <optional>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "app/velmar_client/persist/dialog_paint.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::velmar_client {

class PersistHost;

class DialogScreen {
public:
    // Opens the host's open dialog when the prompt does not show it yet, and closes the prompt
    // when the host dropped its dialog (a flow was aborted). True when the prompt changed.
    bool sync(const PersistHost& host, ui_paint::FontSystem& fonts);
    // Hands the user's choice to the host and closes the prompt; true when one was waiting.
    bool deliver(PersistHost& host);
    // The prompt's shaped texts, which the viewer paints it with; none before the first question.
    DialogTexts* texts() { return texts_ ? &*texts_ : nullptr; }

    ui_frames::Prompt& prompt() { return prompt_; }
    const ui_frames::Prompt& prompt() const { return prompt_; }

    static constexpr float kBackdropAlpha = kDialogBackdropAlpha;

private:
    ui_frames::Prompt prompt_;
    // Shaped when the prompt opens; kept through the closing fade, which still paints them.
    std::optional<DialogTexts> texts_;
};

}  // namespace velmar::velmar_client
