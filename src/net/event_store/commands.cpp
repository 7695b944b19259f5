#include "net/event_store/commands.hpp"

#include <algorithm>

namespace velmar::event_store {

void PendingCommands::register_command(std::uint64_t job, protocol::ServiceCommand command, std::int64_t now) {
    const auto timeout = static_cast<std::int64_t>(command.timeout_ms);
    entries_.push_back({command.operation, std::move(command.matcher), job, now + timeout});
}

void PendingCommands::push_outcome(CommandOutcome outcome) { outcomes_.push_back(std::move(outcome)); }

void PendingCommands::record_resend(protocol::OutboundFrame frame) {
    resend_.push_back(std::move(frame));
}

void PendingCommands::offer_reply(std::string_view type_name, std::string_view raw_json) {
    auto match = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& entry) { return entry.matcher.matches(type_name, raw_json); });
    if (match == entries_.end()) return;
    outcomes_.push_back({protocol::ReplyOk{std::string(type_name), std::string(raw_json)}, match->operation, match->job});
    entries_.erase(match);
}

void PendingCommands::expire(std::int64_t now) {
    std::size_t kept = 0;
    for (std::size_t at = 0; at < entries_.size(); ++at) {
        if (entries_[at].deadline <= now) {
            outcomes_.push_back({protocol::TimedOut{}, entries_[at].operation, entries_[at].job});
            continue;
        }
        if (kept != at) entries_[kept] = std::move(entries_[at]);
        ++kept;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
}

std::optional<std::int64_t> PendingCommands::next_deadline() const {
    if (entries_.empty()) return std::nullopt;
    return std::min_element(entries_.begin(), entries_.end(),
                            [](const Entry& a, const Entry& b) { return a.deadline < b.deadline; })
        ->deadline;
}

std::vector<CommandOutcome> PendingCommands::take_outcomes() {
    std::vector<CommandOutcome> taken;
    taken.swap(outcomes_);
    return taken;
}

std::uint64_t submit_command(PendingCommands& pending, std::uint64_t& job_counter, protocol::ServiceCommand command,
                             bool connected, std::int64_t now, std::vector<protocol::OutboundFrame>& outbox) {
    const std::uint64_t job = ++job_counter;
    if (!connected) {
        pending.push_outcome({protocol::Unavailable{}, command.operation, job});
        return job;
    }
    outbox.push_back(command.frame());
    if (command.resend_on_reconnect) pending.record_resend(command.frame());
    pending.register_command(job, std::move(command), now);
    return job;
}

void append_resends(const PendingCommands& pending, std::vector<protocol::OutboundFrame>& outbox) {
    const auto& frames = pending.resend_frames();
    outbox.insert(outbox.end(), frames.begin(), frames.end());
}

}  // namespace velmar::event_store
