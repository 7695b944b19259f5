// The dashboard service's access flag on the live arm, against the loopback backend: the sign-in
// raises it in the dashboard machine, and the frame's drain takes it and asks the access service
// for its world again.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/init.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "base/clock.hpp"
#include "dashboard/velmar_dashboard/service.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/app_fakes.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;
using test_support::HttpAnswer;
using test_support::HttpBackend;
using test_support::HttpSeen;
using test_support::WsBackend;

// The live access feed, counting the world refreshes it is asked for.
class CountingAccessFeed final : public LiveAccessArm {
public:
    access::RequestId refresh() override { return ++refreshes; }
    access::RequestId create_team(std::string_view) override { return 0; }
    access::RequestId delete_team(access::TeamId) override { return 0; }
    access::RequestId add_member(access::TeamId, const access::PrincipalId&) override { return 0; }
    access::RequestId remove_member(access::TeamId, const access::PrincipalId&) override { return 0; }
    access::RequestId add_manager(access::TeamId, const access::PrincipalId&) override { return 0; }
    access::RequestId remove_manager(access::TeamId, const access::PrincipalId&) override { return 0; }
    void watch(const std::optional<access::ResourceKey>&) override {}
    access::RequestId grant(const access::ResourceKey&, const access::Principal&, access::AccessLevel) override { return 0; }
    access::RequestId remove_access(const access::ResourceKey&, const access::Principal&) override { return 0; }
    access::RequestId set_visibility(const access::ResourceKey&, access::GeneralAccess) override { return 0; }
    void take_changed(std::uint64_t) override {}
    std::vector<access::AccessUpdate> take_updates() override { return {}; }
    bool busy() const override { return false; }
    void open(principals::User) override {}
    void adopt_directory(std::shared_ptr<const principals::Directory>) override {}
    bool ready() const override { return false; }
    std::optional<std::int64_t> job_due() const override { return std::nullopt; }
    void schedule_job() override {}

    access::RequestId refreshes = 0;
};

TEST(AccessFlag, TheSignInOfTheDashboardServiceRefreshesTheAccessWorld) {
    auto socket = WsBackend::start();
    socket->set_on_text(test_support::sign_in_script({.redirect_empty = false}));
    auto rest = HttpBackend::start([](const HttpSeen&) { return HttpAnswer{.body = "{}"}; });
    App app{platform::Waker{}, ui_shell::WorkerPool::start(1, "flag-pipeline", [] {}),
            ui_shell::WorkerPool::start(1, "flag-ctl", [] {})};
    InitHooks hooks;
    hooks.lookup = test_support::lookup_from({{"VELMAR_ENV", "LOOP"}, {"CHAT_URL", socket->url()},
                                              {"REST_URL", rest->base_url()}, {"DASH_DATA_WORKERS", "1"}});
    hooks.say = [](const std::string&) {};
    hooks.root_window_id = 7;
    hooks.width = 1600;
    hooks.height = 900;
    hooks.monitor_period = 1.0f / 60.0f;
    hooks.registration_wait = 2s;
    // A host without a viewer keeps the dashboard service slot start-up hands it.
    hooks.start_persistence = [](App& built, ServiceSlotStart&& service) {
        auto host = std::make_unique<test_support::FakePersistHost>();
        host->slot = std::move(service.slot);
        built.persist_host = std::move(host);
    };
    ASSERT_TRUE(init_app(app, hooks).has_value());
    ASSERT_TRUE(service_of(app));
    velmar_dashboard::DashboardService* dashboards = service_of(app)->live_dashboards();
    ASSERT_NE(dashboards, nullptr);
    auto feed = std::make_shared<CountingAccessFeed>();
    app.team = std::make_unique<TeamSlot>(TeamSlot::go_live(feed, [](std::string_view) {}));
    // The access pane asks for the world once by itself, at its first pump.
    app.team->pump(0);
    ASSERT_EQ(feed->refreshes, 1);

    ManualClock clock;
    AppFrame frame(app, clock, 7, [] {});
    EXPECT_TRUE(test_support::wait_until([&] {
        frame.pump();
        dashboards->pump();
        app.team->pump(0);
        return feed->refreshes >= 2;
    })) << "the dashboard service's connection never asked the access service to refresh";
    // The drain took the flag: it does not stand for the next pump.
    frame.pump();
    EXPECT_FALSE(dashboards->take_access_changed());
}

}  // namespace
}  // namespace velmar::velmar_client
