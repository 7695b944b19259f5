// The assistant panels over the mock shell: what each selects and says, the title bar's geometry,
// the "New" button acting on release only, and a closed panel ignoring the pointer.
#include <gtest/gtest.h>

#include <algorithm>

#include "hub/hub_slot/assistant.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::hub_slot {
namespace {

TEST(AssistantPanel, BothPanelsExistOnTheMockShellAndSayWhatTheyCan) {
    HubSlot slot = HubSlot::new_mock();
    Assistant platform(slot, AssistantRole::kOrchestrator);
    Assistant creator(slot, AssistantRole::kAgentCreator);
    EXPECT_EQ(platform.title(), "Platform AI");
    EXPECT_EQ(creator.title(), "Agent Creator");
    platform.update(ui_paint::testing_fonts::fonts(), 1.0f);
    creator.update(ui_paint::testing_fonts::fonts(), 1.0f);
    EXPECT_EQ(platform.core().pane().wanted_selection(), std::nullopt);
    EXPECT_EQ(platform.status_text(), "Not started");
    EXPECT_EQ(creator.status_text(), "Not available on the mock feed — run with VELMAR_LIVE=1");

    platform.launch(0, false, true);
    platform.update(ui_paint::testing_fonts::fonts(), 1.0f);
    EXPECT_TRUE(platform.is_open());
    EXPECT_EQ(platform.core().pane().wanted_selection(), kCounterpartChannel);
    EXPECT_EQ(platform.status_text(), std::nullopt);
    const hub_pane::TranscriptView* view = platform.core().pane().transcript();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->items().front().text, "How can I help you today?");

    creator.launch(0, false, true);  // no conversation on the mock feed
    creator.update(ui_paint::testing_fonts::fonts(), 1.0f);
    EXPECT_EQ(creator.core().pane().wanted_selection(), std::nullopt);
}

TEST(AssistantPanel, TitleBarAndNewButtonFollowTheTextSize) {
    HubSlot slot = HubSlot::new_mock();
    Assistant panel(slot, AssistantRole::kOrchestrator);
    panel.update(ui_paint::testing_fonts::fonts(), 1.0f);
    panel.place({0, 0, 1400, 1000});
    EXPECT_FLOAT_EQ(panel.header(), 46.0f);
    const ui_paint::Rect frame = panel.frame();
    EXPECT_FLOAT_EQ(panel.new_rect().height, 30.0f);
    EXPECT_FLOAT_EQ(panel.new_rect().y, frame.y + 8.0f);
    EXPECT_FLOAT_EQ(panel.new_rect().x + panel.new_rect().width, frame.x + frame.width - 46.0f - 6.0f);
    EXPECT_FLOAT_EQ(panel.body().y, frame.y + 46.0f);

    // A new text size reaches the panel's header and its hub pane; back at medium it is as before.
    panel.set_look(ui_paint::Theme::light(), 2);
    EXPECT_GT(panel.header(), 46.0f);
    EXPECT_EQ(panel.core().pane().metrics(), hub::HubMetrics::preset(hub::HubTextSize::kLarge));
    panel.set_look(ui_paint::Theme::light(), 0);
    EXPECT_LT(panel.header(), 46.0f);
    EXPECT_EQ(panel.core().pane().metrics(), hub::HubMetrics::preset(hub::HubTextSize::kSmall));
    panel.set_look(ui_paint::Theme::light(), 1);
    EXPECT_FLOAT_EQ(panel.header(), 46.0f);

    // The "New" label is shaped again in the new type at the next update, and the button grows.
    panel.update(ui_paint::testing_fonts::fonts(), 1.0f);
    const float medium_width = panel.new_rect().width;
    panel.set_look(ui_paint::Theme::light(), 2);
    panel.update(ui_paint::testing_fonts::fonts(), 1.0f);
    EXPECT_GT(panel.new_rect().width, medium_width);
}

TEST(AssistantPanel, NewActsOnReleaseInsideItAndAClosedPanelIgnoresThePointer) {
    HubSlot slot = HubSlot::new_mock();
    Assistant panel(slot, AssistantRole::kOrchestrator);
    panel.update(ui_paint::testing_fonts::fonts(), 1.0f);
    const ui_paint::Point on_new{panel.new_rect().x + 4, panel.new_rect().y + 4};
    EXPECT_FALSE(panel.pointer_pressed(on_new));  // closed

    panel.launch(0, false, true);
    panel.update(ui_paint::testing_fonts::fonts(), 1.0f);
    slot.shell().mock->counterpart->send("hello", 0);
    EXPECT_TRUE(panel.pointer_pressed(on_new));
    panel.pointer_released({on_new.x - 200, on_new.y}, 10);  // left the button: nothing
    EXPECT_EQ(slot.mock()->counterpart->turn(), 1u);
    EXPECT_TRUE(panel.pointer_pressed(on_new));
    panel.pointer_released(on_new, 20);  // a fresh conversation
    EXPECT_EQ(slot.mock()->counterpart->turn(), 0u);

    EXPECT_TRUE(panel.key_escape());  // nothing open in the pane: the panel closes
    EXPECT_FALSE(panel.is_open());
    EXPECT_TRUE(panel.closed_notice());
}

TEST(AssistantPanel, PaintsTitleStatusAndTheConversation) {
    HubSlot slot = HubSlot::new_mock();
    Assistant creator(slot, AssistantRole::kAgentCreator);
    creator.launch(0, false, true);
    creator.animate(1.0f);
    creator.update(ui_paint::testing_fonts::fonts(), 1.0f);
    test_support::RecordingSink sink;
    creator.paint(sink, ui_paint::Theme::light());
    const std::vector<std::string> texts = sink.texts();
    for (std::string_view text : {"Agent Creator", "New", "Not available on the mock feed — run with VELMAR_LIVE=1"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    EXPECT_EQ(sink.icons(), (std::vector<std::string>{"sparkle", "x"}));

    // In a narrow window the status wraps at the frame's width less its side spacing.
    creator.set_windowed();
    creator.place({0, 0, 300, 600});
    creator.update(ui_paint::testing_fonts::fonts(), 1.0f);
    test_support::RecordingSink narrow;
    creator.paint(narrow, ui_paint::Theme::light());
    const std::vector<std::string> wrapped = narrow.texts();
    const auto status = std::find_if(wrapped.begin(), wrapped.end(),
                                     [](const std::string& text) { return text.starts_with("Not available"); });
    ASSERT_NE(status, wrapped.end());
    EXPECT_NE(status->find('\n'), std::string::npos) << *status;
    std::string joined = *status;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined, "Not available on the mock feed — run with VELMAR_LIVE=1");
}

}  // namespace
}  // namespace velmar::hub_slot
