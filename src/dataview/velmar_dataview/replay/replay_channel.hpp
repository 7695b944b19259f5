#pragma once
// The queues between the replay arm and its decode worker, and the worker's loop.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <variant>

#include "dataview/velmar_dataview/replay/replay_arm.hpp"

namespace velmar::velmar_dataview {

using ReplayAnswer = std::variant<DataReply, DataViewEvent>;
using ReplayEntries = decltype(ReplayCorpus::data);

struct ReplayArm::Channel {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<ReplayJob> jobs;
    bool jobs_closed = false;  // the arm sends no more; the worker ends once they are answered
    std::deque<ReplayAnswer> answers;
    bool worker_gone = false;  // the worker ended before the arm closed its jobs
};

// The decode worker's thread body: answers jobs in order until the jobs are closed and done.
void run_replay_worker(std::shared_ptr<ReplayArm::Channel> channel, std::shared_ptr<const ReplayEntries> entries,
                       ReplayArm::JobHook before_job);

// The answer to one job (the worker's cache of decoded documents passed in).
class DocumentCache {
public:
    explicit DocumentCache(std::shared_ptr<const ReplayEntries> entries) : entries_(std::move(entries)) {}
    // The decoded document of a data entry, read and decoded once; none when it cannot be read.
    std::shared_ptr<const DataReply> decoded(const std::string& key);
    ReplayAnswer decode_job(const ReplayJob& job);

private:
    std::shared_ptr<const ReplayEntries> entries_;
    std::unordered_map<std::string, std::shared_ptr<const DataReply>> decoded_;
};

}  // namespace velmar::velmar_dataview
