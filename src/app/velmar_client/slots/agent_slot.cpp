/*
 * Keeps the agent section and its backend in one shared record and drives both from the pump. Each
 * pump lets the section work against the backend, then takes the preparations the section offers
 * and hands the finished ones back through `adopt`. With a pool, a job leaves its result in a
 * mailbox, which the same or a later pump empties; without one, the work runs inside the pump. The
 * pump also moves the mock arm's step deadline, which the two visibility setters can clear between
 * pumps.
 */
#include "app/velmar_client/slots/agent_slot.hpp"

#include "base/panic.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::string_view kTemplatePanic = "the template preparation panicked";

// What a preparation that threw leaves behind: an error for a template, an empty memory.
AgentPrepared failed(AgentPrepKind kind) {
    AgentPrepared prepared{kind, nullptr, std::nullopt};
    if (kind == AgentPrepKind::kTemplate) prepared.error = std::string(kTemplatePanic);
    return prepared;
}

}  // namespace

AgentSlot::AgentSlot(FeedArm arm, std::unique_ptr<AgentSection> section, std::unique_ptr<AgentBackend> backend) {
    AgentSlotRecord record;
    record.arm = arm;
    record.backend = std::move(backend);
    record.section = std::move(section);
    cell_ = std::make_shared<SlotCell<AgentSlotRecord>>(std::move(record));
}

AgentSlot AgentSlot::mock(std::unique_ptr<AgentSection> section, std::unique_ptr<AgentBackend> backend) {
    return AgentSlot(FeedArm::kMock, std::move(section), std::move(backend));
}

AgentSlot AgentSlot::go_live(std::unique_ptr<AgentSection> section, std::unique_ptr<AgentBackend> live, SayFn say) {
    say_or_stderr(std::move(say))(go_live_line(FedSlot::kAgent));
    return AgentSlot(FeedArm::kLive, std::move(section), std::move(live));
}

void AgentSlot::set_worker(std::shared_ptr<ui_shell::WorkerPool> pool) {
    auto record = cell_->write("agent set_worker");
    record->pool = std::move(pool);
    // The boxes are made anew with each call. A job submitted earlier still holds its old box
    // through a shared pointer, so it can finish without harm, but its result is no longer picked
    // up here.
    record->templates = std::make_shared<ui_shell::LatestMailbox<AgentPrepared>>();
    record->memories = std::make_shared<ui_shell::LatestMailbox<AgentPrepared>>();
}

std::optional<std::string> AgentSlot::list_text(std::string_view id) {
    auto record = cell_->read("agent list_text");
    for (const auto& [agent, text] : record->section->agents())
        if (agent == id) return text;
    return std::nullopt;
}

void AgentSlot::set_run_shown(bool shown) {
    auto record = cell_->write("agent run shown");
    record->run_shown = shown;
    if (!shown) record->due_ms.reset();
}

void AgentSlot::set_shown(bool shown) {
    auto record = cell_->write("agent shown");
    record->shown = shown;
    if (!shown) record->due_ms.reset();
}

std::optional<std::uint64_t> AgentSlot::due_ms() { return cell_->read("agent due")->due_ms; }

std::optional<std::chrono::steady_clock::time_point> AgentSlot::next_deadline(std::chrono::steady_clock::time_point now,
                                                                              std::chrono::nanoseconds period) {
    auto record = cell_->read("agent next_deadline");
    bool in_flight = record->section->has_waiting_requests();
    // Live answers arrive on the session and wake the loop themselves.
    if (record->arm == FeedArm::kMock)
        in_flight = in_flight || record->backend->has_queued() || record->section->has_requests_in_flight();
    return velmar_client::next_deadline(now, period, in_flight);
}

bool AgentSlot::pump(std::uint64_t now_ms) {
    auto record = cell_->write("agent pump");
    bool changed = record->section->pump(*record->backend, now_ms);
    // Runs after the section's pump, so preparations which that pump produced are taken in the
    // same pass.
    changed |= prepare(*record);

    const bool stepping = record->arm == FeedArm::kMock && record->run_shown &&
                          record->section->has_current_agent() && record->shown;
    if (!stepping) record->due_ms.reset();
    else if (!record->due_ms || now_ms >= *record->due_ms) record->due_ms = now_ms + kMockStepMs;
    return changed;
}

bool AgentSlot::prepare(AgentSlotRecord& record) {
    std::vector<AgentPreparation> items = record.section->take_preparations();
    bool changed = false;
    if (!record.pool) {
        if (items.empty()) return false;
        for (AgentPreparation& item : items) {
            // Begins as the failure and is overwritten only if `prepare` returns. One that throws
            // is still adopted, and the loop goes on with the next item.
            AgentPrepared prepared = failed(item.kind);
            try {
                prepared = AgentPrepared{item.kind, item.prepare(), std::nullopt};
            } catch (...) {
                report_caught_panic(std::current_exception());  // `prepared` keeps the failure of its kind
            }
            changed |= record.section->adopt(std::move(prepared));
        }
        warn_inline_once(record.warned_inline, kLogTarget, kInlineWarning);
        return changed;
    }

    if (!items.empty()) ui_shell::perf_mark("run.prep", items.size());
    for (AgentPreparation& item : items) {
        auto cell = item.kind == AgentPrepKind::kTemplate ? record.templates : record.memories;
        // Copied out before `item` is moved into the job body below, since the failure handler
        // needs the kind too.
        const AgentPrepKind kind = item.kind;
        ui_shell::PoolJob job;
        // One preparation of each kind waits at a time: a newer one replaces a queued older one,
        // whose answer the kind's box would supersede anyway.
        job.lane = "run.prep";
        job.label = kind == AgentPrepKind::kTemplate ? "template" : "memory";
        job.body = [item = std::move(item), cell](const ui_shell::WakeHook& wake) mutable {
            if (cell->put_template(AgentPrepared{item.kind, item.prepare(), std::nullopt})) wake();
        };
        // Puts the failure into the same box a result would use, so the section learns of it
        // through the ordinary `adopt` path.
        job.on_failure = [kind, cell](const ui_shell::WakeHook& wake) {
            if (cell->put_template(failed(kind))) wake();
        };
        record.pool->submit(std::move(job));
    }
    // Reached even when no new items came, because results of earlier jobs may be waiting. At most
    // one result of each kind is adopted per pump, and submitting a job does not by itself count
    // as a change.
    if (auto parsed = record.templates->take()) changed |= record.section->adopt(std::move(*parsed));
    if (auto flattened = record.memories->take()) changed |= record.section->adopt(std::move(*flattened));
    return changed;
}

}  // namespace velmar::velmar_client
