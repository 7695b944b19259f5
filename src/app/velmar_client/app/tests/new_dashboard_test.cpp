// New dashboards are numbered by the App, not by the window they open in.
#include <gtest/gtest.h>

#include "app/velmar_client/app/app.hpp"
#include "tests/support/app_fakes.hpp"

using namespace velmar::velmar_client;
using namespace velmar::test_support;

TEST(NewDashboard, TheAppNumbersThemAcrossItsWindows) {
    CallLog log;
    App app{velmar::platform::Waker{}, nullptr, nullptr};
    FakeViewer* viewers[2] = {};
    // Bound by reference, so the loop fills the array with borrowed pointers while the app's
    // windows own the viewers.
    for (FakeViewer*& held : viewers) {
        DashboardWindow window;
        auto viewer = std::make_unique<FakeViewer>(log);
        held = viewer.get();
        window.viewer = std::move(viewer);
        app.windows.push_back(std::move(window));
    }
    // The result is the panel's index within its own window, hence 0, 0, 1, while the captions
    // count across both windows: 1, 2, 3.
    EXPECT_EQ(app.new_dashboard(0, false), 0u);
    EXPECT_EQ(app.new_dashboard(1, false), 0u);
    EXPECT_EQ(app.new_dashboard(0, false), 1u);
    EXPECT_EQ(viewers[0]->panels()[0].caption, "Dashboard 1");
    EXPECT_EQ(viewers[1]->panels()[0].caption, "Dashboard 2");
    EXPECT_EQ(viewers[0]->panels()[1].caption, "Dashboard 3");
    // Only one dashboard was opened in this window, so it holds a single redraw reason.
    EXPECT_EQ(app.windows[1].redraw, RedrawReasons{"input"});
    EXPECT_EQ(app.new_dashboard(2, false), std::nullopt) << "no such window";
}
