#pragma once
// Decoding a seam reply on the REST worker that read it: the finish step owns a copy of the
// request's pending kind, so it never touches the job machine, and hands the decoded reply back
// as the completion's payload for the pump to adopt.
//
//   if (auto finish = wire::finish_step(machine, number)) id = rest.submit_with_finish(call, std::move(*finish));
//   else id = rest.submit(call);
#include <cstdint>
#include <optional>

#include "agentdata/data_seam/machine/seam_machine.hpp"
#include "net/session/rest.hpp"

namespace velmar::data_seam::wire {

// None when the request is no longer in flight: its reply is then decoded by the pump, if at all.
std::optional<session::FinishStep> finish_step(const SeamMachine& machine, std::uint64_t request_number);
// The body of a finish step: the decoded reply as a `SeamReply` payload.
session::Payload run_finish_step(const PendingKind& kind, const session::RestReply& reply);

}  // namespace velmar::data_seam::wire
