#pragma once
// The socket commands one service machine has in flight, each waiting for its reply until a
// deadline. Every registered command ends in exactly one CommandOutcome (its reply, a time-out,
// or unavailable when it was never sent), queued for the owner, who matches it to its job by the
// job number. The registry also keeps the frames to send again after every connection.
//
// It holds no clock and no session: time comes in as `now` (signed milliseconds since the Unix
// epoch, one value per batch) and frames leave through the owner's outbox.
//
//   const std::uint64_t job = submit_command(pending, jobs, subscribe_channel("c1", now), connected, now, outbox);
//   for (const ServerFrame& frame : batch) { pending.offer_reply(frame.type, frame.text); intake(frame); }
//   if (reconnected) append_resends(pending, outbox);
//   pending.expire(now);
//   for (CommandOutcome& outcome : pending.take_outcomes()) finish_job(outcome.job, outcome.reply);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/commands/service_command.hpp"

namespace velmar::event_store {

struct CommandOutcome {
    protocol::ReplyOutcome reply;
    std::string_view operation;  // static operation name, e.g. "new_channel"
    std::uint64_t job = 0;

    friend bool operator==(const CommandOutcome&, const CommandOutcome&) = default;
};

class PendingCommands {
public:
    // Waits for the command's reply until now + its time-out. The frame was sent by the caller.
    void register_command(std::uint64_t job, protocol::ServiceCommand command, std::int64_t now);
    void push_outcome(CommandOutcome outcome);
    // Remembers a frame to send again after every connection.
    void record_resend(protocol::OutboundFrame frame);

    // Resolves the oldest pending command whose matcher accepts the frame, if any.
    void offer_reply(std::string_view type_name, std::string_view raw_json);
    // Times out every command whose deadline is at or before `now`, in submission order.
    void expire(std::int64_t now);

    std::optional<std::int64_t> next_deadline() const;
    std::vector<CommandOutcome> take_outcomes();  // in the order they arose; empty afterwards
    const std::vector<protocol::OutboundFrame>& resend_frames() const noexcept { return resend_; }
    std::size_t pending_count() const noexcept { return entries_.size(); }

private:
    struct Entry {
        std::string_view operation;
        protocol::CommandMatcher matcher;
        std::uint64_t job = 0;
        std::int64_t deadline = 0;
    };
    std::vector<Entry> entries_;  // submission order
    std::vector<CommandOutcome> outcomes_;
    std::vector<protocol::OutboundFrame> resend_;
};

// The owner's submit step: numbers the command (counter + 1) and, when connected, puts its frame
// in the outbox, remembers it for resending when flagged and registers it; when not connected it
// sends and records nothing and queues Unavailable. Returns the job number.
std::uint64_t submit_command(PendingCommands& pending, std::uint64_t& job_counter, protocol::ServiceCommand command,
                             bool connected, std::int64_t now, std::vector<protocol::OutboundFrame>& outbox);
// After a connection: a copy of every resend frame, in order, goes to the outbox.
void append_resends(const PendingCommands& pending, std::vector<protocol::OutboundFrame>& outbox);

}  // namespace velmar::event_store
