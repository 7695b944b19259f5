// The machine's socket side: the watch subscription, the watched session's events and
// behaviour-tree state, and session removal.
#include <algorithm>

#include <fmt/format.h>

#include "agents/velmar_agent/codecs.hpp"
#include "agents/velmar_agent/machine.hpp"
#include "base/log.hpp"
#include "net/protocol/commands/socket_commands.hpp"

namespace velmar::velmar_agent {
namespace {

constexpr std::string_view kWatchLog = "velmar_agent";

// The two checks leave ReplyOk as the remaining case, which the get below depends on. Doubled
// braces are how fmt writes a literal one, so the text reads Ok { type_id: ..., raw: ... }.
std::string outcome_debug(const protocol::ReplyOutcome& outcome) {
    if (std::holds_alternative<protocol::TimedOut>(outcome)) return "TimedOut";
    if (std::holds_alternative<protocol::Unavailable>(outcome)) return "Unavailable";
    const auto& ok = std::get<protocol::ReplyOk>(outcome);
    return fmt::format("Ok {{ type_id: {}, raw: {} }}", ok.type_id, ok.raw);
}

}  // namespace

// Asking for the session already watched changes nothing and keeps its subscription. Any other
// call raises the generation, which marks subscription requests still under way as stale. If A is
// asked for at generation 1 and B at 2, A's late reply carries 1 and is released when it arrives.
void AgentMachine::set_watch(std::optional<std::string> session_id) {
    if (session_id == watched_) return;
    ++watch_generation_;
    watched_ = std::move(session_id);
    published_bt_.reset();
    watched_channel_.reset();
    // The exchange empties the member before the release, so one subscription is not released
    // twice. A request that has no reply yet has no id to release here; on_socket_outcome deals
    // with it.
    if (subscription_id_) release(*std::exchange(subscription_id_, std::nullopt));
    if (!watched_) lane_changes_.push_back({std::nullopt});  // the watch ended, subscribed or not
    watch_pending_ = watched_.has_value();
    subscribe_watch();
}

// Safe to call repeatedly. While the machine is not ready, or the session's row or its output
// channel is unknown, the pending flag stays set and a later call tries again. It is cleared just
// before submitting, so one watch submits one request.
void AgentMachine::subscribe_watch() {
    if (!watch_pending_ || !ready_) return;
    if (!watched_) {
        watch_pending_ = false;
        return;
    }
    const event_store::SessionRow* record = store_.session.find(*watched_);
    if (record == nullptr || !record->output_channel_id) return;
    watch_pending_ = false;
    watched_channel_ = record->output_channel_id;
    lane_changes_.push_back({watched_channel_});
    const std::uint64_t command = submit(protocol::subscribe_channel_types(*watched_channel_, {}, now_));
    // Stores the generation at the time of asking, to be compared with the current one when the
    // reply comes.
    socket_jobs_[command] = SocketJob{SocketJobKind::kWatchSubscribe, watch_generation_};
}

// The counter is shared with remove_session and raised before use, so repeated releases of one id
// still differ: sub-1 with the counter at 4 gives unwatch-sub-1-5. The job's extra value is 0
// because the reply handler does not read it for this kind.
void AgentMachine::release(const std::string& subscription_id) {
    const std::string correlation = fmt::format("unwatch-{}-{}", subscription_id, ++correlation_counter_);
    const std::uint64_t command = submit(protocol::unsubscribe_channel(subscription_id, correlation));
    socket_jobs_[command] = SocketJob{SocketJobKind::kWatchRelease, 0};
}

// The caller's job id travels in the socket job and comes back in the Done outcome, so the caller
// can match the result to its request.
void AgentMachine::remove_session(const std::string& session_id, agent::JobId job) {
    const std::string correlation = fmt::format("remove-{}-{}", session_id, ++correlation_counter_);
    const std::uint64_t command = submit(protocol::remove_session(session_id, correlation));
    socket_jobs_[command] = SocketJob{SocketJobKind::kRemoveSession, job};
}

// Both the watched session and its channel must be set before this is called, since they are
// dereferenced without a check.
void AgentMachine::check_watched_event(const session::ServerFrame& frame) {
    // Cheap byte tests first: most notifications on the lane belong to no watched session.
    if (frame.text.find(*watched_channel_) == std::string::npos || frame.text.find(*watched_) == std::string::npos)
        return;
    std::optional<WatchedEvent> event = read_event(frame.type_id, frame.text);
    // The byte tests can match by accident, as out-1 is also found inside out-10, so the decoded
    // fields are compared in full.
    if (!event || event->channel_id != *watched_channel_ || event->source_id != *watched_) return;
    pending_outcomes_.push_back({agent::AgentOutcome::Event{std::move(event->source_id), std::move(event->event)}});
}

// The meaning of job.extra depends on the kind: a watch generation for a subscription, the
// caller's job id for a removal.
void AgentMachine::on_socket_outcome(const SocketJob& job, const protocol::ReplyOutcome& outcome) {
    switch (job.kind) {
        case SocketJobKind::kWatchSubscribe: {
            const auto reply = protocol::parse_subscribe_reply(outcome);
            if (!reply) {
                log::warn(kWatchLog, "[velmar-agent] the watch subscription did not answer: {}", outcome_debug(outcome));
            } else if (!reply->accepted) {
                log::warn(kWatchLog, "[velmar-agent] the watch subscription was refused: {}", reply->message);
            } else if (job.extra == watch_generation_) {
                subscription_id_ = reply->subscription_id;
            } else {
                // The watch moved on while this request was under way. The backend did accept it,
                // so it has to be given back or it would stay open with nobody using it.
                log::info(kWatchLog, "[velmar-agent] a stale watch subscription arrived; releasing it");
                release(reply->subscription_id);
            }
            return;
        }
        case SocketJobKind::kWatchRelease: {
            const auto reply = protocol::parse_unsubscribe_reply(outcome);
            if (reply && !reply->accepted) log::info(kWatchLog, "[velmar-agent] the hang-up was refused: {}", reply->text);
            return;
        }
        case SocketJobKind::kRemoveSession: {
            // Starts as success and is overwritten only by the failing branches, so an accepted
            // reply leaves it as it is.
            agent::AgentResult<agent::Success> result = agent::Success{};
            // No answer counts as out of reach; the session list shows whether it went after all.
            if (std::holds_alternative<protocol::TimedOut>(outcome) || std::holds_alternative<protocol::Unavailable>(outcome)) {
                result = agent::AgentFailure{agent::AgentFailure::Unreachable{}};
            } else if (const auto reply = protocol::parse_remove_session_reply(outcome)) {
                if (!reply->accepted) result = agent::AgentFailure::message(reply->text);
            } else {
                result = agent::AgentFailure::message("undecodable remove reply");
            }
            // Reached on every path of this case, so the caller's job ends with a Done whether the
            // removal worked or not.
            pending_outcomes_.push_back({agent::AgentOutcome::Done{job.extra, std::move(result)}});
            return;
        }
    }
}

void AgentMachine::publish_bt_state() {
    if (!watched_) return;
    // The binary search needs bt_states_ sorted by session id. It finds the first key not below
    // the watched one, which may be another session: looking for s2 among s1 and s3 lands on s3,
    // hence the equality check after it.
    const auto found = std::lower_bound(bt_states_.begin(), bt_states_.end(), *watched_,
                                        [](const auto& pair, const std::string& key) { return pair.first < key; });
    if (found == bt_states_.end() || found->first != *watched_) return;
    const event_store::BtStateRow* row = &found->second;
    const auto status = static_cast<std::uint8_t>(row->status);
    // An unchanged row is not published again. set_watch clears published_bt_, so a newly watched
    // session gets its current state even if the same values went out before.
    if (published_bt_ && published_bt_->time == row->at && published_bt_->path == row->path &&
        published_bt_->status == status)
        return;
    published_bt_ = PublishedBt{row->path, row->at, status};
    pending_outcomes_.push_back({agent::AgentOutcome::BtState{*watched_, row->path, row->at, status}});
}

}  // namespace velmar::velmar_agent
