// The Platform AI panel on the mock shell: its title bar with the sparkle, "New" and the close
// button, and the conversation in the chat style (the user's question in a bubble, the
// counterpart's greeting and answer as plain text) over the compact pane's composer. The Agent
// Creator in a window of its own: its frame fills the window, the mock's status line under it.
#include <gtest/gtest.h>

#include "hub/hub_slot/assistant.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_slot {
namespace {

constexpr int kPanelWidth = 1000, kPanelHeight = 800;

TEST(AssistantPanelGolden, PlatformAiShowsTheConversationInTheChatStyle) {
    auto scene = gl_test::GlyphScene::create("assistant panel", kPanelWidth, kPanelHeight, ui_edit::fonts());
    ASSERT_TRUE(scene) << scene.error();
    const ui_paint::Theme theme = ui_paint::Theme::light();
    HubSlot slot = HubSlot::new_mock();
    Assistant panel(slot, AssistantRole::kOrchestrator);
    panel.core().apply_look(theme);
    panel.launch(1'700'000'000'000, false, true);  // a fixed clock: the greeting's time shows
    panel.animate(1.0f);
    panel.update(ui_edit::fonts(), 1.0f);
    panel.update(ui_edit::fonts(), 1.0f);  // the first update selects the counterpart's channel
    // The user asks; the counterpart answers in full once its time has passed.
    hub_pane::HubPane& pane = panel.core().pane();
    pane.insert_text("Which desks moved today?");
    pane.key_enter();
    panel.core().run_actions();
    slot.pump(static_cast<std::int64_t>(now_epoch_millis()) + 60'000);
    panel.core().refresh();
    panel.update(ui_edit::fonts(), 1.0f);

    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kPanelWidth, kPanelHeight});
    sink.glyph_delegate = &panel.core().pane().glyphs();
    sink.fill_rect({0, 0, kPanelWidth, kPanelHeight}, ui_paint::from_linear(theme.background));
    panel.paint(sink, theme);
    (*scene)->expect_matches_golden(painter, records, theme.clear, "hub_assistant_panel.png");
}

TEST(AssistantPanelGolden, AgentCreatorFillsItsOwnWindow) {
    constexpr int kWidth = 720, kHeight = 480;
    auto scene = gl_test::GlyphScene::create("agent creator window", kWidth, kHeight, ui_edit::fonts());
    ASSERT_TRUE(scene) << scene.error();
    const ui_paint::Theme theme = ui_paint::Theme::light();
    HubSlot slot = HubSlot::new_mock();
    Assistant panel(slot, AssistantRole::kAgentCreator);
    panel.set_windowed();
    panel.launch(1'700'000'000'000, false, true);
    panel.place({0, 0, kWidth, kHeight});
    panel.update(ui_edit::fonts(), 1.0f);
    const ui_paint::Rect frame = panel.frame();
    EXPECT_FLOAT_EQ(frame.width, kWidth);
    EXPECT_FLOAT_EQ(frame.height, kHeight);

    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    ui_paint::Painter painter;
    ui_paint::Records records;
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kWidth, kHeight});
    panel.paint(sink, theme);
    (*scene)->expect_matches_golden(painter, records, theme.clear, "hub_agent_creator_window.png");
}

}  // namespace
}  // namespace velmar::hub_slot
