// The deck pages' title bar: the title cut to the room the bar leaves it, the left panel's fill,
// and a bottom line that keeps its contrast against the header.
#include <gtest/gtest.h>

#include "app/velmar_client/deck/title_bar.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using test_support::PaintOp;

using ui_paint::testing_fonts::fonts;

// One bar runs through all the cases, so each layout must also replace the cut and the panel left
// by the one before. The title has to be wider than 40 because two cases leave it only 30 and
// expect a cut.
TEST(TitleBar, CutsTheTitleToTheRoomLeftAndPaintsItsPanelAndLine) {
    TitleBar bar("Quarterly commentary workspace", fonts());
    const float natural = bar.title_width();
    ASSERT_GT(natural, 40.0f);
    struct Case {
        const char* name;
        float width, reserve, panel;
        bool cut, title_drawn;
    };
    // The title's room is its space less the 28 inset and the 16 gap. The reserve case leaves 1000
    // - 926 = 74 and the panel case is 74 wide, so both give 30. The last case gives 40 - 44 = -4,
    // so no text is drawn.
    const Case kCases[] = {
        {"room enough", 1000.0f, 0.0f, 0.0f, false, true},
        {"the right reserve takes the room", 1000.0f, 1000.0f - 28.0f - 16.0f - 30.0f, 0.0f, true, true},
        {"a left panel is the title's space", 1000.0f, 0.0f, 28.0f + 16.0f + 30.0f, true, true},
        {"no room at all", 40.0f, 0.0f, 0.0f, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        bar.layout(c.width, HeaderMetrics{{48.0f, 28.0f, 16.0f, 22.0f, c.reserve}}, c.panel, fonts());
        // Layout works the width out again each time, and it must stay that of the whole title
        // even after a cut.
        EXPECT_EQ(bar.title_width(), natural) << "measured once for its metrics";
        test_support::RecordingSink sink;
        bar.paint(sink, ui_paint::Theme::light());
        const std::vector<const PaintOp*> texts = sink.of(PaintOp::Kind::kText);
        ASSERT_EQ(texts.size(), c.title_drawn ? 1u : 0u);
        if (c.title_drawn) {
            EXPECT_FLOAT_EQ(texts[0]->x, 28.0f);
            // The 22 line is centred in the 48 bar: (48 - 22) / 2 = 13.
            EXPECT_FLOAT_EQ(texts[0]->y, 13.0f);
            EXPECT_EQ(texts[0]->text.ends_with("\xE2\x80\xA6"), c.cut) << texts[0]->text;
        }
        const std::vector<const PaintOp*> fills = sink.of(PaintOp::Kind::kFillRect);
        // The panel is filled first and only when it has width, so the header's fill is the last
        // one in either case.
        ASSERT_EQ(fills.size(), c.panel > 0.0f ? 2u : 1u);
        EXPECT_FLOAT_EQ(fills.back()->rect.x, c.panel) << "the header starts where the panel ends";
        EXPECT_FLOAT_EQ(fills.back()->colour.a, 1.0f);
        const std::vector<const PaintOp*> lines = sink.of(PaintOp::Kind::kHairline);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_FLOAT_EQ(lines[0]->rect.y, 47.0f);
    }
}

TEST(TitleBar, ALineThatVanishesIntoTheHeaderTakesTheStrongerColour) {
    // The light look's divider is a shade too faint against its background.
    ui_paint::Theme theme = ui_paint::Theme::light();
    EXPECT_LT(contrast_ratio(theme.divider, theme.background), TitleBar::kMinLineContrast);
    EXPECT_EQ(TitleBar::line_colour(theme), theme.line_strong);
    // A near-black divider stands well clear of the light background, so the theme's own colour is
    // kept.
    theme.divider = ui_paint::Linear{0.05f, 0.05f, 0.05f, 1.0f};
    EXPECT_GE(contrast_ratio(theme.divider, theme.background), TitleBar::kMinLineContrast);
    EXPECT_EQ(TitleBar::line_colour(theme), theme.divider);
    // Equal colours give the lowest possible ratio, whatever their luminance.
    EXPECT_FLOAT_EQ(contrast_ratio(theme.background, theme.background), 1.0f);
}

}  // namespace
}  // namespace velmar::velmar_client
