// The machine's session events, requests, time step and session list.
#include "agents/velmar_agent/machine.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "agents/velmar_agent/codecs.hpp"
#include "base/log.hpp"
#include "base/unicode.hpp"
#include "net/pipeline/intake.hpp"
#include "net/protocol/commands/socket_commands.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::velmar_agent {
namespace {

constexpr std::string_view kMachineLog = "velmar_agent";

// Negative times become 0; a plain cast would wrap them to a huge value far in the future.
std::uint64_t store_time(std::int64_t now) { return now < 0 ? 0 : static_cast<std::uint64_t>(now); }

std::optional<std::uint64_t> unsigned_id(std::optional<std::int64_t> id) {
    // A negative id is treated as absent, because the cast would turn -1 into
    // 18446744073709551615.
    if (!id || *id < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*id);
}

}  // namespace

ChannelNames channel_names_view(const event_store::EventStore& store) {
    ChannelNames names;
    for (auto& [id, row] : store.channel.lookup_all()) names.emplace_back(std::move(id), std::move(row.name));
    // channel_name searches this list by halves, so it must stay sorted by id.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return names;
}

pipeline::CollectionSpec agent_channel_names() {
    // The channel table is listed as what the rows depend on, and commit_frames looks for this
    // collection by the name given here, so the two strings must stay the same.
    return pipeline::CollectionSpec{{}, {event_store::kChannelTable}, "agent_channel_names",
                                    [](const event_store::EventStore& store) -> pipeline::CollectionRows {
                                        return channel_names_view(store);
                                    }};
}

AgentMachine::AgentMachine() {
    // Every collection is computed once up front, so the cached rows match the store before the
    // first commit reports a change.
    for (const pipeline::CollectionSpec& spec : collections_) recompute(spec);
}

// Applies the batch in order and commits once at the end, so a burst of frames recomputes each
// collection at most once. Nothing is published here: the flags set on the way are turned into
// outcomes by the next tick.
void AgentMachine::on_session_events(std::vector<session::SessionEvent> batch) {
    // The time is that of the last tick, not of the frames' arrival, and is the same for the whole
    // batch.
    const std::uint64_t now = store_time(now_);
    for (session::SessionEvent& event : batch) {
        if (auto* frame = std::get_if<session::SessionEvent::Frame>(&event.value)) {
            // Frames already decoded into a message type of their own are not for this machine,
            // and heartbeats carry nothing for the store.
            if (!std::holds_alternative<session::OtherMessage>(frame->frame.message)) continue;
            if (frame->frame.type_id == "ServerHeartbeat") continue;
            // Checked only once the watched session's channel is known; the frame still goes on to
            // the store like the others.
            if (frame->frame.type_id == "EventNotificationDTO" && watched_ && watched_channel_)
                check_watched_event(frame->frame);
            pending_.offer_reply(frame->frame.type_id, frame->frame.text);
            pipeline::pipeline_ingest(store_, frame->frame.type_id, frame->frame.text, now);
        } else if (std::holds_alternative<session::SessionEvent::Authenticated>(event.value)) {
            // Set before anything is sent below, because submit passes ready_ along with each
            // command.
            ready_ = true;
            // The sessions' states come again on the new connection: the wait starts now.
            for (LostPause& lost : lost_pauses_) lost.deadline = now_ + kLostPauseWaitMs;
            // The backend forgot every subscription with the connection; the standing ones go again.
            event_store::append_resends(pending_, frames_out_);
            mark_all_changed();
            // The connection is reported only when it changes: a second sign-in with no drop in
            // between adds no outcome.
            if (connection_ != agent::ConnectionState::kReady) {
                connection_ = agent::ConnectionState::kReady;
                connection_pending_ = true;
            }
            // The subscription belonged to the old connection, so its id and channel are cleared.
            // The wish in watched_ stays, and watch_pending_ asks for it to be subscribed again.
            subscription_id_.reset();
            watched_channel_.reset();
            watch_pending_ = watched_.has_value();
            identity_wanted_ = true;
            // The waiting requests are moved out before the loop, so deferred_ is already empty
            // while they start, in the order they came.
            for (ServiceRequest& request : std::exchange(deferred_, {})) start_request(std::move(request));
            subscribe_watch();
        } else {
            // Any event that is neither a frame nor a sign-in counts as a lost connection. The
            // store keeps its rows, and later requests wait in deferred_.
            ready_ = false;
            mark_all_changed();
            if (connection_ != agent::ConnectionState::kDown) {
                connection_ = agent::ConnectionState::kDown;
                connection_pending_ = true;
            }
        }
    }
    commit_frames();
}

void AgentMachine::commit_frames() {
    const event_store::ChangeSet changed = store_.commit();
    for (const pipeline::CollectionSpec& spec : collections_) {
        // A collection whose tables this commit did not touch keeps its cached rows and raises no
        // flag.
        if (!spec.stale_after(changed)) continue;
        recompute(spec);
        // The rows name each subscription's channel, so a renamed channel moves the list too.
        if (spec.name == "session_list" || spec.name == "agent_channel_names") list_dirty_ = true;
        if (spec.name == "bt_states") bt_dirty_ = true;
    }
}

// The cache is chosen by the type of the rows, not by the collection's name. Two collections with
// the same row type would overwrite each other, so each needs a type of its own.
void AgentMachine::recompute(const pipeline::CollectionSpec& spec) {
    pipeline::CollectionRows rows = spec.compute(store_);
    if (auto* sessions = std::get_if<std::vector<event_store::SessionRow>>(&rows)) session_list_ = std::move(*sessions);
    else if (auto* names = std::get_if<ChannelNames>(&rows)) channel_names_ = std::move(*names);
    else if (auto* states = std::get_if<BtStates>(&rows)) bt_states_ = std::move(*states);
}

std::string_view AgentMachine::channel_name(const std::string& channel_id) const {
    // lower_bound finds the first id not less than the one sought, so equality has to be tested
    // afterwards. An unknown channel shows its id. The view points into the cached names or into
    // the argument, so copy it before either changes.
    const auto it = std::lower_bound(channel_names_.begin(), channel_names_.end(), channel_id,
                                     [](const auto& pair, const std::string& id) { return pair.first < id; });
    return it != channel_names_.end() && it->first == channel_id ? std::string_view(it->second)
                                                                 : std::string_view(channel_id);
}

void AgentMachine::mark_all_changed() {
    // Both are published at the next tick, even if the rows turn out the same.
    list_dirty_ = true;
    bt_dirty_ = true;
}

void AgentMachine::handle_request(ServiceRequest request) {
    // A watch is a standing wish rather than a single call, so it is taken even while the
    // connection is down; the sign-in branch picks it up from watched_. Other requests wait until
    // the machine is ready.
    if (auto* watch = std::get_if<ServiceRequest::Watch>(&request.value)) {
        set_watch(std::move(watch->session_id));
        return;
    }
    if (!ready_) {
        deferred_.push_back(std::move(request));
        return;
    }
    start_request(std::move(request));
}

void AgentMachine::start_request(ServiceRequest request) {
    std::visit(
        [&](auto& call) {
            using R = std::decay_t<decltype(call)>;
            if constexpr (std::is_same_v<R, ServiceRequest::SetPaused>) {
                start_rest(RestJobKind::kSetPaused, call.job,
                           session::RestRequest{.method = session::RestMethod::kPatch,
                                                .path = "/api/session/" + protocol::path_segment(call.session_id),
                                                .body = running_state_body(call.paused)});
                // start_rest has just raised rest_counter_, so it still names this job; no other
                // request may start in between. The job keeps the session and the state asked for,
                // which the general start_rest does not know.
                rest_jobs_[rest_counter_].session_id = call.session_id;
                rest_jobs_[rest_counter_].paused = call.paused;
            } else if constexpr (std::is_same_v<R, ServiceRequest::RemoveSession>) {
                remove_session(call.session_id, call.job);
            } else if constexpr (std::is_same_v<R, ServiceRequest::Deploy>) {
                start_rest(RestJobKind::kDeploy, call.job, deploy_request(call.request));
            } else if constexpr (std::is_same_v<R, ServiceRequest::FetchMemory>) {
                start_rest(RestJobKind::kMemory, call.job,
                           session::RestRequest{.path = "/api/session/" + protocol::path_segment(call.session_id) +
                                                        "/memory"});
            } else if constexpr (std::is_same_v<R, ServiceRequest::FetchPayload>) {
                start_rest(RestJobKind::kPayload, call.job,
                           session::RestRequest{.path = protocol::asset_payload_path(),
                                                .query_pairs = protocol::asset_payload_query(call.payload_uri)});
            } else {
                // handle_request takes watches itself and does not defer them; this branch
                // completes the visit.
                set_watch(std::move(call.session_id));
            }
        },
        request.value);
}

void AgentMachine::start_rest(RestJobKind kind, agent::JobId job, session::RestRequest request) {
    // The number ties the outgoing request to its entry in rest_jobs_. It is separate from the
    // caller's job id, which is stored inside the entry.
    const std::uint64_t number = ++rest_counter_;
    rest_jobs_[number] = RestJob{kind, job};
    rest_out_.push_back(RestOut{number, std::move(request)});
}

std::uint64_t AgentMachine::submit(protocol::ServiceCommand command) {
    // now_ is the time of the last tick, so tick must set it before it submits anything.
    return event_store::submit_command(pending_, command_counter_, std::move(command), ready_, now_, frames_out_);
}

bool AgentMachine::rest_job_of_kind(RestJobKind kind) const {
    return std::any_of(rest_jobs_.begin(), rest_jobs_.end(), [&](const auto& entry) { return entry.second.kind == kind; });
}

// Sets the clock first, since the steps below read now_, then starts due requests, settles jobs
// and publishes changes. Job outcomes are queued ahead of the connection and the list. The queue
// is handed over whole and left empty, so an outcome is reported once.
std::vector<agent::AgentOutcome> AgentMachine::tick(std::int64_t now) {
    now_ = now;
    if (ready_ && !agent_channel_subscribed_) {
        // Standing: the registry sends it again after every later sign-in.
        submit(protocol::subscribe_channel("agent", now));
        agent_channel_subscribed_ = true;
    }
    // At most one identity or grants request runs at a time. If one is under way, identity_wanted_
    // stays set and a later tick tries again.
    if (ready_ && identity_wanted_ && !rest_job_of_kind(RestJobKind::kIdentity) &&
        !rest_job_of_kind(RestJobKind::kGrants)) {
        identity_wanted_ = false;
        start_rest(RestJobKind::kIdentity, 0, session::RestRequest{.path = protocol::user_path(0)});
    }
    // New rows may bring the watched session's channel, so the watch is tried again. This has to
    // come before list_dirty_ is cleared below.
    if (list_dirty_) subscribe_watch();
    settle_lost_pauses();
    // Expiry runs before the outcomes are taken, so what it ends can be settled in the same tick.
    pending_.expire(now);
    for (event_store::CommandOutcome& outcome : pending_.take_outcomes()) {
        const auto job = socket_jobs_.find(outcome.job);
        // Commands without a job are passed over, such as the agent channel subscription above,
        // whose number is not kept.
        if (job == socket_jobs_.end()) continue;
        // The job is copied and erased before it is handled, so the handler does not lean on an
        // iterator into the map.
        const SocketJob taken = job->second;
        socket_jobs_.erase(job);
        on_socket_outcome(taken, outcome.reply);
    }
    if (connection_pending_) {
        connection_pending_ = false;
        pending_outcomes_.push_back({agent::AgentOutcome::Connection{connection_}});
    }
    if (list_dirty_) {
        list_dirty_ = false;
        pending_outcomes_.push_back({agent::AgentOutcome::List{list_rows()}});
    }
    if (bt_dirty_) {
        bt_dirty_ = false;
        publish_bt_state();
    }
    return std::exchange(pending_outcomes_, {});
}

// The earliest time at which a tick has something to settle: with a command due at 5000 and a lost
// pause at 4200 the answer is 4200. It is empty when nothing waits.
std::optional<std::int64_t> AgentMachine::next_deadline() const {
    std::optional<std::int64_t> next = pending_.next_deadline();
    for (const LostPause& lost : lost_pauses_)
        if (!next || lost.deadline < *next) next = lost.deadline;
    return next;
}

// Decides pauses and resumes whose REST reply was lost by looking at the session itself. Returning
// true removes the entry, and each removal adds one Done outcome, so a job ends once.
void AgentMachine::settle_lost_pauses() {
    std::erase_if(lost_pauses_, [&](LostPause& lost) {
        const event_store::SessionRow* row = store_.session.find(lost.session_id);
        // A missing row confirms nothing. A resume counts as shown in any state other than paused.
        const bool shows = row && (row->running_state == protocol::RunningState::kPaused) == lost.paused;
        if (shows) {
            log::info(kMachineLog, "[velmar-agent] {} of {}: the reply was lost; the session shows it -- done",
                      lost.paused ? "pause" : "resume", lost.session_id);
            pending_outcomes_.push_back({agent::AgentOutcome::Done{lost.job, agent::Success{}}});
            return true;
        }
        // The session's state arrives on the socket: the wait counts only while it is up.
        if (!ready_ || now_ < lost.deadline) return false;
        log::warn(kMachineLog, "[velmar-agent] {} of {}: not confirmed -- the reply was lost and the session does not show it",
                  lost.paused ? "pause" : "resume", lost.session_id);
        // The deadline itself is already too late: with a deadline of 10000, a tick at 9999 waits
        // and one at 10000 ends here. A session that shows the state is accepted above even after
        // the deadline.
        pending_outcomes_.push_back(
            {agent::AgentOutcome::Done{lost.job, agent::AgentFailure{agent::AgentFailure::NotConfirmed{}}}});
        return true;
    });
}

bool AgentMachine::session_visible(const event_store::SessionRow& row) const {
    // The user's own sessions show whatever readable_ says, once the identity is known. While
    // readable_ is unset nothing is hidden; once set, other sessions must be in it.
    if (row.user_id && identity_ && *row.user_id == *identity_) return true;
    return !readable_ || readable_->contains(row.agent_session_id);
}

std::vector<agent::AgentSession> AgentMachine::list_rows() const {
    // Channel names are resolved while the rows are built, which is why commit_frames marks the
    // list dirty when the names change.
    const auto subscriptions = [&](const std::vector<protocol::SubscriptionRecord>& records) {
        std::vector<agent::ChannelSubscription> out;
        out.reserve(records.size());
        for (const protocol::SubscriptionRecord& record : records)
            out.push_back({record.channel_id, std::string(channel_name(record.channel_id)), record.event_types,
                           record.filter});
        return out;
    };
    // "session_list" is in the pane's order already: by name, then by session id.
    std::vector<agent::AgentSession> rows;
    for (const event_store::SessionRow& record : session_list_) {
        // Sessions of other types stay in session_list_ but are left out of the published rows.
        if (record.session_type != protocol::SessionType::kAgentic || !session_visible(record)) continue;
        agent::AgentSession row;
        row.source_agent_version_id = unsigned_id(record.source_agent_version_id);
        row.session_configuration_version_id = unsigned_id(record.session_configuration_version_id);
        row.session_id = record.agent_session_id;
        row.display_name = record.name;
        row.description = record.description;
        row.parameters = record.parameters.entries;
        row.input_subscriptions = subscriptions(record.input_subscriptions);
        row.output_subscriptions = subscriptions(record.output_subscriptions);
        row.source_agent_name = record.source_agent_name;
        row.template_payload_uri = record.template_uri;
        row.input_channel_id = record.input_channel_id;
        row.output_channel_id = record.output_channel_id;
        // A blank prompt is left unset, so it reads as no prompt. One with text is kept as stored,
        // with its outer spaces.
        if (record.additional_prompt && !unicode::trim(*record.additional_prompt).empty())
            row.inline_prompt = record.additional_prompt;
        row.tools = record.allowed_tools;
        row.flow_control = record.flow_control;
        row.paused = record.running_state == protocol::RunningState::kPaused;
        // A session missing from these sets can be neither deleted nor operated, so both read
        // false until the sets are filled.
        row.deletable = deletable_.contains(row.session_id);
        row.operable = operable_.contains(row.session_id);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace velmar::velmar_agent
