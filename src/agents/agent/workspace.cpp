/*
 * Keeps the client's picture of the agent sessions and turns user actions into backend requests.
 * Actions change the shown state at once and queue a request; a sync sends the queue, pumps the
 * backend and applies the answers. Each sent request's job id leads its answer back to what was
 * asked, and answers nobody waits for any more are counted as stale and dropped. Templates and
 * memory take a further step: the raw answer becomes a preparation that the caller runs elsewhere
 * and hands back. Counters are bumped for each part that changed, so a view can tell what to
 * redraw.
 */
#include "agents/agent/workspace.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace velmar::agent {

// Gives a fragment without capital or full stop, since callers put it after a colon inside a
// longer notice. The last branch takes every remaining kind, so a new kind of failure would read
// as an unreachable server until it gets a branch of its own.
std::string describe_agent_error(const AgentFailure& failure) {
    return std::visit(
        [](const auto& reason) -> std::string {
            using R = std::decay_t<decltype(reason)>;
            if constexpr (std::is_same_v<R, AgentFailure::NotFound>) return "no longer there";
            else if constexpr (std::is_same_v<R, AgentFailure::NotAuthorised>) return "not authorised";
            else if constexpr (std::is_same_v<R, AgentFailure::Message>) return reason.text;
            else if constexpr (std::is_same_v<R, AgentFailure::NotConfirmed>) return "no reply from the server";
            else return "the server could not be reached";
        },
        failure.value);
}

// Works on its argument alone and touches no workspace member, so it can run on another thread.
// The job id travels with the result, because apply_prep needs it to decide whether the result is
// still wanted.
PrepResult run_prep(PrepJob job) {
    if (auto* memory = std::get_if<MemoryPrep>(&job)) return MemoryPrepResult{memory->job, flatten_memory(memory->document)};
    auto& prep = std::get<TemplatePrep>(job);
    auto parsed = treechart::TreeChartTemplate::parse(prep.payload);
    // A parse failure is a normal result here: text in the result means failed, a shared pointer
    // means parsed, and apply_prep tells them apart by type.
    if (!parsed) return TemplatePrepResult{prep.job, parsed.error().display()};
    return TemplatePrepResult{prep.job, std::make_shared<const treechart::TreeChartTemplate>(std::move(*parsed))};
}

// The pointer leads into rows_ and is good only until the next list outcome replaces them. An
// unknown id gives null, which callers use to ignore actions on sessions that have gone.
const AgentSession* AgentWorkspace::row_of(const std::string& session_id) const {
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [&](const AgentSession& row) { return row.session_id == session_id; });
    return found == rows_.end() ? nullptr : &*found;
}

// A state the user asked for hides the one in the list until the override is dropped. At most one
// override per session exists, as set_paused removes the old one first, so the first match
// decides.
bool AgentWorkspace::shown_paused(const AgentSession& row) const {
    for (const PauseOverride& held : overrides_)
        if (held.session_id == row.session_id) return held.paused;
    return row.paused;
}

void AgentWorkspace::add_notice(std::string text) {
    // One per failed action the user took; each stays until dismissed.
    notices_.push_back(std::move(text));
    bump(counters_.notices);
}

// Requests go out before the pump, so a backend that answers at its next pump can answer within
// the same sync. The result compares the generation from the start of this call with the end, so
// changes made by user actions between two syncs are not part of it.
bool AgentWorkspace::sync(AgentBackend& backend, std::uint64_t now_ms) {
    const std::uint64_t generation = counters_.generation;
    last_sync_ = now_ms;
    // The queue is emptied before sending. Requests that applying an outcome adds, such as the
    // launch after a removal, therefore wait in the fresh queue for the next sync.
    for (AgentRequest& request : std::exchange(requests_, {})) send(backend, std::move(request));
    backend.pump(now_ms);
    bool events_inserted = false;
    for (AgentOutcome& outcome : backend.take_outcomes()) apply(std::move(outcome), events_inserted);
    // The view is copied once per batch instead of once per event. The second test is needed
    // because a list in the same batch may have cleared the selection, and with it watched_, after
    // an event went in.
    if (events_inserted && watched_) {
        event_view_ = event_log_.events_of(*watched_);
        bump(counters_.events);
    }
    return counters_.generation != generation;
}

// Hands one request to the backend and files the returned job id. Outcomes are taken after all
// sends, so each id is on file before its answer is looked at.
void AgentWorkspace::send(AgentBackend& backend, AgentRequest request) {
    std::visit(
        [&](auto& call) {
            using R = std::decay_t<decltype(call)>;
            if constexpr (std::is_same_v<R, AgentRequest::Watch>) {
                backend.watch(call.session_id);
            } else if constexpr (std::is_same_v<R, AgentRequest::FetchPayload>) {
                const JobId job = backend.fetch_payload(call.uri);
                // Holds the newest fetch alone. An answer to an earlier one no longer matches and
                // is counted as stale.
                template_fetch_ = job;
                jobs_[job] = PendingOp{PendingOp::Payload{}};
            } else if constexpr (std::is_same_v<R, AgentRequest::FetchMemory>) {
                const JobId job = backend.fetch_memory(call.session_id);
                memory_fetch_ = job;
                jobs_[job] = PendingOp{PendingOp::Memory{}};
            } else if constexpr (std::is_same_v<R, AgentRequest::SetPaused>) {
                const JobId job = backend.set_paused(call.session_id, call.paused);
                // A pause and a resume of one session can wait side by side, so the session id
                // alone would not tell them apart; the wanted state picks the right entry.
                const auto pending = std::find_if(pending_pauses_.begin(), pending_pauses_.end(), [&](const PendingPause& p) {
                    return p.session_id == call.session_id && p.paused == call.paused;
                });
                // Leaves the lambda after the request has already gone out. The job is then not on
                // file, and apply_done will count its answer as stale.
                if (pending == pending_pauses_.end()) return;
                jobs_[job] = PendingOp{PendingOp::Pause{pending->session_id, pending->display_name, pending->paused}};
                pending_pauses_.erase(pending);
            } else if constexpr (std::is_same_v<R, AgentRequest::HangUp>) {
                const JobId job = backend.hang_up(call.session_id);
                // Takes the oldest entry for the session. Entries and requests are added in the
                // same order, so a remove followed by a restart of one session keeps its launch
                // with the second request.
                const auto pending = std::find_if(pending_removals_.begin(), pending_removals_.end(),
                                                  [&](const PendingRemoval& p) { return p.session_id == call.session_id; });
                if (pending == pending_removals_.end()) return;
                jobs_[job] = PendingOp{PendingOp::Remove{pending->display_name, std::move(pending->redeploy)}};
                pending_removals_.erase(pending);
            } else {
                const JobId job = backend.deploy(call.request);
                // Keeps both names because the answer carries just a job id, and the notice about
                // a failed relaunch has to name the session and the asset.
                jobs_[job] = PendingOp{PendingOp::Relaunch{call.request.session_name, call.request.agent_name}};
            }
        },
        request.value);
}

void AgentWorkspace::apply(AgentOutcome outcome, bool& events_inserted) {
    using O = AgentOutcome;
    if (auto* list = std::get_if<O::List>(&outcome.value)) {
        rows_ = std::move(list->sessions);
        // An override has done its work once the list shows the same state. While they differ it
        // stays, so a list from before the change does not make the agent flicker back. One whose
        // session is missing from the list is kept as well.
        std::erase_if(overrides_, [&](const PauseOverride& held) {
            const AgentSession* row = row_of(held.session_id);
            return row != nullptr && row->paused == held.paused;
        });
        // The details of a session that has left the list cannot stay open. This must follow the
        // replacement of rows_, and the watch request it queues goes out with the next sync.
        if (selection_ && row_of(*selection_) == nullptr) select(std::nullopt);
        bump(counters_.list);
    } else if (auto* done = std::get_if<O::Done>(&outcome.value)) {
        apply_done(done->job, done->result);
    } else if (auto* deployed = std::get_if<O::Deployed>(&outcome.value)) {
        const auto job = jobs_.find(deployed->job);
        if (job == jobs_.end() || !std::holds_alternative<PendingOp::Relaunch>(job->second.value)) {
            // An id filed for another kind of request is dropped too, as its one answer has now
            // come.
            if (job != jobs_.end()) jobs_.erase(job);
            ++stale_;
            return;
        }
        // A copy, because erasing the job destroys the entry and the notice still needs the names.
        const PendingOp::Relaunch relaunch = std::get<PendingOp::Relaunch>(job->second.value);
        jobs_.erase(job);
        if (const auto* failure = std::get_if<AgentFailure>(&deployed->result))
            add_notice(fmt::format("Stopped '{}' but couldn't relaunch from '{}'.\n{}", relaunch.session_name,
                                   relaunch.agent_name, describe_agent_error(*failure)));
    } else if (auto* memory = std::get_if<O::Memory>(&outcome.value)) {
        jobs_.erase(memory->job);
        // An empty memory_fetch_ also differs from any job id, so an answer that comes after a
        // cancel ends here. Without this test, the memory of the session selected before could
        // show under the new one.
        if (memory_fetch_ != memory->job) {
            ++stale_;
            return;
        }
        if (const auto* failure = std::get_if<AgentFailure>(&memory->result)) {
            memory_fetch_.reset();
            memory_ = {MemoryState::Failed{fmt::format("Could not load memory: {}", describe_agent_error(*failure))}};
        } else {
            // memory_fetch_ stays set while the preparation runs, since apply_prep compares
            // against it. The failure branch resets it, because nothing more will follow.
            queue_prep(MemoryPrep{memory->job, std::move(std::get<json::Value>(memory->result))}, PrepKind::kMemory);
            memory_ = {MemoryState::Loading{}};
        }
        bump(counters_.memory);
    } else if (auto* payload = std::get_if<O::Payload>(&outcome.value)) {
        jobs_.erase(payload->job);
        // Same rule as for memory: only the latest template fetch may change what is shown, and
        // its id stays set until the preparation is applied.
        if (template_fetch_ != payload->job) {
            ++stale_;
            return;
        }
        if (const auto* failure = std::get_if<AgentFailure>(&payload->result)) {
            template_fetch_.reset();
            template_ = {TemplateState::Failed{fmt::format("Could not load the template: {}", describe_agent_error(*failure))}};
        } else {
            queue_prep(TemplatePrep{payload->job, std::move(std::get<std::string>(payload->result))}, PrepKind::kTemplate);
            template_ = {TemplateState::Loading{}};
        }
        bump(counters_.template_);
    } else if (auto* state = std::get_if<O::BtState>(&outcome.value)) {
        // Drops states still arriving for a session that is no longer watched. A tick on the same
        // node changes nothing shown, so it bumps no counter, even if its status differs.
        if (watched_ != state->session_id || node_path_ == state->node_path) return;
        node_path_ = std::move(state->node_path);
        bump(counters_.node_path);
    } else if (auto* connection = std::get_if<O::Connection>(&outcome.value)) {
        if (connection->state == connection_) return;
        connection_ = connection->state;
        bump(counters_.connection);
        // While the server is away no tick can correct the path, and the old one would look
        // current. Rows, memory and events stay as they were last known.
        if (connection_ == ConnectionState::kDown && node_path_) {
            node_path_.reset();
            bump(counters_.node_path);
        }
    } else if (auto* event = std::get_if<O::Event>(&outcome.value)) {
        if (watched_ != event->session_id) return;
        event_log_.insert(event->session_id, std::move(event->event));
        events_inserted = true;
    }
}

// Pauses and removals share this kind of answer, which does not say what was asked, so the job on
// file decides. An id not on file was cancelled or never recorded.
void AgentWorkspace::apply_done(JobId job_id, const AgentResult<Success>& result) {
    const auto job = jobs_.find(job_id);
    if (job == jobs_.end()) {
        ++stale_;
        return;
    }
    // Moved out before the erase, which would destroy it while the branches below still read it.
    PendingOp op = std::move(job->second);
    jobs_.erase(job);
    const auto* failure = std::get_if<AgentFailure>(&result);
    if (auto* pause = std::get_if<PendingOp::Pause>(&op.value)) {
        const auto first = std::find_if(overrides_.begin(), overrides_.end(),
                                        [&](const PauseOverride& held) { return held.session_id == pause->session_id; });
        // A newer contrary request keeps its override until its own answer.
        if (failure != nullptr || (first != overrides_.end() && first->paused == pause->paused))
            std::erase_if(overrides_, [&](const PauseOverride& held) { return held.session_id == pause->session_id; });
        bump(counters_.list);
        // Has its own wording because the request may have reached the server and still take
        // effect, so calling it failed could be untrue.
        if (failure != nullptr && std::holds_alternative<AgentFailure::NotConfirmed>(failure->value))
            add_notice(fmt::format("{} '{}' is not confirmed: no reply from the server, and the agent's state does not "
                                   "show it yet",
                                   pause->paused ? "Pausing" : "Resuming", pause->display_name));
        else if (failure != nullptr)
            add_notice(fmt::format("Failed to {} '{}': {}", pause->paused ? "pause" : "resume", pause->display_name,
                                   describe_agent_error(*failure)));
    } else if (auto* removal = std::get_if<PendingOp::Remove>(&op.value)) {
        // A relaunch waits for a removal the server confirmed: two copies of one agent would run.
        if (failure != nullptr) {
            add_notice(fmt::format("Failed to remove session '{}': {}", removal->display_name,
                                   describe_agent_error(*failure)));
        } else if (removal->redeploy) {
            // Queued while outcomes are being applied, so it is sent with the next sync. A failed
            // removal never gets here, and its stored launch is dropped with op.
            requests_.push_back({AgentRequest::Deploy{std::move(*removal->redeploy)}});
            bump(counters_.list);
        }
    } else {
        ++stale_;
    }
}

// Selecting the same session again returns early, so it does not reload anything; refresh_memory
// is the way to fetch memory anew. Everything that belongs to the old selection is cleared before
// anything new is queued.
void AgentWorkspace::select(std::optional<std::string> session_id) {
    if (session_id == selection_) return;
    selection_ = std::move(session_id);
    template_ = {TemplateState::NotRecorded{}};
    memory_ = {MemoryState::Idle{}};
    node_path_.reset();
    event_view_.clear();
    cancel_fetch(PrepKind::kTemplate);
    cancel_fetch(PrepKind::kMemory);
    // Has to come before the requests below are added, or it would remove the new session's
    // fetches along with the old ones.
    drop_queued_fetches(true, true);
    // Set at once instead of when the backend gets the request, so events and states of the old
    // session are refused from here on.
    watched_ = selection_;
    requests_.push_back({AgentRequest::Watch{selection_}});
    if (selection_) {
        // Without a recorded template address the state stays at not recorded and no fetch is
        // made. Memory is fetched in either case, as it needs the session id alone.
        if (const AgentSession* row = row_of(*selection_); row != nullptr && row->template_payload_uri) {
            template_ = {TemplateState::Loading{}};
            requests_.push_back({AgentRequest::FetchPayload{*row->template_payload_uri}});
        }
        memory_ = {MemoryState::Loading{}};
        requests_.push_back({AgentRequest::FetchMemory{*selection_}});
    }
    bump(counters_.selection);
    bump(counters_.template_);
    bump(counters_.node_path);
    bump(counters_.memory);
    bump(counters_.events);
}

// Reaches just the requests that are not sent yet; cancel_fetch deals with those already on their
// way. Pauses, removals and launches in the queue are never touched.
void AgentWorkspace::drop_queued_fetches(bool payloads, bool memory) {
    std::erase_if(requests_, [&](const AgentRequest& request) {
        return (payloads && std::holds_alternative<AgentRequest::FetchPayload>(request.value)) ||
               (memory && std::holds_alternative<AgentRequest::FetchMemory>(request.value));
    });
}

// Follows one kind of fetch through its stages: sent and unanswered, awaited as a preparation, and
// queued for a worker. A job a worker has already taken cannot be recalled, but with its awaited
// entry gone apply_prep will refuse the result.
void AgentWorkspace::cancel_fetch(PrepKind kind) {
    std::optional<JobId>& fetch = kind == PrepKind::kTemplate ? template_fetch_ : memory_fetch_;
    if (fetch) jobs_.erase(*std::exchange(fetch, std::nullopt));
    std::vector<JobId> cancelled;
    std::erase_if(awaited_preps_, [&](const auto& awaited) {
        if (awaited.second != kind) return false;
        cancelled.push_back(awaited.first);
        return true;
    });
    // The queue mixes both kinds, so entries are picked by the ids collected above; cancelling
    // memory leaves a waiting template job in place.
    std::erase_if(prep_queue_, [&](const PrepJob& job) {
        const JobId id = std::visit([](const auto& prep) { return prep.job; }, job);
        return std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end();
    });
    for (const JobId id : cancelled) jobs_.erase(id);
}

// The override makes the new state show before the server has answered. Removing the old one first
// keeps a single override per session, so the latest wish counts, while each request is still sent
// in turn.
void AgentWorkspace::set_paused(const std::string& session_id, bool paused) {
    const AgentSession* row = row_of(session_id);
    if (row == nullptr) return;
    std::erase_if(overrides_, [&](const PauseOverride& held) { return held.session_id == session_id; });
    overrides_.push_back({session_id, paused});
    pending_pauses_.push_back({session_id, row->display_name, paused});
    requests_.push_back({AgentRequest::SetPaused{session_id, paused}});
    bump(counters_.list);
}

void AgentWorkspace::remove(const std::string& session_id) {
    const AgentSession* row = row_of(session_id);
    if (row == nullptr) return;
    // The name is copied now because the row may have left the list by the time a failure has to
    // be reported. The empty last field marks a plain removal with no launch to follow.
    pending_removals_.push_back({session_id, row->display_name, std::nullopt});
    requests_.push_back({AgentRequest::HangUp{session_id}});
    bump(counters_.list);
}

// A restart is a removal that carries a launch with it; apply_done queues the launch once the
// removal has succeeded.
void AgentWorkspace::restart(const std::string& session_id) {
    const AgentSession* row = row_of(session_id);
    if (row == nullptr) return;
    // Checked before anything is queued: without an asset to launch from, the removal would end
    // the agent for good.
    if (!row->source_agent_name) {
        add_notice(fmt::format("Cannot restart '{}': it records no source agent asset.", row->display_name));
        return;
    }
    // Built now from the row, which will be gone once the removal is confirmed. The final true
    // allows several sessions of one asset, so another one still running does not block the
    // relaunch.
    DeployRequest redeploy{*row->source_agent_name, row->display_name,
                           fmt::format("Restarted from '{}'.", *row->source_agent_name), true};
    pending_removals_.push_back({session_id, row->display_name, std::move(redeploy)});
    requests_.push_back({AgentRequest::HangUp{session_id}});
    bump(counters_.list);
}

// Asking twice before a sync leaves one fetch, since the earlier one is dropped from the queue;
// one already sent is cancelled and its answer will count as stale. The template is left as it is.
void AgentWorkspace::refresh_memory() {
    if (!selection_) return;
    memory_ = {MemoryState::Loading{}};
    cancel_fetch(PrepKind::kMemory);
    drop_queued_fetches(false, true);
    requests_.push_back({AgentRequest::FetchMemory{*selection_}});
    bump(counters_.memory);
}

void AgentWorkspace::dismiss_notice(std::size_t index) {
    // The list may have become shorter since the view was drawn, so an index past the end is
    // ignored.
    if (index >= notices_.size()) return;
    notices_.erase(notices_.begin() + static_cast<std::ptrdiff_t>(index));
    bump(counters_.notices);
}

void AgentWorkspace::queue_prep(PrepJob job, PrepKind kind) {
    // Keeps one awaited job per kind. An older job may still be run, but its result no longer
    // finds its entry and is refused.
    std::erase_if(awaited_preps_, [&](const auto& awaited) { return awaited.second == kind; });
    awaited_preps_.emplace_back(std::visit([](const auto& prep) { return prep.job; }, job), kind);
    prep_queue_.push_back(std::move(job));
}

// Takes a result back on the workspace's side and returns true only if it changed what is shown.
// The result must be both awaited and from the current fetch; a cancel clears both marks, so late
// work cannot overwrite a newer selection.
bool AgentWorkspace::apply_prep(PrepResult result) {
    const bool is_template = std::holds_alternative<TemplatePrepResult>(result);
    const JobId job = std::visit([](const auto& prep) { return prep.job; }, result);
    const PrepKind kind = is_template ? PrepKind::kTemplate : PrepKind::kMemory;
    const auto awaited = std::find(awaited_preps_.begin(), awaited_preps_.end(), std::pair{job, kind});
    const bool was_awaited = awaited != awaited_preps_.end();
    if (was_awaited) awaited_preps_.erase(awaited);
    jobs_.erase(job);
    std::optional<JobId>& fetch = is_template ? template_fetch_ : memory_fetch_;
    if (!was_awaited || fetch != job) {
        ++stale_;
        return false;
    }
    // The fetch ends here and not when the raw answer came, so it could be cancelled during the
    // whole preparation.
    fetch.reset();
    if (is_template) {
        auto& parsed = std::get<TemplatePrepResult>(result).result;
        if (auto* text = std::get_if<std::string>(&parsed))
            template_ = {TemplateState::Failed{std::move(*text)}};
        else
            template_ = {TemplateState::Ready{std::get<std::shared_ptr<const treechart::TreeChartTemplate>>(parsed)}};
        bump(counters_.template_);
    } else {
        memory_ = {MemoryState::Ready{std::move(std::get<MemoryPrepResult>(result).entries)}};
        bump(counters_.memory);
    }
    return true;
}

}  // namespace velmar::agent
