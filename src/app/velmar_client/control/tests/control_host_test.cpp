// The control host: its commands carried out on the viewers, the notices, and the scripted tour
// as its lines show it.
#include <gtest/gtest.h>

#include "app/velmar_client/control/control_pump.hpp"
#include "app/velmar_client/tests/control_fixtures.hpp"
#include "tests/support/app_fakes.hpp"

using namespace velmar::velmar_client;
using control_testing::doc_ref;
using control_testing::event_line;
using control_testing::name_ref;
using velmar::test_support::CallLog;
using velmar::test_support::FakeViewer;

namespace {

using HostCmd = ControlCommand;

// Main window: "Sales" (stored as d-1; panes "a" and "b") and "Scratch" (never stored, one
// pane); a second window shows "Ops" (stored as d-2; one pane).
struct HostFixture {
    // Member order matters: the viewers are built over `log`, and the host's callback appends to
    // `lines`, so both must come first. `context` and the callback point back into this object, so
    // a copy of the fixture would still work on the original.
    CallLog log;
    FakeViewer main{log}, other{log};
    ControlContext context;
    std::vector<std::string> lines;
    // The line arrives as a view, so it is copied into a string to outlast the call.
    ControlHost host{[this](std::string_view line) { lines.emplace_back(line); }};

    HostFixture() {
        main.add(1, "Sales", {"a", "b"});
        main.add(2, "Scratch");
        other.add(3, "Ops");
        // The first viewer is the main window's; the tests select in it by index, 0 for Sales and
        // 1 for Scratch.
        context.viewers = {&main, &other};
        // Keyed by dashboard id. Scratch (2) has no entry, so notices refer to it by name.
        context.doc_ids = {{1, DashboardDocId{"d-1"}}, {3, DashboardDocId{"d-2"}}};
        // d-9 is known but shown in no window, which is what separates NotOpen from NotFound in
        // the tests below.
        context.known_ids = {DashboardDocId{"d-1"}, DashboardDocId{"d-2"}, DashboardDocId{"d-9"}};
    }
    // One pump run; the lines it wrote.
    std::vector<std::string> pump(std::uint64_t now_ms = 0) {
        // Also drops lines written between pumps, such as those `start_tour` writes at once.
        lines.clear();
        pump_control_host(host, context, now_ms);
        return std::exchange(lines, {});
    }
    // Submitting only queues the command; the pump carries it out and writes the answer. Each call
    // uses up one request id, so the ids expected in a test depend on the order of its calls.
    std::vector<std::string> run(ControlCommand command) {
        host.submit(std::move(command));
        return pump();
    }
};

}  // namespace

TEST(ControlHost, RequestIdsStartAtOneAndKeepRising) {
    HostFixture f;
    EXPECT_EQ(f.host.submit({HostCmd::ClearFocus{}}), RequestId{1});
    f.host.start_tour();
    // The tour's opening list request took id 2, since the host and its callers draw from one
    // counter. Nothing has been pumped, so ids are given when a command is queued.
    EXPECT_EQ(f.host.submit({HostCmd::ClearFocus{}}), RequestId{3});
}

TEST(ControlHost, SelectingChangesOnlyTheMainViewer) {
    HostFixture f;
    f.main.select(0);
    f.main.at(0).spotlight = 100;

    // Already selected: acknowledged, the spotlight stays lit.
    f.pump();
    // The pump before this one announced the selection and focus set up by hand, which keeps those
    // notices out of the lines compared below.
    f.run({HostCmd::SelectDashboard{doc_ref("d-1")}});
    EXPECT_EQ(f.main.at(0).spotlight, 100u);

    // Another window's dashboard: acknowledged, nothing selected or put out.
    EXPECT_EQ(f.run({HostCmd::SelectDashboard{doc_ref("d-2")}}),
              std::vector<std::string>{event_line("Ack(RequestId(2))")});
    EXPECT_EQ(f.main.selected, 0u);
    EXPECT_EQ(f.main.at(0).spotlight, 100u);

    // Another main dashboard: every spotlight out first, then the selection and its notice.
    EXPECT_EQ(f.run({HostCmd::SelectDashboard{name_ref("scratch")}}),
              (std::vector<std::string>{event_line("Ack(RequestId(3))"),
                                        event_line("DashboardSelected { dashboard: Some(Name(\"Scratch\")) }"),
                                        event_line("FocusChanged { focus: None }")}));
    // Index 1 is Scratch, found although the command spelled it in lower case. The notice gives
    // the name as the dashboard has it.
    EXPECT_EQ(f.main.selected, 1u);
    // Exactly one: the two earlier selections, of the current dashboard and of another window's,
    // dismissed nothing here.
    EXPECT_EQ(f.other.dismissals, 1);

    // d-9 is a known document that no window shows, d-7 is not known at all, and a name that
    // matches no open dashboard counts as not found. The ids 4 to 6 follow the order of the rows.
    const std::pair<DashboardRef, std::string_view> kRefused[] = {
        {doc_ref("d-9"), "Rejected { id: RequestId(4), reason: NotOpen }"},
        {doc_ref("d-7"), "Rejected { id: RequestId(5), reason: NotFound }"},
        {name_ref("nope"), "Rejected { id: RequestId(6), reason: NotFound }"},
    };
    // Comparing the whole output also proves that a refusal brings no notice.
    for (const auto& [reference, want] : kRefused)
        EXPECT_EQ(f.run({HostCmd::SelectDashboard{reference}}), std::vector<std::string>{event_line(want)});
    EXPECT_EQ(f.main.selected, 1u);
}

TEST(ControlHost, FocusFindsThePaneByComponentThenByPath) {
    HostFixture f;
    // Leaf 101 is pane "b" of Sales. The command below names pane "a" with this tab, so only the
    // component can lead to 101.
    f.main.at(0).tabs[101] = PaneTabs{{{"Orders", "dataview.v1", "t-orders"}}, 0};
    // Starts on Scratch, so that focusing a pane of Sales has to change the selection.
    f.main.select(1);
    // Lit in the other window, to show that a new focus puts out spotlights everywhere.
    f.other.at(0).spotlight = 300;

    // The component decides the pane, whatever the path says; the dashboard gets selected.
    EXPECT_EQ(f.run({HostCmd::Focus{Address{doc_ref("d-1"), PanePath{"a"}, "t-orders"}}}),
              (std::vector<std::string>{
                  event_line("Ack(RequestId(1))"),
                  event_line("DashboardSelected { dashboard: Some(Doc(DashboardDocId(\"d-1\"))) }"),
                  event_line("FocusChanged { focus: Some(Address { dashboard: Doc(DashboardDocId(\"d-1\")), pane: "
                             "Some(PanePath(\"b\")), component: None }) }")}));
    EXPECT_EQ(f.main.at(0).spotlight, 101u);
    EXPECT_EQ(f.other.at(0).spotlight, std::nullopt);

    // Sales has only the leaves "a" and "b", so "ab" and "ba" match no pane. With neither path nor
    // component there is nothing to look for, hence Unaddressable; a component that is not found
    // and has no path to fall back on is NotFound. The rows take ids 2 to 7.
    const std::pair<Address, std::string_view> kCases[] = {
        {{doc_ref("d-1"), PanePath{"a"}, "t-gone"}, "Ack"},  // an unknown component falls back to the path
        {{doc_ref("d-1"), std::nullopt, std::nullopt}, "Rejected { id: RequestId(3), reason: Unaddressable }"},
        {{doc_ref("d-1"), std::nullopt, "t-gone"}, "Rejected { id: RequestId(4), reason: NotFound }"},
        {{doc_ref("d-1"), PanePath{"ab"}, std::nullopt}, "Rejected { id: RequestId(5), reason: NotFound }"},
        {{name_ref("sales"), PanePath{"ba"}, std::nullopt}, "Rejected { id: RequestId(6), reason: NotFound }"},
        {{doc_ref("d-9"), PanePath{"a"}, std::nullopt}, "Rejected { id: RequestId(7), reason: NotOpen }"},
    };
    // Only the start of the first line is compared, because an acknowledged focus is followed by
    // notices and the "Ack" row leaves out its id.
    for (const auto& [address, want] : kCases) {
        const std::vector<std::string> got = f.run({HostCmd::Focus{address}});
        // Stops the test before `front()` is called on an empty vector, which is undefined.
        ASSERT_FALSE(got.empty());
        EXPECT_TRUE(got.front().starts_with(event_line(want))) << got.front();
    }
    // Lit by the first row's fallback to path "a"; the five refusals after it left it alone.
    EXPECT_EQ(f.main.at(0).spotlight, 100u);

    // In another window: lit there, put out in the main one.
    f.run({HostCmd::Focus{Address{doc_ref("d-2"), PanePath{""}, std::nullopt}}});
    // Ops is a single pane, and an unsplit layout has the empty path.
    EXPECT_EQ(f.other.at(0).spotlight, 300u);
    EXPECT_EQ(f.main.at(0).spotlight, std::nullopt);
}

TEST(ControlHost, CycleFocusStepsAlongTheSelectedDashboard) {
    HostFixture f;
    // Becomes index 2 of the main viewer, with the leaves 400, 401 and 402.
    f.main.add(4, "Three", {"a", "ba", "bb"});
    // No dashboard is selected yet, so there is nothing to step along. The refusal still takes id
    // 1.
    EXPECT_EQ(f.run({HostCmd::CycleFocus{1}}).front(), event_line("Rejected { id: RequestId(1), reason: NotOpen }"));

    f.main.select(2);
    f.other.at(0).spotlight = 300;
    // The rows build on each other, each starting from the leaf the one before lit. With three
    // leaves, +1 from index 2 gives 3 % 3 = 0, leaf 400. Then -4 from index 0 leaves a remainder
    // of -1 in C++, and adding 3 gives index 2, leaf 402.
    const std::pair<std::int32_t, std::uint64_t> kSteps[] = {
        {-1, 402},  // nothing lit: the last leaf
        {1, 400},   // from the last: wraps to the first
        {-4, 402},  // a negative remainder counts from the end
        {0, 402},
    };
    for (const auto& [step, leaf] : kSteps) {
        f.run({HostCmd::CycleFocus{step}});
        EXPECT_EQ(f.main.at(2).spotlight, leaf) << step;
    }
    EXPECT_EQ(f.other.at(0).spotlight, std::nullopt);
    // With nothing lit, a step of 0 has no leaf to stay on and takes the first, 400.
    f.main.at(2).spotlight.reset();
    f.run({HostCmd::CycleFocus{0}});
    EXPECT_EQ(f.main.at(2).spotlight, 400u);

    // A selected dashboard without leaves must be refused before any wrap-around, since a
    // remainder by zero is undefined.
    f.main.at(2).leaves.clear();
    EXPECT_EQ(f.run({HostCmd::CycleFocus{1}}).front(),
              event_line("Rejected { id: RequestId(7), reason: Unaddressable }"));
}

TEST(ControlHost, ClearAndOverlayAlwaysSucceed) {
    CallLog log;
    FakeViewer lone{log};
    // One viewer without dashboards, no document ids and no known ids.
    ControlContext nothing_open{{&lone}, {}, {}};
    std::vector<std::string> lines;
    ControlHost host([&](std::string_view line) { lines.emplace_back(line); });
    // Both commands wait in the queue, and the single pump below answers them in the order they
    // were submitted.
    host.submit({HostCmd::ClearFocus{}});
    host.submit({HostCmd::SetPathOverlay{true}});
    pump_control_host(host, nothing_open, 0);
    // No notices follow, because nothing was selected or lit before or after.
    EXPECT_EQ(lines, (std::vector<std::string>{event_line("Ack(RequestId(1))"), event_line("Ack(RequestId(2))")}));
    EXPECT_TRUE(lone.overlay);

    // Without any viewer the commands are still answered.
    lines.clear();
    // The same host goes on counting, so this is request 3 even though the context is a new one.
    host.submit({HostCmd::SetPathOverlay{false}});
    pump_control_host(host, ControlContext{}, 0);
    EXPECT_EQ(lines, std::vector<std::string>{event_line("Ack(RequestId(3))")});
}

TEST(ControlHost, NoticesFollowChangesWhoeverMadeThem) {
    HostFixture f;
    EXPECT_TRUE(f.pump().empty());  // nothing selected or lit: nothing to announce

    // Changed on the viewer directly, with no command queued. The notices therefore come from
    // comparing the viewers' state with what was last announced.
    f.main.select(0);
    f.main.at(0).spotlight = 101;
    EXPECT_EQ(f.pump(), (std::vector<std::string>{
                            event_line("DashboardSelected { dashboard: Some(Doc(DashboardDocId(\"d-1\"))) }"),
                            event_line("FocusChanged { focus: Some(Address { dashboard: Doc(DashboardDocId(\"d-1\")), "
                                       "pane: Some(PanePath(\"b\")), component: None }) }")}));
    // An unchanged state is not announced again.
    EXPECT_TRUE(f.pump().empty());

    // Escape: the spotlight out and the viewer lowered.
    f.main.at(0).spotlight.reset();
    // Lowering the viewer is enough for the notice to say None: a selection counts only while the
    // main viewer is raised.
    f.main.raised = false;
    EXPECT_EQ(f.pump(), (std::vector<std::string>{event_line("DashboardSelected { dashboard: None }"),
                                                  event_line("FocusChanged { focus: None }")}));

    // A lit leaf the layout no longer lists is reported once, and announced as no focus.
    f.other.at(0).spotlight = 399;
    EXPECT_EQ(f.pump(),
              std::vector<std::string>{"[control] a lit spotlight's leaf has no path -- unreported this frame"});
    // The stray spotlight is still lit, yet the report is not repeated.
    EXPECT_TRUE(f.pump().empty());
}

TEST(ControlHost, TourListsDescribesSelectsLightsEachPaneAndClears) {
    HostFixture f;
    f.host.start_tour();
    // Read straight from `lines`, without a pump: starting the tour writes its opening lines at
    // once, while the listing itself waits in the queue.
    EXPECT_EQ(f.lines, (std::vector<std::string>{
                           "[control] script: list -> describe -> select -> focus each pane -> clear (paced 1200ms)",
                           "[control] script issued RequestId(1): ListDashboards"}));
    // Not selected in either answer, because the select request goes out in the same pump but is
    // only carried out by the next one.
    const std::string sales =
        "DashboardInfo { doc_id: Some(DashboardDocId(\"d-1\")), name: \"Sales\", selected: false }";
    const std::string lit_a =
        "Some(Address { dashboard: Doc(DashboardDocId(\"d-1\")), pane: Some(PanePath(\"a\")), component: None })";
    const std::string lit_b =
        "Some(Address { dashboard: Doc(DashboardDocId(\"d-1\")), pane: Some(PanePath(\"b\")), component: None })";
    // Each row is a pump time and all the lines of that pump, with the script's lines ahead of the
    // events. The listing and the description are answered within the first pump, but each paced
    // step is carried out by the pump after the one that issued it. The select goes out at 0, so
    // the next step is due at 1200: the pump at 1199 writes nothing. The rest follow at 2400,
    // 3600, 4800 and 6000.
    const std::pair<std::uint64_t, std::vector<std::string>> kRuns[] = {
        {0,
         {"[control] script issued RequestId(2): Describe(Doc(DashboardDocId(\"d-1\")))",
          "[control] script: 'Sales' described -- 2 pane(s) to tour",
          "[control] script issued RequestId(3): SelectDashboard(Doc(DashboardDocId(\"d-1\")))",
          event_line("Listed(RequestId(1), [" + sales +
                     ", DashboardInfo { doc_id: None, name: \"Scratch\", selected: false }, DashboardInfo { doc_id: "
                     "Some(DashboardDocId(\"d-2\")), name: \"Ops\", selected: false }])"),
          event_line("Described(RequestId(2), DashboardDescription { dashboard: " + sales +
                     ", panes: [PaneInfo { path: PanePath(\"a\"), components: [] }, PaneInfo { path: PanePath(\"b\"), "
                     "components: [] }] })")}},
        {100,
         {event_line("Ack(RequestId(3))"),
          event_line("DashboardSelected { dashboard: Some(Doc(DashboardDocId(\"d-1\"))) }")}},
        {1199, {}},
        {1200, {"[control] script issued RequestId(4): SetPathOverlay(true)"}},
        {1300, {event_line("Ack(RequestId(4))")}},
        {2400,
         {"[control] script issued RequestId(5): Focus(Address { dashboard: Doc(DashboardDocId(\"d-1\")), pane: "
          "Some(PanePath(\"a\")), component: None })"}},
        {2500, {event_line("Ack(RequestId(5))"), event_line("FocusChanged { focus: " + lit_a + " }")}},
        {3600,
         {"[control] script issued RequestId(6): Focus(Address { dashboard: Doc(DashboardDocId(\"d-1\")), pane: "
          "Some(PanePath(\"b\")), component: None })"}},
        {3700, {event_line("Ack(RequestId(6))"), event_line("FocusChanged { focus: " + lit_b + " }")}},
        {4800, {"[control] script issued RequestId(7): ClearFocus"}},
        {4900, {event_line("Ack(RequestId(7))"), event_line("FocusChanged { focus: None }")}},
        {6000, {"[control] script issued RequestId(8): SetPathOverlay(false)", "[control] script complete"}},
        {6100, {event_line("Ack(RequestId(8))")}},
    };
    // The rows share one host and must run in order of time, since each continues the tour where
    // the last pump left it.
    for (const auto& [now_ms, want] : kRuns) {
        SCOPED_TRACE(testing::Message() << "pump at " << now_ms << " ms");
        EXPECT_EQ(f.pump(now_ms), want);
        // Request 4 is carried out in this pump. The overlay is off again by the end, so it has to
        // be checked here.
        if (now_ms == 1300) {
            EXPECT_TRUE(f.main.overlay);
        }
    }
    // The tour is over only once its last request has been answered.
    EXPECT_FALSE(f.host.is_busy());
    // The selection outlives the tour; only the spotlight and the overlay are cleared.
    EXPECT_EQ(f.main.selected, 0u);
    EXPECT_FALSE(f.main.overlay);
    EXPECT_EQ(f.main.at(0).spotlight, std::nullopt);
}

TEST(ControlHost, TourIssuesAtMostOneStepAPump) {
    HostFixture f;
    f.host.start_tour();
    f.pump(0);  // listed, described, the select issued
    // Pumps once at the given time and counts the steps issued in that pump, leaving out answers
    // and notices.
    const auto issued = [&](std::uint64_t now_ms) {
        std::vector<std::string> steps;
        for (const std::string& line : f.pump(now_ms))
            if (line.starts_with("[control] script issued")) steps.push_back(line);
        return steps.size();
    };
    // By 5000 ms the due times 1200, 2400, 3600 and 4800 would all have passed, but missed steps
    // are not made up in a burst.
    EXPECT_EQ(issued(5000), 1u);  // late by seconds: still one
    EXPECT_EQ(issued(5001), 0u);
    // The pace runs from when the late step was really issued: 5000 + 1200 = 6200, so 6199 is one
    // millisecond early.
    EXPECT_EQ(issued(6199), 0u);
    EXPECT_EQ(issued(6200), 1u);
}

TEST(ControlHost, TourRestartsAndEndsWhenNothingIsOpen) {
    HostFixture f;
    f.host.start_tour();
    f.host.start_tour();  // the first tour's listing is still answered, but continues nothing
    // Both listings, requests 1 and 2, are answered in this pump.
    const std::vector<std::string> first = f.pump(0);
    const auto describes = std::count_if(first.begin(), first.end(), [](const std::string& line) {
        return line.find(": Describe(") != std::string::npos;
    });
    // One describe for two answered listings: only the answer to the newer tour's request moves
    // the script on.
    EXPECT_EQ(describes, 1);
    // Id 3 comes right after the two listings.
    EXPECT_NE(std::find(first.begin(), first.end(),
                        "[control] script issued RequestId(3): Describe(Doc(DashboardDocId(\"d-1\")))"),
              first.end());

    CallLog log;
    FakeViewer empty{log};
    ControlContext nothing_open{{&empty}, {}, {}};
    std::vector<std::string> lines;
    ControlHost host([&](std::string_view line) { lines.emplace_back(line); });
    host.start_tour();
    // These tests pump without the fixture, so the opening lines of `start_tour` have to be
    // dropped by hand.
    lines.clear();
    pump_control_host(host, nothing_open, 0);
    // An empty listing ends the tour on the spot, with no further request, and the listing is
    // still reported.
    EXPECT_EQ(lines, (std::vector<std::string>{"[control] script: nothing open to tour -- done",
                                               event_line("Listed(RequestId(1), [])")}));
    EXPECT_FALSE(host.is_busy());
}

TEST(ControlHost, RejectionAbortsTheTourAndClearsUp) {
    // Nothing in the main window or the first other one: the tour takes the next window's first
    // dashboard, by name since it was never stored, and its name is there twice.
    CallLog log;
    FakeViewer main{log}, first{log}, second{log};
    // Names match without regard to case, so the tour's reference to "Notes" fits both dashboards
    // and is refused as ambiguous.
    second.add(7, "Notes");
    second.add(8, "NOTES");
    // Switched on beforehand, so that the check at the end can show the abort switching it off.
    main.overlay = true;
    ControlContext context{{&main, &first, &second}, {}, {}};
    std::vector<std::string> lines;
    ControlHost host([&](std::string_view line) { lines.emplace_back(line); });
    host.start_tour();
    lines.clear();
    pump_control_host(host, context, 0);
    // Everything happens in one pump. The listing (1) leads to the describe (2), its refusal
    // aborts the script, and the two cleanup commands, 3 for the focus and 4 for the overlay, are
    // queued and answered before the pump ends. The script's lines again come before the events.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[control] script issued RequestId(2): Describe(Name(\"Notes\"))",
                         "[control] script ABORTED: RequestId(2) rejected (Ambiguous) -- clearing focus + overlay",
                         event_line("Listed(RequestId(1), [DashboardInfo { doc_id: None, name: \"Notes\", selected: "
                                    "false }, DashboardInfo { doc_id: None, name: \"NOTES\", selected: false }])"),
                         event_line("Rejected { id: RequestId(2), reason: Ambiguous }"),
                         event_line("Ack(RequestId(3))"), event_line("Ack(RequestId(4))")}));
    EXPECT_FALSE(main.overlay);
    // Nothing is left waiting after the abort, so the host is idle without another pump.
    EXPECT_FALSE(host.is_busy());
}
