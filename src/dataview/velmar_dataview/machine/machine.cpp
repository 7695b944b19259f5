/*
 * Files each request as a job with its tool call, matches replies to jobs by local id, and leaves
 * the results for the owner to take. submit puts a call in outbox_ with its job in jobs_, or holds
 * both in queue_ until transport_ready moves them over. A reply comes back through on_reply,
 * decoded here, or through the two on_decoded methods, decoded by the step decode_plan gave out.
 * Each of these goes through take_job first, so a job missing from jobs_ means its reply is
 * dropped.
 */
#include "dataview/velmar_dataview/machine/machine.hpp"

#include <algorithm>
#include <utility>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "dataview/velmar_dataview/machine/data_reply.hpp"
#include "dataview/velmar_dataview/machine/decode.hpp"

namespace velmar::velmar_dataview {
namespace {
constexpr std::string_view kMachineLog = "velmar_dataview";

}  // namespace

session::RestRequest DataViewMachine::call(ToolKind kind, json::Object parameters,
                                           session::RestPriority priority) const {
    session::RestRequest request = build_tool_call(family_, kind, std::move(parameters));
    request.priority = priority;
    return request;
}

// The local id is taken before the branch, so a held call keeps its number when it moves to the
// outbox. Until then take_job and decode_plan cannot find it, as they look only in jobs_.
void DataViewMachine::submit(Job job, session::RestRequest request) {
    const LocalId local_id = next_local_id_++;
    if (transport_ready_) {
        jobs_.emplace(local_id, std::move(job));
        outbox_.push_back(OutboxEntry{local_id, std::move(request)});
    } else {
        queue_.push_back(QueuedJob{std::move(job), local_id, std::move(request)});
    }
}

void DataViewMachine::transport_ready() {
    transport_ready_ = true;
    // Held calls go out in the order they were asked for. A repeated call finds the queue empty
    // and changes nothing.
    for (QueuedJob& queued : queue_) {
        jobs_.emplace(queued.local_id, std::move(queued.job));
        outbox_.push_back(OutboxEntry{queued.local_id, std::move(queued.request)});
    }
    queue_.clear();
}

void DataViewMachine::on_session_ready(bool became_ready, bool is_ready) {
    if (!became_ready && !is_ready) return;
    // Comes before the warm-up, so held requests enter the outbox ahead of whatever that submits.
    transport_ready();
    start_warm_up();
}

SharedKey DataViewMachine::capture_key(const DataViewSpec& spec) const {
    if (!capture_) return nullptr;
    auto key = std::make_shared<std::string>();
    spec.to_text(*key);
    return key;
}

RequestId DataViewMachine::request_data(std::string_view key, const DataViewSpec& spec) {
    const RequestId id = take_request_id();
    // Must run before the new job is filed: cancel matches by key alone and would drop the new
    // request too. The counts are zero for a first request, and also when the older reply had
    // already been decoded, so neither case logs.
    const CancelCount dropped = cancel(key);
    if (dropped.queued + dropped.in_flight != 0) {
        // A call already sent is abandoned by the driver (take_superseded), so it holds no worker.
        log::warn(kMachineLog,
                  "[velmar-dataview] '{}' resubmitted ({}) with {} in flight and {} queued: the older reply is "
                  "dropped on arrival",
                  key, debug_text(id), dropped.in_flight, dropped.queued);
    }
    // The entry stays after the reply arrives, so that cancel can still find a decoded reply the
    // owner has not taken.
    keys_.insert_or_assign(std::string(key), id);
    // The specification writer cannot fail on a DataViewSpec, so there is no encode failure here.
    Job job{Job::Data{std::string(key), id, capture_key(spec)}};
    submit(std::move(job), call(ToolKind::kRequestData, request_body_parameters(spec.to_json()),
                                session::RestPriority::kNormal));
    return id;
}

// Uses the same tool as request_data but files no key, so cancel does not reach it and repeated
// questions for one field each get their own answer.
RequestId DataViewMachine::request_distinct_values(const DataSpec& data_spec, std::string_view field) {
    const RequestId id = take_request_id();
    const DataViewSpec spec = values_spec(data_spec, field);
    Job job{Job::Values{std::string(field), id, capture_key(spec)}};
    submit(std::move(job), call(ToolKind::kRequestData, request_body_parameters(spec.to_json()),
                                session::RestPriority::kHigh));
    return id;
}

CancelCount DataViewMachine::cancel(std::string_view key) {
    CancelCount count;
    if (auto found = keys_.find(std::string(key)); found != keys_.end()) {
        const RequestId dropped = found->second;
        keys_.erase(found);
        // A reply decoded but not yet taken would otherwise still reach the owner after the
        // cancel. It is in neither count.
        std::erase_if(replies_, [dropped](const DataReply& reply) { return reply.id == dropped; });
    }
    const auto is_key = [key](const Job& job) {
        const auto* data = std::get_if<Job::Data>(&job.form);
        return data != nullptr && data->key == key;
    };
    count.queued = std::erase_if(queue_, [&](const QueuedJob& queued) { return is_key(queued.job); });
    // The ids are gathered first because erasing from jobs_ inside the loop over it would
    // invalidate the loop's iterator.
    std::vector<LocalId> in_flight;
    for (const auto& [local_id, job] : jobs_) {
        if (is_key(job)) in_flight.push_back(local_id);
    }
    for (const LocalId local_id : in_flight) {
        jobs_.erase(local_id);
        const auto entry = std::find_if(outbox_.begin(), outbox_.end(),
                                        [local_id](const OutboxEntry& e) { return e.local_id == local_id; });
        // An entry still in the outbox was never handed to the driver, so removing it is enough.
        // Both cases count as in flight: one unsent and one sent call give in_flight 2, but only
        // the sent one is listed in superseded_.
        if (entry != outbox_.end()) {
            outbox_.erase(entry);
        } else {
            superseded_.push_back(local_id);
        }
    }
    count.in_flight = in_flight.size();
    return count;
}

// A Data job fails as a reply, the other kinds as events. A joined lookup gives one event per
// waiter: three waiters get three Failed events with the same message. The last arm takes the
// kinds that carry a single id.
void DataViewMachine::fail(Job& job, const std::string& message) {
    const auto fail_waiters = [&](const std::vector<RequestId>& waiters) {
        if (waiters.empty()) {
            log::warn(kMachineLog, "[velmar-dataview] the catalogue warm-up failed ({}); the next dialog asks for itself",
                      message);
        }
        for (const RequestId waiter : waiters) events_.push_back({DataViewEvent::Failed{message}, waiter});
    };
    std::visit(Overloaded{
                   [&](Job::Types& types) { fail_waiters(types.waiters); },
                   [&](Job::Fields& fields) { fail_waiters(fields.waiters); },
                   [&](Job::Data& data) { replies_.push_back(failed_reply(data.id, message)); },
                   [&](auto& single) { events_.push_back({DataViewEvent::Failed{message}, single.id}); },
               },
               job.form);
}

void DataViewMachine::capture_text(const Job& job, std::string_view text) const {
    if (!capture_) return;
    CaptureSink& sink = *capture_;
    std::visit(Overloaded{
                   [&](const Job::Types&) { sink.capture_discovery("types", types_key(), text); },
                   [&](const Job::Fields& j) { sink.capture_discovery("fields", j.data_type, text); },
                   [&](const Job::Properties& j) { sink.capture_discovery("properties", j.data_type, text); },
                   [&](const Job::Roles& j) { sink.capture_discovery("roles", j.data_type, text); },
                   [&](const Job::DefaultSpecs& j) {
                       // The separator keeps pairs apart that would otherwise join to the same
                       // key: "ab" with "c" and "a" with "bc" would both give "abc".
                       sink.capture_discovery("defaults", j.data_type + '\x1f' + j.role, text);
                   },
                   [&](const Job::Values& j) {
                       // The key is null when the job was made before a sink was set, even if one
                       // is set by now.
                       if (j.capture_key) sink.capture_data(*j.capture_key, text);
                   },
                   [&](const Job::Data& j) {
                       if (j.capture_key) sink.capture_data(*j.capture_key, text);
                   },
               },
               job.form);
}

void DataViewMachine::decode_text(Job& job, std::string text) {
    // Captured before decoding, so a text that then fails to read is captured as well.
    capture_text(job, text);
    if (auto* data = std::get_if<Job::Data>(&job.form)) {
        replies_.push_back(read_data_reply(data->id, text));
    } else if (auto* values = std::get_if<Job::Values>(&job.form)) {
        events_.push_back(values_event(std::move(values->field), read_data_reply(values->id, text)));
    } else {
        decode_catalogue(job, text);
    }
}

// Hands the job over and removes it in one step, so a second reply with the same id finds nothing.
std::optional<Job> DataViewMachine::take_job(LocalId local_id, std::string_view what) {
    const auto found = jobs_.find(local_id);
    if (found == jobs_.end()) {
        log::debug(kMachineLog, "[velmar-dataview] {} for local id {} has no job (cancelled); dropped", what, local_id);
        return std::nullopt;
    }
    Job job = std::move(found->second);
    jobs_.erase(found);
    return job;
}

void DataViewMachine::on_reply(LocalId local_id, session::RestReply reply) {
    std::optional<Job> taken = take_job(local_id, "reply");
    if (!taken) return;
    Job& job = *taken;
    ToolOutcome outcome = read_tool_reply(reply);
    if (auto* failure = std::get_if<ToolFailure>(&outcome)) return fail(job, failure->message);
    if (std::holds_alternative<ToolTimeout>(outcome)) return fail(job, std::string(kTimedOutText));
    decode_text(job, std::move(std::get<ToolText>(outcome).text));
}

void DataViewMachine::on_decoded_reply(LocalId local_id, DataReply reply) {
    std::optional<Job> job = take_job(local_id, "decoded reply");
    if (!job) return;
    if (std::holds_alternative<Job::Data>(job->form)) {
        replies_.push_back(std::move(reply));
    } else {
        // The job is already out of jobs_, so failing it here is the last chance to give its asker
        // an answer.
        fail(*job, "a decoded payload arrived for a discovery job");
    }
}

void DataViewMachine::on_decoded_values(LocalId local_id, DataViewEvent event) {
    std::optional<Job> job = take_job(local_id, "decoded values reply");
    if (!job) return;
    if (std::holds_alternative<Job::Values>(job->form)) {
        events_.push_back(std::move(event));
    } else {
        fail(*job, "a decoded values payload arrived for another job");
    }
}

// Only looks the job up: it has to stay in jobs_ for the decoded result to be accepted later.
std::optional<session::FinishStep> DataViewMachine::decode_plan(LocalId local_id) const {
    const auto found = jobs_.find(local_id);
    if (found == jobs_.end()) return std::nullopt;
    const auto pair_for = [this](const SharedKey& key) -> std::optional<CapturePair> {
        if (!capture_ || !key) return std::nullopt;
        return CapturePair{capture_, key};
    };
    if (const auto* data = std::get_if<Job::Data>(&found->second.form)) {
        // The step holds copies of the id and the capture pair, with no reference to the job or
        // the machine, because it runs on a worker while either may change.
        return session::FinishStep([id = data->id, capture = pair_for(data->capture_key)](session::RestReply reply) {
            return session::Payload::of(decode_data(id, std::move(reply), capture ? &*capture : nullptr));
        });
    }
    if (const auto* values = std::get_if<Job::Values>(&found->second.form)) {
        return session::FinishStep([id = values->id, field = values->field,
                                    capture = pair_for(values->capture_key)](session::RestReply reply) mutable {
            // Mutable so that the next line can move the field out, which leaves the step good for
            // one run.
            DataReply decoded = decode_data(id, std::move(reply), capture ? &*capture : nullptr);
            return session::Payload::of(values_event(std::move(field), std::move(decoded)));
        });
    }
    return std::nullopt;
}

}  // namespace velmar::velmar_dataview
