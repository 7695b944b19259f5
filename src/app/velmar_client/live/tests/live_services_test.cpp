// The App on its live arm against the loopback backend's services, driven by its own frame loop:
// the hub lists the backend's channels, shows what another user publishes and what the user
// sends, and shows a refused command as its notice; the Data section's SQL workspace reads the
// backend's catalogue, runs a statement, follows a change published on the schema's data channel
// and shows each bad answer as its error; the sharing rows and searches name the backend's
// people; the seam's and the access feed's job timers reach the frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "access/principals/directory.hpp"
#include "agentdata/sql_workspace/slot_adapter.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/init.hpp"
#include "app/velmar_client/slots/agent_section.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/slot.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "base/clock.hpp"
#include "base/json/value.hpp"
#include "explorer/velmar_explorer/tests/world_fixture.hpp"
#include "feeds/velmar_wire/tests/feed_world.hpp"
#include "feeds/wire_pane/slot_model.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/app_fakes.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/loopback_backend.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "tests/support/service_world.hpp"

using namespace velmar::velmar_client;
using namespace velmar::test_support;
using namespace std::chrono_literals;
namespace world = velmar::velmar_explorer::testing_world;

namespace live_services_test {

// A text member of a frame the client sent.
constexpr auto text_of = velmar::velmar_wire::feed_world::sent_member;

std::shared_ptr<velmar::ui_shell::WorkerPool> small_pool(std::string name) {
    return velmar::ui_shell::WorkerPool::start(1, std::move(name), [] {});
}

class LiveServices : public testing::Test {
protected:
    void SetUp() override {
        services.add_channel("c-ops", "ops");
        services.add_channel("c-desk", "desk");
        services.add_history("c-ops", R"({"eventTypeId":"Input","routingDetails":{"sourceId":"user:bo@example.org",)"
                                      R"("targetId":"c-ops","timestamp":1699999999000,"eventId":"ev-h1"},"text":"morning all"})");
        services.add_table({"desk", "trades", {{"id", "int8"}, {"book", "text"}}, {{"1", "Credit"}, {"2", "Rates"}}});
        services.add_session({"s-1", "desk/pricer", 9, "c-s1"});
        services.add_grant(R"({"grantType":"READ","resourceType":"SESSION","resourceId":"s-1"})");
        services.add_grant(R"({"grantType":"WRITE","resourceType":"SESSION","resourceId":"s-1"})");
        services.add_schedule("s1", velmar::velmar_wire::feed_world::listed("s1", "c-ops", "prices"));
        services.add_role({1, "user/ann@example.org", {{7, "ann@example.org"}}, {}});
        services.add_role({2, "user/bo@example.org", {{9, "bo@example.org"}}, {}});
        services.add_role({3, "PUBLIC ACCESS", {}, {}});
        services.add_role({5, "group/desk", {{7, "ann@example.org"}, {9, "bo@example.org"}}, {}});
        socket->set_on_text(services.socket_script({.user_email = std::string(world::kLogin)}));
        http = HttpBackend::start([this](const HttpSeen& seen) { return serve(seen); });
        hooks.lookup = lookup_from({{"VELMAR_ENV", "LOOP"}, {"CHAT_URL", socket->url()}, {"REST_URL", http->base_url()}});
        hooks.say = [](const std::string&) {};
        hooks.root_window_id = 7;
        hooks.width = 1600;
        hooks.height = 900;
        hooks.scale = 1.0f;
        hooks.monitor_period = 1.0f / 60.0f;
        hooks.registration_wait = 2s;
        ASSERT_TRUE(init_app(app, hooks).has_value());
        app.persist_host = std::make_unique<FakePersistHost>();
        frame = std::make_unique<AppFrame>(app, clock, 7, [] {});
    }
    void TearDown() override {
        frame.reset();
    }
    HttpAnswer serve(const HttpSeen& seen) {
        if (auto answer = services.serve(seen)) return *answer;
        const std::string& target = seen.target;
        if (target.starts_with("/api/asset?")) return {.body = world::kListing};
        if (target == "/api/auth/user") return {.body = world::kDirectory};
        if (target == "/api/auth/user/id/0")
            return {.body = R"({"id":7,"email":"ann@example.org","name":"Ann","displayName":"Ann Archer"})"};
        if (seen.method == "GET" && target == "/api/mcp") return {.body = world::kCatalogue};
        if (target == "/api/auth/role") return {.body = "[]"};
        if (target == "/api/mcp/scheduled") return {.body = "[]"};
        return {.status = 404};
    }
    bool pump_until(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            frame->pump();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    std::vector<std::string> sent(std::string_view type) const {
        std::vector<std::string> out;
        for (const std::string& text : socket->received_texts())
            if (text_of(text, "clientOriginatingMessageTypeId") == type) out.push_back(text);
        return out;
    }
    velmar::velmar_client::HubHost& hub_page() {
        Deck* deck = root_deck(app);
        for (std::uint64_t index = 1; deck && index <= deck->page_count(); ++index)
            if (auto* hub = dynamic_cast<HubHost*>(&deck->page(index))) return *hub;
        throw std::runtime_error("no hub page on the deck");
    }
    // Whether the hub pane, laid out and painted, shows the text.
    bool hub_shows(std::string_view text, bool whole = false) {
        // What the page does at each frame: the hosting takes in what the shell moved.
        hub_page().core().refresh();
        auto& pane = hub_page().core().pane();
        pane.layout({0, 0, 1200, 800}, velmar::ui_paint::testing_fonts::fonts(), 1.0f);
        RecordingSink sink;
        pane.paint(sink);
        const std::vector<std::string> texts = sink.texts();
        return std::ranges::any_of(texts, [&](const std::string& shown) {
            return whole ? shown == text : shown.find(text) != std::string::npos;
        });
    }
    std::string debug_hub() {
        std::string out = "sent:";
        for (const std::string& text : socket->received_texts()) out += "\n  " + text.substr(0, 160);
        out += "\nrest:";
        for (const HttpSeen& seen : http->requests()) out += "\n  " + seen.method + " " + seen.target;
        out += "\nshown:";
        auto& pane = hub_page().core().pane();
        pane.layout({0, 0, 1200, 800}, velmar::ui_paint::testing_fonts::fonts(), 1.0f);
        RecordingSink sink;
        pane.paint(sink);
        for (const std::string& text : sink.texts()) out += " [" + text + "]";
        return out;
    }
    velmar::sql_workspace::SqlWorkspace& sql() {
        auto record = app.data->handle()->write("test");
        auto* adapter = dynamic_cast<velmar::sql_workspace::SlotAdapter<SqlSlotTypes>*>(record->workspace.get());
        if (!adapter) throw std::runtime_error("the data slot holds no SQL workspace");
        return adapter->workspace();
    }

    velmar::agent::AgentWorkspace& agents() {
        velmar::agent::AgentWorkspace* workspace = app.agent ? slot_agents(*app.agent) : nullptr;
        if (!workspace) throw std::runtime_error("the agent slot holds no workspace");
        return *workspace;
    }
    bool lists_session(std::string_view id) {
        return std::ranges::any_of(agents().rows(), [&](const velmar::agent::AgentSession& row) { return row.session_id == id; });
    }
    velmar::wire::WireModel& feeds() {
        auto record = app.wire->handle()->write("test");
        auto* model = dynamic_cast<velmar::wire_pane::SlotModel<WireSlotTypes>*>(record->model.get());
        if (!model) throw std::runtime_error("the wire slot holds no feeds model");
        return model->model();
    }
    bool lists_schedule(std::string_view id) { return feeds().find(id) != nullptr; }
    bool feeds_notice(std::string_view text) {
        return std::ranges::any_of(feeds().notices, [&](const velmar::wire::WireNotice& notice) { return notice.text == text; });
    }

    // Runs `change` on the team slot's access model (what the Teams window and the Share rooms read).
    template <class Change>
    auto with_access(Change change) {
        auto record = app.team->handle()->write("test");
        return change(record->access);
    }
    bool lists_team(std::string_view name) {
        return with_access([&](velmar::access::AccessPane& pane) {
            return std::ranges::any_of(pane.teams, [&](const velmar::access::Team& team) { return team.name == name; });
        });
    }

    std::string debug_access() {
        std::string out = "rest:";
        for (const HttpSeen& seen : http->requests()) out += "\n  " + seen.method + " " + seen.target;
        with_access([&](velmar::access::AccessPane& pane) {
            out += "\nstatus " + std::to_string(static_cast<int>(pane.state_flag)) + " ready " + std::to_string(pane.ready) +
                   " notice " + pane.notice.value_or("-") + " teams " + std::to_string(pane.teams.size());
            return 0;
        });
        return out;
    }

    ServiceWorld services;
    TempDir data;
    ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    ScopedEnv impersonate{"IMPERSONATE", std::nullopt};
    std::unique_ptr<WsBackend> socket = WsBackend::start();
    std::unique_ptr<HttpBackend> http;
    InitHooks hooks;
    App app{velmar::platform::Waker{}, small_pool("test-pipeline"), small_pool("test-ctl")};
    velmar::ManualClock clock;
    std::unique_ptr<AppFrame> frame;
};

TEST_F(LiveServices, TheHubListsTheBackendsChannelsAndCarriesMessagesBothWays) {
    // The channels the backend holds reach the rail, and the followed channel's history the pane.
    ASSERT_TRUE(pump_until([&] { return hub_shows("desk") && hub_shows("morning all"); })) << debug_hub();
    auto& core = hub_page().core();
    ASSERT_TRUE(core.pane().selected());
    const std::uint64_t ops = *core.pane().selected();

    // Another user's message published on the channel reaches the pane, under the name the user
    // directory gives its author.
    services.publish_input(*socket, "c-ops", "bo@example.org", "prices are in");
    EXPECT_TRUE(pump_until([&] { return hub_shows("prices are in") && hub_shows("Bo", true); }));
    EXPECT_FALSE(hub_shows("bo@example.org", true));

    // The user's message goes out as the channel's input, and the server's echo lands.
    core.run_actions({velmar::hub::HubPaneOutput{velmar::hub::HubPaneOutput::Send{"on it", ops}}});
    EXPECT_TRUE(pump_until([&] { return !sent("SendEventRequestDTO").empty() && hub_shows("on it"); }));
    const std::string send = sent("SendEventRequestDTO").front();
    auto body = velmar::json::parse(send);
    ASSERT_TRUE(body);
    EXPECT_EQ(text_of(velmar::json::write(*body->find("event")), "text"), "on it");

    // A create the server refuses, or answers in a form that cannot be read, ends as the pane's
    // notice.
    struct Create {
        const char* name;
        std::optional<std::string> answer;  // none: the world's own
        const char* notice;
    };
    const Create refused[] = {
        {"desk", std::nullopt, "Could not create channel 'desk': a channel named desk exists"},
        {"fx", R"("responseType":"Reject","channelName":"fx","text":"")", "Could not create channel 'fx': the server refused"},
        {"fx", R"("responseType":null)", "Could not create channel 'fx': the reply could not be read"},
    };
    for (const Create& item : refused) {
        services.answer_new_channel(item.answer);
        core.run_actions({velmar::hub::HubPaneOutput{velmar::hub::HubPaneOutput::CreateChannel{item.name, std::nullopt}}});
        EXPECT_TRUE(pump_until([&] {
            core.refresh();
            return core.pane().notice_text() == item.notice;
        })) << core.pane().notice_text();
    }
    services.answer_new_channel(std::nullopt);
    // A new name is created, announced on the channel list and, once the user's grants name it,
    // followed.
    const auto subscribed = [&] {
        std::map<std::string, int> counts;
        for (const std::string& text : sent("NewSubscriptionRequestDTO")) ++counts[text_of(text, "channelId")];
        return counts;
    };
    core.run_actions({velmar::hub::HubPaneOutput{velmar::hub::HubPaneOutput::CreateChannel{"macro", std::nullopt}}});
    EXPECT_TRUE(pump_until([&] { return hub_shows("macro") && subscribed().contains("c-new-1"); }));

    // Every channel was subscribed once, however many pumps ran.
    for (int round = 0; round < 20; ++round) frame->pump();
    for (const char* channel : {"channel", "c-ops", "c-desk", "c-new-1"}) EXPECT_EQ(subscribed()[channel], 1) << channel;
}

TEST_F(LiveServices, TheSqlWorkspaceReadsTheBackendsSchemasAndFollowsTheirChanges) {
    ASSERT_TRUE(pump_until([&] {
        const auto& catalogue = sql().catalogue();
        return catalogue && catalogue->find_schema("desk");
    }));
    // The schema's data channel is followed once the catalogue names it.
    EXPECT_TRUE(pump_until([&] {
        return std::ranges::any_of(sent("NewSubscriptionRequestDTO"), [](const std::string& text) {
            return text_of(text, "channelId") == "data/desk";
        });
    }));

    // A statement goes out as the seam's query and its rows land in the tab.
    const auto tab = sql().new_tab("desk");
    sql().run(tab, "SELECT id, book FROM trades");
    ASSERT_TRUE(pump_until([&] {
        const auto* run = sql().tab_run(tab);
        return run && run->raw_page && run->raw_page->page.rows.size() == 2;
    }));

    // A change the backend publishes on the data channel marks the table stale.
    services.publish_data_change(*socket, "desk", "trades");
    EXPECT_TRUE(pump_until([&] { return sql().stale_relations().contains({"desk", "trades"}); }));

    // Bad answers end as the tab's error, of the kind the reply says.
    struct Case {
        const char* name;
        const char* sql;
        unsigned status = 200;
        const char* body = nullptr;  // none: the world answers
        std::uint8_t kind;
        const char* message;
    };
    const Case cases[] = {
        {"refused by the tool", "SELECT * FRM trades", 200, nullptr, 1, "only SELECT"},
        {"unknown table", "SELECT * FROM nothing", 200, nullptr, 3, "no table nothing"},
        {"not the tool's shape", "SELECT * FROM trades", 200, R"({"response":{"text":"not json"}})", 5, "unreadable result: "},
        {"server error", "SELECT * FROM trades", 503, "down for maintenance", 5, ""},
    };
    for (const Case& item : cases) {
        if (item.body) services.fail_seam("seamQuery", item.status, item.body);
        const auto failing = sql().new_tab("desk");
        sql().run(failing, item.sql);
        EXPECT_TRUE(pump_until([&] {
            const auto* run = sql().tab_run(failing);
            return run && run->error;
        })) << item.name;
        const auto* run = sql().tab_run(failing);
        if (!run || !run->error) continue;
        EXPECT_EQ(run->error->kind, item.kind) << item.name << ": " << run->error->message;
        EXPECT_NE(run->error->message.find(item.message), std::string::npos) << item.name << ": " << run->error->message;
        services.clear_seam_faults();
    }
}

TEST_F(LiveServices, ARefusedDataChannelIsTheSectionsNotice) {
    services.refuse_subscription("data/desk", "not on this desk");
    EXPECT_TRUE(pump_until([&] {
        const auto& notices = sql().notices();
        return std::ranges::any_of(notices, [](const std::string& notice) { return notice.find("not on this desk") != std::string::npos; });
    }));
}

TEST_F(LiveServices, TheSharingRowsNameTheBackendsPeople) {
    // The Share rooms' people start offline; once the live directory lands they are the
    // backend's people, the signed-in user as "me", and no demo person.
    ASSERT_TRUE(app.share_people);
    const std::uint64_t offline = app.share_people->read("test")->generation;
    EXPECT_TRUE(pump_until([&] {
        const auto people = app.share_people->read("test");
        const velmar::principals::User* me = people->directory.me();
        return me && me->principal.id == "ann@example.org" && people->directory.user("bo@example.org");
    }));
    EXPECT_GT(app.share_people->read("test")->generation, offline) << "the hosts rebuild their rows for them";
    EXPECT_EQ(app.share_people->read("test")->directory.user("bruno.silva@velmar.example"), nullptr);
}

TEST_F(LiveServices, TheAgentsPaneListsTheBackendsSessionsAndShowsWhatAPauseCameTo) {
    // The session the backend replays on the agent channel, readable by the user's grants.
    ASSERT_TRUE(pump_until([&] { return lists_session("s-1"); }));
    // A session the backend starts later is published on the channel and joins the list (the
    // user owns it).
    services.publish_session(*socket, {"s-2", "desk/hedger", 7, "c-s2"});
    EXPECT_TRUE(pump_until([&] { return lists_session("s-2"); }));

    // A pause goes out as the session's running state; the pane shows what the server made of it.
    struct Case {
        const char* name;
        std::optional<std::pair<unsigned, std::string>> answer;
        const char* notice;  // none: no notice
    };
    const Case cases[] = {
        {"accepted", std::nullopt, nullptr},
        {"refused", std::pair{403u, std::string("{}")}, "Failed to pause 'desk/pricer': not authorised"},
        {"gone", std::pair{404u, std::string("")}, "Failed to pause 'desk/pricer': no longer there"},
        {"server's words", std::pair{409u, std::string(R"({"message":" the session is busy "})")},
         "Failed to pause 'desk/pricer': the session is busy"},
        {"not the server's shape", std::pair{500u, std::string("<html>oops</html>")},
         "Failed to pause 'desk/pricer': server answered HTTP 500"},
    };
    for (const Case& item : cases) {
        services.answer_session_patch(item.answer);
        const std::size_t patches = std::ranges::count_if(http->requests(), [](const HttpSeen& seen) {
            return seen.method == "PATCH" && seen.target == "/api/session/s-1";
        });
        const std::size_t notices = agents().notices().size();
        agents().pause("s-1");
        EXPECT_TRUE(pump_until([&] {
            const auto sent_now = std::ranges::count_if(http->requests(), [](const HttpSeen& seen) {
                return seen.method == "PATCH" && seen.target == "/api/session/s-1" &&
                       seen.body == R"([{"op":"add","path":"/runningState","value":"paused"}])";
            });
            return static_cast<std::size_t>(sent_now) > patches && agents().pause_overrides().empty();
        })) << item.name;
        if (item.notice) {
            ASSERT_FALSE(agents().notices().empty()) << item.name;
            EXPECT_EQ(agents().notices().back(), item.notice) << item.name;
        } else {
            EXPECT_EQ(agents().notices().size(), notices) << item.name;
        }
    }
}

TEST_F(LiveServices, TheFeedsPaneListsTheBackendsSchedulesAndCancelsThem) {
    ASSERT_TRUE(pump_until([&] { return lists_schedule("s1"); }));
    // The scheduler announces a new schedule; the pane lists it from the listing that follows.
    services.add_schedule("s2", velmar::velmar_wire::feed_world::listed("s2", "c-desk", "risk"));
    services.publish_scheduler_info(*socket, "s2", "add");
    EXPECT_TRUE(pump_until([&] { return lists_schedule("s2"); }));

    // A cancel goes out as the schedule's DELETE; done, the schedule leaves the list.
    feeds().cancel_schedule("s1");
    EXPECT_TRUE(pump_until([&] { return feeds_notice("Cancelled") && !lists_schedule("s1"); }));
    EXPECT_EQ(services.schedule_ids(), std::vector<std::string>{"s2"});

    // Refused, the schedule stays and the pane says why.
    struct Case {
        unsigned status;
        const char* body;
        const char* notice;
    };
    const Case cases[] = {
        {403, "", "You do not have permission to do that."},
        {404, "", "That schedule no longer exists."},
        {409, "  the schedule is running  ", "the schedule is running"},
        {502, "<html>bad gateway</html>", "The service is unavailable -- try again in a moment."},
    };
    for (const Case& item : cases) {
        services.refuse_cancel(item.status, item.body);
        feeds().cancel_schedule("s2");
        EXPECT_TRUE(pump_until([&] { return feeds_notice(item.notice); })) << item.status;
        EXPECT_TRUE(lists_schedule("s2")) << item.status;
    }
}

TEST_F(LiveServices, TheTeamsListFollowsTheBackendAndATeamCreateShowsWhatItCameTo) {
    ASSERT_TRUE(pump_until([&] { return lists_team("desk"); })) << debug_access();
    // Another admin adds a team with the user in it; the backend says so on the admin channel and the list follows.
    services.add_role({6, "group/macro", {{7, "ann@example.org"}, {9, "bo@example.org"}}, {}});
    services.publish_auth_event(*socket, "ROLE_ADDED", {6});
    EXPECT_TRUE(pump_until([&] { return lists_team("macro"); }));

    // A new team goes out as a role named "group/<name>" and joins the list.
    with_access([](velmar::access::AccessPane& pane) { return pane.submit(velmar::access::action::CreateTeam{"rates"}); });
    EXPECT_TRUE(pump_until([&] { return lists_team("rates"); }));
    EXPECT_TRUE(std::ranges::any_of(http->requests(), [](const HttpSeen& seen) {
        return seen.method == "POST" && seen.target == "/api/auth/role" && seen.body == R"({"displayName":"group/rates"})";
    }));

    // Refused, the access model's notice says why and no team is added.
    struct Case {
        unsigned status;
        const char* body;
        const char* notice;
    };
    const Case cases[] = {
        {400, R"({"message":"role ALREADY EXISTS"})", "A team with that name exists already."},
        {403, "", "You don't have permission to do that."},
        {409, R"({"message":" quota reached "})", "quota reached"},
        {200, R"({"role":12})", "the create reply carried no roleId"},
    };
    for (const Case& item : cases) {
        services.answer_team_create(std::pair{item.status, std::string(item.body)});
        with_access([](velmar::access::AccessPane& pane) {
            pane.notice.reset();
            return pane.submit(velmar::access::action::CreateTeam{"credit"});
        });
        EXPECT_TRUE(pump_until([&] {
            return with_access([&](velmar::access::AccessPane& pane) { return pane.notice == item.notice; });
        })) << item.status << " " << with_access([](velmar::access::AccessPane& pane) { return pane.notice.value_or("(none)"); });
        EXPECT_FALSE(lists_team("credit")) << item.status;
    }
}

}  // namespace live_services_test
