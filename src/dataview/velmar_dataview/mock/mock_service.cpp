/*
 * Plays an asynchronous data service in memory. Each request takes a job id, works out its answer
 * at once and puts it in a queue with a countdown taken from the latency; pump lowers the
 * countdowns, and take_events and take_replies hand out what has reached zero. Catalogue answers
 * and data replies have separate queues. Data requests are also filed under the caller's key, so
 * that cancel can withdraw the latest one.
 */
#include "dataview/velmar_dataview/mock/mock_service.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "dataview/velmar_dataview/mock/engine.hpp"

namespace velmar::velmar_dataview {

namespace {

std::string join(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (index > 0) out += separator;
        out += texts[index];
    }
    return out;
}

std::string unknown_type(std::string_view type) { return fmt::format("unknown data type '{}'", type); }

// Stops at the first entry still waiting, so answers leave in the order they were queued: one with
// a shorter countdown waits behind a longer one ahead of it.
template <class T>
std::vector<T> take_due(std::deque<T>& queue) {
    std::vector<T> due;
    while (!queue.empty() && queue.front().countdown == 0) {
        due.push_back(std::move(queue.front()));
        queue.pop_front();
    }
    return due;
}

}  // namespace

// Returns the rows followed by copies - 1 varied repeats; 0 and 1 both return them as they are.
std::vector<DataRow> multiply_rows(const std::vector<DataRow>& rows, std::uint64_t copies) {
    if (copies <= 1) return rows;
    std::vector<DataRow> out;
    out.reserve(rows.size() * copies);
    out.insert(out.end(), rows.begin(), rows.end());
    for (std::uint64_t copy = 1; copy < copies; ++copy) {
        // Gives each copy a repeatable factor from 0.5 to 1.499. Copy 1 has 7919 % 1000 = 919 and
        // so 1.419, which turns a cell of 100 into 142.
        const double factor = static_cast<double>((copy * 7919) % 1000) / 1000.0 + 0.5;
        // Keeps the copies apart when rows are grouped by instrument or ticker: "Bund" becomes
        // "Bund #1" in the first copy.
        const std::string mark = fmt::format(" #{}", copy);
        for (const DataRow& row : rows) {
            DataRow& varied = out.emplace_back(row);
            for (auto& [key, value] : varied) {
                if (double* number = std::get_if<double>(&value)) {
                    *number = std::round(*number * factor);
                } else if (key.ends_with(".instrument") || key.ends_with(".ticker")) {
                    std::get<std::string>(value) += mark;
                }
            }
        }
    }
    return out;
}

// The fixtures pointer is used without a null test in the requests, so it must not be null.
MockService::MockService(std::string today, std::shared_ptr<const MockFixtures> fixtures)
    : today_(std::move(today)), fixtures_(std::move(fixtures)) {}

// Computes the reply without queueing it. Objections to the whole request come before the property
// checks, and the two kinds of message go into different members of Failed.
DataReply MockService::evaluate(RequestId job, const DataViewSpec& spec) const {
    if (std::vector<std::string> objections = fixtures_->objections(spec); !objections.empty()) {
        return DataReply{DataReply::Failed{std::move(objections), {}, {}}, job};
    }
    auto rows = fixtures_->rows(spec.data_spec, today_);
    if (!rows) return DataReply{DataReply::Failed{{}, std::move(rows.error()), {}}, job};
    // Multiplied before evaluation, so that the engine works on the enlarged row set.
    if (row_multiplier_ > 1) *rows = multiply_rows(*rows, row_multiplier_);
    return DataReply{mock_evaluate(spec, std::move(*rows)), job};
}

// The countdown is fixed here, so a later change of latency_ leaves queued events alone. With a
// latency of 0 the event can be taken without a pump.
RequestId MockService::queue_event(RequestId job, DataViewEvent::Form form) {
    events_.push_back(Queued<DataViewEvent>{DataViewEvent{std::move(form), job}, latency_});
    return job;
}

RequestId MockService::available_types() {
    const RequestId job = next_job();
    return queue_event(job, DataViewEvent::Types{fixtures_->types()});
}

RequestId MockService::available_fields(std::string_view data_type) {
    const RequestId job = next_job();
    auto fields = fixtures_->fields(data_type);
    if (!fields) return queue_event(job, DataViewEvent::Failed{unknown_type(data_type)});
    return queue_event(job, DataViewEvent::Fields{std::string(data_type), std::move(*fields)});
}

RequestId MockService::available_properties(std::string_view data_type) {
    const RequestId job = next_job();
    auto properties = fixtures_->properties(data_type);
    if (!properties) return queue_event(job, DataViewEvent::Failed{unknown_type(data_type)});
    return queue_event(job, DataViewEvent::Properties{std::string(data_type), std::move(*properties)});
}

RequestId MockService::available_roles(std::string_view data_type) {
    const RequestId job = next_job();
    return queue_event(job, DataViewEvent::Roles{std::string(data_type), fixtures_->roles(data_type)});
}

RequestId MockService::default_specs(std::string_view data_type, std::string_view role) {
    const RequestId job = next_job();
    return queue_event(job, DataViewEvent::DefaultSpecs{std::string(data_type), std::string(role),
                                                        fixtures_->default_views(data_type, role)});
}

// Builds a view grouped by the field only to put it to the objections; the values come straight
// from the rows.
DataViewEvent::Form MockService::distinct_answer(const DataSpec& data_spec, std::string_view field) const {
    DataViewSpec question;
    question.data_spec = data_spec;
    question.row_groupings.push_back(FieldSpec::from_id(field));
    if (std::vector<std::string> objections = fixtures_->objections(question); !objections.empty()) {
        return DataViewEvent::Failed{join(objections, "; ")};
    }
    auto rows = fixtures_->rows(data_spec, today_);
    if (!rows) return DataViewEvent::Failed{join(rows.error(), "; ")};

    const std::string id(field);
    std::vector<std::string> values;
    for (const DataRow& row : *rows) {
        // Rows without the field are skipped, so a field that no row has gives an empty list, not
        // a failure.
        if (const auto found = row.find(id); found != row.end()) values.push_back(cell_text(found->second));
    }
    // unique drops only neighbouring duplicates and so needs the sort. The order is that of texts,
    // which puts "10" before "9".
    std::stable_sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return DataViewEvent::Values{id, std::move(values)};
}

RequestId MockService::distinct_values(const DataSpec& data_spec, std::string_view field) {
    const RequestId job = next_job();
    return queue_event(job, distinct_answer(data_spec, field));
}

// One tick for both queues. A countdown stays at zero once there, so a due answer waits until it
// is taken.
void MockService::pump() {
    for (auto& entry : events_) entry.countdown -= entry.countdown > 0 ? 1 : 0;
    for (auto& entry : replies_) entry.countdown -= entry.countdown > 0 ? 1 : 0;
}

std::vector<DataViewEvent> MockService::take_events() {
    std::vector<DataViewEvent> out;
    for (auto& entry : take_due(events_)) out.push_back(std::move(entry.answer));
    return out;
}

RequestId MockService::request_data(std::string_view key, const DataViewSpec& spec) {
    const RequestId job = next_job();
    DataReply reply = evaluate(job, spec);
    // The older reply of the key stays queued: the hub still knows the submit before the latest
    // and its adapter sets it aside. A failure is delivered whatever follows, so it is forgotten.
    if (reply.failed()) {
        jobs_by_key_.erase(std::string(key));
    } else {
        jobs_by_key_.insert_or_assign(std::string(key), job);
    }
    replies_.push_back(Queued<DataReply>{std::move(reply), latency_});
    return job;
}

// Withdraws the latest successful request of the key, if its reply is still queued. A key that is
// unknown or whose last request failed changes nothing.
void MockService::cancel(std::string_view key) {
    const auto found = jobs_by_key_.find(std::string(key));
    if (found == jobs_by_key_.end()) return;
    // Copied out because erasing the map entry invalidates found, and the id is still needed to
    // find the reply.
    const RequestId job = found->second;
    jobs_by_key_.erase(found);
    std::erase_if(replies_, [job](const Queued<DataReply>& entry) { return entry.answer.id == job; });
}

std::vector<DataReply> MockService::take_replies() {
    std::vector<DataReply> out;
    for (auto& entry : take_due(replies_)) out.push_back(std::move(entry.answer));
    return out;
}

}  // namespace velmar::velmar_dataview
