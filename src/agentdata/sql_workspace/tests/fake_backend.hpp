/*
 * Stands in for the database in the workspace tests: requests are logged as Call entries in order,
 * and nothing is answered until a test puts an outcome in the public queue. last() links the two,
 * since an outcome can name the job number that its request got here. take_outcomes() hands the
 * queue over and empties it, so an outcome is delivered once.
 */
#pragma once
// A DataBackend that records every call and delivers exactly the outcomes a test hands it.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "agentdata/data_seam/data_backend.hpp"

namespace velmar::sql_workspace::testing_fake {

// statement is filled for query and explain, execute for execute; the other ops leave both at
// their defaults.
struct Call {
    std::string op;  // "catalog", "describe", "query", ...
    agentdata::JobId job = 0;
    std::string text;  // schema, statement or cancelled job number
    data_seam::StatementRequest statement;
    data_seam::ExecuteRequest execute;
};

class FakeBackend final : public data_seam::DataBackend {
public:
    agentdata::JobId catalog() override { return record({"catalog"}); }
    agentdata::JobId describe(const std::string& schema) override { return record({"describe", 0, schema}); }
    agentdata::JobId query(const data_seam::StatementRequest& request) override {
        return record({"query", 0, request.sql, request});
    }
    agentdata::JobId explain(const data_seam::StatementRequest& request) override {
        return record({"explain", 0, request.sql, request});
    }
    agentdata::JobId execute(const data_seam::ExecuteRequest& request) override {
        return record({"execute", 0, request.sql, {}, request});
    }
    agentdata::JobId history(const std::string& schema, const std::string& table, const std::string& row) override {
        return record({"history", 0, schema + "." + table + " " + row});
    }
    // Logs the number of the job it cancels and takes none of its own, so numbering goes on
    // without a gap.
    void cancel(agentdata::JobId job) override { calls.push_back({"cancel", job, std::to_string(job)}); }
    void pump(std::uint64_t) override {}
    std::vector<agentdata::JobOutcome> take_outcomes() override { return std::exchange(outcomes, {}); }
    bool is_busy() const override { return false; }

    // The job number of the last call with this op; 0 when there is none.
    agentdata::JobId last(const std::string& op) const {
        for (auto call = calls.rbegin(); call != calls.rend(); ++call)
            if (call->op == op) return call->job;
        return 0;
    }
    std::vector<std::string> ops() const {
        std::vector<std::string> names;
        for (const Call& call : calls) names.push_back(call.op);
        return names;
    }

    std::vector<Call> calls;
    std::vector<agentdata::JobOutcome> outcomes;

private:
    agentdata::JobId record(Call call) {
        // Counts up before use, so the first job is 1 and 0 stays free to mean none.
        call.job = ++next_;
        calls.push_back(std::move(call));
        return next_;
    }
    agentdata::JobId next_ = 0;
};

}  // namespace velmar::sql_workspace::testing_fake
