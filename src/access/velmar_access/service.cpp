/*
 * Links the frame thread to an access machine that is driven only from pump jobs on a worker pool.
 * Session events and commands go into locked queues and raise a wake flag, which a poll turns into
 * one job; a finished REST reply posts a job directly. A job feeds the queues and replies to the
 * machine, steps it, sends its frames and REST requests, and stores its updates for the frame
 * thread to collect. machine_lock_ covers the machine and the map of REST ids; it is taken before
 * the event and inbox locks and released before the updates lock.
 */
#include "access/velmar_access/service.hpp"

#include <chrono>

#include "base/log.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_access {
namespace {

constexpr std::string_view kServiceLog = "velmar_access";

std::int64_t epoch_millis() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

std::string status_text(const session::RestReply& reply) {
    if (const auto* text = std::get_if<session::RestTextReply>(&reply.value)) return fmt::format("{}", text->status);
    if (const auto* binary = std::get_if<session::RestBinaryReply>(&reply.value))
        return fmt::format("{} (binary)", binary->status);
    return "failed";
}

}  // namespace

std::shared_ptr<AccessService> AccessService::start(FrameSender send, std::shared_ptr<session::RestPool> rest,
                                                    std::shared_ptr<ui_shell::WorkerPool> pool) {
    // The hook is set here, not in the constructor, because a weak reference can only be made once
    // a shared_ptr owns the object.
    auto service = std::make_shared<AccessService>(std::move(send), std::move(rest), std::move(pool));
    // Weak: a reply that lands after the service is gone posts nothing.
    service->rest_->set_notify([weak = std::weak_ptr<AccessService>(service)] {
        if (auto alive = weak.lock()) alive->post_pump();
    });
    return service;
}

void AccessService::close() {
    // The pool runs its hook under its own lock, so a wake in progress is over once this returns.
    rest_->set_notify({});
}

AccessService::AccessService(FrameSender send, std::shared_ptr<session::RestPool> rest,
                             std::shared_ptr<ui_shell::WorkerPool> pool)
    : send_(std::move(send)), rest_(std::move(rest)), pool_(std::move(pool)) {}

void AccessService::ingest(const session::SessionEvent& event) {
    {
        std::lock_guard guard(events_lock_);
        events_.push_back(event);
    }
    // The flag goes up after the event is stored. Raised first, it could be used up by a poll
    // whose job finds the queue empty, leaving the event to wait for some later wake.
    raise_wake();
}

void AccessService::push_command(AccessCommand command) {
    {
        std::lock_guard guard(inbox_lock_);
        inbox_.push_back(std::move(command));
    }
    raise_wake();
}

std::vector<AccessUpdate> AccessService::take_updates() {
    std::lock_guard guard(updates_lock_);
    return std::exchange(updates_, {});
}

// Called from the frame thread and from the REST hook, so it takes none of the service's mutexes.
// The job's strong reference keeps the service alive until the run ends, even if the feed goes
// first.
void AccessService::post_pump() {
    const std::shared_ptr<ui_shell::WorkerPool> pool = pool_.lock();
    if (!pool) return;  // the client is going
    // A "pump" job under the component's lane, each run timed under the service's job label; a
    // run still queued is replaced by this one, which drains the same inboxes.
    pool->submit(ui_shell::PoolJob{.lane = std::string("velmar-access"),
                                    .label = "pump",
                                    .body =
                                        [self = shared_from_this()](const ui_shell::WakeHook& wake) {
                                            const ui_shell::ScopedPerfSpan timed("team.pump.job");
                                            self->pump(wake);
                                        },
                                    .on_failure = {}},
                  /*replace=*/true);
}

void AccessService::pump(const std::function<void()>& wake) {
    const std::int64_t now = epoch_millis();
    std::vector<AccessUpdate> finished;
    {
        std::lock_guard machine_guard(machine_lock_);
        machine_.set_now(now);
        {
            // Events go in ahead of commands, so a command meets a machine that already knows the
            // session changes drained in this run.
            std::lock_guard guard(events_lock_);
            for (const session::SessionEvent& event : events_) machine_.apply_event(event);
            events_.clear();
        }
        {
            std::lock_guard guard(inbox_lock_);
            for (AccessCommand& command : inbox_) machine_.apply_command(std::move(command));
            inbox_.clear();
        }
        for (session::RestCompletion& completion : rest_->take_replies()) {
            const auto found = rest_jobs_.find(completion.id);
            if (found == rest_jobs_.end()) {
                log::warn(kServiceLog, "[velmar-access] rest reply with no mapping; dropped");
                continue;
            }
            const std::uint64_t job = found->second;
            // The job number is copied first because erase invalidates the iterator. Once erased,
            // a REST id matches no further completion.
            rest_jobs_.erase(found);
            handle_reply(job, std::move(completion));
        }
        machine_.step(now);
        for (const protocol::OutboundFrame& frame : machine_.take_frames())
            if (!send_(frame.body))
                log::info(kServiceLog, "[velmar-access] transport refused the admin subscribe (guard closed); dropped -- "
                                "restates on Ready");
        for (auto& [job, request] : machine_.take_requests()) {
            session::RestId id;
            // The job kind is copied into the callback, which may run after the machine's own
            // record has changed or gone. Without a record the request goes out with no decoder.
            if (const AccessJob* kind = machine_.job(job))
                id = rest_->submit_with_finish(std::move(request), [kind = *kind](session::RestReply reply) {
                    return session::Payload::of(decode_job_reply(kind, reply));
                });
            else
                id = rest_->submit(std::move(request));
            // A reply may finish before this line runs, yet it still finds its mapping: replies
            // are looked up only under machine_lock_, which this run holds.
            rest_jobs_.emplace(id, job);
        }
        // busy() therefore shows the state at the last pump; a command still in the inbox does not
        // count.
        busy_.store(machine_.has_jobs());
        finished = machine_.take_output();
    }
    if (finished.empty()) return;
    bool was_empty = false;
    {
        std::lock_guard guard(updates_lock_);
        was_empty = updates_.empty();
        for (AccessUpdate& update : finished) updates_.push_back(std::move(update));
    }
    // Only the change from empty to non-empty wakes the reader. If one run stores 3 updates and
    // the next 2 before anyone collects, there is one wake and the reader gets all 5.
    if (was_empty && wake) wake();
}

void AccessService::handle_reply(std::uint64_t job, session::RestCompletion completion) {
    const std::string status = status_text(completion.reply);
    // Queue time alone picks the log level: 999 ms is routine and 1000 ms warns, however long the
    // wire or decoding took.
    if (completion.queued_ms < 1000)
        log::info(kServiceLog, "[velmar-access] reply #{} ({}): queued {} ms | wire {} ms | decode {} ms", job, status,
                  completion.queued_ms, completion.wire_ms, completion.decode_ms);
    else
        log::warn(kServiceLog,
                  "[velmar-access] SLOW reply #{} ({}): queued {} ms | wire {} ms | decode {} ms -- the pool is the wait",
                  job, status, completion.queued_ms, completion.wire_ms, completion.decode_ms);
    if (completion.payload) {
        // The finish callback has already decoded this reply, so the result is moved straight into
        // the machine; other cases fall through to the raw reply.
        if (JobReply* decoded = completion.payload.get<JobReply>()) return machine_.on_reply(job, std::move(*decoded));
        log::warn(kServiceLog, "[velmar-access] reply payload of an unexpected type; decoding inline");
    }
    machine_.route_rest_reply(job, completion.reply);
}

AccessFeed AccessFeed::start(FrameSender send, std::shared_ptr<session::RestPool> rest,
                             std::shared_ptr<ui_shell::WorkerPool> pool) {
    return AccessFeed(AccessService::start(std::move(send), std::move(rest), std::move(pool)));
}

AccessFeed::~AccessFeed() {
    // service_ is null in a feed that has been moved from, so only the feed still holding the
    // service closes it.
    if (service_) service_->close();
}

template <class Command>
RequestId AccessFeed::post(Command command) {
    // Numbers start at 1 and are shared by all command types.
    command.request = service_->next_request();
    const RequestId request = command.request;
    service_->push_command(std::move(command));
    return request;
}

RequestId AccessFeed::refresh() { return post(access::command::Refresh{}); }
RequestId AccessFeed::create_team(std::string_view name) { return post(access::command::CreateTeam{std::string(name)}); }
RequestId AccessFeed::delete_team(TeamId team) { return post(access::command::DeleteTeam{team}); }
RequestId AccessFeed::add_member(TeamId team, const access::PrincipalId& user) {
    return post(access::command::AddMember{team, user});
}
RequestId AccessFeed::remove_member(TeamId team, const access::PrincipalId& user) {
    return post(access::command::RemoveMember{team, user});
}
RequestId AccessFeed::add_manager(TeamId team, const access::PrincipalId& user) {
    return post(access::command::AddManager{team, user});
}
RequestId AccessFeed::remove_manager(TeamId team, const access::PrincipalId& user) {
    return post(access::command::RemoveManager{team, user});
}
void AccessFeed::watch(const std::optional<access::ResourceKey>& resource) {
    // Bypasses post, so a watch uses up no request number.
    service_->push_command(access::command::Watch{resource});
}
RequestId AccessFeed::grant(const access::ResourceKey& resource, const access::Principal& principal,
                            access::AccessLevel level) {
    return post(access::command::Grant{principal, resource, level});
}
RequestId AccessFeed::remove_access(const access::ResourceKey& resource, const access::Principal& principal) {
    return post(access::command::RemoveAccess{resource, principal});
}
RequestId AccessFeed::set_visibility(const access::ResourceKey& resource, access::GeneralAccess general) {
    return post(access::command::SetVisibility{resource, general});
}

void AccessFeed::take_changed(std::uint64_t) {
    // Reading the flag also clears it, so several changes between two polls cost one job, while a
    // change raised after the read is left for the next poll.
    if (service_->take_wake()) service_->post_pump();
}

void AccessFeed::open(std::shared_ptr<const principals::Directory> directory) {
    service_->push_command(access::command::Open{std::move(directory)});
}

void AccessFeed::schedule_pump() {
    // Clearing the flag keeps the next poll from posting another job for work this one will drain.
    service_->take_wake();
    service_->post_pump();
}

}  // namespace velmar::velmar_access
