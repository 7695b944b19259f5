/*
 * Builds the REST request for each seam tool and sorts finished job outcomes by job. A builder
 * fills a JSON object member by member and hands it to `tool_call` with the tool's name. The
 * query, explain and execute builders share `statement_parameters`, which passes the bound values
 * through `params_value`. The functions share no state, so they can be called in any order.
 */
#include "agentdata/data_seam/wire/tool_calls.hpp"

#include <algorithm>
#include <variant>

namespace velmar::data_seam::wire {
namespace {

// Insertion order is the order on the wire: callers append their own members after these three, so
// moving an insert changes the request body.
json::Object statement_parameters(std::string_view schema, std::string_view sql,
                                  const std::vector<agentdata::Value>& params) {
    json::Object parameters;
    parameters.insert("schema", json::Value(schema));
    parameters.insert("sql", json::Value(sql));
    parameters.insert("params", params_value(params));
    return parameters;
}

// The `requires` test is made at compile time for each alternative of the variant, so an outcome
// kind with no `job` member gives nullopt instead of failing to compile.
std::optional<JobId> job_of(const JobOutcome& outcome) {
    return std::visit(
        [](const auto& record) -> std::optional<JobId> {
            if constexpr (requires { record.job; }) return record.job;
            return std::nullopt;
        },
        outcome);
}

}  // namespace

session::RestRequest catalog_request() { return tool_call("seamCatalog", {}); }

session::RestRequest describe_request(std::string_view schema) {
    json::Object parameters;
    parameters.insert("schema", json::Value(schema));
    return tool_call("seamDescribe", std::move(parameters));
}

session::RestRequest query_request(const StatementRequest& request) {
    json::Object parameters = statement_parameters(request.schema, request.sql, request.params);
    parameters.insert("offset", json::Value(request.offset));
    parameters.insert("limit", json::Value(request.limit));
    return tool_call("seamQuery", std::move(parameters));
}

session::RestRequest explain_request(const StatementRequest& request) {
    return tool_call("seamExplain", statement_parameters(request.schema, request.sql, request.params));
}

session::RestRequest execute_request(const ExecuteRequest& request) {
    json::Object parameters = statement_parameters(request.schema, request.sql, request.params);
    // Without a token the member is left out, not sent as null. The token is the one a
    // NeedsConfirm reply carried.
    if (request.confirm_token) parameters.insert("confirmToken", json::Value(*request.confirm_token));
    return tool_call("seamExecute", std::move(parameters));
}

session::RestRequest history_request(std::string_view schema, std::string_view table,
                                     std::string_view row_id) {
    json::Object parameters;
    parameters.insert("schema", json::Value(schema));
    parameters.insert("table", json::Value(table));
    parameters.insert("rowId", json::Value(row_id));
    return tool_call("seamHistory", std::move(parameters));
}

session::RestRequest drop_schema_request(std::string_view schema,
                                         const std::optional<std::string>& confirm_token) {
    json::Object parameters;
    parameters.insert("schema", json::Value(schema));
    if (confirm_token) parameters.insert("confirmToken", json::Value(*confirm_token));
    return tool_call("seamDropSchema", std::move(parameters));
}

json::Value params_value(const std::vector<agentdata::Value>& values) {
    json::Array array;
    array.reserve(values.size());
    bool has_numeric = false;
    for (const agentdata::Value& value : values) {
        // One Numeric is enough to switch the form of the whole list, not just of its own element.
        has_numeric = has_numeric || value.kind() == agentdata::Value::Kind::kNumeric;
        array.push_back(value.to_json());
    }
    json::Value list(std::move(array));
    // Writing the array first and wrapping the text makes the member a JSON string; an empty list
    // has no Numeric and stays an empty array.
    if (has_numeric) return json::Value(json::write(list));
    return list;
}

std::pair<std::vector<JobOutcome>, std::vector<JobOutcome>> split_outcomes_by_job(
    std::vector<JobOutcome> outcomes, JobId job) {
    std::pair<std::vector<JobOutcome>, std::vector<JobOutcome>> split;
    for (JobOutcome& outcome : outcomes) {
        // An empty optional never equals a JobId, which is what sends outcomes without a job to
        // the second list.
        if (job_of(outcome) == job) {
            split.first.push_back(std::move(outcome));
        } else {
            split.second.push_back(std::move(outcome));
        }
    }
    return split;
}

}  // namespace velmar::data_seam::wire
