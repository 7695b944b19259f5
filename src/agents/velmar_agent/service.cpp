/*
 * Runs the machine in spawned pump jobs and carries data into and out of it. Backend calls and
 * session events are put in queues under small locks and set a dirty flag, which pump turns into a
 * job. A job holds the main lock while it feeds in events, then requests, then REST replies, ticks
 * the machine and sends what it produced. Outcomes and lane changes wait in lists until taken, and
 * the wake hook signals them. The pool's REST ids map to the machine's job numbers in rest_map_,
 * used only under the main lock.
 */
#include "agents/velmar_agent/service.hpp"

#include <chrono>
#include <exception>

#include <fmt/format.h>

#include "base/json/document.hpp"
#include "base/log.hpp"
#include "base/panic.hpp"

namespace velmar::velmar_agent {
namespace {

constexpr std::string_view kServiceLog = "velmar_agent";
// Compared with the time spent queued, not the whole trip: 999 ms queued logs as info and 1000 ms
// as slow, however long the wire took.
constexpr std::uint32_t kSlowReplyMs = 1000;

std::int64_t clock_now_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    VELMAR_ASSERT(since.count() >= 0, "clock before 1970");
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

// Failure must be ruled out first and binary second, because the last line takes a text reply for
// granted and std::get throws on anything else.
std::string describe(const session::RestReply& reply) {
    if (reply.failed()) return "failed";
    if (const auto* binary = std::get_if<session::RestReply::Binary>(&reply.value))
        return fmt::format("{} (binary)", binary->status);
    return fmt::format("{}", std::get<session::RestReply::Reply>(reply.value).status);
}

// The answer a request gets when the pump job that took it failed before handling it.
std::optional<agent::AgentOutcome> lost_answer(const ServiceRequest& request) {
    using Outcome = agent::AgentOutcome;
    const agent::AgentFailure failure = agent::AgentFailure::message("the agent service failed while handling the request");
    // Reads only the job id, because the request that failed was already moved from: its strings
    // may be empty, but the number and the active alternative survive. A watch has no job, so it
    // gets no answer.
    return std::visit(
        [&](const auto& call) -> std::optional<Outcome> {
            using R = std::decay_t<decltype(call)>;
            if constexpr (std::is_same_v<R, ServiceRequest::SetPaused> || std::is_same_v<R, ServiceRequest::RemoveSession>)
                return Outcome{Outcome::Done{call.job, failure}};
            else if constexpr (std::is_same_v<R, ServiceRequest::Deploy>)
                return Outcome{Outcome::Deployed{call.job, failure}};
            else if constexpr (std::is_same_v<R, ServiceRequest::FetchMemory>)
                return Outcome{Outcome::Memory{call.job, failure}};
            else if constexpr (std::is_same_v<R, ServiceRequest::FetchPayload>)
                return Outcome{Outcome::Payload{call.job, failure}};
            else
                return std::nullopt;
        },
        request.value);
}

}  // namespace

AgentService::AgentService(Private, session::SessionRef session, session::RestPool pool, PumpSpawn spawn,
                           session::WakeHook wake)
    : session_(std::move(session)), spawn_(std::move(spawn)), wake_(std::move(wake)), pool_(std::move(pool)) {}

std::shared_ptr<AgentService> AgentService::create(session::SessionRef session, session::RestPool pool, PumpSpawn spawn,
                                                   session::WakeHook wake) {
    auto service = std::make_shared<AgentService>(Private{}, std::move(session), std::move(pool), std::move(spawn),
                                                  std::move(wake));
    // Set after construction because a weak pointer needs the finished shared owner. The service
    // holds the pool, so a strong pointer in the pool's hook could keep the service alive for
    // good.
    service->pool_.set_notify([weak = std::weak_ptr<AgentService>(service)] {
        if (auto alive = weak.lock()) alive->schedule();
    });
    return service;
}

// The flag is set after the push: set earlier, it could be cleared by a pump whose job ran before
// the request was there, leaving the request waiting for the next change. The returned 0 is no job
// id; callers draw their own from jobs_.
agent::JobId AgentService::queue(ServiceRequest request) {
    {
        std::lock_guard lock(request_lock_);
        requests_.push_back(std::move(request));
    }
    dirty_.store(true);
    return 0;
}

agent::JobId AgentService::set_paused(const std::string& session_id, bool paused) {
    const agent::JobId job = jobs_.fetch_add(1);
    queue({ServiceRequest::SetPaused{session_id, job, paused}});
    return job;
}

agent::JobId AgentService::hang_up(const std::string& session_id) {
    const agent::JobId job = jobs_.fetch_add(1);
    queue({ServiceRequest::RemoveSession{session_id, job}});
    return job;
}

agent::JobId AgentService::deploy(const agent::DeployRequest& request) {
    const agent::JobId job = jobs_.fetch_add(1);
    queue({ServiceRequest::Deploy{request, job}});
    return job;
}

agent::JobId AgentService::fetch_memory(const std::string& session_id) {
    const agent::JobId job = jobs_.fetch_add(1);
    queue({ServiceRequest::FetchMemory{session_id, job}});
    return job;
}

agent::JobId AgentService::fetch_payload(const std::string& payload_uri) {
    const agent::JobId job = jobs_.fetch_add(1);
    queue({ServiceRequest::FetchPayload{payload_uri, job}});
    return job;
}

void AgentService::watch(const std::optional<std::string>& session_id) { queue({ServiceRequest::Watch{session_id}}); }

// Clears the flag before scheduling, so input that arrives from here on sets it again and gets
// another job. Many changes between two calls cost one job.
void AgentService::pump(std::uint64_t) {
    if (dirty_.exchange(false)) schedule();
}

// Must be called to empty the list: run_pump signals new outcomes only when it finds the list
// empty, apart from a changed due time.
std::vector<agent::AgentOutcome> AgentService::take_outcomes() {
    std::lock_guard lock(outcome_lock_);
    return std::exchange(outcomes_, {});
}

// Takes only the inbound lock, so the caller does not wait for a pump job that holds the main
// lock.
void AgentService::ingest(const session::SessionEvent& event) {
    {
        std::lock_guard lock(inbound_lock_);
        inbound_.push_back(event);
    }
    dirty_.store(true);
}

std::vector<LaneChange> AgentService::take_updates() {
    std::lock_guard lock(update_lock_);
    return std::exchange(updates_, {});
}

std::optional<std::int64_t> AgentService::due_time() const {
    const std::int64_t due = due_.load();
    if (due == kNoDue) return std::nullopt;
    return due;
}

// Schedules even when nothing is queued, so that a deadline can be served by tick. Clearing the
// flag first saves the next pump from scheduling a second job for the same input.
void AgentService::wake() {
    dirty_.store(false);
    schedule();
}

// The job owns a strong reference, so the service outlives it. Jobs may overlap, and the main lock
// in run_pump puts them in turn.
void AgentService::schedule() {
    spawn_([self = shared_from_this()] { self->run_pump(); });
}

// Starts at the request that threw, which counts as unanswered. With three requests and a throw in
// the second, from is 1 and the last two are answered.
void AgentService::answer_lost(std::vector<ServiceRequest>& requests, std::size_t from) {
    std::vector<agent::AgentOutcome> answers;
    for (std::size_t index = from; index < requests.size(); ++index)
        if (auto answer = lost_answer(requests[index])) answers.push_back(std::move(*answer));
    if (answers.empty()) return;
    {
        std::lock_guard lock(outcome_lock_);
        for (agent::AgentOutcome& answer : answers) outcomes_.push_back(std::move(answer));
    }
    if (wake_) wake_();
}

void AgentService::run_pump() {
    const std::int64_t now = clock_now_ms();
    std::unique_lock main(main_lock_);
    // Comes before any input, because handling a reply can compute a deadline from this time.
    machine_.set_now(now);
    {
        std::vector<session::SessionEvent> batch;
        {
            std::lock_guard lock(inbound_lock_);
            batch = std::exchange(inbound_, {});
        }
        machine_.on_session_events(std::move(batch));
    }

    std::vector<ServiceRequest> requests;
    {
        std::lock_guard lock(request_lock_);
        requests = std::exchange(requests_, {});
    }
    std::size_t handled = 0;
    std::vector<session::RestCompletion> replies;
    std::size_t routed = 0;
    std::optional<std::uint64_t> routing;  // the machine's job number of the reply in hand
    try {
        // The counter moves on only after a call returns, so in the catch block it is the index of
        // the request that threw.
        for (; handled < requests.size(); ++handled) machine_.handle_request(std::move(requests[handled]));
        replies = pool_.take_replies();
        for (; routed < replies.size(); ++routed) {
            const auto mapped = rest_map_.find(replies[routed].id.value);
            if (mapped == rest_map_.end()) {
                log::warn(kServiceLog, "[velmar-agent] rest reply with no mapping; dropped");
                continue;
            }
            // Remembered before the mapping is erased: if routing throws, this is the only link
            // left from the reply to the machine's job.
            routing = mapped->second;
            rest_map_.erase(mapped);
            route_rest_reply(*routing, std::move(replies[routed]));
            routing.reset();
        }
    } catch (...) {
        // What this job took from the queues would otherwise never be answered: the requests
        // left in hand fail, and the replies left in hand reach the machine as failures.
        report_caught_panic(std::current_exception());
        // Another pump job may use the machine while the lock is released. The requests and
        // replies in hand are local to this job, and rest_map_ is read again only after relocking.
        main.unlock();
        answer_lost(requests, handled);
        main.lock();
        std::vector<std::uint64_t> lost;
        if (routing) lost.push_back(*routing);
        // If the third of four replies throws, routed is 2: its number comes from routing and the
        // fourth is looked up here. If a request threw, no replies were taken and nothing is
        // added.
        for (std::size_t index = routed + 1; index < replies.size(); ++index) {
            const auto mapped = rest_map_.find(replies[index].id.value);
            if (mapped == rest_map_.end()) continue;
            lost.push_back(mapped->second);
            rest_map_.erase(mapped);
        }
        // A second exception ends only this loop; the tick and the sending below still run.
        try {
            for (const std::uint64_t number : lost)
                machine_.on_rest_reply(number, session::RestReply{session::RestReply::Failed{"the agent service failed"}});
        } catch (...) {
            report_caught_panic(std::current_exception());
        }
    }

    std::vector<agent::AgentOutcome> outcomes = machine_.tick(now);

    if (std::vector<LaneChange> changes = machine_.take_lane_changes(); !changes.empty()) {
        {
            std::lock_guard lock(update_lock_);
            for (LaneChange& change : changes) updates_.push_back(std::move(change));
        }
        if (wake_) wake_();
    }

    for (protocol::OutboundFrame& frame : machine_.take_frames_out()) {
        auto value = json::Document::parse(frame.body);
        if (!value) {
            log::warn(kServiceLog, "[velmar-agent] unserialisable outbound {}: {}", frame.request_type, value.error().text());
            continue;
        }
        if (!session_.send(json::write(value->root())))
            log::info(kServiceLog, "[velmar-agent] transport refused {} (guard closed); dropped -- reissues on Ready",
                      frame.request_type);
    }

    for (RestOut& out : machine_.take_rest_out()) {
        // Asked for while the job is still registered. Without a decoder the reply comes back raw
        // and route_rest_reply decodes it on the pump.
        std::optional<session::FinishStep> decoder = machine_.decoder_for(out.number);
        const session::RestId id = decoder ? pool_.submit_with_finish(std::move(out.request), std::move(*decoder))
                                           : pool_.submit(std::move(out.request));
        // Writing this after the submit is in time even for an instant reply, since replies are
        // taken only under the main lock held here.
        rest_map_[id.value] = out.number;
    }

    in_flight_.store(machine_.in_flight(), std::memory_order_release);
    rest_in_flight_.store(machine_.rest_jobs_in_flight(), std::memory_order_release);
    socket_in_flight_.store(machine_.socket_jobs_in_flight(), std::memory_order_release);
    const std::int64_t due = machine_.next_deadline().value_or(kNoDue);
    // A deadline that appears, moves or goes away wakes the owner, so that it can read due_time
    // again.
    const bool due_changed = due_.exchange(due) != due;
    main.unlock();

    bool wake = due_changed;
    if (!outcomes.empty()) {
        std::lock_guard lock(outcome_lock_);
        // Checked before the new outcomes go in: if some are still waiting to be taken, their wake
        // was already given.
        wake |= outcomes_.empty();
        for (agent::AgentOutcome& outcome : outcomes) outcomes_.push_back(std::move(outcome));
    }
    if (wake && wake_) wake_();
}

void AgentService::route_rest_reply(std::uint64_t number, session::RestCompletion completion) {
    const std::string description = describe(completion.reply);
    if (completion.queued_ms < kSlowReplyMs)
        log::info(kServiceLog, "[velmar-agent] reply #{} ({}): queued {} ms | wire {} ms | decode {} ms", number, description,
                  completion.queued_ms, completion.wire_ms, completion.decode_ms);
    else
        log::warn(kServiceLog,
                  "[velmar-agent] SLOW reply #{} ({}): queued {} ms | wire {} ms | decode {} ms -- the pool is the wait",
                  number, description, completion.queued_ms, completion.wire_ms, completion.decode_ms);
    if (completion.payload) {
        // The payload gives null when it holds another type; the raw reply is then decoded below,
        // so the job still gets its result.
        if (DecodedReply* decoded = completion.payload.get<DecodedReply>()) {
            machine_.on_rest_decoded(number, std::move(*decoded));
            return;
        }
        log::warn(kServiceLog, "[velmar-agent] reply payload of an unexpected type; decoding inline");
    }
    machine_.on_rest_reply(number, completion.reply);
}

}  // namespace velmar::velmar_agent
