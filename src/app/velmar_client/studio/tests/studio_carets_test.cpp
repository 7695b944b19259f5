// The Studio's carets beyond the Data section: the Wire section's focused form field and the
// Define navigator's filter field blink, restart lit on every key they take, and a blink phase
// repaints the section that shows it.
#include <gtest/gtest.h>

#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/event_loop.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::testing_fonts::fonts;

constexpr HeaderMetrics kCaretHeader{{48.0f, 0.0f, 16.0f, 22.0f, 0.0f}};
// The clock stands still, so a change of caret owner in these tests comes from input and not from
// time passing.
constexpr std::uint64_t kCaretNow = 1'765'000'000'000;

// Text input as one event: "rates" arrives whole and counts as one input, not five.
platform::Event caret_typed(std::string text) {
    platform::Event event;
    event.kind = platform::EventKind::kText;
    event.text = std::move(text);
    return event;
}

// A Studio over the offline wire slot. The wire service captures this rig's address, so the rig
// has to stay where it was built.
struct CaretRig {
    CaretRig() {
        StudioServices services;
        services.wire = [this] { return wire.get(); };
        services.now_ms = [] { return kCaretNow; };
        services.say = [](std::string_view) {};
        studio = std::make_unique<StudioHost>([] { return ui_paint::Theme::light_palette(); }, std::move(services));
        studio->layout(1200.0f, 700.0f, kCaretHeader, fonts());
    }
    void paint() {
        test_support::RecordingSink sink;
        studio->paint(sink, {0, 0, 1200, 700}, 1.0f, fonts());
    }
    // Declared before the Studio, so it exists when the constructor body builds the Studio and is
    // destroyed after it.
    std::unique_ptr<WireSlot> wire = mock_wire_slot(nullptr);
    std::unique_ptr<StudioHost> studio;
};

TEST(StudioCarets, TheWireFormsFocusedFieldBlinks) {
    CaretRig rig;
    rig.studio->switch_tab(StudioSection::kWire);
    rig.paint();
    EXPECT_FALSE(rig.studio->caret_owner()) << "no text field has the keyboard";
    rig.studio->studio().wire().pane.open_form(wire_pane::FormKind::kSubscription, fonts());
    rig.paint();
    // Kept as a token to compare: a restarted blink shows as a different owner value, while the
    // same field still has the keyboard.
    const std::optional<std::uint64_t> owner = rig.studio->caret_owner();
    ASSERT_TRUE(owner) << "the form's topic field holds the keyboard";

    EXPECT_TRUE(rig.studio->key(caret_typed("rates"), fonts()));
    EXPECT_EQ(rig.studio->studio().wire().input_count, 1u);
    EXPECT_NE(rig.studio->caret_owner(), owner) << "a key the pane took starts the blink over";

    // This paint settles the repaint owed for the typed text. Without it needs_paint would already
    // be true and the check after show_caret would prove nothing about the blink phase.
    rig.paint();
    ASSERT_FALSE(rig.studio->needs_paint());
    rig.studio->show_caret(false);
    EXPECT_TRUE(rig.studio->needs_paint()) << "the hidden phase repaints the Wire section";
}

TEST(StudioCarets, TheDefineFilterFieldBlinksWhileFocused) {
    CaretRig rig;
    rig.studio->switch_tab(StudioSection::kDefine);
    rig.paint();
    const explorer_view::Navigator& navigator = rig.studio->studio().define().explorer().navigator();
    EXPECT_FALSE(rig.studio->caret_owner()) << "the filter field is not focused";
    const ui_paint::Rect field = navigator.filter_rect();
    // A field without a width has not been laid out, and the press below would miss it.
    ASSERT_GT(field.width, 0.0f);
    // Four units in from the left edge at half height lands inside the field; press and release
    // share the point, which makes it a click and not a drag.
    rig.studio->press({field.x + 4, field.y + field.height / 2}, fonts());
    rig.studio->release({field.x + 4, field.y + field.height / 2}, fonts());
    ASSERT_TRUE(navigator.filter_focused());
    const std::optional<std::uint64_t> owner = rig.studio->caret_owner();
    ASSERT_TRUE(owner);
    EXPECT_TRUE(rig.studio->key(caret_typed("a"), fonts()));
    EXPECT_NE(rig.studio->caret_owner(), owner) << "an edit starts the blink over";

    // Clears the repaint owed for the edit, so the next one can only come from the caret being
    // hidden.
    rig.paint();
    ASSERT_FALSE(rig.studio->needs_paint());
    rig.studio->show_caret(false);
    EXPECT_TRUE(rig.studio->needs_paint());
}

}  // namespace
}  // namespace velmar::velmar_client
