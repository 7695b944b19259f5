/*
 * Turns calls from the frame thread into queued commands and runs the job machine from scheduled
 * pump jobs. A request gets its job id at once and marks the service dirty; the next pump_if_dirty
 * schedules run_pump, which feeds the machine events, commands and REST replies, then sends what
 * it queued. Results go into lists that the frame thread takes. The machine and the REST id map
 * are touched only under machine_lock_, while each list shared with the frame thread has its own
 * lock, so queuing a request does not wait for a pump run.
 */
#include "agentdata/data_seam/service/seam_service.hpp"

#include <cassert>
#include <chrono>

#include "agentdata/data_seam/machine/finish_step.hpp"
#include "agentdata/data_seam/wire/tool_calls.hpp"
#include "base/json/document.hpp"
#include "base/log.hpp"

namespace velmar::data_seam {
namespace {

constexpr std::string_view kSeamServiceLog = "velmar_seam";

std::uint64_t wall_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    assert(ms >= 0 && "clock before 1970");
    return static_cast<std::uint64_t>(ms);
}

// A label for the reply log lines: the status alone for text, such as "200", "200 (binary)" for
// bytes, and "failed" when there was no HTTP answer to take a status from.
std::string kind_text(const session::RestReply& reply) {
    if (const auto* text = std::get_if<session::RestReply::Reply>(&reply.value)) return std::to_string(text->status);
    if (const auto* binary = std::get_if<session::RestReply::Binary>(&reply.value)) {
        return std::to_string(binary->status) + " (binary)";
    }
    return "failed";
}

// LiveChangesOff belongs to a channel and has no job, so it yields nullopt. That never equals a
// job id, which is how cancel leaves such notices in place.
std::optional<JobId> notice_job(const SeamNotice& notice) {
    if (const auto* failed = std::get_if<notice::DropFailed>(&notice)) return failed->job;
    if (const auto* dropped = std::get_if<notice::Dropped>(&notice)) return dropped->job;
    return std::nullopt;
}

// Appends under `lock`; true when the list was empty before (the frame thread must be woken).
template <class T>
bool append_all(std::mutex& lock, std::vector<T>& list, std::vector<T> items) {
    // An empty batch must not wake the frame thread, even when the list is empty too.
    if (items.empty()) return false;
    std::scoped_lock hold(lock);
    // Read before the append. With two items still unread, adding a third returns false, because
    // the wake for the first two has not been answered yet.
    const bool was_empty = list.empty();
    for (T& item : items) list.push_back(std::move(item));
    return was_empty;
}

template <class T>
std::vector<T> take_all(std::mutex& lock, std::vector<T>& list) {
    std::scoped_lock hold(lock);
    return std::exchange(list, {});
}

}  // namespace

SeamService::SeamService(session::SessionRef session, session::RestPool& rest, Schedule schedule, Wake wake)
    : session_(std::move(session)), rest_(rest), schedule_(std::move(schedule)), wake_(std::move(wake)) {}

std::shared_ptr<SeamService> SeamService::create(session::SessionRef session, session::RestPool& rest,
                                                 Schedule schedule, Wake wake) {
    // The service must be owned by a shared_ptr before anything schedules a pump, since
    // schedule_pump calls shared_from_this.
    auto service = std::make_shared<SeamService>(std::move(session), rest, std::move(schedule), std::move(wake));
    // Weak: a reply landing after the slot let the service go schedules nothing.
    rest.set_notify([weak = std::weak_ptr<SeamService>(service)] {
        if (auto strong = weak.lock()) strong->schedule_pump();
    });
    return service;
}

void SeamService::push_command(SeamCommand command) {
    {
        std::scoped_lock hold(commands_lock_);
        commands_.push_back(std::move(command));
    }
    // Set after the command is in the list. The other way round, a pump could clear the flag, find
    // no command, and leave it waiting until something else set the flag.
    dirty_.store(true, std::memory_order_release);
}

JobId SeamService::queue(auto make_command) {
    // fetch_add returns the old value, so the first job is 1 and 0 stays free as the default of
    // the job fields.
    const JobId job = job_counter_.fetch_add(1);
    push_command(make_command(job));
    return job;
}

JobId SeamService::catalog() {
    return queue([](JobId job) { return SeamCommand{seam::Catalog{job}}; });
}
JobId SeamService::describe(const std::string& schema) {
    // Capturing by reference is enough here and in the calls below: queue runs the lambda before
    // it returns.
    return queue([&](JobId job) { return SeamCommand{seam::Describe{schema, job}}; });
}
JobId SeamService::query(const StatementRequest& request) {
    return queue([&](JobId job) { return SeamCommand{seam::Query{request, job}}; });
}
JobId SeamService::explain(const StatementRequest& request) {
    return queue([&](JobId job) { return SeamCommand{seam::Explain{request, job}}; });
}
JobId SeamService::execute(const ExecuteRequest& request) {
    return queue([&](JobId job) { return SeamCommand{seam::Execute{request, job}}; });
}
JobId SeamService::history(const std::string& schema, const std::string& table, const std::string& row_id) {
    return queue([&](JobId job) { return SeamCommand{seam::History{schema, table, row_id, job}}; });
}
JobId SeamService::drop_schema(const std::string& schema) {
    return queue([&](JobId job) { return SeamCommand{seam::DropSchema{schema, job}}; });
}

// Removes what has already been delivered to the lists, then tells the machine, which may still
// have the request waiting or in flight.
void SeamService::cancel(JobId job) {
    {
        std::scoped_lock hold(outcomes_lock_);
        // The split consumes the list, so the remaining outcomes are put back before the lock is
        // released.
        auto [mine, others] = wire::split_outcomes_by_job(std::move(outcomes_), job);
        outcomes_ = std::move(others);
        if (!mine.empty()) {
            // The one place that holds two list locks, outcomes first and discarded second. Code
            // that nests them the other way could deadlock with this.
            std::scoped_lock hold_discarded(discarded_lock_);
            for (JobOutcome& outcome : mine) discarded_.push_back(std::move(outcome));
        }
    }
    {
        std::scoped_lock hold(notices_lock_);
        std::erase_if(notices_, [job](const SeamNotice& notice) { return notice_job(notice) == job; });
    }
    push_command(seam::Cancel{job});
}

void SeamService::ingest(session::SessionEvent event) {
    {
        std::scoped_lock hold(inbound_lock_);
        inbound_.push_back(std::move(event));
    }
    dirty_.store(true, std::memory_order_release);
}

void SeamService::pump_if_dirty() {
    // Reads and clears in one step, so ten requests between two frames cost one pump run. A
    // request that arrives after the exchange sets the flag again for the next frame.
    if (dirty_.exchange(false)) schedule_pump();
}

void SeamService::wake() {
    // The run scheduled here also covers what the flag stood for, so the next frame need not
    // schedule another.
    dirty_.store(false);
    schedule_pump();
}

void SeamService::schedule_pump() {
    // The job holds a strong pointer, which keeps the service alive until the run is over.
    schedule_([self = shared_from_this()] { self->run_pump(); });
}

std::vector<JobOutcome> SeamService::take_outcomes() { return take_all(outcomes_lock_, outcomes_); }
std::vector<SeamNotice> SeamService::take_notices() { return take_all(notices_lock_, notices_); }
std::vector<JobOutcome> SeamService::take_discarded() { return take_all(discarded_lock_, discarded_); }

void SeamService::run_pump() {
    const std::uint64_t now = wall_ms();
    std::vector<JobOutcome> new_outcomes;
    std::vector<SeamNotice> new_notices;
    {
        // Held until the machine's queues are emptied, so two scheduled runs cannot interleave on
        // the machine or on rest_ids_.
        std::scoped_lock hold(machine_lock_);
        machine_.now_ms = now;
        {
            std::scoped_lock hold_inbound(inbound_lock_);
            // Events go in before commands, so a connection that arrived with a request is known
            // when the request is handled.
            for (session::SessionEvent& event : std::exchange(inbound_, {})) machine_.on_session_event(event);
        }
        {
            std::scoped_lock hold_commands(commands_lock_);
            for (SeamCommand& command : std::exchange(commands_, {})) machine_.on_command(std::move(command));
        }
        // Replies come after commands, so a cancel queued before this run reaches the machine
        // ahead of its job's reply.
        for (session::RestCompletion& completion : rest_.take_replies()) {
            const auto mapped = rest_ids_.find(completion.id.value);
            if (mapped == rest_ids_.end()) {
                log::warn(kSeamServiceLog, "[velmar-seam] rest reply with no mapping; dropped");
                continue;
            }
            const std::uint64_t number = mapped->second;
            // Each REST id is answered once. The number was copied out first because erasing
            // invalidates the iterator.
            rest_ids_.erase(mapped);
            handle_completion(std::move(completion), number);
        }
        // Gives the frame thread a starting state on the first run, unless one has been reported
        // already.
        if (!machine_.reported) {
            machine_.reported = 0;
            machine_.outcomes.push_back(agentdata::outcome::Session{0});
        }
        for (std::string& frame : std::exchange(machine_.outbound, {})) {
            // A frame that does not parse is logged and skipped, and the ones after it are still
            // sent.
            auto value = json::Document::parse(frame);
            if (!value) {
                log::warn(kSeamServiceLog, "[velmar-seam] unserialisable outbound frame: {}", value.error().text());
                continue;
            }
            if (!session_.send(json::write(value->root()))) {
                log::info(kSeamServiceLog, "[velmar-seam] transport refused a frame (guard closed); dropped -- reissues on Ready");
            }
        }
        for (auto& [number, request] : std::exchange(machine_.rest_calls, {})) {
            // Decoding on the REST worker keeps large pages off the pump.
            std::optional<session::FinishStep> finish = wire::finish_step(machine_, number);
            // Without a finish step the completion has no payload, and handle_completion decodes
            // the raw reply on the pump instead.
            const session::RestId id = finish ? rest_.submit_with_finish(std::move(request), std::move(*finish))
                                              : rest_.submit(std::move(request));
            // A worker may finish before this line runs, but replies are only taken under
            // machine_lock_, so the mapping is there before anyone looks for it.
            rest_ids_.insert_or_assign(id.value, number);
        }
        // Counts requests in flight only; commands still waiting for a connection do not make the
        // service busy.
        busy_.store(!machine_.idle(), std::memory_order_release);
        new_outcomes = std::exchange(machine_.outcomes, {});
        for (DropResult& result : std::exchange(machine_.drop_results, {})) {
            if (auto* reply = std::get_if<wire::SeamDropReply>(&result.result)) {
                new_notices.push_back(notice::Dropped{std::move(*reply), result.job});
            } else {
                new_notices.push_back(notice::DropFailed{std::move(result.schema),
                                                         std::move(std::get<std::string>(result.result)), result.job});
            }
        }
        for (auto& [channel, reason] : std::exchange(machine_.refused, {})) {
            new_notices.push_back(notice::LiveChangesOff{std::move(channel), std::move(reason)});
        }
    }
    // Both appends run before their results are combined. Calling them inside the `||` would skip
    // the notices whenever the outcomes had already asked for a wake.
    const bool outcomes_woke = append_all(outcomes_lock_, outcomes_, std::move(new_outcomes));
    const bool notices_woke = append_all(notices_lock_, notices_, std::move(new_notices));
    // An empty Wake is allowed; the owner then has to poll the lists.
    if ((outcomes_woke || notices_woke) && wake_) wake_();
}

// Runs with machine_lock_ held, as it changes the machine.
void SeamService::handle_completion(session::RestCompletion completion, std::uint64_t number) {
    const std::string kind = kind_text(completion.reply);
    // Only the wait for a free worker counts as slow: 1000 ms queued warns, while 999 ms queued
    // with a long transfer is logged as info.
    if (completion.queued_ms >= 1000) {
        log::warn(kSeamServiceLog, "[velmar-seam] SLOW reply #{} ({}): queued {} ms | wire {} ms | decode {} ms -- the pool is the wait",
                  number, kind, completion.queued_ms, completion.wire_ms, completion.decode_ms);
    } else {
        log::info(kSeamServiceLog, "[velmar-seam] reply #{} ({}): queued {} ms | wire {} ms | decode {} ms", number, kind,
                  completion.queued_ms, completion.wire_ms, completion.decode_ms);
    }
    if (completion.payload) {
        if (SeamReply* decoded = completion.payload.get<SeamReply>()) {
            machine_.on_reply(number, std::move(*decoded));
            // The machine must see a reply once, so the inline path below is skipped.
            return;
        }
        log::warn(kSeamServiceLog, "[velmar-seam] reply payload of an unexpected type; decoding inline");
    }
    machine_.decode_inline(number, completion.reply);
}

}  // namespace velmar::data_seam
