// The hub's coded glyphs by code range.
#include "hub/hub_pane/glyphs.hpp"

#include <gtest/gtest.h>

#include "tests/support/paint/recording_sink.hpp"

namespace velmar::hub_pane {
namespace {

using test_support::PaintOp;

// The expected colours are read from the same theme object that paints, so the table pins which
// field a code uses, not the colour values. Only the radius here and the alpha at the end are
// checked as numbers.
TEST(HubGlyphs, EachCodeRangeDrawsItsShapeInItsColours) {
    ui_paint::Theme theme = ui_paint::Theme::light();
    // Has to be set before `from_palette`, which derives the glyph theme from it.
    theme.corner_radius = 0.0f;
    TranscriptTheme glyphs = TranscriptTheme::from_palette(theme);
    EXPECT_FLOAT_EQ(glyphs.box_radius, 2.0f);  // boxes stay rounded on a square look

    struct Case {
        std::uint32_t code;
        PaintOp::Kind kind;
        ui_paint::Rgba colour;
        std::string icon;
    };
    // Code 82 takes the third tint, while 86, one past the last code `name_tint` returns, and the
    // distant 200 both get the neutral bordered box.
    const Case cases[] = {
        {21, PaintOp::Kind::kFillRoundedRect, glyphs.tints[5], ""},
        {32, PaintOp::Kind::kFillRoundedRect, glyphs.mail_fill, "envelope-simple"},
        {40, PaintOp::Kind::kFillRoundedRect, glyphs.agent_fill, "robot"},
        {48, PaintOp::Kind::kFillFramedRect, glyphs.border, ""},
        {49, PaintOp::Kind::kFillFramedRect, glyphs.success_edge, ""},
        {50, PaintOp::Kind::kFillFramedRect, glyphs.danger_edge, ""},
        {65, PaintOp::Kind::kFillRoundedRect, glyphs.success_fill, ""},
        {86, PaintOp::Kind::kFillFramedRect, glyphs.border, ""},
        {200, PaintOp::Kind::kFillFramedRect, glyphs.border, ""},
        {82, PaintOp::Kind::kFillRoundedRect, glyphs.tints[2], "wave-sine"},
        {33, PaintOp::Kind::kStrokeRect, glyphs.border, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        test_support::RecordingSink sink;
        glyphs.paint_glyph(sink, c.code, {0, 0, 30, 20}, {});
        // Guards the access to `ops[0]`; a failure ends the whole test, where the checks after it
        // let the remaining codes run.
        ASSERT_FALSE(sink.ops.empty());
        EXPECT_EQ(sink.ops[0].kind, c.kind);
        EXPECT_EQ(sink.ops[0].colour, c.colour);
        // An empty `icon` means that no icon at all may be drawn, not that the check is skipped.
        EXPECT_EQ(sink.icons(), c.icon.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.icon});
    }
    EXPECT_FLOAT_EQ(glyphs.success_edge.a, 0.45f);
}

}  // namespace
}  // namespace velmar::hub_pane
