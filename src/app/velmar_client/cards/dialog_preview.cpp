/*
 * Empties the preview slot into the configure dialog, then, while the dialog is open, runs rounds:
 * field requests go to the tab's feed adapter, its replies come back, and a pending preview is
 * built on the pool or inline. The rounds end when one brings nothing, and only then are released
 * payloads retired. A build made on the pool comes back through the slot's box and is picked up by
 * the drain of a later call.
 */
#include "app/velmar_client/cards/dialog_preview.hpp"

#include <utility>
#include <vector>

#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/shared/pipeline_jobs.hpp"
#include "base/log.hpp"
#include "dataview/configure/configure_dialog.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {
namespace {

constexpr std::string_view kPreviewLog = "velmar_client::dvhost";

void retire(configure_model::PreviewRetired retired, ui_shell::WorkerPool* pool) {
    // Without a pool the payloads go here, as `retired` does.
    if (!retired.empty() && pool) pool->retire_payload(std::move(retired));
}

}  // namespace

PreviewSlot::Outcome PreviewSlot::take() {
    std::optional<configure_model::PreviewResult> result = box->take();
    if (!result) return {};
    // A result without a build stands for a failed job: serial 7 with no build becomes {kFailed,
    // 7, result}. Both values are read before the result is moved out.
    const State state = result->build ? State::kLanded : State::kFailed;
    const std::uint64_t serial = result->serial;
    return {state, serial, std::move(result)};
}

bool run_dialog_preview(configure::ConfigureDialog& dialog, DvTab& tab, PreviewSlot& slot) {
    bool changed = false;
    for (PreviewSlot::Outcome outcome = slot.take(); outcome.state != PreviewSlot::State::kEmpty;
         outcome = slot.take()) {
        if (outcome.state == PreviewSlot::State::kFailed)
            log::warn(kPreviewLog, "[dvhost] the preview job (serial {}) failed on the pool; the dialog keeps its picture",
                      outcome.serial);
        // A failed one ends the dialog's wait; the picture it shows stays.
        dialog.on_preview_built(std::move(*outcome.payload));
        changed = true;
    }
    dataview_feed::FeedAdapter& adapter = tab.adapter();
    ui_shell::WorkerPool* pool = tab.preview_pool().get();
    // Tested after the drain, so a build that lands once the dialog has closed still leaves the
    // slot.
    if (!dialog.is_open()) {
        adapter.drop_preview();
        // What the closed dialog let go of is not kept until it opens again.
        retire(dialog.take_retired(), pool);
        return changed;
    }
    const std::string label = chart_preview_key(adapter.request_key());
    // Replies are collected right after the requests are handled, so answers the adapter has at
    // once arrive in the same round, and a preview they prompt is found below.
    for (;;) {
        std::vector<configure_model::DialogRequest> requests = dialog.take_requests();
        for (configure_model::DialogRequest& request : requests) adapter.handle_dialog_request(std::move(request));
        std::vector<configure_model::DialogReply> replies = adapter.take_dialog_replies();
        for (configure_model::DialogReply& reply : replies) dialog.on_reply(std::move(reply));
        if (std::optional<configure_model::PreviewRequest> request = dialog.take_pending_preview()) {
            if (pool) {
                submit_chart_preview_job(*pool, label, std::move(*request), slot.box);
            } else {
                // Inline, under the same panic guard as on the pool; the dialog shows it at once.
                const std::uint64_t serial = request->serial;
                // The serial was copied out first because the request moves into the job's
                // closure, while the failure result still needs it.
                ui_shell::run_job_inline(
                    run_pipeline_job<configure_model::PreviewResult>(
                        PipelineKind::kChartPreview, label, serial, slot.box,
                        [request = std::move(*request)] { return configure_model::chart_preview_build(request); },
                        [serial]() -> std::optional<configure_model::PreviewResult> {
                            return configure_model::PreviewResult{serial, std::nullopt, nullptr};
                        }),
                    {});
                if (std::optional<configure_model::PreviewResult> built = slot.box->take())
                    dialog.on_preview_built(std::move(*built));
            }
            changed = true;
            continue;
        }
        // The elements were moved from, but the vectors keep their size, so these tests still tell
        // whether the round carried anything.
        if (!requests.empty() || !replies.empty()) {
            changed = true;
            continue;
        }
        retire(dialog.take_retired(), pool);
        return changed;
    }
}

}  // namespace velmar::velmar_client
