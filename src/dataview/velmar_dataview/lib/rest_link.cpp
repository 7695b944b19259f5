/*
 * Carries calls between a request machine and a REST pool, using a map from the pool's ids to the
 * machine's job ids. Flushing submits the outbox and records each pair; pumping abandons
 * superseded calls, then takes the completions and hands each one to its job. An entry lives from
 * submission until its reply is taken or its call is abandoned.
 */
#include "dataview/velmar_dataview/lib/rest_link.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "base/log.hpp"

namespace velmar::velmar_dataview {
namespace {
constexpr std::string_view kRestLinkLog = "velmar_dataview";
}  // namespace

std::string status_text(const session::RestReply& reply) {
    if (const auto* text = std::get_if<session::RestReply::Reply>(&reply.value)) return fmt::format("{}", text->status);
    if (const auto* binary = std::get_if<session::RestReply::Binary>(&reply.value)) {
        return fmt::format("{} (binary)", binary->status);
    }
    return "failed";
}

std::vector<std::pair<session::RestId, LocalId>> flush_outbox(DataViewMachine& machine, session::RestPool& pool) {
    std::vector<std::pair<session::RestId, LocalId>> pairs;
    for (OutboxEntry& entry : machine.take_outbox()) {
        // The finish step has to go in with the submission. A call without one is submitted
        // plainly, and its reply is left for deliver_reply to pass to on_reply.
        std::optional<session::FinishStep> step = machine.decode_plan(entry.local_id);
        const session::RestId rest_id = step ? pool.submit_with_finish(std::move(entry.request), std::move(*step))
                                             : pool.submit(std::move(entry.request));
        pairs.emplace_back(rest_id, entry.local_id);
    }
    return pairs;
}

void deliver_reply(DataViewMachine& machine, LocalId local_id, session::RestCompletion completion) {
    // The warning is keyed to the queue wait alone: a slow wire is the server's, a long queue ours.
    const bool slow = completion.queued_ms >= 1000;
    log::emit(slow ? log::Level::kWarn : log::Level::kInfo, kRestLinkLog,
              "[velmar-dataview/{}] {}reply #{} ({}): queued {} ms | admission {} ms | wire {} ms | decode {} ms",
              family_name(machine.family()), slow ? "SLOW " : "", local_id, status_text(completion.reply),
              completion.queued_ms, completion.admission_ms, completion.wire_ms, completion.decode_ms);
    if (completion.payload) {
        if (DataReply* reply = completion.payload.get<DataReply>()) {
            return machine.on_decoded_reply(local_id, std::move(*reply));
        }
        if (DataViewEvent* event = completion.payload.get<DataViewEvent>()) {
            return machine.on_decoded_values(local_id, std::move(*event));
        }
        log::warn(kRestLinkLog, "[velmar-dataview] reply payload of an unexpected type; decoding inline");
        // The unexpected payload is dropped and the reply itself goes to the machine below, so the
        // job is still answered.
        completion.payload = session::Payload{};
    }
    machine.on_reply(local_id, std::move(completion.reply));
}

void RestLink::flush(DataViewMachine& machine, session::RestPool& pool) {
    for (const auto& [rest_id, local_id] : flush_outbox(machine, pool)) sent_.emplace(rest_id, local_id);
}

void RestLink::abandon_superseded(DataViewMachine& machine, session::RestPool& pool) {
    for (const LocalId local_id : machine.take_superseded()) {
        // The map is keyed by the pool's id, so finding a job takes a linear search. A job without
        // an entry has no call here left to abandon.
        const auto sent = std::find_if(sent_.begin(), sent_.end(), [local_id](const auto& e) { return e.second == local_id; });
        if (sent == sent_.end()) continue;
        // Abandoned calls post no reply; one that already completed still arrives and is dropped
        // by the machine like any reply without a job.
        if (pool.abandon(sent->first)) {
            ++abandoned_;
            sent_.erase(sent);
        }
    }
}

void RestLink::pump(DataViewMachine& machine, session::RestPool& pool) {
    abandon_superseded(machine, pool);
    for (session::RestCompletion& completion : pool.take_replies()) {
        const auto sent = sent_.find(completion.id);
        // A completion with no entry belongs to no job of this link and is skipped.
        if (sent == sent_.end()) continue;
        // The job id is copied before the erase, which invalidates the iterator.
        const LocalId local_id = sent->second;
        sent_.erase(sent);
        deliver_reply(machine, local_id, std::move(completion));
    }
}

}  // namespace velmar::velmar_dataview
