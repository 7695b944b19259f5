// The select field's caret and the open drop-down list's row fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataview/field_lists/paint_helpers.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_lists/combo_box.hpp"

namespace velmar::configure {
namespace {

using test_support::PaintOp;
using test_support::RecordingSink;

// The comparison is exact, with no tolerance, so an expected colour has to come out of the same
// palette and fade calculation as the painted one.
bool same(ui_paint::Rgba a, ui_paint::Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(SelectField, CaretIsTheMonospaceTriangleAtTheRightEdge) {
    platform::FontSystem& fonts = ui_paint::testing_fonts::fonts();
    const ui_paint::Label caret = caret_label(11.0f, 14.0f, fonts);
    const ui_paint::LayoutLine* line = caret.buffer().first_line();
    // The two assertions stop the test here, since the lines below dereference the line and index
    // its first glyph.
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->glyphs.size(), 1u);
    EXPECT_NE(line->glyphs[0].glyph, 0u) << "the face drawing it has no U+25BE";
    EXPECT_EQ(fonts.faces()[line->glyphs[0].font[0]].family, "JetBrains Mono");

    const ConfigColours colours = ConfigColours::light();
    RecordingSink sink;
    const ui_paint::Rect box{10, 20, 200, 30};
    paint_select_field(sink, box, false, nullptr, colours.text, &caret, 18.0f, 14.0f, colours, 0.5f);
    const std::vector<const PaintOp*> texts = sink.of(PaintOp::Kind::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "\xE2\x96\xBE");
    // The box's right edge is 10 + 200 = 210, so an inset of 18 puts the caret at x 192. Centring
    // a 14 high line in the 30 high box leaves 8 above it, which gives y 28.
    EXPECT_FLOAT_EQ(texts[0]->x, 10 + 200 - 18);
    EXPECT_FLOAT_EQ(texts[0]->y, 20 + (30 - 14) / 2.0f);
    EXPECT_FLOAT_EQ(texts[0]->clip.width, 200);
    EXPECT_TRUE(same(texts[0]->colour, faded(colours.text_secondary, 0.5f)));

    sink.clear();
    // A null caret label must draw nothing in its place, neither text nor an icon.
    paint_select_field(sink, box, false, nullptr, colours.text, nullptr, 18.0f, 14.0f, colours, 1.0f);
    EXPECT_EQ(sink.count(PaintOp::Kind::kText), 0u);
    EXPECT_EQ(sink.count(PaintOp::Kind::kIcon), 0u);
}

// The option source behind ComboBox in the test below. Its row height of 28 is the same number
// that test uses to place the pointer and to turn fills back into rows, so the two change
// together. The views from label point into texts, so the object has to outlive them.
struct Options {
    std::vector<std::string> texts{"Risk desk", "Sales", "Rates"};
    float row_height() const { return 28.0f; }
    std::string_view label(std::size_t option) const { return texts[option]; }
};

// Which rows an open list fills, and with what: the hovered row only with the hover colour, the
// chosen value's row with the overlay otherwise.
TEST(DropdownList, OnlyThePointerLightsARow) {
    platform::FontSystem& fonts = ui_paint::testing_fonts::fonts();
    const ConfigColours colours = ConfigColours::light();
    Options options;
    std::vector<ui_paint::Label> labels;
    for (const std::string& text : options.texts) labels.emplace_back(text, 13.0f, 18.0f, fonts);
    const ui_edit::FieldStyle style{"sans-serif", 13.0f, 18.0f, 30.0f, 8.0f, {}};

    struct Case {
        const char* name;
        std::optional<std::size_t> current;
        std::optional<float> pointer_y;  // a move this far below the rows' top, or none
        // The rows expected to be filled with each colour; nullopt means that no fill of that
        // colour may appear.
        std::optional<std::size_t> hover_row, overlay_row;
    };
    // With rows 28 high, an offset of 2 * 28 + 5 = 61 lies in row 2, which spans 56 to 84, and 33
    // lies in row 1. Three rows end at 84, so 300 is below them all.
    const Case cases[] = {
        {"a chosen value on opening shows the overlay", 1, std::nullopt, std::nullopt, 1},
        {"no value and no pointer lights nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"the pointer over another row", 1, 28.0f * 2 + 5.0f, 2, 1},
        {"the pointer over the chosen row shows the hover only", 1, 28.0f + 5.0f, 1, std::nullopt},
        {"the pointer off the rows", 1, 300.0f, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh box, so no hover is left over from the case before.
        ui_lists::ComboBox<Options> box(options, style, {220.0f, false}, options.texts.size());
        box.anchor = {50.0f, 40.0f, 200.0f, 30.0f};
        box.current = c.current;
        box.open_list(fonts, {0.0f, 0.0f, 600.0f, 600.0f});
        // The pointer offset is relative to the rows' top, which is read from the open list, so
        // this move has to follow open_list.
        if (c.pointer_y) box.pointer_move(100.0f, box.list()->rows.rect().y + *c.pointer_y, false, fonts);
        RecordingSink sink;
        paint_dropdown_list(sink, *box.list(), box.current, labels, 18.0f, colours);
        std::optional<std::size_t> hover_row, overlay_row;
        for (const PaintOp& op : sink.ops) {
            if (op.kind != PaintOp::Kind::kFillRoundedRect) continue;
            // Truncation maps a fill that starts anywhere inside a row to that row: an offset of
            // 30 gives 30 / 28, so row 1.
            const auto row = static_cast<std::size_t>((op.rect.y - box.list()->rows.rect().y) / 28.0f);
            if (same(op.colour, colours.accent_hover)) {
                // A second fill in the same colour fails here instead of silently replacing the
                // first row found.
                EXPECT_FALSE(hover_row);
                hover_row = row;
            } else if (same(op.colour, colours.overlay)) {
                EXPECT_FALSE(overlay_row);
                overlay_row = row;
            }
        }
        EXPECT_EQ(hover_row, c.hover_row);
        EXPECT_EQ(overlay_row, c.overlay_row);
    }
}

}  // namespace
}  // namespace velmar::configure
