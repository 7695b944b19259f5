// The App on its live arm against the loopback backend, driven by its own frame loop: every
// channel is subscribed once; the Studio's Define section shows the server's assets rather than
// the demo catalogue, previews one and follows a published asset event; the user directory brings
// the backend's people and photos into the App; a dashboard-view request from the backend is
// answered on the session; and the start-up lines report only what runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/frame/studio_handover.hpp"
#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/init.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/slots/slot.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "base/clock.hpp"
#include "base/json/value.hpp"
#include "explorer/catalogue/catalogue.hpp"
#include "explorer/velmar_explorer/tests/world_fixture.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/app_fakes.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/loopback_backend.hpp"

using namespace velmar::velmar_client;
using namespace velmar::test_support;
using namespace std::chrono_literals;
namespace world = velmar::velmar_explorer::testing_world;

namespace live_slots_test {

std::string text_of(std::string_view text, std::string_view key) {
    auto message = velmar::json::parse(text);
    if (!message) return {};
    const velmar::json::Value* value = message->find(key);
    const auto found = value ? value->as_string() : std::nullopt;
    return found ? std::string(*found) : std::string();
}

// A 4 x 4 PNG, all green: the signed-in user's photo.
std::string green_png() {
    std::vector<std::uint8_t> rgba;
    for (int pixel = 0; pixel < 16; ++pixel) rgba.insert(rgba.end(), {0, 200, 0, 255});
    std::string file;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &file, 4, 4, 4, rgba.data(), 4 * 4);
    return file;
}

// Signs in as the explorer world's user and accepts every subscription.
void socket_script(WsBackend& backend, int connection, const std::string& text) {
    sign_in_script({.user_email = std::string(world::kLogin), .redirect_empty = false})(backend, connection, text);
    if (text_of(text, "clientOriginatingMessageTypeId") != "NewSubscriptionRequestDTO") return;
    backend.send_text(connection, R"({"serverOriginatingMessageTypeId":"NewSubscriptionResponseDTO","correlationId":")" +
                                      text_of(text, "correlationId") +
                                      R"(","responseType":"Accept","subscriptionId":"sub-1"})");
}

// The explorer world, the user directory with one photo, and empty answers for the other slots.
HttpAnswer serve(const HttpSeen& seen) {
    const std::string& target = seen.target;
    if (target.starts_with("/api/asset?")) return {.body = world::kListing};
    if (target == "/api/auth/user") return {.body = world::kDirectory};
    if (target == "/api/auth/user/id/0")
        return {.body = R"({"id":7,"email":"ann@example.org","name":"Ann","displayName":"Ann Archer"})"};
    if (target == "/api/auth/user/id/0/grant") return {.body = world::kGrants};
    if (target.starts_with("/api/auth/user/id/7/avatar/")) return {.body = green_png()};
    if (target.starts_with("/api/auth/user/id/")) return {.status = 404};
    if (seen.method == "GET" && target == "/api/mcp") return {.body = world::kCatalogue};
    if (target == "/api/asset-payload?payloadURI=uri-w2") return {.body = world::kWriterPayload};
    if (target == "/api/asset/1") return {.body = world::writer_record(2)};
    if (target == "/api/auth/role") return {.body = "[]"};
    if (target == "/api/mcp/scheduled") return {.body = "[]"};
    return {.status = 404};
}

std::shared_ptr<velmar::ui_shell::WorkerPool> small_pool(std::string name) {
    return velmar::ui_shell::WorkerPool::start(1, std::move(name), [] {});
}

class LiveSlots : public testing::Test {
protected:
    void SetUp() override {
        socket->set_on_text(socket_script);
        hooks.lookup = lookup_from({{"VELMAR_ENV", "LOOP"}, {"CHAT_URL", socket->url()}, {"REST_URL", http->base_url()}});
        hooks.say = [this](const std::string& line) {
            std::lock_guard guard(lines_lock);
            lines.push_back(line);
        };
        hooks.root_window_id = 7;
        hooks.width = 1600;
        hooks.height = 900;
        hooks.scale = 1.0f;
        hooks.monitor_period = 1.0f / 60.0f;
        hooks.registration_wait = 2s;
    }
    bool pump_until(AppFrame& frame, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            frame.pump();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    std::map<std::string, int> subscriptions() const {
        std::map<std::string, int> counts;
        for (const std::string& text : socket->received_texts())
            if (text_of(text, "clientOriginatingMessageTypeId") == "NewSubscriptionRequestDTO")
                ++counts[text_of(text, "channelId")];
        return counts;
    }
    std::size_t requests_to(std::string_view target) const {
        std::size_t count = 0;
        for (const HttpSeen& seen : http->requests()) count += seen.target == target;
        return count;
    }
    std::size_t lines_with(std::string_view part) {
        std::lock_guard guard(lines_lock);
        return std::ranges::count_if(lines, [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    TempDir data;
    ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    ScopedEnv impersonate{"IMPERSONATE", std::nullopt};
    std::unique_ptr<WsBackend> socket = WsBackend::start();
    std::unique_ptr<HttpBackend> http = HttpBackend::start(serve);
    InitHooks hooks;
    std::mutex lines_lock;
    std::vector<std::string> lines;
};

TEST_F(LiveSlots, EverySlotRunsOverTheOneSessionAndSaysSo) {
    App app{velmar::platform::Waker{}, small_pool("test-pipeline"), small_pool("test-ctl")};
    ASSERT_TRUE(init_app(app, hooks).has_value());
    // Each fed slot reports its live arm once, and runs it; nothing built is called unbuilt.
    for (FedSlot slot : kFedSlotOrder) {
        EXPECT_EQ(lines_with(go_live_line(slot)), 1u) << go_live_line(slot);
        EXPECT_EQ(app.slot_arms[static_cast<std::size_t>(slot_kind(slot))], FeedArm::kLive) << go_live_line(slot);
    }
    EXPECT_EQ(lines_with("stays on its MOCK arm"), 0u);
    EXPECT_EQ(lines_with("the live services behind the asset slot"), 0u);
    EXPECT_EQ(lines_with("not built yet: the root dashboard viewer"), 0u);
    ASSERT_TRUE(app.asset && app.live_services && app.live_users);
    EXPECT_EQ(app.users->directory.entries().size(), 0u) << "the demo people are not the backend's";

    app.persist_host = std::make_unique<FakePersistHost>();
    velmar::ManualClock clock;
    AppFrame frame(app, clock, 7, [] {});
    auto* studio = dynamic_cast<StudioHost*>(&root_deck(app)->page(*studio_section(app)));
    ASSERT_NE(studio, nullptr);
    studio->layout(1200, 800, HeaderMetrics{{48, 0, 16, 22, 0}}, velmar::ui_paint::testing_fonts::fonts());
    Studio& shown = studio->studio();
    DefineSection& define = shown.define();
    const auto lists = [&](std::string_view id) {
        const auto index = define.explorer().model().find_node(id);
        return index && define.explorer().model().node_at(*index) != nullptr;
    };

    // The Define section shows the world the server listed, not the built-in catalogue.
    EXPECT_TRUE(pump_until(frame, [&] {
        assetsection_prepare(shown);
        return lists("writer") && lists("prompt/intro");
    }));
    const std::string builtin = velmar::catalogue::builtin_catalogue().entries.front().id;
    EXPECT_FALSE(lists(builtin)) << builtin;

    // A preview goes out as the feed's command and its answer lands in the inspector.
    ASSERT_TRUE(define.reveal("writer"));
    assetsection_apply(shown);
    EXPECT_TRUE(pump_until(frame, [&] {
        assetsection_prepare(shown);
        assetsection_apply(shown);
        return requests_to("/api/asset-payload?payloadURI=uri-w2") > 0 && define.explorer().inspector().preview().has_value();
    }));
    // The slot took the adopted world's index: the role previews as a role does, where the built-in
    // catalogue's index, which lists no such asset, would show it as plain text.
    EXPECT_TRUE(std::holds_alternative<velmar::explorer::YamlPreview>(*define.explorer().inspector().preview()));

    // An asset event published on the asset channel reaches the feed, which fetches the asset again.
    const std::size_t fetched = requests_to("/api/asset/1");
    socket->send_text(1, R"({"serverOriginatingMessageTypeId":"EventNotificationDTO",)" + world::asset_event("ROLE", 1).substr(1));
    EXPECT_TRUE(pump_until(frame, [&] { return requests_to("/api/asset/1") > fetched; }));

    // The user directory: the backend's people and the signed-in user's photo, in place of the demo ones.
    EXPECT_TRUE(pump_until(frame, [&] {
        const velmar::principals::User* me = app.users->directory.me();
        return me && me->principal.id == "ann@example.org" &&
               app.users->avatars.contains(velmar::principals::AvatarKey::hash(me->principal));
    }));
    EXPECT_NE(app.users->directory.user("bo@example.org"), nullptr);
    EXPECT_EQ(app.users->directory.user("teodor.brask@velmar.example"), nullptr);

    // The backend asks the client for its dashboards' views and the answer goes back on the session.
    socket->send_text(1, R"({"serverOriginatingMessageTypeId":"ListDashboardViewsRequest","correlationId":"rpc-7"})");
    EXPECT_TRUE(pump_until(frame, [&] {
        return std::ranges::any_of(socket->received_texts(), [](const std::string& text) {
            return text.find("rpc-7") != std::string::npos;
        });
    }));

    // Every channel the slots follow was asked for once, however many pumps ran.
    const std::map<std::string, int> subscribed = subscriptions();
    EXPECT_TRUE(subscribed.contains("asset"));
    for (const auto& [channel, count] : subscribed) EXPECT_EQ(count, 1) << channel;
}

}  // namespace live_slots_test
