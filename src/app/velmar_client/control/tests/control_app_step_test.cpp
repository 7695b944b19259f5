// The control host inside the App: the P key, the pump's control step over the App's windows and
// persistence host, and the busy flag the frame loop folds.
#include <gtest/gtest.h>

#include <set>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/control/control_pump.hpp"
#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "base/clock.hpp"
#include "app/velmar_client/tests/control_fixtures.hpp"
#include "platform/event_loop.hpp"
#include "tests/support/app_fakes.hpp"

using namespace velmar::velmar_client;
using velmar::test_support::CallLog;
using velmar::test_support::FakePersistHost;
using velmar::test_support::FakeViewer;

namespace {

struct AppStepFixture {
    // The viewers are built over this log. As the first member it is destroyed last, after the
    // `App` that owns them.
    CallLog log;
    App app{velmar::platform::Waker{}, nullptr, nullptr};
    // Borrowed pointers: the windows own the viewers. Moving the owning pointer into a window
    // leaves the viewer where it is, so these stay good as long as the window does.
    FakeViewer* main = nullptr;
    FakeViewer* other = nullptr;

    explicit AppStepFixture(bool with_persist_host) {
        for (FakeViewer** viewer : {&main, &other}) {
            auto made = std::make_unique<FakeViewer>(log);
            *viewer = made.get();
            DashboardWindow window;
            window.viewer = std::move(made);
            // Taken before the push, so the windows get ids 1 and 2, the main one first.
            window.window_id = app.windows.size() + 1;
            app.windows.push_back(std::move(window));
        }
        main->add(1, "Sales", {"a", "b"});
        other->add(2, "Ops");
        // Leaving here keeps `persist_host` unset, which is the case the first test needs.
        if (!with_persist_host) return;
        auto persist = std::make_unique<FakePersistHost>();
        // Dashboard 1 (Sales) is stored as d-1, so the tour refers to it by document. Ops gets no
        // document id.
        persist->doc_ids = {{1, "d-1"}};
        persist->known = {"d-1", "d-2"};
        app.persist_host = std::move(persist);
    }
    RedrawReasons& root_redraw() { return app.windows.front().redraw; }
};

// What the stage's P key runs (the main window's key context hands the host's start step).
void start_tour(App& app) { control_of(app)->host.start_tour(); }

}  // namespace

TEST(ControlAppStep, NothingWithoutAPersistenceHost) {
    AppStepFixture f(false);
    run_control_step(f.app, std::chrono::steady_clock::time_point{});
    EXPECT_FALSE(control_busy(f.app));
    EXPECT_TRUE(f.root_redraw().empty());
}

TEST(ControlAppStep, TheTourLightsEachPaneOfTheAppsMainDashboard) {
    AppStepFixture f(true);
    testing::internal::CaptureStderr();
    start_tour(f.app);
    // Drops marks made before the loop, so that only the control steps are counted below.
    f.root_redraw().clear();

    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    std::set<std::uint64_t> lit;
    int damaged_pumps = 0;
    // The bound stops a tour that never finishes from hanging the test; the busy check after the
    // loop then fails instead. Pumps are 700 ms apart and the tour paces its steps by 1200 ms, so
    // some pumps find no step due.
    for (int pump = 0; pump < 40 && control_busy(f.app); ++pump) {
        run_control_step(f.app, start + std::chrono::milliseconds(pump * 700));
        // Sampled after each pump, because the tour puts the spotlight out again before it ends.
        if (f.main->at(0).spotlight) lit.insert(*f.main->at(0).spotlight);
        damaged_pumps += !f.root_redraw().empty();
        f.root_redraw().clear();
    }
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(control_busy(f.app));
    // Dashboard 1 has the leaves 100 and 101, for panes "a" and "b".
    EXPECT_EQ(lit, (std::set<std::uint64_t>{100, 101}));
    // Clearing the focus at the end does not undo the tour's selection.
    EXPECT_EQ(f.main->selected, 0u);
    EXPECT_FALSE(f.main->overlay);
    EXPECT_GT(damaged_pumps, 0);
    using control_testing::event_line;
    // Searched one by one because other lines stand between them. Request 8 is the last: list,
    // describe, select, overlay on, two focuses, clear, overlay off.
    for (const std::string& line :
         {std::string("[control] script issued RequestId(2): Describe(Doc(DashboardDocId(\"d-1\")))\n"),
          event_line("DashboardSelected { dashboard: Some(Doc(DashboardDocId(\"d-1\"))) }\n"),
          std::string("[control] script complete\n"), event_line("Ack(RequestId(8))\n")})
        EXPECT_NE(err.find(line), std::string::npos) << line;

    // Idle again: a pump with nothing to do neither marks nor redraws.
    run_control_step(f.app, start + std::chrono::hours(1));
    EXPECT_TRUE(f.root_redraw().empty());
}

TEST(ControlAppStep, ABusyHostWakesTheLoopForItsPump) {
    AppStepFixture f(true);
    f.app.root_driver.emplace();
    velmar::ManualClock clock;
    AppFrame frame(f.app, clock, 1, [] {});
    // The slots want pumps until their first answers land; then all is idle.
    for (int pump = 0; pump < 20; ++pump) {
        f.app.team->pump(1'700'000'000'000 + pump);
        f.app.data->pump(1'700'000'000'000 + pump);
        f.app.wire->land_decoded(1'700'000'000'000 + pump * 1000);
    }
    const Instant start = clock.now();
    frame.tick(start, false);
    EXPECT_FALSE(frame.next_wake());  // an idle host wants nothing

    testing::internal::CaptureStderr();
    start_tour(f.app);
    // Same instant as the idle tick above, so the wake asked for now comes from the tour and not
    // from time passing.
    frame.tick(start, false);
    // Must be an ASSERT, as the next step dereferences the optional.
    ASSERT_TRUE(frame.next_wake());
    const auto redraws = frame.tick(*frame.next_wake(), false);
    testing::internal::GetCapturedStderr();
    // Window id 1 is the main window, where the tour works.
    EXPECT_NE(std::find(redraws.begin(), redraws.end(), std::pair<std::uint64_t, std::string>{1, "damage"}),
              redraws.end());
    EXPECT_TRUE(control_busy(f.app));  // the tour goes on
    EXPECT_TRUE(frame.next_wake());
}
