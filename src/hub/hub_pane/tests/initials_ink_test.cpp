// A message row's initials take the look's letter colour from the pane's ink cell, which follows
// the pane's theme, so a look whose accent letters are dark does not paint white letters.
#include <gtest/gtest.h>

#include "hub/hub/transcript.hpp"
#include "hub/hub_pane/live_bodies.hpp"
#include "hub/hub_pane/pane.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/markdown/shaping_fonts.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

// Paints one message through a recording sink and returns the colour of its "AA" text. The ink
// cell is the one input that varies, so a difference between two calls comes from it.
ui_paint::Rgba initials_colour(const BodyInkCell& inks) {
    const markdown::StyleHandle style = std::make_shared<const markdown::MarkdownStyle>(
        markdown::MarkdownStyle::from_theme(ui_paint::Theme::light(), false));
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    // The initials come from this payload, since the entry's own text is just "Morning".
    hub::HubItem item;
    item.author = principals::PrincipalId::user("ann@desk.io");
    item.name = "Ann Archer";
    MessageBody body(
        hub::TranscriptEntry::make(1, 1, 0, "msg", "Morning").with_payload(std::make_shared<const hub::HubItem>(item)),
        style, inks);
    body.layout(500, fonts);
    test_support::RecordingSink sink;
    body.paint(0, 0, {0, 0, 500, 1000}, sink);
    for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kText))
        if (op->text == "AA") return op->colour;
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // here and a default colour returned.
    ADD_FAILURE() << "no initials painted";
    return {};
}

TEST(MessageInitials, FollowThePanesLetterColour) {
    EXPECT_EQ(initials_colour(nullptr), (ui_paint::Rgba{255, 255, 255, 1.0f})) << "white without a cell";

    HubPane pane;
    ui_paint::Palette palette = ui_paint::Theme::light_palette();
    // The override goes into the palette before the theme is derived, so the colours computed from
    // it carry the change too.
    palette.slots[44] = ui_paint::Rgba{20, 30, 40, 1.0f};
    const ui_paint::Theme theme = ui_paint::Theme::derive(palette);
    pane.set_theme(theme, std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)));
    EXPECT_EQ(initials_colour(pane.inks()), ui_paint::from_word(HubColours::of(theme).on_accent));
    // Pins the red channel to the 20 set above; the comparison before it would also pass if both
    // sides had missed the override.
    EXPECT_EQ(initials_colour(pane.inks()).r, 20);
}

}  // namespace
}  // namespace velmar::hub_pane
