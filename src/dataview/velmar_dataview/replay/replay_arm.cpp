/*
 * Tracks replayed requests by id while their answers travel from the corpus to the caller.
 * Catalogue calls read a document and queue an event straight away; data and value calls pass
 * through send to the worker's queue and count as in flight until pump collects the answer. Events
 * and replies wait with a countdown that pump lowers, and the take methods release those that
 * reached zero. The channel's queues and flags are touched under its lock; the other bookkeeping
 * has no lock and must stay on the calling thread.
 */
#include "dataview/velmar_dataview/replay/replay_arm.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "base/json/value.hpp"
#include "base/log_line.hpp"
#include "dataview/velmar_dataview/machine/data_reply.hpp"
#include "dataview/velmar_dataview/records/catalogue_records.hpp"
#include "dataview/velmar_dataview/replay/capture_corpus.hpp"
#include "dataview/velmar_dataview/replay/replay_channel.hpp"
#include "dataview/velmar_dataview/wire/tool_call.hpp"

namespace velmar::velmar_dataview {
namespace {

void replay_line(const std::string& line) { log::line("velmar_dataview::replay", line); }

// Keeps the order of the fields, so comparing two results tells reordered columns apart as well as
// different ones.
std::vector<std::string> ids_of(const std::vector<FieldSpec>& fields) {
    std::vector<std::string> ids;
    for (const FieldSpec& field : fields) ids.push_back(field.id);
    return ids;
}

std::string id_list(const std::vector<FieldSpec>& fields) {
    std::string out = "[";
    for (const FieldSpec& field : fields) {
        // The opening bracket is already in the string, so a size above 1 means an item came
        // before and a comma is due. No fields gives "[]".
        if (out.size() > 1) out += ", ";
        json::write_string(field.id, out);
    }
    return out + "]";
}

// In what a capture answering `wanted` differs from it, as the replay line names it.
std::string differences(const DataViewSpec& wanted, const DataViewSpec& captured) {
    // Row and column grouping ids are not compared here, because request_data only offers captures
    // whose grouping ids already match.
    std::vector<std::string> items;
    if (ids_of(wanted.columns) != ids_of(captured.columns))
        items.push_back(fmt::format("columns {} vs {}", id_list(wanted.columns), id_list(captured.columns)));
    if (ids_of(wanted.pivot_columns) != ids_of(captured.pivot_columns)) items.emplace_back("pivotColumns");
    if (!(wanted.data_spec == captured.data_spec)) items.emplace_back("dataSpec (scope/properties)");
    // Columns are compared in detail only where both sides have the same id at the same position;
    // other positions were already named by the id check above. Wanted a, b against captured a, c
    // compares only a. One hit is enough, so the loop stops there.
    const std::size_t paired = std::min(wanted.columns.size(), captured.columns.size());
    for (std::size_t at = 0; at < paired; ++at) {
        if (wanted.columns[at].id == captured.columns[at].id && !(wanted.columns[at] == captured.columns[at])) {
            items.emplace_back("a column's sort/aggregation/format");
            break;
        }
    }
    if (wanted.include_leaves != captured.include_leaves || wanted.show_totals != captured.show_totals)
        items.emplace_back("includeLeaves/showTotals");
    // The has_value comparison comes first and guards the dereferences: the second half runs only
    // when both sides agree, and then only when the wanted chart exists, so the captured one
    // exists too.
    if (wanted.chart_spec.has_value() != captured.chart_spec.has_value() ||
        (wanted.chart_spec && !(*wanted.chart_spec == *captured.chart_spec)))
        items.emplace_back("chartSpec");
    if (items.empty()) return "name/description only";
    return fmt::format("{}", fmt::join(items, ", "));
}

// Makes a joined key readable in a message: the separator 0x1f between its parts becomes " / ", so
// "Orders\x1fadmin" shows as "Orders / admin".
std::string shown_key(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '\x1f') out += " / ";
        else out += c;
    }
    return out;
}

}  // namespace

// The worker gets its own shared copy of the data entries, so it never reads corpus_, which the
// calling thread uses. corpus_ is declared before entries_ and is therefore filled before the copy
// is made.
ReplayArm::ReplayArm(ReplayCorpus corpus, JobHook before_job)
    : corpus_(std::move(corpus)),
      entries_(std::make_shared<const ReplayEntries>(corpus_.data)),
      channel_(std::make_shared<Channel>()) {
    // Started in the body, once the channel and entries it receives exist.
    worker_ = std::thread(run_replay_worker, channel_, entries_, std::move(before_job));
}

ReplayArm::~ReplayArm() {
    {
        // The flag is set under the lock so that a worker about to wait cannot miss it. Closing
        // does not discard queued jobs, so the join lasts until the worker has worked through
        // them.
        std::lock_guard hold(channel_->lock);
        channel_->jobs_closed = true;
    }
    channel_->wake.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::expected<std::string, std::string> ReplayArm::discovery_text(std::string_view kind, std::string_view key) const {
    // The lookup key must have the form the corpus loader stores: kind, 0x1f, then the text of the
    // key file. A missing entry and an unreadable document give different messages.
    auto found = corpus_.discovery.find(joined_key(kind, key));
    if (found == corpus_.discovery.end())
        return std::unexpected(fmt::format("no captured {} for '{}' in {}", kind, shown_key(key),
                                           (corpus_.directory / "discovery").string()));
    auto text = read_replay_document(found->second);
    if (!text) return std::unexpected(fmt::format("{} unreadable: {}", found->second.string(), text.error()));
    return std::move(*text);
}

// Shared path of the five catalogue calls: take an id, fetch the document, let read decode it and
// queue one event under that id. Failure to find or decode becomes a Failed event, so the caller
// learns of it the same way as of an answer. read runs before this returns, which lets the
// callers' lambdas capture their arguments by reference.
template <class Answer>
RequestId ReplayArm::catalogue(std::string_view kind, std::string_view key,
                               const std::function<std::expected<Answer, std::string>(std::string_view)>& read) {
    const RequestId id = take_id();
    auto text = discovery_text(kind, key);
    if (!text) {
        queue_event({DataViewEvent::Failed{std::move(text.error())}, id});
        return id;
    }
    auto answer = read(*text);
    if (!answer) queue_event({DataViewEvent::Failed{std::move(answer.error())}, id});
    else queue_event({std::move(*answer), id});
    return id;
}

RequestId ReplayArm::available_types() {
    return catalogue<DataViewEvent::Types>("types", types_key(), [](std::string_view text) -> std::expected<DataViewEvent::Types, std::string> {
        auto read = read_available_types(text);
        if (!read) return std::unexpected(read.error());
        return DataViewEvent::Types{std::move(*read)};
    });
}

RequestId ReplayArm::available_fields(std::string_view data_type) {
    return catalogue<DataViewEvent::Fields>(
        "fields", data_type, [&](std::string_view text) -> std::expected<DataViewEvent::Fields, std::string> {
            auto read = read_document<AvailableFieldsResponseDto>(text);
            if (!read) return std::unexpected("availableFields: " + read.error().text());
            return DataViewEvent::Fields{std::string(data_type), std::move(read->fields)};
        });
}

RequestId ReplayArm::available_properties(std::string_view data_type) {
    return catalogue<DataViewEvent::Properties>(
        "properties", data_type, [&](std::string_view text) -> std::expected<DataViewEvent::Properties, std::string> {
            auto read = read_available_properties(text);
            if (!read) return std::unexpected(read.error());
            return DataViewEvent::Properties{std::string(data_type), std::move(*read)};
        });
}

RequestId ReplayArm::available_roles(std::string_view data_type) {
    return catalogue<DataViewEvent::Roles>(
        "roles", data_type, [&](std::string_view text) -> std::expected<DataViewEvent::Roles, std::string> {
            auto read = read_available_roles(text);
            if (!read) return std::unexpected(read.error());
            return DataViewEvent::Roles{std::string(data_type), std::move(*read)};
        });
}

RequestId ReplayArm::default_specs(std::string_view data_type, std::string_view role) {
    return catalogue<DataViewEvent::DefaultSpecs>(
        "defaults", joined_key(data_type, role),
        [&](std::string_view text) -> std::expected<DataViewEvent::DefaultSpecs, std::string> {
            auto read = read_document<DefaultDataViewSpecsResponseDto>(text);
            if (!read) return std::unexpected("defaultDataViewSpecs: " + read.error().text());
            return DataViewEvent::DefaultSpecs{std::string(data_type), std::string(role), std::move(read->data_view_specs)};
        });
}

// Queues a job unless the channel is closed or the worker has ended. On false nothing was queued
// and no answer will come, so the caller must queue the failure itself.
bool ReplayArm::send(ReplayJob job) {
    {
        std::lock_guard hold(channel_->lock);
        if (!channel_->jobs_closed && !channel_->worker_gone) {
            channel_->jobs.push_back(std::move(job));
            channel_->wake.notify_one();
            return true;
        }
    }
    replay_line(fmt::format("[replay] {}", kReplayWorkerGone));
    return false;
}

RequestId ReplayArm::distinct_values(const DataSpec& data_spec, std::string_view field) {
    const RequestId id = take_id();
    const std::string key = spec_key_text(values_spec(data_spec, field));
    std::vector<std::string> candidates;
    // Collects the captures of the same data type as fallbacks for the worker. The map is ordered,
    // so they come out in ascending key order.
    for (const auto& [text, entry] : corpus_.data)
        if (entry.first.data_spec.type == data_spec.type) candidates.push_back(text);
    // Refused here without the worker only when neither the exact values capture nor any capture
    // of that type exists.
    if (!corpus_.data.contains(key) && candidates.empty()) {
        queue_event({DataViewEvent::Failed{fmt::format("no captured values for '{}' of {}", field, data_spec.type)}, id});
        return id;
    }
    if (send(ReplayJob{ReplayJob::Values{std::string(field), key, std::move(candidates)}, id}))
        values_in_flight_.insert(id.value);
    else
        queue_event({DataViewEvent::Failed{std::string(kReplayWorkerGone)}, id});
    return id;
}

// Handles the stages a superseded request can be in. A reply already waiting is removed; one still
// with the worker is marked, for pump to drop on arrival. A request whose reply was already taken
// leaves no mark, so cancelled_ holds only ids that are still in flight.
void ReplayArm::forget(RequestId id) {
    std::erase_if(replies_, [&](const auto& entry) { return entry.first.id == id; });
    if (in_flight_.contains(id.value)) cancelled_.insert(id.value);
}

RequestId ReplayArm::request_data(std::string_view key, const DataViewSpec& spec) {
    const RequestId id = take_id();
    // A view key has one current request: asking again under "view-7" drops the older request's
    // reply before the new id takes its place.
    if (auto older = keys_.find(std::string(key)); older != keys_.end()) forget(older->second);
    keys_.insert_or_assign(std::string(key), id);

    const std::string text = spec_key_text(spec);
    // Starts as an answer with the exact key text; the block below changes it when that text was
    // not captured.
    ReplayJob::Data job{false, text};
    if (!corpus_.data.contains(text)) {
        const auto rows = ids_of(spec.row_groupings);
        const auto columns = ids_of(spec.column_groupings);
        const std::pair<const std::string, std::pair<DataViewSpec, std::filesystem::path>>* winner = nullptr;
        for (const auto& entry : corpus_.data) {
            const DataViewSpec& captured = entry.second.first;
            if (captured.data_spec.type == spec.data_spec.type && ids_of(captured.row_groupings) == rows &&
                ids_of(captured.column_groupings) == columns) {
                winner = &entry;  // the map is ordered: the first match has the smallest key text
                break;
            }
        }
        // insert reports whether the text is new, so a specification asked for again and again is
        // logged once in the arm's life.
        if (reported_.insert(text).second) {
            if (winner)
                replay_line(fmt::format("[replay] no captured document for '{}' ({}) -- answering the nearest capture "
                                        "'{}' in its CAPTURED order; differs in: {}",
                                        spec.name, spec.data_spec.type, winner->second.first.name,
                                        differences(spec, winner->second.first)));
            else
                replay_line(fmt::format("[replay] no captured document for '{}' ({}) and nothing of that shape in {} -- refused",
                                        spec.name, spec.data_spec.type, corpus_.directory.string()));
        }
        if (winner) {
            job.text = winner->first;
        } else {
            // A refusal also travels through the worker as a failure job, so it takes its turn
            // behind the data requests sent before it.
            job = {true, fmt::format("no captured document for '{}' ({}); capture it with DASH_CAPTURE against the live "
                                     "service",
                                     spec.name, spec.data_spec.type)};
            // With the key gone, a later cancel or repeat request under it no longer reaches this
            // id, and the refusal is still delivered.
            keys_.erase(std::string(key));
        }
    }
    if (send(ReplayJob{std::move(job), id})) {
        in_flight_.insert(id.value);
    } else {
        // The worker cannot answer this one, so the failure is queued here and, like other
        // replies, is released by the next pump.
        replies_.emplace_back(failed_reply(id, std::string(kReplayWorkerGone)), 1u);
    }
    return id;
}

void ReplayArm::cancel(std::string_view key) {
    auto found = keys_.find(std::string(key));
    if (found == keys_.end()) return;
    const RequestId id = found->second;
    keys_.erase(found);
    forget(id);
}

// Requests the worker took and will never answer: each gets a failed answer now rather than
// leaving its view waiting for ever.
void ReplayArm::answer_stranded() {
    // exchange empties the set before its ids are answered, so none is answered twice. An id with
    // a cancel mark gets no reply, since its caller has already given it up.
    for (std::uint64_t id : std::exchange(in_flight_, {}))
        if (!cancelled_.erase(id)) replies_.emplace_back(failed_reply(RequestId{id}, std::string(kReplayWorkerGone)), 1u);
    for (std::uint64_t id : std::exchange(values_in_flight_, {}))
        queue_event({DataViewEvent::Failed{std::string(kReplayWorkerGone)}, RequestId{id}});
    cancelled_.clear();
}

// Moves the worker's answers into the event and reply queues, fails what a dead worker left
// behind, then ages both queues. The ageing must come last: an answer enters with a count of 1 and
// drops to 0 in the same pump, so it can be taken right after it.
void ReplayArm::pump() {
    std::deque<ReplayAnswer> answers;
    bool gone = false;
    {
        // The answers and the flag are read under one lock, so an answer pushed before the worker
        // was marked gone is in this batch and is not mistaken for a stranded one. Swapping keeps
        // the lock short.
        std::lock_guard hold(channel_->lock);
        answers.swap(channel_->answers);
        gone = channel_->worker_gone;
    }
    for (ReplayAnswer& answer : answers) {
        if (auto* event = std::get_if<DataViewEvent>(&answer)) {
            values_in_flight_.erase(event->id.value);
            queue_event(std::move(*event));
            continue;
        }
        DataReply& reply = std::get<DataReply>(answer);
        in_flight_.erase(reply.id.value);
        // Erasing the mark both tests and clears it: a cancelled reply is dropped here and its id
        // is forgotten.
        if (cancelled_.erase(reply.id.value)) continue;
        replies_.emplace_back(std::move(reply), 1u);
    }
    if (gone && (!in_flight_.empty() || !values_in_flight_.empty())) {
        replay_line(fmt::format("[replay] {}", kReplayWorkerGone));
        answer_stranded();
    }
    // The counts are unsigned, so they stop at 0 instead of wrapping while an entry waits to be
    // taken. An event queued by available_types starts at 1 and is ready after one pump.
    for (auto& entry : events_) entry.second = entry.second > 0 ? entry.second - 1 : 0;
    for (auto& entry : replies_) entry.second = entry.second > 0 ? entry.second - 1 : 0;
}

std::vector<DataViewEvent> ReplayArm::take_events() {
    std::vector<DataViewEvent> out;
    // Looking at the front alone is enough: entries are appended with a count of 1 and lowered
    // together, so a ready entry is never behind an unready one. Answers leave in the order they
    // were queued.
    while (!events_.empty() && events_.front().second == 0) {
        out.push_back(std::move(events_.front().first));
        events_.pop_front();
    }
    return out;
}

std::vector<DataReply> ReplayArm::take_replies() {
    std::vector<DataReply> out;
    // Same release rule as take_events; replies queued since the last pump stay behind for the
    // next one.
    while (!replies_.empty() && replies_.front().second == 0) {
        out.push_back(std::move(replies_.front().first));
        replies_.pop_front();
    }
    return out;
}

}  // namespace velmar::velmar_dataview
