// The window request pump: requests of one dashboard window served once, in their order.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/windows/request_pump.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

namespace {

struct PumpFixture : WindowsFixture {
    RequestPumpActions actions;
    std::vector<std::string> taken;
    PumpFixture() {
        root->hold({1, 2});
        actions.pump = [this] { taken.push_back("pump"); };
        actions.window.new_dashboard = [this](std::size_t window, bool select) {
            taken.push_back("new " + std::to_string(window) + (select ? " selected" : ""));
        };
        actions.window.go_to_section = [this](std::size_t window, std::uint64_t section, std::string_view) {
            taken.push_back("section " + std::to_string(window) + " " + std::to_string(section));
        };
    }
};

ViewerPort::LeavingPanel leaving(PanePlacement origin, std::optional<std::string> title) {
    return ViewerPort::LeavingPanel{origin, std::move(title), content(50, title)};
}

}  // namespace

TEST(WindowsRequestPump, RootRequestsInOrder) {
    PumpFixture f;
    f.with_host();
    f.root->close_requests = {2, 77};
    f.root->view_pick = 1;
    f.root->new_dashboard = true;
    f.hosted->picked = "dash:save";
    f.hosted->choices.theme = 2;
    f.hosted->choices.size = 0;
    f.root->selected = 1;
    f.root->is_docked = true;
    serve_window_requests(f.app, 0, f.actions);
    EXPECT_EQ(f.taken, (std::vector<std::string>{"pump", "new 0"}));
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{1}));  // 77 matched no panel
    EXPECT_TRUE(f.root->grid_on);
    EXPECT_EQ(f.root->calls, (std::vector<std::string>{"take 1", "layout grid", "view menu", "theme 2"}));
    EXPECT_EQ(f.app.pending_persist_request, (PersistRequest{PersistRequest::Kind::kSave, 1, "Dash 1"}));
    EXPECT_EQ(f.app.look->ui_size, 0u);

    // Everything was taken: a second call serves nothing again.
    f.taken.clear();
    f.root->calls.clear();
    serve_window_requests(f.app, 0, f.actions);
    EXPECT_EQ(f.taken, (std::vector<std::string>{"pump"}));
    EXPECT_TRUE(f.root->calls.empty());
}

TEST(WindowsRequestPump, DeckPicksAndSettings) {
    PumpFixture f;
    f.root->deck_pick = std::pair<std::uint8_t, std::uint64_t>{1, 0};  // Dashboard on the dashboards
    serve_window_requests(f.app, 0, f.actions);
    EXPECT_EQ(f.root->calls.back(), "overview");
    f.root->room_frame = FrameRect{0, 0, 1, 1};
    f.root->deck_pick = std::pair<std::uint8_t, std::uint64_t>{1, 0};  // Dashboard over the Hub
    serve_window_requests(f.app, 0, f.actions);
    f.root->deck_pick = std::pair<std::uint8_t, std::uint64_t>{2, 2};
    serve_window_requests(f.app, 0, f.actions);
    EXPECT_EQ(f.taken, (std::vector<std::string>{"pump", "pump", "section 0 0", "pump", "section 0 2"}));
    f.root->deck_pick = std::pair<std::uint8_t, std::uint64_t>{3, 0};
    f.root->theme_index = 1;
    serve_window_requests(f.app, 0, f.actions);
    EXPECT_EQ(f.hosted->settings, (std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, bool>{1, 1, 0, false}));

    // The AI entry: only the root window, and only with assistant 0's window and pane.
    f.root->deck_pick = std::pair<std::uint8_t, std::uint64_t>{4, 0};
    serve_window_requests(f.app, 0, f.actions);
    FakePane* assistant = f.add_tool(1, false);
    f.actions.now_ms = [] { return std::uint64_t{42}; };
    // Its window shows while the panel is open and hides with it.
    for (const bool shown : {true, false}) {
        f.root->deck_pick = std::pair<std::uint8_t, std::uint64_t>{4, 0};
        serve_window_requests(f.app, 0, f.actions);
        EXPECT_EQ(f.app.satellites[1]->shown, shown);
    }
    EXPECT_EQ(assistant->calls, (std::vector<std::string>{"open panel 42", "close panel"}));

    // Teams & people without a teams window says so.
    f.hosted->choices.teams = true;
    serve_window_requests(f.app, 0, f.actions);
    EXPECT_EQ(f.lines, (std::vector<std::string>{
                           "[access] Teams & people: this session has no Teams window (refused at boot; the layer arm "
                           "is owed)"}));
    f.add_tool(5, false)->open = true;  // its content opened on the ask
    f.hosted->choices.teams = true;
    serve_window_requests(f.app, 0, f.actions);
    EXPECT_TRUE(f.app.satellites[5]->shown);
}

TEST(WindowsRequestPump, LeavingPanels) {
    PumpFixture f;
    f.with_factory();
    // Out of the root window: a window 48 physical pixels right of and below the pointer.
    f.root_window->outer = std::pair{100, 200};
    f.root_window->factor = 1.5f;
    f.app.windows[0].state.pointer_x = 10.5f;
    f.app.windows[0].state.pointer_y = 20.0f;
    f.root->leaving = leaving(PanePlacement{}, std::nullopt);
    serve_window_requests(f.app, 0, f.actions);
    ASSERT_EQ(f.app.frame_window_requests.size(), 1u);
    const WindowRequest& create = f.app.frame_window_requests[0];
    EXPECT_EQ(create.title, "Panel");
    EXPECT_EQ(create.width, 1650u);  // 1100 logical at the root's scale
    EXPECT_EQ(create.position, (std::pair<std::int32_t, std::int32_t>{163, 278}));
    ASSERT_EQ(f.app.pending_satellites.size(), 1u);
    EXPECT_EQ(f.app.pending_satellites[0].kind, SatelliteRequestKind::kSatellite);
    EXPECT_EQ(f.app.pending_satellites[0].caption, "Panel");

    // Out of a popped-out window whose panels are all empty: back where its placement says.
    FakeViewer& origin = f.add_window(3, {60});
    FakeViewer& popped = f.add_window(4, {61});
    popped.held[0].panes = 0;
    f.app.windows[2].origin = PanePlacement{false, 61, 1};
    popped.leaving = leaving(PanePlacement{}, "T");
    serve_window_requests(f.app, 2, f.actions);
    EXPECT_EQ(origin.ids(), (std::vector<std::uint64_t>{60, 50}));
    // ... and the window, now empty, closes itself.
    EXPECT_EQ(f.app.windows.size(), 2u);

    // Panels still holding panes: the pane goes home to the root's ring.
    FakeViewer& busy = f.add_window(5, {62});
    f.app.windows[2].origin = PanePlacement{false, 62, 1};
    busy.leaving = leaving(PanePlacement{}, "T");
    serve_window_requests(f.app, 2, f.actions);
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{1, 2, 50}));
    EXPECT_EQ(f.app.windows.size(), 3u);
}

// A dashboard window of its own whose data views still wait for rows keeps the root window
// drawing (its frames carry the wakes); an idle one asks for nothing.
TEST(WindowsRequestPump, AWindowWhoseDataViewsHoldWorkAsksTheRootForARedraw) {
    PumpFixture f;
    FakeViewer& popped = f.add_window(3, {60});
    const auto inputs = [&] {
        const std::vector<std::string>& reasons = f.app.windows.front().redraw;
        return std::count(reasons.begin(), reasons.end(), "input");
    };
    serve_window_requests(f.app, 1, f.actions);
    EXPECT_EQ(inputs(), 0);
    popped.held_work = 2;
    serve_window_requests(f.app, 1, f.actions);
    EXPECT_EQ(inputs(), 1);
    EXPECT_TRUE(f.taken.empty());  // only the root window's requests run the pump
}

// A pick in a hosted tab's menu (Configure…) reaches its tab in the window's own request step,
// before the root's pump: a window of its own runs no pump, so it must not wait for one.
TEST(WindowsRequestPump, HostedTabsTakeTheirPicksInTheirWindowsRequestStep) {
    PumpFixture f;
    f.add_window(3, {60});
    f.actions.reconcile_tabs = [&f](std::size_t window) {
        f.taken.push_back("reconcile " + std::to_string(window));
        return window == 1;  // only the popped-out window's tabs changed
    };
    const auto inputs = [&f](std::size_t window) {
        const std::vector<std::string>& reasons = f.app.windows[window].redraw;
        return std::count(reasons.begin(), reasons.end(), "input");
    };
    serve_window_requests(f.app, 0, f.actions);
    serve_window_requests(f.app, 1, f.actions);
    EXPECT_EQ(f.taken, (std::vector<std::string>{"reconcile 0", "pump", "reconcile 1"}));
    EXPECT_EQ(inputs(0), 0);
    EXPECT_EQ(inputs(1), 1);
}

TEST(WindowsRequestPump, PopOutWindowsKeepOrLoseTheirPlacement) {
    PumpFixture f;
    FakeViewer& gathered = f.add_window(3, {60});
    gathered.held[0].panes = 2;
    f.app.windows[1].origin = PanePlacement{false, 60, 0};
    FakeViewer& waiting = f.add_window(4, {61});
    waiting.held[0].panes = 0;
    f.app.windows[2].state.awaiting = true;
    serve_window_requests(f.app, 0, f.actions);
    EXPECT_FALSE(f.app.windows[1].origin);  // two panes: no single dashboard to put back
    serve_window_requests(f.app, 2, f.actions);
    EXPECT_EQ(f.app.windows.size(), 3u);  // awaiting: stays open, empty
    f.app.windows[2].state.awaiting = false;
    serve_window_requests(f.app, 2, f.actions);
    EXPECT_EQ(f.app.windows.size(), 2u);
}
