// The look applied everywhere at once: only what changed is re-laid out, and a call that changes
// nothing touches no window.
#include <gtest/gtest.h>

#include "app/velmar_client/app/app.hpp"
#include "base/panic.hpp"
#include "tests/support/app_fakes.hpp"

using namespace velmar::velmar_client;
using namespace velmar::test_support;

namespace {

// A root window (viewer, deck, hosted pane), a second dashboard window, one shown and one
// hidden satellite, and a persistence host; every call lands in `log`.
struct LookFixture {
    // Declared before the app so that it is destroyed after it: the viewers, deck and panes the
    // app owns are built around this log.
    CallLog log;
    App app{velmar::platform::Waker{}, nullptr, nullptr};
    // Borrowed pointers for the checks; the app owns the fakes. Moving a window into the vector
    // moves only its owning pointer, so these stay valid while the app keeps the window or host.
    FakeViewer* root_viewer = nullptr;
    FakeViewer* second_viewer = nullptr;
    FakePersistHost* host = nullptr;

    LookFixture() {
        // Stands in for init: without a root driver the app's look calls panic, as
        // BeforeInitIsABrokenInvariant shows.
        app.root_driver.emplace();
        DashboardWindow root;
        auto viewer = std::make_unique<FakeViewer>(log);
        root_viewer = viewer.get();
        root.viewer = std::move(viewer);
        root.deck = std::make_unique<FakeDeck>(log);
        root.hosted = std::make_unique<FakeHostedPane>(log);
        app.windows.push_back(std::move(root));
        DashboardWindow second;
        auto other = std::make_unique<FakeViewer>(log);
        second_viewer = other.get();
        second.viewer = std::move(other);
        app.windows.push_back(std::move(second));
        // Slots 1 and 3 are the assistant and the inspector in SatelliteKind's order. Both get a
        // pane, so fonts can be checked on a hidden window as well as on a shown one.
        app.tool_panes[1] = std::make_unique<FakeToolPane>(log);
        app.tool_panes[3] = std::make_unique<FakeToolPane>(log);
        app.satellites[1].emplace().shown = true;
        app.satellites[3].emplace();
        auto persist = std::make_unique<FakePersistHost>();
        host = persist.get();
        app.persist_host = std::move(persist);
    }
    // Sums the redraw reasons of both dashboard windows and both satellites. The two satellite
    // slots must be filled, as the constructor leaves them.
    std::size_t redraws() const {
        std::size_t count = app.satellites[1]->redraw.size() + app.satellites[3]->redraw.size();
        for (const DashboardWindow& window : app.windows) count += window.redraw.size();
        return count;
    }
};

}  // namespace

TEST(ApplyLook, UnchangedLookTouchesNothing) {
    LookFixture f;
    // Size 1, font 0 and full motion are what a fresh app holds, so nothing differs: no call, no
    // redraw, no record and no change counted.
    f.app.apply_look(1, 0, false, "input");  // the defaults
    EXPECT_TRUE(f.log.calls.empty());
    EXPECT_EQ(f.redraws(), 0u);
    EXPECT_TRUE(f.host->looks.empty());
    EXPECT_EQ(f.app.look->changes, 0u);
}

TEST(ApplyLook, OnlyWhatChangedIsRedone) {
    struct Case {
        std::uint64_t size, font;
        bool reduced;
        // Motion counts as one change, and size and font together as one: {2, 0, true} alters size
        // and motion and gives 2, while {7, 9, false} alters size and font and gives 1.
        std::uint64_t changes;
        // The order is part of the check: the root's deck, the root's viewer, the second window's
        // viewer, then the tool panes. "metrics" and "scale" therefore appear twice when the size
        // changes, once for each viewer.
        std::vector<std::string> calls;
        std::string recorded;
    };
    const Case kCases[] = {
        // Motion alone: nothing re-lays out, every window still redraws.
        {1, 0, true, 1, {"deck reduced", "select 1 0 reduced"}, "M/IBM Plex Sans/Reduced"},
        // Size and motion: metrics and text scale, no font work.
        {2, 0, true, 2, {"deck reduced", "metrics", "scale", "select 2 0 reduced", "metrics", "scale"},
         "L/IBM Plex Sans/Reduced"},
        // Font alone: deck, viewers, hosted pane and every existing tool pane get the fonts.
        {1, 1, false, 1,
         {"deck fonts", "deck full", "fonts", "select 1 1 full", "pane fonts", "fonts", "tool fonts", "tool fonts"},
         "M/Geist/Full"},
        // Out of range: held to large and "System default".
        {7, 9, false, 1,
         {"deck fonts", "deck full", "metrics", "scale", "fonts", "select 2 2 full", "pane fonts", "metrics", "scale",
          "fonts", "tool fonts", "tool fonts"},
         "L/System default/Full"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.font << " " << c.reduced);
        // A new fixture for each case, so every one starts from the default look with an empty log
        // and a change count of zero.
        LookFixture f;
        f.app.apply_look(c.size, c.font, c.reduced, "input");
        EXPECT_EQ(f.app.look->changes, c.changes);
        EXPECT_EQ(f.log.calls, c.calls);
        // One record for each call, however many settings changed: size and motion together still
        // leave a single entry. It holds the values after clamping, so size 7 is recorded as "L".
        EXPECT_EQ(f.host->looks, std::vector<std::string>{c.recorded});
        for (const DashboardWindow& window : f.app.windows) EXPECT_EQ(window.redraw, RedrawReasons{"input"});
        EXPECT_EQ(f.app.satellites[1]->redraw, RedrawReasons{"input"});  // shown
        EXPECT_TRUE(f.app.satellites[3]->redraw.empty());                // hidden
    }
}

TEST(ApplyLook, EveryWindowTakesTheMainWindowsMetricsLessTheRail) {
    LookFixture f;
    f.app.apply_look(0, 0, false, "input");
    ViewerMetrics expected = viewer_metrics(0);
    // The root is compared before entry 20 is cleared, because the same array then serves as the
    // expectation for the second window.
    EXPECT_EQ(f.root_viewer->last_metrics, expected);
    // A window of its own has no section rail.
    expected[20] = 0;
    EXPECT_EQ(f.second_viewer->last_metrics, expected);
    EXPECT_EQ(f.root_viewer->last_scale, text_scale(0));
}

TEST(ApplyLook, BeforeInitIsABrokenInvariant) {
    App app{velmar::platform::Waker{}, nullptr, nullptr};
    // Turns a panic into its text. A call that does not panic yields "no panic", so the comparison
    // fails with a readable value instead of the test passing silently.
    const auto panic_text = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const velmar::Panic& panic) {
            return panic.what();
        }
        return "no panic";
    };
    // The app here has no root driver. The text names the operation that came too early, and
    // root_driver_for builds it from the name its caller passes.
    EXPECT_EQ(panic_text([&] { app.apply_look(2, 0, false, "input"); }), "apply_look after init");
    for (const char* operation : {"dock_home", "restore", "close", "frame", "the golden runs"})
        EXPECT_EQ(panic_text([&] { app.root_driver_for(operation); }), std::string(operation) + " after init");
}

TEST(SetTheme, EveryWindowFollowsTheRootViewer) {
    LookFixture f;
    f.app.set_theme(4, "input");  // the viewer keeps it within 0..2
    // Theme 4 comes out as 1, so the viewer wraps round its three themes (4 modulo 3) rather than
    // stopping at 2. The second window, the host's record "Dark" and the log all carry that
    // settled value, not the 4 that was asked for.
    EXPECT_EQ(f.root_viewer->theme, 1u);
    EXPECT_EQ(f.second_viewer->theme, 1u);
    EXPECT_EQ(f.log.calls, (std::vector<std::string>{"theme 1", "pane theme 1", "theme 1"}));
    EXPECT_EQ(f.host->themes, std::vector<std::string>{"Dark"});
    EXPECT_EQ(f.app.satellites[1]->redraw, RedrawReasons{"input"});
}

TEST(WorkspaceLookRecord, NamesMatchExactly) {
    const RestoredLook dark = restored_look(WorkspaceLook{false, "Dark", "S", "Geist", "Reduced"});
    EXPECT_EQ(dark.theme, 1u);
    EXPECT_EQ(dark.ui_size, 0u);
    EXPECT_EQ(dark.font, 1u);
    EXPECT_TRUE(dark.reduced_motion);
    // Names that match nothing fall back one by one: no theme at all, the medium size, the first
    // font and full motion. The lower-case "dark" and "reduced" show that case matters.
    const RestoredLook odd = restored_look(WorkspaceLook{false, "dark", "XL", "Comic", "reduced"});
    EXPECT_FALSE(odd.theme);
    EXPECT_EQ(odd.ui_size, 1u);
    EXPECT_EQ(odd.font, 0u);
    EXPECT_FALSE(odd.reduced_motion);
}

// Start-up: the record's grid, theme and look reach the windows; without a host the defaults,
// which change nothing.
TEST(RestoreWorkspaceLook, TheRecordReachesTheWindowsAndNoHostKeepsTheDefaults) {
    LookFixture f;
    // Each value differs from the default, so a field that was not carried over would show up
    // below.
    f.host->record = WorkspaceLook{true, "Terminal", "L", "Geist", "Reduced"};
    restore_workspace_look(f.app, "damage");
    EXPECT_TRUE(f.root_viewer->grid_on);
    EXPECT_EQ(f.root_viewer->theme, 2u);
    EXPECT_EQ(f.second_viewer->theme, 2u);
    EXPECT_EQ(f.app.look->ui_size, 2u);
    EXPECT_EQ(f.app.look->font, 1u);
    EXPECT_TRUE(f.app.look->reduced_motion);
    EXPECT_EQ(f.app.windows.front().redraw, (RedrawReasons{"damage", "damage"}));  // theme, then look

    LookFixture none;
    // Destroys the fake host, so none.host must not be read from here on.
    none.app.persist_host.reset();
    restore_workspace_look(none.app, "damage");
    EXPECT_TRUE(none.log.calls.empty());
    EXPECT_EQ(none.redraws(), 0u);
}

TEST(TabStripStyle, MeasuresBySizeAndMotion) {
    LookCell look;
    look.ui_size = 2;
    look.reduced_motion = true;
    const auto large = tab_strip_style(look);
    EXPECT_EQ(large.header_height, 36.0f);
    EXPECT_EQ(large.min_tab_width, 56.0f);
    EXPECT_EQ(large.title_line_height, 22.0f);
    // Reduced motion makes the tab switch instant; with full motion the small strip below takes
    // 0.25.
    EXPECT_EQ(large.switch_duration, 0.0f);
    look.ui_size = 0;
    look.reduced_motion = false;
    const auto small = tab_strip_style(look);
    EXPECT_EQ(small.title_font_size, 12.5f);
    EXPECT_EQ(small.switch_duration, 0.25f);
}
