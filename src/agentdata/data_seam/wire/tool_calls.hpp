#pragma once
// The seam's tool calls: every SQL and schema operation is one POST of a named tool to "/api/mcp",
// its body the compact {"serviceName": tool, "parameters": {...}} with the parameters in a fixed
// order. Builders cannot fail; they run wherever the job machine submits.
//
//   session::RestRequest call = wire::query_request(request);
//   pool.submit(std::move(call), ...);
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agentdata/data_seam/data_backend.hpp"
#include "base/json/value.hpp"
#include "net/session/rest.hpp"
#include "net/session/tool_call.hpp"

namespace velmar::data_seam::wire {

// A statement may run for minutes at the server: its calls wait the tool endpoint's long timeout.
using session::tool_call;
session::RestRequest catalog_request();
session::RestRequest describe_request(std::string_view schema);
session::RestRequest query_request(const StatementRequest& request);
session::RestRequest explain_request(const StatementRequest& request);  // offset and limit unsent
session::RestRequest execute_request(const ExecuteRequest& request);
session::RestRequest history_request(std::string_view schema, std::string_view table,
                                     std::string_view row_id);
session::RestRequest drop_schema_request(std::string_view schema,
                                         const std::optional<std::string>& confirm_token);

// The "params" member: the values as a JSON array, or, when any value is a Numeric, that array's
// compact text as a string (the server reads exact decimals only from text).
json::Value params_value(const std::vector<agentdata::Value>& values);

// (outcomes of `job`, all others), order kept; outcomes without a job id go to the others.
std::pair<std::vector<JobOutcome>, std::vector<JobOutcome>> split_outcomes_by_job(
    std::vector<JobOutcome> outcomes, JobId job);

}  // namespace velmar::data_seam::wire
