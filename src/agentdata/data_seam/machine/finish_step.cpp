/*
 * Looks up a request's pending kind while the machine is at hand, then decodes the reply through
 * the static SeamMachine::decode_reply.
 */
#include "agentdata/data_seam/machine/finish_step.hpp"

#include <utility>

namespace velmar::data_seam::wire {

std::optional<session::FinishStep> finish_step(const SeamMachine& machine, std::uint64_t request_number) {
    std::optional<PendingKind> kind = machine.in_flight_kind(request_number);
    if (!kind) return std::nullopt;
    // in_flight_kind returns a copy, so erasing the entry later leaves this closure intact.
    return session::FinishStep([kind = std::move(*kind)](session::RestReply reply) { return run_finish_step(kind, reply); });
}

session::Payload run_finish_step(const PendingKind& kind, const session::RestReply& reply) {
    return session::Payload::of(SeamMachine::decode_reply(kind, reply));
}

}  // namespace velmar::data_seam::wire
