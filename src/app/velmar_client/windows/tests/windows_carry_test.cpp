// A pane carried between dashboard windows, over fake viewers and windows: when a drag becomes a
// carry, where input goes while it exists, and where the pane ends up on a drop or a cancel.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/windows/carry.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"

using namespace velmar::velmar_client;
using namespace velmar::velmar_client::window_fakes;
using velmar::ui_shell_gfx::RunnerEvent;
using velmar::ui_shell_gfx::RunnerKind;

namespace {


// The main window (id 1) at (0, 0), 1000 x 800, and a popped-out window (id 2) right of it at
// (1200, 0), 600 x 400, whose docked dashboard drags pane 7 "Sales" (from its dashboard 40).
struct CarryFixture : WindowsFixture {
    FakeViewer* source = nullptr;
    InputServices services;
    std::vector<std::pair<std::size_t, RunnerKind>> seen;  // what reached the windows' own input

    CarryFixture() {
        root_window->size = {1000, 800};
        root_window->outer = std::pair{0, 0};
        source = &add_window(2, {40});
        auto* window = static_cast<FakeWindow*>(app.windows[1].window.get());
        window->size = {600, 400};
        window->outer = std::pair{1200, 0};
        source->dragged = content(7, "Sales");
        services.handle_input = [this](std::size_t index, const RunnerEvent& event) { seen.emplace_back(index, event.kind); };
    }
    void send(std::uint64_t window, const RunnerEvent& event) { dispatch_input(app, window, event, services); }
    // Drags the pane from inside its window out over the main window at screen (900, 100).
    void carry_over_root() {
        send(2, moved(100, 100));
        send(2, moved(-300, 100));
    }
};

}  // namespace

TEST(WindowsCarry, APaneDraggedOutOfItsWindowIsCarriedIntoTheWindowUnderIt) {
    CarryFixture f;
    f.root->takes_carry = true;
    f.send(2, moved(100, 100));
    EXPECT_FALSE(f.app.carry) << "inside its window the drag stays the dashboard's";
    f.send(2, moved(100, 600));  // screen (1300, 600): below its window, over no window
    EXPECT_FALSE(f.app.carry) << "over the desktop the drag stays the dashboard's";
    EXPECT_EQ(std::count(f.source->calls.begin(), f.source->calls.end(), "take dragged"), 0);
    f.send(2, moved(-300, 100));
    ASSERT_TRUE(f.app.carry);
    EXPECT_EQ(f.source->calls.back(), "take dragged");
    EXPECT_EQ(f.root->calls.back(), "offer 900,100");  // the main window's own logical pixels
    EXPECT_EQ(f.app.carry->state, PanelCarry::State::kOverTarget);
    EXPECT_EQ(carry_target_window(f.app, 1), 0u);

    // Moves only move the carry: the source window no longer sees them.
    f.seen.clear();
    f.send(2, moved(-250, 120));
    EXPECT_EQ(f.root->calls.back(), "carry move 950,120");
    EXPECT_TRUE(f.seen.empty());

    f.send(2, button(false));
    EXPECT_FALSE(f.app.carry);
    EXPECT_EQ(f.root->landed, std::vector<std::uint64_t>{7});
    EXPECT_TRUE(f.seen.empty());
    EXPECT_TRUE(f.root->returned.empty());
}

TEST(WindowsCarry, WhileCarryingOnlyTheCarrysEventsAreTaken) {
    struct Case {
        const char* name;
        RunnerEvent event;
        std::uint64_t from;
        bool carry_left;                   // the carry still exists afterwards
        std::optional<std::size_t> gets;  // the window whose own input gets the event
    };
    const Case cases[] = {
        {"a wheel turn goes to the window under the carry", wheel(1, true), 2,
         true, 0},
        {"a right press is handled as usual", button(true, 1), 2, true, 1},
        {"a right release too", button(false, 1), 2, true, 1},
        {"other keys too", key("Tab"), 2, true, 1},
        {"Escape cancels", key("Escape"), 2, false, std::nullopt},
        {"the source window's focus loss cancels", RunnerEvent{.kind = RunnerKind::kFocusLost}, 2, false, std::nullopt},
        {"another window's focus loss is its own", RunnerEvent{.kind = RunnerKind::kFocusLost}, 1, true, 0},
        {"a left release in any window drops", button(false), 1, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarryFixture f;
        f.root->takes_carry = true;
        f.source->homes = {7};
        f.carry_over_root();
        ASSERT_TRUE(f.app.carry);
        f.seen.clear();
        f.send(c.from, c.event);
        EXPECT_EQ(f.app.carry.has_value(), c.carry_left);
        if (c.gets) {
            EXPECT_EQ(f.seen, (std::vector<std::pair<std::size_t, RunnerKind>>{{*c.gets, c.event.kind}}));
        } else {
            EXPECT_TRUE(f.seen.empty());
        }
    }
}

TEST(WindowsCarry, ACancelledOrRefusedPaneGoesBackWhereItCameFrom) {
    struct Case {
        const char* name;
        bool source_takes_home;  // its dashboard is still in the source window
        bool drop_refused;
        RunnerEvent end;
    };
    const Case cases[] = {
        {"cancelled over a target: back from the preview into its dashboard", true, false,
         key("Escape")},
        {"dropped where no slot takes it", true, true, button(false)},
        {"cancelled with its dashboard gone: a dashboard of its own in the main window", false, false,
         RunnerEvent{.kind = RunnerKind::kFocusLost}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarryFixture f;
        f.root->takes_carry = true;
        f.root->drop_refused = c.drop_refused;
        if (c.source_takes_home) f.source->homes = {7};
        f.carry_over_root();
        f.send(2, c.end);
        EXPECT_FALSE(f.app.carry);
        EXPECT_NE(std::find(f.root->calls.begin(), f.root->calls.end(), "take carried"), f.root->calls.end());
        EXPECT_TRUE(f.root->landed.empty());
        if (c.source_takes_home) {
            ASSERT_EQ(f.source->returned.size(), 1u);
            EXPECT_EQ(f.root->ids(), std::vector<std::uint64_t>{});
        } else {
            // Never lost: the pane opens on the main window's ring.
            EXPECT_EQ(f.root->ids(), std::vector<std::uint64_t>{7});
        }
    }
}

TEST(WindowsCarry, ReleasedOverNoWindowThePaneGoesHome) {
    struct Case {
        const char* name;
        bool source_takes_home;
    };
    for (const Case c : {Case{"back into its dashboard", true}, Case{"its dashboard gone: onto the main ring", false}}) {
        SCOPED_TRACE(c.name);
        CarryFixture f;
        f.root->takes_carry = true;
        if (c.source_takes_home) f.source->homes = {7};
        f.carry_over_root();
        // Out of the main window into empty screen: the preview gives the pane back to the carry.
        f.send(2, moved(-100, 600));  // screen (1100, 600)
        ASSERT_TRUE(f.app.carry);
        EXPECT_EQ(f.app.carry->state, PanelCarry::State::kLifted);
        EXPECT_EQ(f.root->calls.back(), "take carried");
        f.send(2, button(false));
        EXPECT_FALSE(f.app.carry);
        EXPECT_TRUE(f.app.pending_satellites.empty()) << "no window of its own is asked for";
        EXPECT_EQ(f.source->returned.size(), c.source_takes_home ? 1u : 0u);
        EXPECT_EQ(f.root->ids(), c.source_takes_home ? std::vector<std::uint64_t>{} : std::vector<std::uint64_t>{7});
    }
}

TEST(WindowsCarry, EachHomeKindFindsItsOwnWayBack) {
    struct Case {
        const char* name;
        HomeKind kind;
        bool source_takes_home;
        const char* source_call;  // what the source viewer was asked; empty: nothing took it
        std::vector<std::uint64_t> main_ring;
    };
    const Case cases[] = {
        {"a place in the layout", HomeKind::kPlace, true, "home 7", {}},
        {"a torn-off tab back to its pane", HomeKind::kValue, true, "home tab 7", {}},
        {"a torn-off tab whose pane is gone", HomeKind::kValue, false, "", {7}},
        {"no home: dropped", HomeKind::kNone, true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarryFixture f;
        auto pane = std::make_unique<FakeContent>(7, "Sales");
        pane->home_kind = c.kind;
        f.source->dragged = std::move(pane);
        if (c.source_takes_home) f.source->homes = {7};
        f.carry_over_root();
        ASSERT_TRUE(f.app.carry);
        f.send(2, key("Escape"));
        EXPECT_FALSE(f.app.carry);
        const bool asked = std::string_view(c.source_call).empty() ||
                           std::find(f.source->calls.begin(), f.source->calls.end(), c.source_call) != f.source->calls.end();
        EXPECT_TRUE(asked);
        EXPECT_EQ(f.source->returned.size(), std::string_view(c.source_call).empty() ? 0u : 1u);
        EXPECT_EQ(f.root->ids(), c.main_ring);
    }
}

TEST(WindowsCarry, AWindowThatRefusesTheCarryLeavesItLiftedAndSendsItHomeOnRelease) {
    CarryFixture f;  // the main window shows its ring: it takes no carry
    f.source->homes = {7};
    f.carry_over_root();
    ASSERT_TRUE(f.app.carry);
    EXPECT_EQ(f.app.carry->state, PanelCarry::State::kLifted);
    EXPECT_EQ(carry_target_window(f.app, 1), 1u);
    f.send(1, button(false));
    EXPECT_FALSE(f.app.carry);
    EXPECT_EQ(f.source->returned.size(), 1u);
    EXPECT_TRUE(f.app.pending_satellites.empty());
}

TEST(WindowsCarry, ClosingAWindowTheCarryConcernsCancelsItFirst) {
    CarryFixture f;
    f.root->takes_carry = true;
    f.carry_over_root();
    ASSERT_TRUE(carry_concerns(f.app, 1));
    close_dashboard_window(f.app, 1, true, "close");
    EXPECT_FALSE(f.app.carry);
    // Its dashboard left with the window: the pane comes home to the main window, with that dashboard.
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{7, 40}));
}

TEST(WindowsCarry, HandingBackDropsOnlyTheDashboardsWhoseLayoutIsEmpty) {
    CarryFixture f;
    FakeViewer& window = *f.source;
    window.held.clear();
    for (const auto [id, empty] : {std::pair{41, false}, std::pair{42, true}, std::pair{43, false}}) {
        auto panel = std::make_unique<FakeContent>(id);
        panel->no_panes = empty;
        window.held.push_back(Panel{static_cast<std::uint64_t>(id), "Dash", 1, std::move(panel)});
    }
    close_dashboard_window(f.app, 1, true, "close");
    EXPECT_EQ(f.root->ids(), (std::vector<std::uint64_t>{41, 43}));
}

TEST(WindowsCarry, OnlyAFlatWindowWithoutAPromptTakesAPointAndTheLaterWindowWins) {
    struct Case {
        const char* name;
        bool later_flat, later_prompt;
        std::array<double, 2> point;
        std::optional<std::size_t> found;
    };
    // The main window at (0, 0), 1000 x 800; the later one over it at (500, 100), 400 x 300.
    const Case cases[] = {
        {"both hold the point: the later window wins", true, false, {600.0, 200.0}, 1},
        {"a point only the main window holds", true, false, {100.0, 100.0}, 0},
        {"the later window shows its ring, not a docked dashboard", false, false, {600.0, 200.0}, 0},
        {"the later window's prompt is open", true, true, {600.0, 200.0}, 0},
        {"the right edge is outside", true, false, {1000.0, 900.0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowsFixture f;
        f.root_window->size = {1000, 800};
        f.root_window->outer = std::pair{0, 0};
        FakeViewer& later = f.add_window(2, {40});
        later.flat = c.later_flat;
        later.prompt = c.later_prompt;
        auto* window = static_cast<FakeWindow*>(f.app.windows[1].window.get());
        window->size = {400, 300};
        window->outer = std::pair{500, 100};
        EXPECT_EQ(window_at(f.app, c.point), c.found);
    }
}

// A window's frame is not its content: the point must fall in the drawable area, whose pixel
// size counts in logical units at the window's scale.
TEST(WindowsCarry, APointCountsInsideTheDrawableAreaAtTheWindowsScale) {
    WindowsFixture f;
    f.root_window->size = {1000, 800};
    f.root_window->outer = std::pair{0, 0};
    f.add_window(2, {40});
    auto* window = static_cast<FakeWindow*>(f.app.windows[1].window.get());
    window->factor = 2.0f;
    window->size = {800, 600};  // 400 x 300 logical
    window->outer = std::pair{490, 70};
    window->inner = std::pair{500, 100};  // borders and a title bar around it
    EXPECT_EQ(window_at(f.app, {495.0, 90.0}), 0u) << "on the later window's frame";
    EXPECT_EQ(window_at(f.app, {510.0, 110.0}), 1u);
    EXPECT_EQ(window_at(f.app, {880.0, 380.0}), 1u);
    EXPECT_EQ(window_at(f.app, {905.0, 390.0}), 0u) << "past 400 logical pixels";
    f.app.windows[1].state.pointer_x = 20.0f;
    f.app.windows[1].state.pointer_y = 30.0f;
    EXPECT_EQ(screen_point(f.app.windows[1]), (std::array<double, 2>{520.0, 130.0}));
}
