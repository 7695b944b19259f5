// The dashboard lane of the session drain on the live arm, against the loopback backend: the
// session's events reach the live dashboard service, whose pump then asks the backend for the
// dashboards' world (the listing filtered to dashboards).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/init.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "base/clock.hpp"
#include "dashboard/velmar_dashboard/service.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/app_fakes.hpp"
#include "tests/support/loopback_backend.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;
using test_support::HttpAnswer;
using test_support::HttpBackend;
using test_support::HttpSeen;
using test_support::WsBackend;

bool asked_for_dashboards(const HttpBackend& rest) {
    for (const HttpSeen& seen : rest.requests())
        if (seen.target.find("filter=DASHBOARD") != std::string::npos) return true;
    return false;
}

TEST(DashboardLane, TheDrainHandsTheSessionsEventsToTheLiveDashboardService) {
    auto socket = WsBackend::start();
    socket->set_on_text(test_support::sign_in_script({.redirect_empty = false}));
    auto rest = HttpBackend::start([](const HttpSeen&) { return HttpAnswer{.body = "{}"}; });
    App app{platform::Waker{}, ui_shell::WorkerPool::start(1, "lane-pipeline", [] {}),
            ui_shell::WorkerPool::start(1, "lane-ctl", [] {})};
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
    // The drain runs with a persistence host; its store arm is what pumps the service.

    ManualClock clock;
    AppFrame frame(app, clock, 7, [] {});
    EXPECT_TRUE(test_support::wait_until([&] {
        frame.pump();
        dashboards->pump();
        return asked_for_dashboards(*rest);
    })) << "the sign-in never reached the dashboard service";
}

}  // namespace
}  // namespace velmar::velmar_client
