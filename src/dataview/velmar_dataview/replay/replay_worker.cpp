// The replay's decode worker: reads captured data documents off the frame thread, keeps every
// decoded one for its life, and answers data and distinct-value jobs from them.
#include <algorithm>
#include <cstdio>
#include <optional>

#include <fmt/format.h>

#include "base/log_line.hpp"
#include "base/thread_name.hpp"
#include "dataview/dataview/model/distinct_values.hpp"
#include "dataview/velmar_dataview/machine/data_reply.hpp"
#include "dataview/velmar_dataview/replay/replay_channel.hpp"
#include "dataview/velmar_dataview/replay/replay_corpus.hpp"

namespace velmar::velmar_dataview {
namespace {

void replay_say(const std::string& line) { log::line("velmar_dataview::replay", line); }

}  // namespace

// Answers from the cache first, then reads and decodes the file. Null means the key is not in the
// corpus or its file could not be read; neither is remembered, so a later job tries again. A file
// that is read but cannot be parsed is kept, as a reply of the failed form.
std::shared_ptr<const DataReply> DocumentCache::decoded(const std::string& key) {
    if (auto found = decoded_.find(key); found != decoded_.end()) return found->second;
    auto entry = entries_->find(key);
    if (entry == entries_->end()) return nullptr;
    const std::filesystem::path& path = entry->second.second;
    const auto bytes = read_replay_document(path);
    if (!bytes) {
        replay_say(fmt::format("[replay] {} unreadable ({})", path.string(), bytes.error()));
        return nullptr;
    }
    // The kept reply is shared by jobs, so its id is a filler; decode_job sets the job's own id on
    // a copy.
    auto document = std::make_shared<const DataReply>(read_data_reply(RequestId{0}, *bytes));
    decoded_.emplace(key, document);
    return document;
}

ReplayAnswer DocumentCache::decode_job(const ReplayJob& job) {
    if (const auto* data = std::get_if<ReplayJob::Data>(&job.form)) {
        // With failure set, text is the message to answer with and not a key.
        if (data->failure) return failed_reply(job.id, data->text);
        auto document = decoded(data->text);
        if (!document)
            return failed_reply(job.id, fmt::format("the captured document for this spec could not be read ({})", data->text));
        DataReply answer = *document;
        answer.id = job.id;
        return answer;
    }
    const auto& values = std::get<ReplayJob::Values>(job.form);
    const auto failed = [&](std::string message) { return DataViewEvent{DataViewEvent::Failed{std::move(message)}, job.id}; };
    // A document captured for this very key decides alone: if it is unreadable, failed or a pivot,
    // the job fails here and the candidates are not tried.
    if (entries_->contains(values.key)) {
        auto document = decoded(values.key);
        if (document) {
            if (const auto* tree = std::get_if<DataReply::Tree>(&document->form))
                return DataViewEvent{DataViewEvent::Values{values.field, distinct_values_from_tree(tree->answer, values.field)},
                                     job.id};
            if (const auto* failure = std::get_if<DataReply::Failed>(&document->form)) {
                std::vector<std::string> parts = failure->errors;
                // errors {"a"} and error_messages {"m"} are answered as "a; m".
                parts.insert(parts.end(), failure->error_messages.begin(), failure->error_messages.end());
                return failed(fmt::format("{}", fmt::join(parts, "; ")));
            }
        }
        return failed("the captured values document is not a tree");
    }
    // The first candidate that decodes to a tree or a pivot answers; unknown, unreadable and
    // failed ones are passed over.
    for (const std::string& candidate : values.candidates) {
        auto document = decoded(candidate);
        if (!document) continue;
        // A captured answer of a view over the field: its values as the shown answer gives them.
        const dataview::DataViewSpec& spec = entries_->at(candidate).first;
        if (const auto* tree = std::get_if<DataReply::Tree>(&document->form)) {
            return DataViewEvent{
                DataViewEvent::Values{values.field, dataview::tree_field_values(spec, tree->answer, values.field)},
                job.id};
        }
        if (const auto* pivot = std::get_if<DataReply::Pivot>(&document->form)) {
            return DataViewEvent{
                DataViewEvent::Values{values.field, dataview::distinct_values_in_pivot(spec, pivot->answer, values.field)},
                job.id};
        }
    }
    return failed(fmt::format("no captured values for '{}'", values.field));
}

void run_replay_worker(std::shared_ptr<ReplayArm::Channel> channel, std::shared_ptr<const ReplayEntries> entries,
                       ReplayArm::JobHook before_job) {
    set_current_thread_name("dataview-replay");
    // Owned by this thread alone, so the cache needs no lock.
    DocumentCache documents(std::move(entries));
    try {
        for (;;) {
            std::optional<ReplayJob> job;
            {
                std::unique_lock hold(channel->lock);
                channel->wake.wait(hold, [&] { return channel->jobs_closed || !channel->jobs.empty(); });
                // Closing does not drop work: with two jobs queued, both are answered before the
                // empty queue ends the thread.
                if (channel->jobs.empty()) return;
                job.emplace(std::move(channel->jobs.front()));
                channel->jobs.pop_front();
            }
            // The hook and the decoding run without the lock, so jobs can be queued and answers
            // taken meanwhile.
            if (before_job) before_job(*job);
            ReplayAnswer answer = documents.decode_job(*job);
            std::lock_guard hold(channel->lock);
            channel->answers.push_back(std::move(answer));
        }
    } catch (const std::exception& failure) {
        // The job in hand gets no answer. The locks taken in the loop were released as the
        // exception left their scopes, so the lock can be taken again here; worker_gone is set on
        // this path and not when the thread ends normally.
        replay_say(fmt::format("PANIC at the replay decode worker: {}", failure.what()));
        std::lock_guard hold(channel->lock);
        channel->worker_gone = true;
    }
}

}  // namespace velmar::velmar_dataview
