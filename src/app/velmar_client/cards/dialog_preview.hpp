#pragma once
// The window's configure dialog run against the tab it edits, once a pump from the card host's
// reconcile: the dialog's field requests go to the tab's feed adapter and its answers come back,
// the chart preview runs on the tab's worker pool (or at once without one) and lands through the
// host's preview slot, and what the dialog let go of is dropped on the pool's retirement thread.
//
//   PreviewSlot slot;                                          // the host's, shared with the jobs
//   changed |= run_dialog_preview(dialog, tab, slot);         // the bound tab, each reconcile
#include <cstdint>
#include <memory>
#include <optional>

#include "dataview/configure_model/preview.hpp"
#include "shell/ui_shell/mailbox.hpp"

namespace velmar::configure {
class ConfigureDialog;
}

namespace velmar::velmar_client {

class DvTab;

// The chart preview's one-deep slot, shared with the worker that computes it. The worker leaves its
// outcome under the slot's lock (a result without a build when the job failed on the pool, a newer
// one replacing one not taken yet); the frame thread takes it out and leaves the slot empty.
struct PreviewSlot {
    enum class State : std::uint8_t { kEmpty, kLanded, kFailed };
    struct Outcome {
        State state = State::kEmpty;
        std::uint64_t serial = 0;
        std::optional<configure_model::PreviewResult> payload;
    };
    Outcome take();

    // The worker's side.
    std::shared_ptr<ui_shell::LatestMailbox<configure_model::PreviewResult>> box =
        std::make_shared<ui_shell::LatestMailbox<configure_model::PreviewResult>>();
};

// One pass for the tab the dialog edits; true when the dialog has something new to show.
bool run_dialog_preview(configure::ConfigureDialog& dialog, DvTab& tab, PreviewSlot& slot);

}  // namespace velmar::velmar_client
