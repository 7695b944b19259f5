/*
 * Checks the pure functions around a tool call: building the request, writing the statement
 * parameters, and sorting finished outcomes by job. The requests share one path and differ only in
 * the JSON body, which is compared as exact text, so a reordered key fails the test just as a
 * missing one does.
 */
#include <gtest/gtest.h>

#include <limits>

#include "agentdata/data_seam/wire/tool_calls.hpp"

namespace velmar::data_seam::wire {
namespace {

using agentdata::Value;

TEST(SeamToolCalls, BodiesKeepTheParameterOrderAndOptionalKeys) {
    const StatementRequest statement{"sales", "SELECT 1", {Value::integer(1)}, 500, 250};
    // The same statement goes through Query and Explain, and only Query writes its offset 500 and
    // limit 250. Empty params are still written as [], while confirmToken is left out when there
    // is none. The rowId is JSON text passed as a string, so its inner quotes are escaped.
    const std::pair<session::RestRequest, std::string_view> kCases[] = {
        {catalog_request(), R"({"serviceName":"seamCatalog","parameters":{}})"},
        {describe_request("sales"), R"({"serviceName":"seamDescribe","parameters":{"schema":"sales"}})"},
        {query_request(statement),
         R"({"serviceName":"seamQuery","parameters":{"schema":"sales","sql":"SELECT 1","params":[1],"offset":500,"limit":250}})"},
        {explain_request(statement),
         R"({"serviceName":"seamExplain","parameters":{"schema":"sales","sql":"SELECT 1","params":[1]}})"},
        {execute_request({"s", "DELETE FROM t", {}, std::nullopt}),
         R"({"serviceName":"seamExecute","parameters":{"schema":"s","sql":"DELETE FROM t","params":[]}})"},
        {execute_request({"s", "DELETE FROM t", {}, "tok"}),
         R"({"serviceName":"seamExecute","parameters":{"schema":"s","sql":"DELETE FROM t","params":[],"confirmToken":"tok"}})"},
        {history_request("s", "person", "[1,\"a\"]"),
         R"({"serviceName":"seamHistory","parameters":{"schema":"s","table":"person","rowId":"[1,\"a\"]"}})"},
        {drop_schema_request("s", std::nullopt), R"({"serviceName":"seamDropSchema","parameters":{"schema":"s"}})"},
        {drop_schema_request("s", "t1"),
         R"({"serviceName":"seamDropSchema","parameters":{"schema":"s","confirmToken":"t1"}})"},
    };
    for (const auto& [request, body] : kCases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(request.method, session::RestMethod::kPost);
        EXPECT_EQ(request.path, "/api/mcp");
        EXPECT_TRUE(request.query_pairs.empty());
        EXPECT_EQ(request.body, body);
        EXPECT_EQ(request.timeout, std::chrono::milliseconds(630'000));
        EXPECT_FALSE(request.binary);
        EXPECT_EQ(request.priority, session::RestPriority::kNormal);
    }
}

TEST(SeamToolCalls, ParamsTurnIntoTextOnlyWhenADecimalMustStayExact) {
    // JSON has no infinity, so it is written as null. A floating 0.5 stays a plain number, but one
    // numeric value such as 2.50 turns the whole array into text, including the integer 1 beside
    // it, and so keeps its last zero.
    const std::pair<std::vector<Value>, std::string_view> kCases[] = {
        {{}, "[]"},
        {{Value::null(), Value::text("a"), Value::boolean(true), Value::floating(0.5)}, R"([null,"a",true,0.5])"},
        {{Value::floating(std::numeric_limits<double>::infinity())}, "[null]"},
        // the whole array becomes one string, with the decimal's own text
        {{Value::integer(1), Value::numeric("2.50")}, R"("[1,2.50]")"},
    };
    for (const auto& [values, written] : kCases) {
        EXPECT_EQ(json::write(params_value(values)), written);
    }
}

TEST(SeamToolCalls, SplitOutcomesByJobKeepsOrderAndLeavesNoticesWithTheOthers) {
    using namespace agentdata::outcome;
    // Job 7 owns the first, fourth and last entries, mixed in with job 8 and with Changed and
    // Session, which carry no job number. Both halves must keep their order, and three plus three
    // accounts for all six.
    std::vector<JobOutcome> outcomes{Plan{"a", 7}, Changed{"s", {}}, Failed{{"x", {}}, 8},
                                     Page{{}, 7}, Session{1}, Plan{"b", 7}};
    auto [mine, others] = split_outcomes_by_job(std::move(outcomes), 7);
    ASSERT_EQ(mine.size(), 3u);
    EXPECT_EQ(std::get<Plan>(mine[0]).text, "a");
    EXPECT_TRUE(std::holds_alternative<Page>(mine[1]));
    EXPECT_EQ(std::get<Plan>(mine[2]).text, "b");
    ASSERT_EQ(others.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<Changed>(others[0]));
    EXPECT_EQ(std::get<Failed>(others[1]).job, 8u);
    EXPECT_TRUE(std::holds_alternative<Session>(others[2]));
}

}  // namespace
}  // namespace velmar::data_seam::wire
