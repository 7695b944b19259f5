/*
 * Drives the slot that answers the server's dashboard requests, from incoming frame to outgoing
 * reply. Frames go through intake into a bounded queue, pump releases them in batches, answer
 * turns a parsed request into a typed reply against an RpcContext, and send_reply puts a JSON body
 * on the session. The answer tests skip the queue and use fake dashboards, checking both the reply
 * and what was done to the fakes. The context pairs listing rows and dashboards by index, which is
 * also how answer reports the dashboards it changed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "app/velmar_client/control/control_host.hpp"
#include "app/velmar_client/slots/rpc_slot.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;
using namespace pipeline;

session::SessionEvent request_frame(std::string type, std::string text) {
    session::ServerFrame frame;
    frame.type_id = std::move(type);
    frame.text = std::move(text);
    return session::SessionEvent{session::SessionFrame{std::move(frame)}};
}
session::SessionEvent list_request(int number) {
    // Doubled braces are literal braces to fmt, so number 7 gives {"correlationId":"c7"}.
    return request_frame("ListDashboardViewsRequest", fmt::format(R"({{"correlationId":"c{}"}})", number));
}

struct Said {
    std::vector<std::string> lines;
    // The callback points at this object, so a Said has to be declared before the slot that speaks
    // through it.
    RpcSlot::SayFn fn() {
        return [this](std::string_view line) { lines.emplace_back(line); };
    }
};

TEST(RpcSlot, QueueHoldsSixtyFourAndAStormIsSaidOnceAndSummedUp) {
    test_support::LogCapture log;
    Said said;
    RpcSlot slot({}, said.fn());
    // Asks 1 to 64 fill the queue, 65 is dropped with a log line, and 66 is dropped without one.
    for (int number = 1; number <= 66; ++number) slot.intake(list_request(number));
    EXPECT_EQ(slot.waiting(), 64u);
    const auto drops = log.matching("dropped:");
    ASSERT_EQ(drops.size(), 1u);  // the 66th is counted, not said
    EXPECT_EQ(drops[0].message,
              "[rpc] ListDashboardViewsRequest c65 dropped: 64 asks already queued (the server's call will time out); "
              "further drops in this storm are counted, not said");

    // Eight a pump, the oldest first; the storm passes when the queue drains.
    const auto first = slot.pump();
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(correlation_id(first.front()), "c1");
    // Eight pumps of eight empty the 64: one above, six here and one below. After seven pumps
    // eight asks still wait, so the end of the storm must not have been logged yet.
    for (int pump = 0; pump < 6; ++pump) EXPECT_EQ(slot.pump().size(), 8u);
    EXPECT_FALSE(log.contains("storm passed"));
    EXPECT_EQ(slot.pump().size(), 8u);
    EXPECT_TRUE(slot.pump().empty());
    EXPECT_EQ(log.matching("storm passed").size(), 1u);
    EXPECT_TRUE(log.contains(
        "[rpc] the storm passed: 2 ask(s) were dropped while the queue was full (2 in all this session)"));

    // A second storm counts afresh; the session total keeps growing.
    for (int number = 1; number <= 65; ++number) slot.intake(list_request(number));
    while (slot.waiting() > 0) slot.pump();
    // One of the 65 is dropped, so this storm counts 1 while the session total goes from 2 to 3.
    EXPECT_TRUE(log.contains("the storm passed: 1 ask(s) were dropped while the queue was full (3 in all this session)"));

    // Nine waiting: eight, then one. Unreadable requests are said and dropped; other frames ignored.
    for (int number = 1; number <= 9; ++number) slot.intake(list_request(number));
    slot.intake(request_frame("GetDashboardViewRequest", "{}"));
    slot.intake(request_frame("CommandReplyDTO", "{}"));
    slot.intake(session::SessionEvent{session::SessionDisconnected{}});
    EXPECT_EQ(slot.pump().size(), 8u);
    EXPECT_EQ(slot.pump().size(), 1u);
    // Drops from a full queue went to the log. The request with the body {} is said through the
    // callback instead, so it is the one line here.
    ASSERT_EQ(said.lines.size(), 1u);
    EXPECT_TRUE(said.lines[0].starts_with("[rpc] GetDashboardViewRequest")) << said.lines[0];
}

// A dashboard with its views and specifications, recording what was done to it.
class FakeDashboard final : public RpcDashboardPort {
public:
    FakeDashboard(std::string id, std::vector<RpcView> views) : id_(std::move(id)), views_(std::move(views)) {}
    std::string_view id() const override { return id_; }
    std::vector<RpcView> views() const override { return views_; }
    // Gives no value until a specification has been adopted for the view, even when the view
    // itself exists.
    std::optional<dataview::DataViewSpec> spec_of(std::string_view view_id) const override {
        const auto found = specs_.find(std::string(view_id));
        return found == specs_.end() ? std::nullopt : std::optional(found->second);
    }
    bool fed(std::string_view view_id) const override {
        return std::ranges::any_of(views_, [&](const RpcView& view) { return view.id == view_id && view.locked; });
    }
    // Accepts whatever it is given, unknown view ids included, so a refusal seen in a test comes
    // from the slot and not from this fake.
    bool adopt_spec(std::string_view view_id, const dataview::DataViewSpec& spec) override {
        specs_[std::string(view_id)] = spec;
        return true;
    }
    // The id is built after the append, so the first view opened on Ops is "Ops-new1". The new
    // view is recorded in opened but not added to views_, so a later listing would not show it.
    std::optional<std::string> open_view(std::string_view title, const NewViewSource& source) override {
        opened.emplace_back(std::string(title), source);
        return fmt::format("{}-new{}", id_, opened.size());
    }
    std::map<std::string, dataview::DataViewSpec> specs_;
    std::vector<std::pair<std::string, NewViewSource>> opened;

private:
    std::string id_;
    std::vector<RpcView> views_;
};

constexpr std::string_view kGoodSpec =
    R"({"name":"Positions","dataSpec":{"type":"Position"},"columns":[{"id":"Position.value"}]})";

// Replies come in two shapes: some carry an optional error member, the others a result that holds
// either a value or an error. The requires test picks the branch at compile time for each reply
// type, so the branch that would not compile for it is dropped. Both shapes give an empty string
// for success.
std::string error_of(const DashboardRpcReply& reply) {
    return std::visit(
        [](const auto& answer) -> std::string {
            if constexpr (requires { answer.error; }) return answer.error.value_or("");
            else return answer.result ? std::string() : answer.result.error();
        },
        reply);
}

// Calls answer without a queue or a session. The member said stands before slot because the slot's
// callback points into it. The two fakes live as long as the test, so the effects of several asks
// add up on them.
class RpcAnswers : public testing::Test {
protected:
    // Row and dashboard at the same index belong together: 0 is Risk, 1 is Ops. The last two
    // channels differ in letter case alone, which makes their name ambiguous once case is ignored.
    // find_dashboard stays unset here, so ids are matched without the control host's lookup.
    RpcContext context() {
        RpcContext made;
        made.listing = {{"Risk", "Risk desk", true}, {"Ops", "Operations", false}};
        made.dashboards = {&risk, &ops};
        made.channels = {{"channel:1", "Trades"}, {"channel:2", "Alerts"}, {"channel:3", "alerts"}};
        return made;
    }
    DashboardRpcReply ask(std::string type, std::string text) {
        auto read = rpc_request_intake(type, text);
        const auto* request = std::get_if<DashboardRpcRequest>(&read);
        EXPECT_NE(request, nullptr) << text;
        // A fresh context for each ask keeps changed and created_on free of the previous answer's
        // indices. Keeping it in last lets a test read them afterwards.
        last = context();
        return slot.answer(*request, last);
    }

    Said said;
    RpcSlot slot{{}, said.fn()};
    FakeDashboard risk{"Risk", {{"v1", "Positions", false}, {"v2", "Trades feed", true}}};
    FakeDashboard ops{"Ops", {}};
    RpcContext last;
};

TEST_F(RpcAnswers, ListingHasARowPerViewAndOneForADashboardWithout) {
    const auto reply = ask("ListDashboardViewsRequest", R"({"correlationId":"c"})");
    const auto& rows = *std::get<ListDashboardViewsAnswer>(reply).result;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].view_id, "v2");
    EXPECT_TRUE(rows[1].locked && rows[1].selected);
    EXPECT_EQ(rows[2].dashboard_id, "Ops");
    // The row for a dashboard without views carries no view id or name, so a reader has to test
    // them before use.
    EXPECT_FALSE(rows[2].view_id || rows[2].view_name || rows[2].locked);
}

TEST_F(RpcAnswers, RefusalsTellTheAgentWhatToDoNext) {
    const std::string no_view =
        "No data view with that id was found on the dashboard. List the views again and use a current id.";
    const std::string empty_apply =
        "The proposed view has no data type (its dataSpec.type is empty) or no columns, so it would display nothing. "
        "Keep the view's data type and supply at least one field rather than an empty spec.";
    const std::string empty_create =
        "The proposed view has no data type (its dataSpec.type is empty) or no columns, so it would display nothing. "
        "Pick a real data type and at least one field — never an empty placeholder — then create the view.";
    // Several rows fix the order of the checks. An unknown view is refused before its empty
    // specification matters, and the locked view v2 is refused before the text "not read" is
    // parsed. A type of one space counts as empty, while pivot columns alone are enough to count
    // as columns. "#ALERTS" fits two channels when case is ignored and gets the same kind of
    // refusal as "news", which fits none.
    const struct {
        const char* type;
        std::string body;
        std::string error;  // empty: a success
    } kCases[] = {
        {"GetDashboardViewRequest", R"({"correlationId":"c","viewId":"gone"})", no_view},
        {"GetDashboardViewRequest", R"({"correlationId":"c","viewId":"v2"})", ""},  // locked views read as any other
        {"ApplyDataViewToDashboardRequest", R"({"correlationId":"c","viewId":"gone","dataViewSpecJson":"{}"})", no_view},
        {"ApplyDataViewToDashboardRequest", R"({"correlationId":"c","viewId":"v2","dataViewSpecJson":"not read"})",
         "That view is kept in sync with a live data feed, so its layout can't be changed. Add a new view alongside "
         "it instead."},
        {"ApplyDataViewToDashboardRequest", R"({"correlationId":"c","viewId":"v1","dataViewSpecJson":"{\"dataSpec\":{\"type\":\" \"},\"columns\":[{\"id\":\"a\"}]}"})",
         empty_apply},
        {"ApplyDataViewToDashboardRequest", R"({"correlationId":"c","viewId":"v1","dataViewSpecJson":"{\"dataSpec\":{\"type\":\"T\"}}"})",
         empty_apply},
        {"ApplyDataViewToDashboardRequest", R"({"correlationId":"c","viewId":"v1","dataViewSpecJson":"{\"dataSpec\":{\"type\":\"T\"},\"pivotColumns\":[{\"id\":\"a\"}]}"})",
         ""},
        {"CreateDashboardViewRequest", R"({"correlationId":"c","dashboardId":"Nope","name":""})",
         "No dashboard with that id was found. List the views again to get a current dashboardId."},
        {"CreateDashboardViewRequest", R"({"correlationId":"c","dashboardId":"Risk","name":"","dataViewSpecJson":"{}"})",
         empty_create},
        {"CreateDashboardViewRequest", R"({"correlationId":"c","dashboardId":"Risk","name":"","feed":{"channel":"#ALERTS","topic":"t"}})",
         unknown_channel_text("#ALERTS")},
        {"CreateDashboardViewRequest", R"({"correlationId":"c","dashboardId":"Risk","name":"","feed":{"channel":"news","topic":"t"}})",
         unknown_channel_text("news")},
        {"ListDataTypesRequest", R"({"correlationId":"c"})",
         "this client keeps no local type catalogue; use the discovery tools"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.body);
        EXPECT_EQ(error_of(ask(test.type, test.body)), test.error);
    }
    // Without a specification the creation refuses with the reader's error.
    const auto bare = ask("CreateDashboardViewRequest", R"({"correlationId":"c","dashboardId":"Risk","name":"x"})");
    // Compares just the first ten characters, so the check does not depend on the reason that the
    // reader gives.
    EXPECT_TRUE(error_of(bare).starts_with(bad_view_spec_text("").substr(0, 10))) << error_of(bare);
    EXPECT_TRUE(risk.opened.empty());
}

TEST_F(RpcAnswers, ApplyAndCreateChangeTheDashboardsTheyName) {
    // dataViewSpecJson is a string that holds JSON, not a nested object. json::write adds the
    // quotes and escapes, which is why the placeholder has none around it.
    const auto applied = ask("ApplyDataViewToDashboardRequest",
                             fmt::format(R"({{"correlationId":"c","viewId":"v1","dataViewSpecJson":{}}})",
                                         json::write(json::Value(std::string(kGoodSpec)))));
    EXPECT_EQ(error_of(applied), "");
    // Index 0 is Risk, the dashboard that holds v1; the request named the view alone.
    EXPECT_EQ(last.changed, std::vector<std::size_t>{0});
    ASSERT_TRUE(risk.spec_of("v1"));
    EXPECT_EQ(risk.spec_of("v1")->data_spec.type, "Position");
    const auto got = ask("GetDashboardViewRequest", R"({"correlationId":"c","viewId":"v1"})");
    std::string written;
    // The expected text is the stored specification written out again, since the answer need not
    // match kGoodSpec byte for byte.
    risk.spec_of("v1")->to_text(written);
    const auto& got_text = std::get<GetDashboardViewAnswer>(got).result;
    ASSERT_TRUE(got_text.has_value());
    EXPECT_EQ(got_text->value_or(""), written);

    // Letter case of the dashboard id aside; a channel by its "#" name in another case.
    const auto fed = ask("CreateDashboardViewRequest",
                         R"({"correlationId":"c","dashboardId":"ops","name":"","feed":{"channel":" #trades","topic":"fills"}})");
    EXPECT_EQ(std::get<CreateDashboardViewAnswer>(fed).result.value_or(""), "Ops-new1");
    ASSERT_EQ(ops.opened.size(), 1u);
    // The request's name is empty, so the topic becomes the title.
    EXPECT_EQ(ops.opened[0].first, "fills");
    // " #trades" matches "Trades" once the space, the "#" and the letter case are set aside, and
    // its id "channel:1" goes into the address.
    EXPECT_EQ(std::get<dataview::FeedAddress>(ops.opened[0].second), dataview::FeedAddress::make("channel:1", "fills"));
    EXPECT_EQ(last.created_on, std::vector<std::size_t>{1});
    EXPECT_EQ(said.lines.back(), "[rpc] the server created 'Ops-new1' (fills) on dashboard 'ops'");

    const auto by_id = ask("CreateDashboardViewRequest",
                           R"({"correlationId":"c","dashboardId":"Ops","name":"Mine","feed":{"channel":"channel:42","topic":"t"}})");
    EXPECT_EQ(std::get<CreateDashboardViewAnswer>(by_id).result.value_or(""), "Ops-new2");
    // "channel:42" is accepted although the table lacks it, whereas the plain name "news" is
    // refused in the test above.
    EXPECT_EQ(std::get<dataview::FeedAddress>(ops.opened[1].second).channel, "channel:42");
    EXPECT_TRUE(std::find(said.lines.begin(), said.lines.end(),
                          "[rpc] channel 'channel:42' is not in this client's table; taken as an id") != said.lines.end());
}

// The pump looks a create's dashboard up with the control host's listing lookup: letter case is
// folded by the Unicode rules, and a key two rows share (one document open twice) names no dashboard.
TEST(RpcCreateLookup, TheListingsLookupFoldsUnicodeCaseAndRefusesAnAmbiguousKey) {
    Said said;
    RpcSlot slot{{}, said.fn()};
    FakeDashboard summer{"Été", {}};
    FakeDashboard twice{"Risk", {}};
    const std::string no_dashboard = "No dashboard with that id was found. List the views again to get a current dashboardId.";
    const struct {
        const char* wanted;
        std::string error;  // empty: created on the first dashboard
    } kCases[] = {{"Été", ""}, {"ÉTÉ", ""}, {"Risk", no_dashboard}, {"Nope", no_dashboard}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.wanted);
        RpcContext context;
        context.listing = {{"Été", "Été", false}, {"Risk", "Risk", false}, {"Risk", "Risk", false}};
        context.dashboards = {&summer, &twice, &twice};
        // The listing, the dashboards and these rows must keep one order, because the index found
        // here picks the dashboard. "ÉTÉ" gives index 0 and so summer, while "Risk" fits rows 1
        // and 2 and gives no index.
        const std::vector<ListingRow> rows{{"Été", "Été", 0, false}, {"Risk", "Risk", 0, false}, {"Risk", "Risk", 1, false}};
        context.find_dashboard = [&rows](std::string_view id) -> std::optional<std::size_t> {
            const auto found = ControlHost::find_listed(rows, id);
            return found ? std::optional<std::size_t>(*found) : std::nullopt;
        };
        auto read = rpc_request_intake(
            "CreateDashboardViewRequest",
            fmt::format(R"({{"correlationId":"c","dashboardId":"{}","name":"","feed":{{"channel":"channel:1","topic":"t"}}}})",
                        c.wanted));
        const auto* request = std::get_if<DashboardRpcRequest>(&read);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(error_of(slot.answer(*request, context)), c.error);
    }
    EXPECT_EQ(summer.opened.size(), 2u);
    EXPECT_TRUE(twice.opened.empty());
}

TEST_F(RpcAnswers, ADisagreeingListingRefusesEveryKind) {
    for (const char* type : {"ListDashboardViewsRequest", "ListDataTypesRequest"}) {
        auto read = rpc_request_intake(type, R"({"correlationId":"c"})");
        // The counts still agree at two and two and just the id at index 1 differs, so comparing
        // sizes would not reveal the mismatch. ListDataTypesRequest, which otherwise gets the text
        // about the type catalogue, is refused as well.
        RpcContext skewed = context();
        skewed.listing[1].dashboard_id = "Other";
        EXPECT_EQ(error_of(slot.answer(std::get<DashboardRpcRequest>(read), skewed)),
                  "No dashboard with that id was found. List the views again to get a current dashboardId.");
    }
    EXPECT_EQ(said.lines.back(),
              "[rpc] the listing and the dashboards disagree (2 rows, 2 dashboards); refusing to answer about the wrong one");
}

TEST(RpcReplies, TheMockArmDropsEveryReply) {
    Said said;
    const RpcSlot slot({}, said.fn());
    EXPECT_FALSE(slot.send_reply({"ListDataTypesReply", "{}"}));
    EXPECT_EQ(said.lines, std::vector<std::string>{
                              "[rpc] ListDataTypesReply has no session to answer on (the mock arm composes none); dropped"});
}

// The live arm against the loopback backend: only a body of exactly one JSON value goes out.
TEST(RpcReplies, OnlyOneJsonValueGoesOutOnTheSession) {
    test_support::TempDir data;
    // Declared ahead of the session so that the changed data folder stays in force for the
    // session's whole life.
    test_support::ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    auto backend = test_support::WsBackend::start();
    backend->set_on_text(test_support::sign_in_script({.redirect_empty = false}));
    auto config = session::AuthConfig::from_env(backend->url(), "UAT");
    ASSERT_TRUE(config);
    Said said;
    {
        auto session = session::AuthSession::spawn(std::move(*config), 5s);
        const RpcSlot slot(session.share(), said.fn());
        // Sign-in runs against the backend in the background. Waiting for it means that a refusal
        // below comes from the body and not from a session that is not ready.
        ASSERT_TRUE(test_support::wait_until([&] { return session.is_authenticated(); }));

        // Both bodies begin with a complete JSON object, so a reader that stopped after the first
        // value would let them through.
        EXPECT_FALSE(slot.send_reply({"GetDashboardViewReply", R"({"a":1} {"b":2})"}));
        EXPECT_FALSE(slot.send_reply({"GetDashboardViewReply", R"({"a":1} tail)"}));
        ASSERT_EQ(said.lines.size(), 2u);
        EXPECT_TRUE(said.lines[0].starts_with("[rpc] unserialisable reply GetDashboardViewReply: ")) << said.lines[0];

        // White space at the end still leaves one JSON value. The comparison below includes that
        // final space, so it also shows that the body goes out unchanged.
        const std::string body = R"({"clientOriginatingMessageTypeId":"ListDataTypesReply","correlationId":"c9"} )";
        EXPECT_TRUE(slot.send_reply({"ListDataTypesReply", body}));
        const auto arrived = [&] {
            for (const std::string& text : backend->received_texts())
                if (text == body) return true;
            return false;
        };
        EXPECT_TRUE(test_support::wait_until(arrived));
    }
    // Counted after the slot and the session are destroyed: neither the accepted reply nor the
    // shutdown added a line.
    EXPECT_EQ(said.lines.size(), 2u);
}

}  // namespace
}  // namespace velmar::velmar_client
