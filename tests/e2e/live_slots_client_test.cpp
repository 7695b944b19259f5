// The real client on its live arm against the loopback backend's services, one slot at a time:
// the hub, the agents, the data seam behind the SQL workspace, the feeds, access and teams, the
// Studio's Define section and the user directory. Each slot follows its channels once, asks the
// backend for what it shows and shows the answer, and shows what the backend publishes later.
// What the panes hold is read from the client's debug lines ("[hub] shown: ...", "[live] <slot>:
// ..."); what the client asked is read from the backend's record.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "base/json/value.hpp"
#include "explorer/velmar_explorer/tests/world_fixture.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/e2e/x_person.hpp"
#include "tests/support/dashboard_backend.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/loopback_backend.hpp"
#include "tests/support/service_world.hpp"

namespace velmar::e2e {
namespace {

namespace world = velmar_explorer::testing_world;
using namespace std::chrono_literals;
using test_support::HttpAnswer;
using test_support::HttpSeen;
using test_support::ServiceWorld;
using test_support::WsBackend;

std::string text_of(std::string_view text, std::string_view key) {
    auto message = json::parse(text);
    const json::Value* value = message ? message->find(key) : nullptr;
    const auto found = value ? value->as_string() : std::nullopt;
    return found ? std::string(*found) : std::string();
}

// A 16 x 16 portrait, as a PNG: the signed-in user's photo.
std::string photo() {
    std::vector<std::uint8_t> rgba;
    for (int pixel = 0; pixel < 256; ++pixel) rgba.insert(rgba.end(), {40, 170, 40, 255});
    std::string file;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &file, 16, 16, 4, rgba.data(), 16 * 4);
    return file;
}

// One scheduled data-view publication as the scheduler lists it.
std::string listed_schedule(std::string_view id, std::string_view topic) {
    return R"({"scheduledCall":{"scheduleId":")" + std::string(id) +
           R"(","call":{"serviceName":"seamRequestData","parameters":{"requestBody":{"name":"Book","dataSpec":)"
           R"({"type":"Position"},"rowGroupings":[],"columnGroupings":[],"columns":[],"pivotColumns":[]}}},)"
           R"("frequency":"CRON","frequencyProperties":{"cron":"0 0 * * * ?"},"destinationChannelId":"c-ops",)"
           R"("eventProperties":{"topic":")" + std::string(topic) +
           R"("}},"nextTriggerTimestamp":1800000000000,"infoStatus":"OK","infoText":""})";
}

// The backend of every slot: the explorer world's assets and its two people (the signed-in
// user with a photo), two hub channels with a history and members, an agent session, a seam
// schema with one table, a scheduled feed and the roles of the auth world.
class ServicesBackend {
public:
    ServicesBackend() {
        services.add_channel("c-ops", "ops", {"ann@example.org", "bo@example.org"});
        services.add_channel("c-desk", "desk");
        services.add_history("c-ops", R"({"eventTypeId":"Input","routingDetails":{"sourceId":"user:bo@example.org",)"
                                      R"("targetId":"c-ops","timestamp":1699999999000,"eventId":"ev-h1"},"text":"Morning -- the credit book is in."})");
        services.add_table({"desk", "trades", {{"id", "int8"}, {"book", "text"}}, {{"1", "Credit"}, {"2", "Rates"}}});
        services.add_session({"s-1", "desk/pricer", 9, "c-s1"});
        services.add_grant(R"({"grantType":"READ","resourceType":"SESSION","resourceId":"s-1"})");
        services.add_grant(R"({"grantType":"READ","resourceType":"SESSION","resourceId":"s-2"})");
        services.add_grant(R"({"grantType":"VERSION","resourceType":"ASSET_ROLE","resourceId":"1"})");
        services.add_grant(R"({"grantType":"READ","resourceType":"ASSET_PROMPT","resourceId":"3"})");
        services.add_schedule("s1", listed_schedule("s1", "prices"));
        services.add_role({1, "user/ann@example.org", {{7, "ann@example.org"}}, {}});
        services.add_role({2, "user/bo@example.org", {{9, "bo@example.org"}}, {}});
        services.add_role({3, "PUBLIC ACCESS", {}, {}});
        services.add_role({5, "group/desk", {{7, "ann@example.org"}, {9, "bo@example.org"}}, {}});
        socket->set_on_text(services.socket_script({.user_email = std::string(world::kLogin)}));
        dashboards.set_me(R"({"id":7,"email":"ann@example.org","name":"Ann","displayName":"Ann Archer"})");
        rest = test_support::HttpBackend::start([this](const HttpSeen& seen) { return serve(seen); });
    }

    std::map<std::string, std::optional<std::string>> environment() const {
        return {{"CHAT_URL", socket->url()},
                {"REST_URL", rest->base_url()},
                {"SPDLOG_LEVEL", "info,velmar_client::hub_slot=debug,velmar_client::live=debug"}};
    }
    std::size_t asked(std::string_view method, std::string_view target) const {
        const auto requests = rest->requests();
        return std::ranges::count_if(requests, [&](const HttpSeen& seen) { return seen.method == method && seen.target == target; });
    }
    std::size_t asked_from(std::string_view method, std::string_view prefix) const {
        const auto requests = rest->requests();
        return std::ranges::count_if(requests, [&](const HttpSeen& seen) { return seen.method == method && seen.target.starts_with(prefix); });
    }
    std::size_t asked_tool(std::string_view tool) const {
        const auto requests = rest->requests();
        return std::ranges::count_if(requests, [&](const HttpSeen& seen) {
            return seen.method == "POST" && seen.target == "/api/mcp" && text_of(seen.body, "serviceName") == tool;
        });
    }
    // The client's frames of one type, as the backend received them.
    std::vector<std::string> sent(std::string_view type) const {
        std::vector<std::string> out;
        for (const std::string& text : socket->received_texts())
            if (text_of(text, "clientOriginatingMessageTypeId") == type) out.push_back(text);
        return out;
    }
    std::map<std::string, int> subscriptions() const {
        std::map<std::string, int> counts;
        for (const std::string& text : sent("NewSubscriptionRequestDTO")) ++counts[text_of(text, "channelId")];
        return counts;
    }

    ServiceWorld services;
    test_support::DashboardBackend dashboards;
    std::unique_ptr<WsBackend> socket = WsBackend::start();
    std::unique_ptr<test_support::HttpBackend> rest;

private:
    HttpAnswer serve(const HttpSeen& seen) {
        const std::string& target = seen.target;
        if (target.starts_with("/api/asset?") && target != "/api/asset?filter=DASHBOARD") return {.body = world::kListing};
        if (target == "/api/auth/user") return {.body = world::kDirectory};
        if (auto served = services.serve(seen)) return std::move(*served);
        if (target.starts_with("/api/auth/user/id/7/avatar/")) return {.body = photo()};
        if (seen.method == "GET" && target == "/api/mcp") return {.body = world::kCatalogue};
        if (target == "/api/asset-payload?payloadURI=uri-w2") return {.body = world::kWriterPayload};
        if (target == "/api/asset/1") return {.body = world::writer_record(2)};
        return dashboards.serve(seen);
    }
};

// The last line of the log that starts with `prefix`, from its prefix to its end.
std::string last_line(const std::string& err, std::string_view prefix) {
    const std::size_t at = err.rfind(prefix);
    if (at == std::string::npos) return {};
    return err.substr(at, err.find('\n', at) - at);
}

bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
    return test_support::wait_until(done, limit);
}

class LiveSlotsClient : public testing::Test {
protected:
    // Waits until the last line with `prefix` holds every one of `texts`.
    bool shows(std::string_view prefix, const std::vector<std::string_view>& texts) {
        return wait_until([&] {
            const std::string line = last_line(client->err(), prefix);
            return std::ranges::all_of(texts, [&](std::string_view text) { return line.find(text) != std::string::npos; });
        });
    }

    ServicesBackend backend;
    test_support::TempDir home;
    std::unique_ptr<LiveClient> client;
};

// Per slot: what its pane shows of the backend's first answers (the request that went out and
// its reply), then what the backend publishes (an event on a followed channel, and the request
// the client makes of it when the event asks for one).
struct SlotCase {
    const char* slot;
    const char* line;                                 // the debug line the slot's state is read from
    std::vector<std::string_view> first;              // shown once the first answers landed
    std::function<std::size_t(const ServicesBackend&)> asked;  // the slot's request count
    std::function<void(ServicesBackend&)> publish;    // the backend's event
    std::vector<std::string_view> after;              // shown once the event landed
    bool asks_again = false;                          // the event makes the slot ask once more
};

std::vector<SlotCase> slot_cases() {
    return {
        {"agents", "[live] agents:",
         {"s-1 desk/pricer"},
         // The list is the agent channel's replay: following it is the request.
         [](const ServicesBackend& b) { return static_cast<std::size_t>(b.subscriptions()["agent"]); },
         [](ServicesBackend& b) { b.services.publish_session(*b.socket, {"s-2", "desk/hedger", 9, "c-s2"}); },
         {"s-1 desk/pricer", "s-2 desk/hedger"}},
        {"data", "[live] data:",
         {"catalogue desk(trades)"},
         [](const ServicesBackend& b) { return b.asked_tool("seamCatalog"); },
         [](ServicesBackend& b) { b.services.publish_data_change(*b.socket, "desk", "trades"); },
         {"changed desk.trades"}},
        {"feeds", "[live] feeds:",
         {"s1;"},
         [](const ServicesBackend& b) { return b.asked("GET", "/api/mcp/scheduled"); },
         [](ServicesBackend& b) {
             b.services.add_schedule("s2", listed_schedule("s2", "curves"));
             b.services.publish_scheduler_info(*b.socket, "s2", "add");
         },
         {"s1, s2;"},
         true},
        {"access", "[live] access:",
         {"desk"},
         [](const ServicesBackend& b) { return b.asked("GET", "/api/auth/role"); },
         [](ServicesBackend& b) {
             b.services.add_role({6, "group/risk", {{7, "ann@example.org"}}, {}});
             b.services.publish_auth_event(*b.socket, "ROLE_ADDED", {6});
         },
         {"desk", "risk"},
         true},
    };
}

// The slots that work whether or not their section shows (the hub and the Studio's Define
// section are read when a person opens them: the next test).
TEST_F(LiveSlotsClient, EachSlotShowsTheBackendsAnswersAndWhatItPublishes) {
    client = std::make_unique<LiveClient>(home.path(), backend.environment());
    ASSERT_TRUE(client->wait_for("[app] first frame presented")) << client->err() << "\nexit " << client->close();
    // Start-up reports every slot live, since each runs its live arm, and nothing as unbuilt.
    for (const char* live : {"[hub] live:", "[agent] live:", "[asset] live:", "[teams] live:", "[data] live:", "[wire] live:"})
        EXPECT_TRUE(client->said(live)) << live;
    EXPECT_FALSE(client->said("not built yet"));
    EXPECT_FALSE(client->said("stays on its MOCK arm"));
    EXPECT_TRUE(shows("[live] people:", {"me 'Ann Archer' with photo", "2 people"}));
    for (const SlotCase& slot : slot_cases()) {
        SCOPED_TRACE(slot.slot);
        EXPECT_TRUE(shows(slot.line, slot.first))
            << "the first answers: " << last_line(client->err(), slot.line);
        const std::size_t before = slot.asked(backend);
        EXPECT_GT(before, 0u) << "the slot asked the backend nothing";
        slot.publish(backend);
        EXPECT_TRUE(shows(slot.line, slot.after))
            << "after the event: " << last_line(client->err(), slot.line);
        if (slot.asks_again) EXPECT_GT(slot.asked(backend), before) << "the event did not make the slot ask again";
    }
    // Every channel was asked for once, however many slots follow it and however many events came.
    const std::map<std::string, int> subscribed = backend.subscriptions();
    for (const char* channel : {"agent", "sessionEvents", "channel", "admin", "schedulerEvents", "asset", "data/desk"})
        EXPECT_TRUE(subscribed.contains(channel)) << channel;
    for (const auto& [channel, count] : subscribed) EXPECT_EQ(count, 1) << channel;
    EXPECT_EQ(client->close(), 0);
    if (HasFailure()) ADD_FAILURE() << "the client's log:\n" << client->err();
}

// The feeds pane's New Subscription form offers the data views of the dashboards open in a
// window: every tab that computes its own view, under its dashboard's title, in tab order. A
// stored dashboard that is not open, and a tab of another kind, offer nothing. On the offline arm
// the open dashboards are the seed's.
TEST(FeedsPaneViews, TheOpenDashboardsDataViewsAreOfferedForPublishing) {
    test_support::TempDir home;
    LiveClient client(home.path(), {{"VELMAR_LIVE", "0"}, {"SPDLOG_LEVEL", "info,velmar_client::live=debug"}});
    ASSERT_TRUE(client.wait_for("[app] first frame presented")) << client.err() << "\nexit " << client.close();
    const std::string expected =
        "views Risk \u203a Exposure, Risk \u203a Limits, Risk \u203a Alerts, FX Desk \u203a Majors, "
        "PM Overview \u203a PnL, PM Overview \u203a Attribution, PM Overview \u203a Positions, Flow Monitor \u203a Flows";
    EXPECT_TRUE(wait_until([&] { return last_line(client.err(), "[live] feeds:").ends_with(expected); }, 30s))
        << "the feeds line: " << last_line(client.err(), "[live] feeds:");
    const std::string line = last_line(client.err(), "[live] feeds:");
    EXPECT_EQ(line.find("Draft ideas"), std::string::npos) << "a dashboard that is not open";
    EXPECT_EQ(line.find("Heat"), std::string::npos) << "a tab that is not a data view";
    EXPECT_EQ(client.close(), 0);
    if (HasFailure()) ADD_FAILURE() << "the client's log:\n" << client.err();
}

// Types lower-case letters, digits and spaces.
void type(Person& person, std::string_view text) {
    for (const char letter : text) person.key(letter == ' ' ? XK_space : static_cast<KeySym>(letter));
}

// A person opens the Hub and the Studio from the rail: the hub lists the backend's channels and
// shows the first one's history with its authors and members (the signed-in user's photo among
// them); what another user says there arrives; what the person types goes out, is accepted and
// shows as theirs. The Studio's Define section lists the server's assets, not the built-in ones,
// and the rail names the user with their photo.
TEST_F(LiveSlotsClient, TheHubAndTheStudioAsAPersonOpensThem) {
    constexpr int kWidth = 1280, kHeight = 720;
    VirtualDisplay x_server(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (x_server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb is installed by scripts/setup)";
    Person person(x_server.name());
    if (!person.ready()) GTEST_SKIP() << "the X server at " << x_server.name() << " offers no XTEST extension";
    auto environment = backend.environment();
    environment["SDL_VIDEODRIVER"] = "x11";
    environment["DISPLAY"] = x_server.name();
    environment["DASH_WINDOW"] = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    environment["SPDLOG_LEVEL"] = *environment["SPDLOG_LEVEL"] + ",velmar_client::ui=debug";
    client = std::make_unique<LiveClient>(home.path(), environment);
    ASSERT_TRUE(client->wait_for("[app] first frame presented")) << client->err() << "\nexit " << client->close();
    ASSERT_TRUE(client->wait_for("[ui] rail ")) << client->err();
    ASSERT_TRUE(wait_until([&] { return person.find_window("dashboard \u2014 ", true); }, 20s))
        << "the windows: " << testing::PrintToString(person.window_names());
    const auto rail = rail_places(client->err());
    ASSERT_TRUE(rail.contains("Hub") && rail.contains("Studio")) << client->err();
    // The rail names the signed-in user by the dashboard service's principal, and shows the photo.
    EXPECT_TRUE(shows("[live] people:", {"me 'Ann Archer' with photo", "rail 'Ann Archer' with photo"}));

    person.click(rail.at("Hub").first, rail.at("Hub").second);
    ASSERT_TRUE(client->wait_for("[ui] section=Hub")) << client->err();
    // Keys typed while the deck still slides toward the Hub are not the composer's yet.
    ASSERT_TRUE(wait_until([&] { return last_line(client->err(), "[ui] section=").starts_with("[ui] section=Hub docked="); }))
        << "the deck never settled on the Hub: " << last_line(client->err(), "[ui] section=");
    EXPECT_TRUE(shows("[hub] shown:", {"ops@", "desk@", "ops 1 entries", "last by Bo: \"Morning -- the credit book is in.\"",
                                       "members Ann Archer (photo), Bo"}))
        << last_line(client->err(), "[hub] shown:");
    EXPECT_EQ(backend.asked_from("GET", "/api/channel/c-ops/event"), 1u);

    backend.services.publish_input(*backend.socket, "c-ops", "bo@example.org", "Rates are in too.");
    EXPECT_TRUE(shows("[hub] shown:", {"ops 2 entries", "last by Bo: \"Rates are in too.\""}))
        << last_line(client->err(), "[hub] shown:");

    type(person, "thanks bo");
    person.key(XK_Return);
    EXPECT_TRUE(wait_until([&] {
        const auto sends = backend.sent("SendEventRequestDTO");
        return std::ranges::any_of(sends, [](const std::string& text) { return text.find("thanks bo") != std::string::npos; });
    })) << "the message never went out";
    EXPECT_TRUE(shows("[hub] shown:", {"ops 3 entries", "last by Ann Archer (photo): \"thanks bo\""}))
        << last_line(client->err(), "[hub] shown:");

    person.click(rail.at("Studio").first, rail.at("Studio").second);
    ASSERT_TRUE(client->wait_for("[ui] section=Studio")) << client->err();
    EXPECT_TRUE(shows("[live] define:", {"writer"})) << last_line(client->err(), "[live] define:");
    EXPECT_EQ(last_line(client->err(), "[live] define:").find("agent/SYSTEM/wiring"), std::string::npos)
        << "the Define section shows the built-in catalogue";

    EXPECT_EQ(backend.subscriptions().at("channel"), 1);
    EXPECT_EQ(client->close(), 0);
    if (HasFailure()) ADD_FAILURE() << "the client's log:\n" << client->err();
}

}  // namespace
}  // namespace velmar::e2e
