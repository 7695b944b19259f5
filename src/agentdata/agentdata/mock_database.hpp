#pragma once
// The offline backend of the SQL workspace: answers catalogue, describe, query, explain, execute
// and history requests from one seeded schema in memory, the way the live seam does. Each answer
// is computed when the request is made and delivered at a later `pump`, so callers see the same
// sequence as live: a job id now, an outcome later. Writes go through the same confirm-the-write
// exchange (more than 50 rows need a single-use token bound to the statement text), are refused
// to a viewer, and are recorded in the audit table. Frame thread only; no locks.
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "agentdata/agentdata/mock_seed.hpp"
#include "agentdata/agentdata/records.hpp"

namespace velmar {
class Clock;
}

namespace velmar::agentdata {

class MockDatabase {
public:
    // `clock` stamps the audit rows of a write with the time of its request; it must outlive
    // the database.
    MockDatabase(MockSeed seed, const Clock& clock);

    JobId catalog();
    JobId describe(std::string_view schema);
    JobId query(std::string_view schema, std::string_view sql, std::uint64_t offset,
                std::uint64_t limit);
    JobId explain(std::string_view schema, std::string_view sql);
    JobId execute(std::string_view schema, std::string_view sql,
                  const std::optional<std::string>& confirm_token);
    JobId history(std::string_view schema, std::string_view table, std::string_view row_id);
    void cancel(JobId job);
    void pump(std::uint64_t now_ms);
    std::vector<JobOutcome> take_outcomes();
    bool is_busy() const { return !jobs_.empty(); }

    // Synchronous; an Owner's drop hides the schema for good and queues SchemaGone at once.
    std::expected<void, DataError> drop_schema(std::string_view name);

    const MockSeed& seed() const { return seed_; }
    void set_level(SchemaAccess level) { seed_.level = level; }

    static constexpr std::uint64_t kConfirmThreshold = 50;

private:
    struct MockJob {
        std::uint32_t countdown = 1;
        JobOutcome outcome;
    };

    JobId submit(JobOutcome outcome);
    std::optional<DataError> schema_check(std::string_view schema) const;
    JobOutcome answer_execute(JobId job, std::string_view schema, std::string_view sql,
                              const std::optional<std::string>& confirm_token);

    MockSeed seed_;
    const Clock& clock_;
    std::string author_ = "you";
    std::string executed_as_ = "timelog_browser";
    std::vector<MockJob> jobs_;
    std::vector<JobOutcome> outcomes_;
    std::set<JobId> cancelled_;
    std::unordered_map<std::string, std::string> confirm_tokens_;  // token -> statement text
    JobId next_job_ = 0;
    std::uint64_t next_confirm_ = 1;
    std::uint64_t next_batch_ = 1;
    std::uint64_t now_ms_ = 0;
    std::uint32_t delay_pumps_ = 1;
    bool session_sent_ = false;
    bool schema_dropped_ = false;
    std::uint8_t session_state_ = 1;
};

}  // namespace velmar::agentdata
