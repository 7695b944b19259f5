// The two assistant panels in windows of their own over the offline hub: each window is shown
// when its panel opens (the AI entry, a review) and hidden when the panel closes; the Platform AI
// window shows the counterpart's greeting and answers what is typed, the Agent Creator says it is
// not available on the mock feed; the composer's caret blinks through the frame loop while its
// window has the keyboard.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/frame/app_frame.hpp"
#include "app/velmar_client/satellite/assistant_window.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/windows/tool_frames.hpp"
#include "base/clock.hpp"
#include "hub/hub_pane/pane.hpp"
#include "tests/support/paint/recording_sink.hpp"

using namespace velmar;
using namespace velmar::velmar_client;

namespace {

constexpr std::size_t kPlatformSlot = 1, kCreatorSlot = 2;

struct AssistantWindowsFixture : window_fakes::WindowsFixture {
    AssistantWindowsFixture() {
        app.hub = std::make_unique<hub_slot::HubSlot>(hub_slot::HubSlot::new_mock());
        install_assistant_windows(app, satellite_fixtures::fonts(), satellite_fixtures::icons());
        for (std::size_t slot : {kPlatformSlot, kCreatorSlot}) {
            SatelliteSlot record;
            auto window = std::make_shared<window_fakes::FakeWindow>(100 + slot);
            window->size = {1000, 800};
            record.window = window;
            record.window_id = 100 + slot;
            app.satellites[slot] = std::move(record);
        }
    }
    AssistantWindow& window(std::size_t slot) { return dynamic_cast<AssistantWindow&>(*app.tool_panes[slot]); }
    bool shown(std::size_t slot) const { return app.satellites[slot]->shown; }
    // One frame of the window and what its body painted.
    std::vector<std::string> painted_texts(std::size_t slot) {
        AssistantWindow& content = window(slot);
        content.step({0, 0, 1000, 800}, 1.0f / 60.0f, 1.0f);
        test_support::RecordingSink sink;
        content.paint_body(sink, {0, 0, 1000, 800});
        return sink.texts();
    }
};

bool assistant_has_text(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

PaneKey assistant_text_key(std::string text) {
    PaneKey key;
    key.kind = PaneKey::Kind::kText;
    key.text = std::move(text);
    return key;
}

}  // namespace

TEST(AssistantWindows, EachPanelOpensAndClosesItsOwnWindow) {
    AssistantWindowsFixture f;
    step_satellite_windows(f.app);
    EXPECT_FALSE(f.shown(kPlatformSlot));
    EXPECT_FALSE(f.shown(kCreatorSlot));

    f.window(kPlatformSlot).open_panel(1000);
    step_satellite_windows(f.app);
    EXPECT_TRUE(f.shown(kPlatformSlot));
    EXPECT_FALSE(f.shown(kCreatorSlot));
    ToolFrameServices services;
    EXPECT_NE(frame_tool_window(f.app, kPlatformSlot, 1.0f / 60.0f, services).sheet, nullptr);

    f.window(kCreatorSlot).review("agents/desk-watch", "Desk watch", 2000);
    step_satellite_windows(f.app);
    EXPECT_TRUE(f.shown(kCreatorSlot));

    // An Escape the pane has no use for closes the panel, and its window goes with it.
    f.window(kPlatformSlot).pane_key(PaneKey{PaneKey::Kind::kEscape});
    step_satellite_windows(f.app);
    EXPECT_FALSE(f.shown(kPlatformSlot));
    EXPECT_TRUE(f.shown(kCreatorSlot));
    // The AI entry closing the panel hides its window too; the system close button closes the panel.
    f.window(kPlatformSlot).open_panel(3000);
    step_satellite_windows(f.app);
    f.window(kPlatformSlot).close_panel();
    step_satellite_windows(f.app);
    EXPECT_FALSE(f.shown(kPlatformSlot));
    EXPECT_TRUE(close_satellite_window(f.app, kCreatorSlot));
    EXPECT_FALSE(f.window(kCreatorSlot).panel_open());
}

TEST(AssistantWindows, PlatformAiGreetsAndAnswersTheAgentCreatorSaysWhyItCannot) {
    AssistantWindowsFixture f;
    f.window(kPlatformSlot).open_panel(1000);
    f.window(kCreatorSlot).open_panel(1000);
    const std::vector<std::string> platform = f.painted_texts(kPlatformSlot);
    EXPECT_TRUE(assistant_has_text(platform, "Platform AI"));
    EXPECT_TRUE(assistant_has_text(platform, "New"));
    EXPECT_TRUE(assistant_has_text(platform, "How can I help you today?"));
    const std::vector<std::string> creator = f.painted_texts(kCreatorSlot);
    EXPECT_TRUE(assistant_has_text(creator, "Agent Creator"));
    EXPECT_TRUE(assistant_has_text(creator, "Not available on the mock feed — run with VELMAR_LIVE=1"));

    AssistantWindow& window = f.window(kPlatformSlot);
    const std::size_t before = window.panel().core().pane().transcript()->items().size();
    window.pane_key(assistant_text_key("Which desks are over their limit?"));
    window.pane_key(PaneKey{PaneKey::Kind::kSubmit});
    f.painted_texts(kPlatformSlot);
    EXPECT_EQ(window.panel().core().pane().composer_text(), "");
    EXPECT_GT(window.panel().core().pane().transcript()->items().size(), before);
}

// A new font reaches the renderer once and both panels lay out again; a size change is no font
// change.
TEST(AssistantWindows, AFontChangeReachesTheRendererAndBothPanels) {
    AssistantWindowsFixture f;
    int renderer_told = 0;
    f.app.root_driver->apply_renderer_fonts = [&] { ++renderer_told; };
    for (std::size_t slot : {kPlatformSlot, kCreatorSlot}) {
        f.window(slot).open_panel(1000);
        f.painted_texts(slot);
        ASSERT_FALSE(f.window(slot).panel().core().dirty());
    }
    f.app.apply_look(2, 0, false, "input");
    EXPECT_EQ(renderer_told, 0);
    for (std::size_t slot : {kPlatformSlot, kCreatorSlot}) f.painted_texts(slot);

    f.app.apply_look(2, 1, false, "input");
    EXPECT_EQ(renderer_told, 1);
    for (std::size_t slot : {kPlatformSlot, kCreatorSlot}) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(f.window(slot).panel().core().dirty());
        // The labels are shaped again with the new fonts.
        EXPECT_TRUE(assistant_has_text(f.painted_texts(slot), std::string(f.window(slot).panel().title())));
    }
}

TEST(AssistantWindows, TheTitleBarAndEdgesMoveAndResizeTheSystemWindow) {
    AssistantWindowsFixture f;
    AssistantWindow& window = f.window(kPlatformSlot);
    window.press(300, 10, false);  // closed: nothing happens
    EXPECT_EQ(window.take_drag(), std::nullopt);
    window.open_panel(1000);
    f.painted_texts(kPlatformSlot);

    struct Case {
        float x, y;
        std::optional<WindowDrag> drag;
    };
    const Case cases[] = {
        {300, 10, WindowDrag{}},               // title bar: a move
        {997, 400, WindowDrag{true, 1, 0}},    // right edge
        {2, 797, WindowDrag{true, -1, 1}},     // bottom-left corner
        {500, 400, std::nullopt},              // the body takes its own presses
    };
    for (const Case& c : cases) {
        window.press(c.x, c.y, false);
        EXPECT_EQ(window.take_drag(), c.drag) << c.x << "," << c.y;
        EXPECT_EQ(window.take_drag(), std::nullopt) << "a grab is handed over once";
        window.release(c.x, c.y, 1100);
    }
    // The close button still closes, and a grab asked for before closing is dropped.
    window.press(300, 10, false);
    window.close_panel();
    EXPECT_EQ(window.take_drag(), std::nullopt);
}

TEST(AssistantWindows, TheComposersCaretBlinksWhileItsWindowHasTheKeyboard) {
    using namespace std::chrono_literals;
    AssistantWindowsFixture f;
    ManualClock clock;
    AppFrame frame{f.app, clock, 1, [] {}};
    AssistantWindow& window = f.window(kPlatformSlot);
    window.open_panel(1000);
    step_satellite_windows(f.app);
    const auto painted_ops = [&] {
        window.step({0, 0, 1000, 800}, 1.0f / 60.0f, 1.0f);
        test_support::RecordingSink sink;
        window.paint_body(sink, {0, 0, 1000, 800});
        return sink.ops.size();
    };
    const std::size_t lit = painted_ops();
    const std::uint64_t window_id = f.app.satellites[kPlatformSlot]->window_id;
    const auto blink_frame = [&](std::chrono::milliseconds after) {
        clock.advance(after);
        const auto redraws = frame.tick(clock.now(), false);
        return std::ranges::count(redraws, std::pair<std::uint64_t, std::string>{window_id, "deadline"});
    };

    frame.tick(clock.now(), false);
    EXPECT_EQ(blink_frame(530ms), 1);
    EXPECT_EQ(painted_ops(), lit - 1) << "the dark half paints no caret";

    window.pane_key(assistant_text_key("h"));  // typing shows the caret at once and blinks again from there
    EXPECT_EQ(blink_frame(100ms), 1);
    const std::size_t typed = painted_ops();
    EXPECT_EQ(blink_frame(430ms), 0);
    EXPECT_EQ(blink_frame(100ms), 1);
    EXPECT_EQ(painted_ops(), typed - 1);

    // The window lost the keyboard: the caret is gone and blinks no more.
    window.focus_lost();
    blink_frame(10ms);
    for (int toggle = 0; toggle < 3; ++toggle) EXPECT_EQ(blink_frame(530ms), 0);
    EXPECT_EQ(painted_ops(), typed - 1);
}
