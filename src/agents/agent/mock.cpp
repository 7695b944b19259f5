/*
 * Answers requests from data held in memory. Each request takes a job id, changes or reads the
 * state at once and queues its outcome in pending_; pump moves due outcomes to ready_, which
 * take_outcomes empties. Changes to the sessions only set list_changed_, and the next pump turns
 * that into one fresh list however many changes there were. Pump also drives tick, which walks the
 * watched session's node paths. The caller has to keep calling pump with the current time, or
 * nothing is delivered.
 */
#include "agents/agent/mock.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace velmar::agent {

AgentMock::AgentMock() { seed(); }

void AgentMock::add_template(MockTemplate added) {
    // Stores the text before `added` is moved from below. Payloads are keyed by template id and
    // templates by asset path, so replacing a template under a new id keeps the old payload
    // available to sessions that refer to it.
    payloads_[added.template_id] = added.text;
    std::erase_if(templates_, [&](const MockTemplate& held) { return held.asset_path == added.asset_path; });
    templates_.push_back(std::move(added));
}

// A session with the same id is replaced, and the new entry starts with cursor 0 and no last
// state, so its walk begins again at the first node.
void AgentMock::add_session(AgentSession row, json::Value memory, std::vector<std::string> node_paths) {
    std::erase_if(sessions_, [&](const MockAgentEntry& entry) { return entry.row.session_id == row.session_id; });
    sessions_.push_back(MockAgentEntry{std::move(row), std::move(node_paths), std::nullopt, std::move(memory), 0});
    list_changed_ = true;
}

// The pointer leads into sessions_ and is good only until add_session or hang_up changes that
// vector.
AgentMock::MockAgentEntry* AgentMock::find(const std::string& session_id) {
    const auto found = std::find_if(sessions_.begin(), sessions_.end(),
                                    [&](const MockAgentEntry& entry) { return entry.row.session_id == session_id; });
    return found == sessions_.end() ? nullptr : &*found;
}

JobId AgentMock::set_paused(const std::string& session_id, bool paused) {
    // The id is taken before the lookup, so a failed request also has a job to report under.
    const JobId job = jobs_++;
    MockAgentEntry* entry = find(session_id);
    if (entry == nullptr) {
        answer({AgentOutcome::Done{job, AgentFailure{AgentFailure::NotFound{}}}});
        return job;
    }
    entry->row.paused = paused;
    list_changed_ = true;
    answer({AgentOutcome::Done{job, Success{}}});
    return job;
}

JobId AgentMock::hang_up(const std::string& session_id) {
    const JobId job = jobs_++;
    const std::size_t removed =
        std::erase_if(sessions_, [&](const MockAgentEntry& entry) { return entry.row.session_id == session_id; });
    if (removed == 0) {
        answer({AgentOutcome::Done{job, AgentFailure{AgentFailure::NotFound{}}}});
        return job;
    }
    // Stops the simulated walk of a session that is gone, and lets a later watch of the same id
    // count as a change.
    if (watched_ == session_id) watched_.reset();
    list_changed_ = true;
    answer({AgentOutcome::Done{job, Success{}}});
    return job;
}

JobId AgentMock::deploy(const DeployRequest& request) {
    const JobId job = jobs_++;
    const auto found = std::find_if(templates_.begin(), templates_.end(),
                                    [&](const MockTemplate& held) { return held.asset_path == request.agent_name; });
    if (found == templates_.end()) {
        answer({AgentOutcome::Deployed{job, AgentFailure::message(fmt::format("Agent asset '{}' not found", request.agent_name))}});
        return job;
    }
    // Compares the source name alone, so a paused session of the same agent also blocks a second
    // deployment.
    const bool running = std::any_of(sessions_.begin(), sessions_.end(), [&](const MockAgentEntry& entry) {
        return entry.row.source_agent_name == found->asset_path;
    });
    if (!request.allow_multiple && running) {
        answer({AgentOutcome::Deployed{
            job, AgentFailure::message(fmt::format(
                     "Agent '{}' is already deployed and running; deploy again with allowMultiple=true", found->asset_path))}});
        return job;
    }
    AgentSession row;
    // Counts up from 100, clear of the seeded ids "session:1" to "session:6".
    row.session_id = fmt::format("session:{}", next_session_++);
    row.display_name = request.session_name;
    row.description = request.description;
    row.parameters = {{"clearHistoryOnInput", "true"}};
    row.source_agent_name = found->asset_path;
    row.source_agent_version_id = 1;
    row.template_payload_uri = found->template_id;
    row.input_channel_id = request.session_name + ".in";
    row.output_channel_id = request.session_name + ".out";
    row.deletable = true;
    row.operable = true;
    // Copied because the row is moved into add_session before the answer needs the id.
    const std::string id = row.session_id;
    // The memory starts as an empty object, which flatten_memory shows as kEmptyMemoryText.
    add_session(std::move(row), json::Value(json::Object{}), found->node_paths);
    answer({AgentOutcome::Deployed{job, id}});
    return job;
}

JobId AgentMock::fetch_memory(const std::string& session_id) {
    const JobId job = jobs_++;
    if (const MockAgentEntry* entry = find(session_id))
        answer({AgentOutcome::Memory{job, entry->memory}});
    else
        answer({AgentOutcome::Memory{job, AgentFailure{AgentFailure::NotFound{}}}});
    return job;
}

// The URI is a template id: add_template files the text under it, and deploy writes it to the
// row's template_payload_uri.
JobId AgentMock::fetch_payload(const std::string& payload_uri) {
    const JobId job = jobs_++;
    if (const auto found = payloads_.find(payload_uri); found != payloads_.end())
        answer({AgentOutcome::Payload{job, found->second}});
    else
        answer({AgentOutcome::Payload{job, AgentFailure{AgentFailure::NotFound{}}}});
    return job;
}

void AgentMock::watch(const std::optional<std::string>& session_id) {
    // Watching the same session again must not restart the tick timer, or frequent calls would
    // hold the walk still.
    if (session_id == watched_) return;
    watched_ = session_id;
    // The first step comes a full period after watching starts.
    last_tick_ = now_;
    if (!watched_) return;
    // Show at once where the tree stood when this session was last watched.
    if (const MockAgentEntry* entry = find(*watched_); entry != nullptr && entry->last_state) answer({*entry->last_state});
}

void AgentMock::pump(std::uint64_t now_ms) {
    // Set first, since tick stamps its outcomes with it and watch starts its timer from it.
    now_ = now_ms;
    if (!connection_announced_) {
        connection_announced_ = true;
        ready_.push_back({AgentOutcome::Connection{ConnectionState::kReady}});
    }
    // Runs before the pending answers are sorted out, so with a delay of 1 the list leaves in this
    // same pump, after the Done or Deployed answer queued earlier.
    if (list_changed_) {
        list_changed_ = false;
        std::vector<AgentSession> rows;
        rows.reserve(sessions_.size());
        for (const MockAgentEntry& entry : sessions_) rows.push_back(entry.row);
        sort_session_rows(rows);
        answer({AgentOutcome::List{std::move(rows)}});
    }
    std::vector<std::pair<std::uint32_t, AgentOutcome>> waiting;
    for (auto& [pumps, outcome] : pending_) {
        // An answer queued with 3 would be kept as 2, then as 1, and go out on the third pump.
        // Order is kept among those released together.
        if (pumps >= 2)
            waiting.emplace_back(pumps - 1, std::move(outcome));
        else
            ready_.push_back(std::move(outcome));
    }
    pending_ = std::move(waiting);
    // The now_ms >= last_tick_ test keeps the unsigned subtraction from wrapping if the clock
    // steps back. A long gap gives one tick, not several: with period 1500 and last tick 1000, a
    // pump at 5500 ticks once and the next is due at 7000.
    if (tick_period_ && watched_ && now_ms >= last_tick_ && now_ms - last_tick_ >= *tick_period_) {
        last_tick_ = now_ms;
        tick();
    }
}

// Needs watched_ to be set, which pump checks. Its outcomes go straight to ready_, so they do not
// make is_busy true.
void AgentMock::tick() {
    MockAgentEntry* entry = find(*watched_);
    if (entry == nullptr || entry->node_paths.empty()) return;
    const std::size_t count = entry->node_paths.size();
    const std::string node = entry->node_paths[entry->cursor % count];
    ++entry->cursor;
    // Tested after the increment, so only the last node of a round reports success: with 6 nodes,
    // cursor 5 picks the last one, becomes 6, and 6 % 6 is 0.
    const NodeStatus status = entry->cursor % count == 0 ? NodeStatus::kSuccess : NodeStatus::kRunning;
    const AgentOutcome::BtState state{entry->row.session_id, node, now_, static_cast<std::uint8_t>(status)};
    entry->last_state = state;
    ready_.push_back({state});
    // Makes the event id unique even when two ticks carry the same time; AgentEventLog would
    // otherwise replace the earlier event.
    const JobId sequence = jobs_++;
    ready_.push_back({AgentOutcome::Event{
        entry->row.session_id,
        AgentEvent{fmt::format("mock-tick-{}-{}", sequence, now_), "BtNode",
                   fmt::format("{} \u00b7 {}", node, node_status_name(status)), static_cast<std::int64_t>(now_), true}}});
}

}  // namespace velmar::agent
