// Dashboard windows follow the persistence host: titles, marks, visiting banner, identity,
// reloads, closes and opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/persist/window_sync.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

namespace {

// Root window with dashboards 1 and 2, a popped-out window (id 2) with dashboard 3.
struct SyncFixture : WindowsFixture {
    FakeHost& host = with_host();
    FakeFactory& factory = with_factory();
    FakeViewer& popped = add_window(2, {3});
    SyncFixture() { root->hold({1, 2}); }
    FakeWindow& popped_window() { return static_cast<FakeWindow&>(*app.windows[1].window); }
};

// The window steps of one drain in their order, with no host step between them.
void drain_window_steps(App& app, SyncInputs inputs) {
    if (!root_driver_of(app)) return;
    sync_satellite_windows(app);
    const bool reloaded = flow_step_and_reload(app);
    sync_root_window(app);
    sync_identity(app);
    place_dashboards(app, std::move(inputs), reloaded);
}

OpenRequest open_request(std::uint64_t id, bool own_window) {
    OpenRequest request;
    request.pane = content(id, "Dash " + std::to_string(id));
    request.title = "Dash " + std::to_string(id);
    request.own_window = own_window;
    return request;
}

}  // namespace

TEST(WindowsWindowSync, TitlesAndMarksFollowTheHostCheaply) {
    SyncFixture f;
    f.host.dirty = {2};
    drain_window_steps(f.app, {});
    EXPECT_EQ(f.root_window->titles, (std::vector<std::string>{"W0"}));
    EXPECT_EQ(f.popped_window().titles, (std::vector<std::string>{"W1"}));
    EXPECT_EQ(f.root->marks, (std::vector<std::optional<PanelBadge>>{std::nullopt, PanelBadge{.state = 1}}));
    EXPECT_EQ(f.app.windows[0].redraw, (RedrawReasons{"damage", "damage"}));  // marks, then identity labels
    const int compared = f.host.dirty_calls;
    EXPECT_EQ(compared, 3);

    // Nothing moved: no title call and no panel comparison.
    f.app.windows[0].redraw.clear();
    drain_window_steps(f.app, {});
    EXPECT_EQ(f.root_window->titles.size(), 1u);
    EXPECT_EQ(f.host.dirty_calls, compared);
    EXPECT_TRUE(f.app.windows[0].redraw.empty());

    // The principal becoming known refreshes every panel of every window once.
    f.host.user = "ana";
    drain_window_steps(f.app, {});
    EXPECT_EQ(f.host.dirty_calls, compared + 3);
    EXPECT_EQ(f.app.windows[0].state.stamp->principal, "ana");
    drain_window_steps(f.app, {});
    EXPECT_EQ(f.host.dirty_calls, compared + 3);

    // A docked selection names its position in the title.
    f.root->selected = 2;
    drain_window_steps(f.app, {});
    EXPECT_EQ(f.root_window->titles.back(), "W0 #1");
}

TEST(WindowsWindowSync, VisitingBannerAndIdentity) {
    SyncFixture f;
    f.add_tool(0);
    f.host.labels = {"\u2014", "connecting\u2026"};
    drain_window_steps(f.app, {});
    EXPECT_EQ(f.root->identity, (std::pair<std::string, std::string>{"\u2014", "connecting\u2026"}));
    f.host.visit = VisitBanner{"bob", "Bob", 4};
    f.host.labels = {"live", "ana"};
    f.app.windows[1].redraw.clear();
    drain_window_steps(f.app, {});
    EXPECT_EQ(f.root->visiting, f.host.visit);
    EXPECT_EQ(f.popped.visiting, f.host.visit);
    EXPECT_EQ(f.app.windows[1].redraw, (RedrawReasons{"damage"}));
    EXPECT_TRUE(f.root->browser_layer->visiting);
    EXPECT_EQ(f.app.windows[0].redraw.back(), "damage");
    EXPECT_EQ(f.root->identity.second, "ana");
    f.host.visit.reset();
    drain_window_steps(f.app, {});
    EXPECT_FALSE(f.root->visiting);
    EXPECT_FALSE(f.root->browser_layer->visiting);
}

TEST(WindowsWindowSync, ReloadRebuildsTheStageFromTheRecord) {
    struct Case {
        bool record_grid, viewer_grid;
        std::optional<std::string> theme, size, font, motion;
        std::uint64_t want_theme, want_size, want_font;
        bool want_reduced;
        std::vector<std::string> layout_calls;
    };
    const Case kCases[] = {
        {true, false, "Dark", "S", "Geist", "Reduced", 1, 0, 1, true, {"layout grid"}},
        {false, false, "Terminal", "L", "System default", "Full", 2, 2, 2, false, {}},
        {false, true, "dark", "M", "IBM Plex Sans", std::nullopt, 0, 1, 0, false, {"layout cylinder 10 19"}},
        {true, true, std::nullopt, "Small", "Comic", std::nullopt, 0, 1, 0, false, {}},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(testing::Message() << test.theme.value_or("-") << " " << test.size.value_or("-"));
        SyncFixture f;
        f.root->grid_on = test.viewer_grid;
        f.root->theme_index = 1;
        f.host.record = WorkspaceLook{test.record_grid, test.theme, test.size, test.font, test.motion};
        f.host.reload = true;
        f.host.labels = {"mock", "ana"};
        drain_window_steps(f.app, {});
        EXPECT_TRUE(f.root->held.empty());
        EXPECT_EQ(f.root->identity, (std::pair<std::string, std::string>{"mock", "ana"}));
        std::vector<std::string> layout;
        for (const std::string& call : f.root->calls)
            if (call.starts_with("layout")) layout.push_back(call);
        EXPECT_EQ(layout, test.layout_calls);
        EXPECT_EQ(std::count(f.root->calls.begin(), f.root->calls.end(), "view menu"), 1)
            << "the view menu's marks are refreshed whether or not the arrangement switched";
        EXPECT_EQ(f.root->theme_index, test.want_theme);
        EXPECT_EQ(f.app.windows.size(), 1u);  // every satellite closed, its panels dropped
        EXPECT_EQ(f.app.look->ui_size, test.want_size);
        EXPECT_EQ(f.app.look->font, test.want_font);
        EXPECT_EQ(f.app.look->reduced_motion, test.want_reduced);
        EXPECT_EQ(f.app.windows[0].redraw.front(), "sweep");
    }
}

TEST(WindowsWindowSync, ClosedDashboardsLeaveTheirWindows) {
    SyncFixture f;
    f.host.tracked = {1};
    f.root->selected = 1;
    drain_window_steps(f.app, {{1}, {}, {}});
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(f.host.remembered, (std::vector<FakeHost::Remembered>{{1, 0, 0, true}}));
    EXPECT_FALSE(f.app.windows[0].state.stamp);  // the next sync rebuilds it
    EXPECT_EQ(f.app.windows[0].redraw.back(), "sweep");

    // The last dashboard of a satellite: tracked, the window waits for it; untracked, it closes.
    f.host.tracked = {3};
    drain_window_steps(f.app, {{3, 99}, {}, {}});  // 99 is shown nowhere: skipped
    ASSERT_EQ(f.app.windows.size(), 2u);
    EXPECT_TRUE(f.app.windows[1].state.awaiting);

    SyncFixture g;
    drain_window_steps(g.app, {{3}, {}, {}});
    EXPECT_EQ(g.app.windows.size(), 1u);
    EXPECT_EQ(g.app.window_requests.back().op, WindowOp::kRelease);
    EXPECT_EQ(g.root->ids(), (std::vector<std::uint64_t>{1, 2}));  // dropped, not handed back
}

TEST(WindowsWindowSync, OpenRequestsFindTheirWindow) {
    SyncFixture f;
    // A waiting satellite takes its dashboard back.
    f.host.tracked = {3};
    drain_window_steps(f.app, {{3}, {}, {}});
    OpenRequest back = open_request(3, true);
    back.placement = true;
    back.target_window = 1;
    std::vector<OpenRequest> opens;
    opens.push_back(std::move(back));
    // A dashboard of its own window: at least 300 x 200.
    OpenRequest own = open_request(4, true);
    own.width = 120;
    own.height = std::nanf("");
    own.x = 30;
    own.y = 40;
    opens.push_back(std::move(own));
    // The root window at position 0 while it lands at index 2.
    OpenRequest placed = open_request(5, false);
    placed.placement = true;
    placed.position = 0;
    placed.select = true;
    opens.push_back(std::move(placed));
    // No placement: it stays where it lands.
    opens.push_back(open_request(6, false));
    drain_window_steps(f.app, {{}, {}, std::move(opens)});

    EXPECT_EQ(f.popped.ids(), (std::vector<std::uint64_t>{3}));
    EXPECT_FALSE(f.app.windows[1].state.awaiting);
    ASSERT_EQ(f.app.pending_satellites.size(), 1u);
    EXPECT_EQ(f.app.pending_satellites[0].kind, SatelliteRequestKind::kRestoredSatellite);
    const WindowRequest& create = f.app.window_requests.back();
    EXPECT_EQ(create.title, "Dash 4");
    EXPECT_EQ(create.width, 300u);
    EXPECT_EQ(create.height, 200u);
    EXPECT_EQ(create.position, (std::pair<std::int32_t, std::int32_t>{30, 40}));
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{5, 1, 2, 6}));
    EXPECT_EQ(f.root->selected, 5u);  // nothing was selected before, and it asked to be
    // Docked at once: a restored dashboard does not zoom in from the ring.
    EXPECT_NE(std::find(f.root->calls.begin(), f.root->calls.end(), "focus 0"), f.root->calls.end());

    // A request for a window that is not waiting falls through to a new window.
    OpenRequest stale = open_request(7, true);
    stale.placement = true;
    stale.target_window = 1;
    std::vector<OpenRequest> later;
    later.push_back(std::move(stale));
    drain_window_steps(f.app, {{}, {}, std::move(later)});
    EXPECT_EQ(f.app.pending_satellites.size(), 2u);
}

TEST(WindowsWindowSync, FocusRequests) {
    SyncFixture f;
    drain_window_steps(f.app, {{}, {2, 3, 42}, {}});
    EXPECT_EQ(f.root->selected, 2u);
    EXPECT_EQ(f.app.windows[0].redraw.back(), "sweep");
    ASSERT_FALSE(f.app.window_requests.empty());
    EXPECT_EQ(f.app.window_requests.back().op, WindowOp::kFocus);
    EXPECT_EQ(f.app.window_requests.back().window, 2u);
    EXPECT_EQ(f.app.window_requests.size(), 1u);  // 42 is shown nowhere
}
