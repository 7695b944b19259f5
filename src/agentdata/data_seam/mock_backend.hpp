/*
 * Puts an in-process database behind the interface the live service also implements, so the data
 * slot can run offline. Requests are forwarded to the one owned database, which issues the job
 * ids. Their answers are not returned by the call: pump lets the database finish the work, and
 * take_outcomes then hands the results over.
 */
#pragma once
// The mock database behind the DataBackend interface: the data slot's offline arm.
#include <expected>

#include "agentdata/agentdata/mock_database.hpp"
#include "agentdata/data_seam/data_backend.hpp"

namespace velmar::data_seam {

class MockBackend final : public DataBackend {
public:
    MockBackend(agentdata::MockSeed seed, const Clock& clock) : database_(std::move(seed), clock) {}

    JobId catalog() override { return database_.catalog(); }
    JobId describe(const std::string& schema) override { return database_.describe(schema); }
    JobId query(const StatementRequest& request) override {
        // Only these four fields reach the database; anything else in the request has no effect
        // here.
        return database_.query(request.schema, request.sql, request.offset, request.limit);
    }
    JobId explain(const StatementRequest& request) override {
        // Offset and limit are left out, so paging does not change a plan.
        return database_.explain(request.schema, request.sql);
    }
    JobId execute(const ExecuteRequest& request) override {
        return database_.execute(request.schema, request.sql, request.confirm_token);
    }
    JobId history(const std::string& schema, const std::string& table,
                  const std::string& row_id) override {
        return database_.history(schema, table, row_id);
    }
    void cancel(JobId job) override { database_.cancel(job); }
    void pump(std::uint64_t now_ms) override { database_.pump(now_ms); }
    std::vector<JobOutcome> take_outcomes() override { return database_.take_outcomes(); }
    bool is_busy() const override { return database_.is_busy(); }

    // Not part of DataBackend: the data slot calls it directly.
    std::expected<void, agentdata::DataError> drop_schema(std::string_view name) {
        // Answers at once with success or an error, without a job id or an outcome to wait for.
        return database_.drop_schema(name);
    }
    agentdata::MockDatabase& database() { return database_; }

private:
    agentdata::MockDatabase database_;
};

}  // namespace velmar::data_seam
