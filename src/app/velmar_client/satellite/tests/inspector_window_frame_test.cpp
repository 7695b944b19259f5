// The "Event" window in a satellite window of its own: its title bar and edges move and resize
// that window through the windowing system (drawn inside a host, the frame itself), its edges show
// resize cursors, and the wheel reaches the views only below the title bar.
#include <gtest/gtest.h>

#include <tuple>

#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/tests/inspect_fixtures.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "hub/hub_slot/core.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace velmar::velmar_client::inspect_fixtures;

namespace {

constexpr FrameRect kArea{0, 0, 900, 620};

struct InspectedWindow {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    InspectorWindow window{hub, satellite_fixtures::fonts(), satellite_fixtures::icons()};

    explicit InspectedWindow(std::string payload, bool windowed = true) {
        if (windowed) window.set_windowed();
        hub.shell().set_inspector_target({inspect_target_at(5001), std::move(payload)});
        window.take_show_request();
        window.step(kArea, 0.016f, 1.0f);
        window.step(kArea, 0.016f, 1.0f);
    }
};

}  // namespace

TEST(InspectorWindowFrame, TitleBarAndEdgesHandTheWindowToTheSystem) {
    InspectedWindow rig(desk_answer(120.5, 179.5));
    constexpr std::tuple<float, float, std::optional<WindowDrag>, const char*> kCases[] = {
        {300.0f, 12.0f, WindowDrag{}, "title bar: a move"},
        {2.0f, 300.0f, WindowDrag{true, -1, 0}, "left edge"},
        {898.0f, 618.0f, WindowDrag{true, 1, 1}, "bottom-right corner"},
        {450.0f, 400.0f, std::nullopt, "the body stays the content's"},
        {886.0f, 17.0f, std::nullopt, "the close square arms the close"},
    };
    for (const auto& [x, y, drag, what] : kCases) {
        SCOPED_TRACE(what);
        rig.window.press(x, y, false);
        EXPECT_EQ(rig.window.take_drag(), drag);
        EXPECT_EQ(rig.window.take_drag(), std::nullopt) << "a grab is handed over once";
        rig.window.release(-100.0f, -100.0f, 0);
    }
    EXPECT_TRUE(rig.window.host().is_open()) << "no press here closed the window";
}

TEST(InspectorWindowFrame, DrawnInsideAHostItsOwnFrameMovesAndResizes) {
    // Not in a window of its own, the frame is 560 x 460 centred in the host: its left edge at
    // x = 170, its title bar from y = 80. Either drag takes that edge 100 to the right.
    struct Case {
        float from_x, from_y, to_x, to_y;
        const char* what;
    };
    constexpr Case kCases[] = {
        {171.0f, 300.0f, 271.0f, 300.0f, "the left edge"},
        {300.0f, 90.0f, 400.0f, 90.0f, "the title bar"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        InspectedWindow rig(desk_answer(120.5, 179.5), false);
        ASSERT_EQ(rig.window.cursor_kind(171.0f, 300.0f), std::uint8_t{0});
        rig.window.press(c.from_x, c.from_y, false);
        EXPECT_EQ(rig.window.take_drag(), std::nullopt) << "no window of its own to hand to the system";
        EXPECT_TRUE(rig.window.pointer_moved(c.to_x, c.to_y));
        rig.window.release(c.to_x, c.to_y, 0);
        rig.window.step(kArea, 0.016f, 1.0f);
        EXPECT_EQ(rig.window.cursor_kind(171.0f, 300.0f), std::nullopt) << "the left edge left x = 170";
        EXPECT_EQ(rig.window.cursor_kind(271.0f, 300.0f), std::uint8_t{0}) << "it is now 100 further right";
        EXPECT_TRUE(rig.window.host().is_open());
    }
}

TEST(InspectorWindowFrame, EdgesShowResizeCursorsAndTheTitleNamesTheEvent) {
    InspectedWindow rig(desk_answer(120.5, 179.5));
    EXPECT_EQ(rig.window.cursor_kind(2.0f, 300.0f), std::uint8_t{0});
    EXPECT_EQ(rig.window.cursor_kind(450.0f, 618.0f), std::uint8_t{1});
    EXPECT_EQ(rig.window.cursor_kind(450.0f, 400.0f), std::nullopt);
    EXPECT_NE(rig.window.window_title(), "Event");
    EXPECT_EQ(rig.window.window_title().rfind("Event #", 0), 0u) << rig.window.window_title();

    rig.window.pane_key(PaneKey{PaneKey::Kind::kEscape});
    EXPECT_EQ(rig.window.cursor_kind(2.0f, 300.0f), std::nullopt) << "a closed window shows no cursor of its own";
}

TEST(InspectorWindowFrame, TheWheelActsOnlyBelowTheTitleBar) {
    InspectedWindow rig(desk_answer(120.5, 179.5));
    ASSERT_NE(rig.window.pane(), nullptr);
    EXPECT_FALSE(rig.window.wheel(450.0f, 12.0f, -1.0f, false, false)) << "over the title bar";
    EXPECT_TRUE(rig.window.wheel(450.0f, 400.0f, -1.0f, false, false));
    rig.window.pane_key(PaneKey{PaneKey::Kind::kEscape});
    EXPECT_FALSE(rig.window.wheel(450.0f, 400.0f, -1.0f, false, false)) << "nothing inspected";
}
