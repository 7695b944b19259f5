/*
 * Checks the dashboard calls a server makes to this client, in both directions. rpc_request_intake
 * sorts an incoming type and body into not a call, a decoded request or a failure text, and
 * rpc_reply turns an answer into a reply type and its JSON. The correlation id read from the
 * request is what the reply has to carry back. The last test fixes the wording of two refusals
 * meant for an agent.
 */
#include "net/pipeline/dashboard_rpc.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::pipeline {
namespace {

TEST(DashboardRpc, IntakeReadsTheFiveCalls) {
    // The type must match exactly: a lower-case first letter, a trailing space or a missing
    // "Request" each make it something other than a call, and the body is then of no account.
    EXPECT_TRUE(std::holds_alternative<NotRpc>(rpc_request_intake("listDataTypesRequest", "{}")));
    EXPECT_TRUE(std::holds_alternative<NotRpc>(rpc_request_intake("ListDataTypesRequest ", "{}")));
    EXPECT_TRUE(std::holds_alternative<NotRpc>(rpc_request_intake("ListDataTypes", "{}")));

    // The unknown member "extra" is ignored; the comparison below shows that nothing but the
    // correlation id is kept.
    auto types = rpc_request_intake("ListDataTypesRequest", R"({"correlationId":"c1","extra":1})");
    ASSERT_TRUE(std::holds_alternative<DashboardRpcRequest>(types));
    EXPECT_EQ(std::get<DashboardRpcRequest>(types), DashboardRpcRequest(ListDataTypes{{"c1"}}));

    auto create = rpc_request_intake("CreateDashboardViewRequest",
                                     R"({"correlationId":"c2","dashboardId":"d","name":"n","feed":null})");
    ASSERT_TRUE(std::holds_alternative<DashboardRpcRequest>(create));
    // A reference into create, which is a named variable and so outlives the checks below. A null
    // feed and an absent dataViewSpecJson both have to read as no value.
    const auto& wire = std::get<CreateDashboardView>(std::get<DashboardRpcRequest>(create)).wire;
    EXPECT_FALSE(wire.feed.has_value());
    EXPECT_FALSE(wire.data_view_spec_json.has_value());
    EXPECT_EQ(correlation_id(std::get<DashboardRpcRequest>(create)), "c2");

    auto with_feed =
        rpc_request_intake("CreateDashboardViewRequest",
                           R"({"correlationId":"c3","feed":{"channel":"ch","topic":"t"},"dataViewSpecJson":"{}"})");
    // This body has no dashboardId or name and still decodes, so a missing one is not an intake
    // failure.
    EXPECT_EQ(std::get<CreateDashboardView>(std::get<DashboardRpcRequest>(with_feed)).wire.feed, (FeedRef{"ch", "t"}));

    // Replies are matched by correlation id, so a request without one cannot be answered. The
    // failure text says what the server will see instead.
    EXPECT_EQ(std::get<RpcFailure>(rpc_request_intake("GetDashboardViewRequest", "{}")).text,
              "GetDashboardViewRequest without a correlationId; dropped (the server's call will time out)");
    // A repeated member, a body that is not an object and text after the object must each be
    // refused. Just the start of the message is compared, since the rest is the decoder's own
    // reason.
    for (std::string_view bad : {R"({"correlationId":"a","correlationId":"b"})", "\"x\"", "{} x"}) {
        auto failure = rpc_request_intake("ApplyDataViewToDashboardRequest", bad);
        ASSERT_TRUE(std::holds_alternative<RpcFailure>(failure)) << bad;
        EXPECT_TRUE(std::get<RpcFailure>(failure).text.starts_with("undecodable ApplyDataViewToDashboardRequest: "));
    }
}

// The whole reply is compared as text, so member order, explicit nulls and escaping are all fixed
// by these cases.
TEST(DashboardRpc, ReplyTexts) {
    struct Case {
        DashboardRpcReply reply;
        std::string_view type;
        std::string_view text;
    };
    // The two rows separate a missing value from an empty one: d1 has no view and gives null for
    // viewId and viewName, while d2's empty view name stays "". The last two flags are selected
    // and locked, although the JSON writes selected before the view members.
    const std::vector<DashboardViewRow> rows = {{"d1", "Risk \"Q\"", std::nullopt, std::nullopt, true, false},
                                                {"d2", "Ops", "v1", "", false, true}};
    // A failed answer keeps the shape of a good one: lists become [], single values null, and the
    // reason goes into "error". ApplyDataViewAnswer works the other way round from the rest,
    // holding the error itself, so an empty one means success. A view specification travels as a
    // JSON string, which is why its own quotes come out escaped.
    const Case kCases[] = {
        {ListDashboardViewsAnswer{std::vector<DashboardViewRow>{}}, "ListDashboardViewsReply",
         R"({"clientOriginatingMessageTypeId":"ListDashboardViewsReply","correlationId":"c\\1","views":[],"error":null})"},
        {ListDashboardViewsAnswer{rows}, "ListDashboardViewsReply",
         R"({"clientOriginatingMessageTypeId":"ListDashboardViewsReply","correlationId":"c\\1","views":[)"
         R"({"dashboardId":"d1","dashboardName":"Risk \"Q\"","selected":true,"viewId":null,"viewName":null,"locked":false},)"
         R"({"dashboardId":"d2","dashboardName":"Ops","selected":false,"viewId":"v1","viewName":"","locked":true}],"error":null})"},
        {ListDashboardViewsAnswer{std::unexpected("no user")}, "ListDashboardViewsReply",
         R"({"clientOriginatingMessageTypeId":"ListDashboardViewsReply","correlationId":"c\\1","views":[],"error":"no user"})"},
        {GetDashboardViewAnswer{std::optional<std::string>("{\"a\":1}")}, "GetDashboardViewReply",
         R"({"clientOriginatingMessageTypeId":"GetDashboardViewReply","correlationId":"c\\1","dataViewSpecJson":"{\"a\":1}","error":null})"},
        {GetDashboardViewAnswer{std::unexpected("unknown view")}, "GetDashboardViewReply",
         R"({"clientOriginatingMessageTypeId":"GetDashboardViewReply","correlationId":"c\\1","dataViewSpecJson":null,"error":"unknown view"})"},
        {ApplyDataViewAnswer{std::nullopt}, "ApplyDataViewToDashboardReply",
         R"({"clientOriginatingMessageTypeId":"ApplyDataViewToDashboardReply","correlationId":"c\\1","ok":true,"error":null})"},
        {ApplyDataViewAnswer{"bad"}, "ApplyDataViewToDashboardReply",
         R"({"clientOriginatingMessageTypeId":"ApplyDataViewToDashboardReply","correlationId":"c\\1","ok":false,"error":"bad"})"},
        {CreateDashboardViewAnswer{std::string("v9")}, "CreateDashboardViewReply",
         R"({"clientOriginatingMessageTypeId":"CreateDashboardViewReply","correlationId":"c\\1","ok":true,"viewId":"v9","error":null})"},
        {CreateDashboardViewAnswer{std::unexpected("locked")}, "CreateDashboardViewReply",
         R"({"clientOriginatingMessageTypeId":"CreateDashboardViewReply","correlationId":"c\\1","ok":false,"viewId":null,"error":"locked"})"},
        {ListDataTypesAnswer{std::vector<DataTypeRow>{{"t1", "Trades", ""}}}, "ListDataTypesReply",
         R"({"clientOriginatingMessageTypeId":"ListDataTypesReply","correlationId":"c\\1","types":[{"id":"t1","name":"Trades","description":""}],"sampleSpecJson":null,"error":null})"},
        {ListDataTypesAnswer{std::unexpected("down")}, "ListDataTypesReply",
         R"({"clientOriginatingMessageTypeId":"ListDataTypesReply","correlationId":"c\\1","types":[],"sampleSpecJson":null,"error":"down"})"},
    };
    for (const Case& c : kCases) {
        // The id is the three characters c, backslash and 1; the expected texts show the backslash
        // doubled, so the id has to pass through JSON escaping.
        const auto [type, text] = rpc_reply("c\\1", c.reply);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(text, c.text);
    }
}

TEST(DashboardRpc, AgentFacingTexts) {
    // The name is placed between quotes exactly as given.
    EXPECT_EQ(unknown_channel_text("ops"),
              "No channel 'ops' is known to this client, so a view cannot follow a feed on it. Use the channel's id or "
              "its exact name as the Hub lists it (listScheduledMcpCallsTargetChannels maps ids to names).");
    // The reason brings its own full stop, as the template adds none: one passed without it would
    // run straight into "Fix that field".
    EXPECT_EQ(bad_view_spec_text("field x."),
              "The proposed view could not be read as a valid DataViewSpec: field x. Fix that field and use the exact "
              "ids and values from the discovery tools.");
}

}  // namespace
}  // namespace velmar::pipeline
