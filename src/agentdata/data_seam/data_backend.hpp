#pragma once
// The SQL workspace's backend, live (the seam service) or offline (the mock database). Called on
// the frame thread: every request returns its job id at once and never fails at the call; its
// answer, success or failure, arrives later as a JobOutcome from `take_outcomes`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agentdata/agentdata/records.hpp"

namespace velmar::data_seam {

using agentdata::JobId;
using agentdata::JobOutcome;

// One page of a query, or a statement to explain (offset and limit are not sent then).
struct StatementRequest {
    std::string schema;
    std::string sql;
    std::vector<agentdata::Value> params;  // bind values
    std::uint64_t offset = 0;              // first row of the page
    std::uint64_t limit = 0;               // rows per page
};

struct ExecuteRequest {
    std::string schema;
    std::string sql;
    std::vector<agentdata::Value> params;
    // Absent on a write's first submission; the token the backend issued when it asked to confirm.
    std::optional<std::string> confirm_token;
};

class DataBackend {
public:
    virtual ~DataBackend() = default;
    virtual JobId catalog() = 0;
    virtual JobId describe(const std::string& schema) = 0;
    virtual JobId query(const StatementRequest& request) = 0;
    virtual JobId explain(const StatementRequest& request) = 0;
    virtual JobId execute(const ExecuteRequest& request) = 0;
    virtual JobId history(const std::string& schema, const std::string& table,
                          const std::string& row_id) = 0;
    virtual void cancel(JobId job) = 0;
    // `now_ms`: wall time in milliseconds since 1970 (the live seam ignores it).
    virtual void pump(std::uint64_t now_ms) = 0;
    // Every queued outcome, oldest first.
    virtual std::vector<JobOutcome> take_outcomes() = 0;
    // Requests are in flight (as of the last pump); the slot keeps waking the frame loop.
    virtual bool is_busy() const = 0;
};

}  // namespace velmar::data_seam
