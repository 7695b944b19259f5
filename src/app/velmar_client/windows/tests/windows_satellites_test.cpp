// Satellite windows: each request queues one create for the shell, tool windows hidden; each
// arrival or refusal consumes its request, and a refusal degrades with one line.
#include <gtest/gtest.h>

#include <map>

#include "app/velmar_client/slots/asset_slot.hpp"
#include "base/panic.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "app/velmar_client/golden/golden_run.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;

namespace {

// Queues a request for a tool window and returns the number that on_window_created later needs to
// match an arrival or a refusal to it. The assistant slot is 1 for the agent creator and 0 for
// every other kind. The size is a logical 560 x 460 and no position is asked for.
std::uint64_t ask_tool(App& app, SatelliteKind kind) {
    SatelliteRequest request;
    request.kind = request_kind_of(kind);
    request.assistant_slot = kind == SatelliteKind::kAgentCreator ? 1 : 0;
    return request_satellite(app, {std::string(satellite_spec(kind).title), std::pair{560.0f, 460.0f}, std::nullopt},
                             std::move(request));
}

}  // namespace

TEST(WindowsSatellites, RequestsQueueOneCreateEachToolWindowsHidden) {
    WindowsFixture f;
    // The factor has to stand before the first request, because the pixel sizes are worked out
    // when the create is queued: 560 x 460 at 2.0 becomes 1120 x 920.
    f.root_window->factor = 2.0f;
    // The golden run must be in place before the requests too, since the wait mode checked below
    // is already part of the queued create.
    f.app.root_driver->golden = std::make_shared<GoldenRun>();
    EXPECT_EQ(ask_tool(f.app, SatelliteKind::kInspector), 1u);
    SatelliteRequest pop;
    pop.kind = SatelliteRequestKind::kPopOut;
    pop.panel_id = 7;
    // A position without a size. The position goes through as given, and the default size that
    // fills in for the missing one is not doubled by the factor of 2.
    EXPECT_EQ(request_satellite(f.app, {"Sales", std::nullopt, std::pair{10, 20}}, std::move(pop)), 2u);
    SatelliteRequest carried;
    carried.kind = SatelliteRequestKind::kSatellite;
    // The fractional width checks the rounding: 100.4 at factor 2 is 200.8, which must come out as
    // 201 and not be cut to 200.
    EXPECT_EQ(request_satellite(f.app, {"Pane", std::pair{100.4f, 50.0f}, std::nullopt}, std::move(carried)), 3u);

    // Three requests were made but only two creates stand here, because the carried pane goes to
    // the frame's own queue. The indices below rely on the order of asking.
    ASSERT_EQ(f.app.window_requests.size(), 2u);
    const WindowRequest& inspector = f.app.window_requests[0];
    EXPECT_EQ(inspector.op, WindowOp::kCreate);
    EXPECT_EQ(inspector.number, 1u);
    EXPECT_TRUE(inspector.hidden);
    EXPECT_EQ(inspector.width, 1120u);  // logical sizes at the root's scale
    EXPECT_EQ(inspector.height, 920u);
    EXPECT_EQ(inspector.scale, 2.0f);
    EXPECT_EQ(inspector.wait_mode, 2);  // a golden run waits
    const WindowRequest& popped = f.app.window_requests[1];
    EXPECT_FALSE(popped.hidden);
    EXPECT_EQ(popped.width, 1100u);  // no size asked: 1100 x 700
    EXPECT_EQ(popped.height, 700u);
    EXPECT_EQ(popped.position, (std::pair<std::int32_t, std::int32_t>{10, 20}));
    // A pane carried out during a frame waits for the frame tail.
    ASSERT_EQ(f.app.frame_window_requests.size(), 1u);
    EXPECT_EQ(f.app.frame_window_requests[0].width, 201u);
    // All three wait for their window under their own number, whichever of the two queues holds
    // the create.
    EXPECT_EQ(f.app.pending_satellites.size(), 3u);
}

TEST(WindowsSatellites, ToolWindowsArriveHiddenAndRecordedOnce) {
    WindowsFixture f;
    f.root->browser_layer = std::make_unique<FakeBrowser>();
    auto pane = std::make_unique<FakePane>();
    // The raw pointer is taken before the move, since the app owns the pane afterwards and the
    // test still wants to look at it.
    FakePane* inspector = pane.get();
    // Slot 3 is the inspector's, in the tool panes as well as in the satellite records read below.
    f.app.tool_panes[3] = std::move(pane);
    const std::uint64_t browser_number = ask_tool(f.app, SatelliteKind::kBrowser);
    // Asking twice for the same kind is not folded into one request: each call gets its own
    // number, so two windows can arrive for one slot.
    const std::uint64_t first = ask_tool(f.app, SatelliteKind::kInspector);
    const std::uint64_t second = ask_tool(f.app, SatelliteKind::kInspector);

    on_window_created(f.app, browser_number, std::make_shared<FakeWindow>(20));
    on_window_created(f.app, first, std::make_shared<FakeWindow>(21));
    // Number 99 was never handed out, so window 22 must leave no trace: it is missing from the id
    // set and from the lines below.
    on_window_created(f.app, 99, std::make_shared<FakeWindow>(22));  // unknown: ignored
    on_window_created(f.app, second, std::make_shared<FakeWindow>(23));

    ASSERT_TRUE(f.app.satellites[0]);
    EXPECT_FALSE(f.app.satellites[0]->shown);
    // The arrival of its window switches the browser layer to windowed, even though that window is
    // still hidden.
    EXPECT_TRUE(f.root->browser_layer->windowed);
    ASSERT_TRUE(f.app.satellites[3]);
    EXPECT_FALSE(f.app.satellites[3]->shown);
    EXPECT_EQ(f.app.satellites[3]->window_id, 23u);  // the later arrival replaced the first
    EXPECT_TRUE(inspector->windowed);
    // The set still holds 21 although window 23 took over the inspector's slot, so it lists each
    // tool window that arrived under a known number, not just the ones in the slots now.
    EXPECT_EQ(f.app.tool_window_ids->ids(), (std::set<std::uint64_t>{20, 21, 23}));
    EXPECT_TRUE(f.app.pending_satellites.empty());
    // The inspector's line comes twice, once for each arrival, in the order in which the windows
    // came.
    EXPECT_EQ(f.lines, (std::vector<std::string>{
                           "[app] browser window ready (hidden until [B])",
                           "[app] inspector window ready (hidden until an event id is pressed)",
                           "[app] inspector window ready (hidden until an event id is pressed)",
                       }));
}

// Runs one refusal per tool kind and checks both what is said and what the app gives up. The
// browser is the kind whose refusal says nothing.
TEST(WindowsSatellites, RefusedToolWindowsDegradeWithOneLine) {
    struct Case {
        SatelliteKind kind;
        // The complete output expected for the refusal; an empty list means that no line may be
        // written at all.
        std::vector<std::string> lines;
    };
    const Case kCases[] = {
        {SatelliteKind::kBrowser, {}},
        {SatelliteKind::kAssistant,
         {"[app] assistant window refused \u2014 this session has no assistant (the layer arm is owed)"}},
        {SatelliteKind::kAgentCreator,
         {"[app] agent creator window refused \u2014 this session has no agent creator (the layer arm is owed)"}},
        {SatelliteKind::kInspector,
         {"[app] inspector window refused \u2014 event inspection is off this session (the layer arm is owed)"}},
        {SatelliteKind::kEditor,
         {"[app] editor window refused \u2014 asset editing is off this session (the honest degrade: the pencil "
          "derives away)"}},
        {SatelliteKind::kTeams,
         {"[app] teams window refused \u2014 Teams & people is off this session (the layer arm is owed)"}},
    };
    // The fixture is built anew for each kind, so lines, panes and the editor's flag left by one
    // refusal cannot reach the next.
    for (const Case& test : kCases) {
        SCOPED_TRACE(satellite_spec(test.kind).identifier);
        WindowsFixture f;
        f.root->browser_layer = std::make_unique<FakeBrowser>();
        // Every pane slot is filled first, so a slot found empty afterwards was emptied by the
        // refusal and not simply never set.
        for (auto& pane : f.app.tool_panes) pane = std::make_unique<FakePane>();
        // A null window is how a refusal arrives. The inner call queues the request and its number
        // goes straight to the arrival, so nothing else happens between the two.
        on_window_created(f.app, ask_tool(f.app, test.kind), nullptr);
        EXPECT_EQ(f.lines, test.lines);
        // A refusal leaves no record in any slot, not even a hidden one.
        for (const auto& record : f.app.satellites) EXPECT_FALSE(record);
        EXPECT_FALSE(f.root->browser_layer->windowed);  // a refused browser stays in the scene
        // Only a refused slot-0 assistant takes the AI section away; only a refused editor drops
        // its host and the Edit pencil.
        EXPECT_EQ(f.deck->ai, test.kind != SatelliteKind::kAssistant);
        // Comparing two truth values tests both directions: slot 4 must be empty after the
        // editor's refusal and must still be filled after each other one.
        EXPECT_EQ(f.app.tool_panes[4] == nullptr, test.kind == SatelliteKind::kEditor);
        EXPECT_EQ(f.app.asset->handle()->read("test")->editor_available, test.kind != SatelliteKind::kEditor);
    }
}

TEST(WindowsSatellites, PopOutMovesThePanelOrReleasesTheWindow) {
    WindowsFixture f;
    FakeFactory& factory = f.with_factory();
    f.root->hold({5, 6});
    // Panel 6 is the selected and docked one, so popping it out has to undo the docked view first.
    f.root->selected = 6;
    f.root->is_docked = true;
    SatelliteRequest pop;
    pop.kind = SatelliteRequestKind::kPopOut;
    pop.panel_id = 6;
    // Only the title is given, so size and position stay at their defaults. Panel 6 stands second
    // on the ring, which is why the take recorded below is index 1 and not 6.
    on_window_created(f.app, request_satellite(f.app, {"Dash 6"}, std::move(pop)), std::make_shared<FakeWindow>(30));
    // The docked view of the panel is left before the panel goes.
    EXPECT_EQ(f.root->calls, (std::vector<std::string>{"escape selected", "take 1"}));
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{5}));
    ASSERT_EQ(f.app.windows.size(), 2u);
    EXPECT_EQ(f.app.windows[1].window_id, 30u);
    // The panel now belongs to the viewer that the factory built for the new window, and the
    // root's ring keeps only 5.
    EXPECT_EQ(factory.viewers.back()->ids(), (std::vector<std::uint64_t>{6}));
    // The main window lost a panel, so it needs a redraw even though the event was about another
    // window.
    EXPECT_EQ(f.app.windows[0].redraw, (RedrawReasons{"input"}));

    // The dashboard left before its window came: one line, and the window goes back.
    SatelliteRequest gone;
    gone.kind = SatelliteRequestKind::kPopOut;
    // Panel 6 lives in window 30 by now. The request looks for it on the main ring, does not find
    // it there and so counts it as gone.
    gone.panel_id = 6;
    // Dropping the earlier create makes the indices below count from this request: its own create
    // at 0, then the release at 1.
    f.app.window_requests.clear();
    on_window_created(f.app, request_satellite(f.app, {"Dash 6"}, std::move(gone)), std::make_shared<FakeWindow>(31));
    EXPECT_EQ(f.lines.back(), "[app] the dashboard to pop out left before its window came; the window is released");
    ASSERT_EQ(f.app.window_requests.size(), 2u);
    EXPECT_EQ(f.app.window_requests[1].op, WindowOp::kRelease);
    EXPECT_EQ(f.app.window_requests[1].window, 31u);
    // Still the main window and window 30; window 31 was never entered in the list.
    EXPECT_EQ(f.app.windows.size(), 2u);

    SatelliteRequest refused;
    refused.kind = SatelliteRequestKind::kPopOut;
    refused.panel_id = 5;
    // Here the shell refuses. Panel 5 is taken off the ring only once a window is there, so it
    // needs no way back.
    on_window_created(f.app, request_satellite(f.app, {"Dash 5"}, std::move(refused)), nullptr);
    EXPECT_EQ(f.lines.back(), "[app] pop-out window refused; the dashboard stays on the cylinder");
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{5}));
}

TEST(WindowsSatellites, PopOutWithoutAWindowBuilderIsRefused) {
    // The fixture is used without with_factory, so a window does arrive but nothing can build a
    // viewer for it.
    WindowsFixture f;
    f.root->hold({5});
    SatelliteRequest pop;
    pop.kind = SatelliteRequestKind::kPopOut;
    pop.panel_id = 5;
    on_window_created(f.app, request_satellite(f.app, {"Dash 5"}, std::move(pop)), std::make_shared<FakeWindow>(30));
    EXPECT_EQ(f.lines, (std::vector<std::string>{"[app] pop-out window refused; the dashboard stays on the cylinder"}));
    // The check for a builder has to come before the panel is taken, or the dashboard would belong
    // to neither window.
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{5}));
    // The last request is the release, behind the create that the pop-out queued: a window that
    // came but cannot be used is given back.
    EXPECT_EQ(f.app.window_requests.back().op, WindowOp::kRelease);
}

TEST(WindowsSatellites, CarriedOutPanesGetAWindowOrGoHome) {
    WindowsFixture f;
    FakeFactory& factory = f.with_factory();
    // The size and the theme are set on the main window's side, and both turn up in the factory
    // call below, so a carried-out pane opens looking like the window it left.
    f.app.look->ui_size = 2;
    f.root->theme_index = 1;
    SatelliteRequest carried;
    carried.kind = SatelliteRequestKind::kSatellite;
    carried.caption = "Orders";
    carried.content = content(40, "Orders");
    // The placement travels with the request and ends up unchanged as the new window's origin.
    carried.placement = PanePlacement{false, 40, 3};
    on_window_created(f.app, request_satellite(f.app, {"Orders"}, std::move(carried)), std::make_shared<FakeWindow>(41));
    EXPECT_EQ(factory.calls, (std::vector<std::string>{"carry out Orders size 2 theme 1"}));
    ASSERT_EQ(f.app.windows.size(), 2u);
    EXPECT_EQ(f.app.windows[1].origin, (PanePlacement{false, 40, 3}));

    // Refused with a home placement: a new panel on the ring, captioned by the content.
    SatelliteRequest home;
    home.kind = SatelliteRequestKind::kSatellite;
    // No placement is set on this request, which makes the ring the pane's home.
    home.content = content(42);
    on_window_created(f.app, request_satellite(f.app, {"Panel"}, std::move(home)), nullptr);
    EXPECT_EQ(f.lines, (std::vector<std::string>{"[app] satellite window refused; sending the panel home instead"}));
    ASSERT_EQ(f.root->held.size(), 1u);
    EXPECT_EQ(f.root->held[0].caption, "Panel");
    // The ring gained a panel outside any input, so the reason is damage and not input as for a
    // pop-out.
    EXPECT_EQ(f.app.windows[0].redraw, (RedrawReasons{"damage"}));

    // A refused restored dashboard joins the ring.
    SatelliteRequest restored;
    restored.kind = SatelliteRequestKind::kRestoredSatellite;
    restored.content = content(43, "Kept");
    on_window_created(f.app, request_satellite(f.app, {"Kept"}, std::move(restored)), nullptr);
    // Only the last line is compared, since the line of the refusal before it is still in the
    // list.
    EXPECT_EQ(f.lines.back(), "[app] restored satellite window refused; the dashboard joins the cylinder");
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{42, 43}));
}

TEST(WindowsSatellites, PanesNoDockCouldPlaceGoToTheMainWindow) {
    WindowsFixture f;
    f.root->hold({1});
    // Both windows hold a dashboard of their own, to show that collecting moves only the waiting
    // panes and leaves these in place.
    FakeViewer& other = f.add_window(50, {2});
    // Two panes wait in the other window's dock, one in the root's.
    std::map<const ViewerPort*, std::vector<std::unique_ptr<DashboardPayload>>> waiting;
    waiting[&other].push_back(content(60, "Orders"));
    waiting[&other].push_back(content(61));
    waiting[f.root].push_back(content(62, "Fills"));
    // Gives out one waiting pane per call and null once a window has none left, so the collector
    // has to ask each window again until it gets null.
    const TakeUnhomed take = [&](ViewerPort& viewer) -> std::unique_ptr<DashboardPayload> {
        // Indexing adds an empty list for a viewer not seen before, so asking about such a window
        // ends in null as well.
        auto& list = waiting[&viewer];
        if (list.empty()) return nullptr;
        auto taken = std::move(list.front());
        // Taking from the front keeps the order in which the panes waited, so 60 reaches the ring
        // before 61.
        list.erase(list.begin());
        return taken;
    };
    collect_unhomed_cargo(f.app, take);
    // The root's own dock is emptied first, hence 62 before 60 and 61, and all three join behind
    // the dashboard already there.
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{1, 62, 60, 61}));
    EXPECT_EQ(other.ids(), (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(f.lines, (std::vector<std::string>{
                           "[app] the pane 'Fills' found no place in its dashboard -- it goes to the main window",
                           "[app] the pane 'Orders' found no place in its dashboard -- it goes to the main window",
                           "[app] the pane 'Panel' found no place in its dashboard -- it goes to the main window"}));
    // A second pass finds empty lists and must add neither a panel nor a line.
    collect_unhomed_cargo(f.app, take);
    EXPECT_EQ(f.lines.size(), 3u) << "nothing waits any more";
}

TEST(WindowsSatellites, ArrivalBeforeInitIsABrokenInvariant) {
    // A bare app without the fixture's root window and driver, which is the state before init.
    App app{velmar::platform::Waker{}, nullptr, nullptr};
    // Asking is allowed before init, so this call stands outside the expectation; only the arrival
    // may panic.
    const std::uint64_t number = ask_tool(app, SatelliteKind::kTeams);
    EXPECT_THROW(on_window_created(app, number, std::make_shared<FakeWindow>(9)), velmar::Panic);
}

// Closing a dashboard window hands its dashboards back to the main window's ring, except one that
// holds nothing now; the main window and a window holding a deck are not closed this way.
TEST(WindowsSatellites, ClosingADashboardWindowHandsItsDashboardsBack) {
    WindowsFixture f;
    FakeViewer& popped = f.add_window(2, {40, 41});
    // Marks the content of panel 41 as lent, so there is nothing in it to hand back and only 40
    // may return to the ring.
    static_cast<FakeContent&>(*popped.held[1].content).lent = true;
    f.root->hold({7});

    // Index 0 is the main window: the call must do nothing, not even ask for a redraw.
    close_dashboard_window(f.app, 0, true, "input");
    ASSERT_EQ(f.app.windows.size(), 2u);
    EXPECT_TRUE(f.app.windows.front().redraw.empty());
    // A deck makes window 1 one that this call has to leave alone.
    f.app.windows[1].deck = std::make_unique<FakeDeck>();
    close_dashboard_window(f.app, 1, true, "input");
    ASSERT_EQ(f.app.windows.size(), 2u);
    // With the deck gone the same call goes through, so the deck alone was what held it back.
    f.app.windows[1].deck.reset();

    close_dashboard_window(f.app, 1, true, "input");
    ASSERT_EQ(f.app.windows.size(), 1u);
    // The dashboard handed back joins behind the one the ring already had.
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{7, 40}));
    EXPECT_EQ(f.app.windows.front().redraw, std::vector<std::string>{"input"});
    // Exactly one release in total, so the two calls that were turned down queued nothing.
    ASSERT_EQ(f.app.window_requests.size(), 1u);
    EXPECT_EQ(f.app.window_requests[0].op, WindowOp::kRelease);
    EXPECT_EQ(f.app.window_requests[0].window, 2u);
}

TEST(WindowsSatellites, HandingBackBeforeInitIsABrokenInvariant) {
    WindowsFixture f;
    f.add_window(2, {40});
    // The driver goes only after the window has been added, so the close finds a valid dashboard
    // window and fails for the missing driver alone.
    f.app.root_driver.reset();
    try {
        close_dashboard_window(f.app, 1, true, "input");
        // Reached only when nothing was thrown. The try block is there because the panic's text is
        // checked too, not just its type.
        ADD_FAILURE() << "no panic";
    } catch (const velmar::Panic& panic) {
        EXPECT_STREQ(panic.what(), "close after init");
    }
}

