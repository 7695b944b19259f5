/*
 * Paints a text edit, single-line fields and an input box through EditPaint into a sink that
 * records the paint calls, then checks the recorded texts, rectangles and colours. The fonts have
 * no faces, so widths come from a fixed advance and expected positions can be worked out by hand.
 * A widget is laid out or prepared before it is painted, because painting reads the rows, scroll
 * and selection found there. The sink gathers calls until it is cleared, so a test that paints
 * twice clears it in between.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/edit_paint.hpp"

namespace velmar::ui_edit {
namespace {

using test_support::PaintOp;

class EditPaintTest : public testing::Test {
protected:
    platform::FontSystem fonts;  // no faces: 6 px a grapheme at size 10
    ui_paint::Theme theme = ui_paint::Theme::light();
    test_support::RecordingSink sink;
    EditPaint look;
};

TEST_F(EditPaintTest, EditPaintsSelectionRowsSquigglesAndCaret) {
    TextEdit edit(10.0f, 20.0f, 8.0f, "sans-serif", fonts);
    edit.insert_str("say helo\nsecond line", fonts);
    edit.motion(Motion::BufferStart, false, fonts);
    // Extending by one grapheme selects "s" and leaves the caret after it, away from "helo": the
    // squiggle is held back while the caret stands at the end of the rejected word.
    edit.motion(Motion::Right, true, fonts);
    edit.set_width(300.0f, fonts);
    edit.reshape(fonts);
    edit.prepare([](std::string_view word) { return word != "helo"; }, 100.0f);
    look.paint_edit(sink, theme, edit, 100.0f, 50.0f, {0, 0, 800, 600}, true, fonts);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"say helo", "second line"}));
    const auto fills = sink.of(PaintOp::Kind::kFillRect);
    ASSERT_EQ(fills.size(), 3u);  // selection, squiggle, caret
    // Text starts at the paint origin plus the padding: 100 + 8 = 108 across and 50 + 8 = 58 down.
    // The selected "s" is 6 wide, so the caret stands at 108 + 6 = 114, and the four graphemes of
    // "say " put the squiggle 24 further right.
    EXPECT_EQ(fills[0]->rect.x, 108.0f);
    EXPECT_EQ(fills[0]->rect.width, 6.0f);
    EXPECT_EQ(fills[1]->rect.x, 108.0f + 24.0f);  // under "helo"
    EXPECT_EQ(fills[1]->rect.y, 58.0f + 17.5f);
    EXPECT_EQ(fills[2]->rect.x, 114.0f);
    sink.clear();
    look.paint_edit(sink, theme, edit, 100.0f, 50.0f, {0, 0, 800, 600}, false, fonts);
    EXPECT_EQ(sink.count(PaintOp::Kind::kFillRect), 2u);  // no caret without focus
}

TEST_F(EditPaintTest, FieldShowsHintWhenEmptyAndScrollsText) {
    TextField field("Search tables", "", printable_char, FieldStyle{"sans-serif", 10.0f, 18.0f, 28.0f, 8.0f, {}}, fonts);
    field.rect = {10.0f, 10.0f, 100.0f, 28.0f};
    field.prepare(fonts);
    look.paint_field(sink, theme, field, false, fonts);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Search tables"});
    EXPECT_EQ(sink.count(PaintOp::Kind::kFillFramedRect), 1u);
    sink.clear();
    // Twenty graphemes are 120 px wide, but the field shows 100 - 2 * 8 = 84. Keeping the caret at
    // the end in view takes a scroll of 120 - 84 = 36, which prepare must work out again before
    // the next paint.
    field.insert_text(std::string(20, 'x'), fonts);
    field.prepare(fonts);
    look.paint_field(sink, theme, field, true, fonts);
    const auto texts = sink.of(PaintOp::Kind::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->x, 18.0f - 36.0f);  // shifted by h_scroll
    EXPECT_EQ(texts[0]->clip.x, 18.0f);
    // The caret is the last rectangle filled, so back() finds it whatever is filled before it.
    EXPECT_EQ(sink.of(PaintOp::Kind::kFillRect).back()->rect.x, 18.0f + 84.0f);  // caret at the right edge
}

TEST_F(EditPaintTest, TextFieldInAPaneLookFollowsItsStateAndOpacity) {
    FieldLook field_look = FieldLook::from_theme(theme);
    field_look.radius = 40.0f;  // more than half the height: clamped
    const ui_paint::Rgba placeholder{1, 2, 3, 1.0f};
    struct Case {
        const char* text;
        std::uint8_t state;
        float width;
        bool placeholder_shown, selection_shown, caret_shown;
    };
    // State 1 is the focused one here: it adds the caret, and the selection too unless the text is
    // blank.
    constexpr Case kCases[] = {
        {"   ", 0, 100.0f, true, false, false},  // blank text: the placeholder
        {"   ", 1, 100.0f, true, false, true},
        {"abc", 0, 100.0f, false, false, false},  // selected, unfocused: no selection
        {"abc", 1, 100.0f, false, true, true},
        {"abc", 1, 0.0f, false, false, false},  // no width: nothing at all
    };
    for (const Case& one : kCases) {
        SCOPED_TRACE(testing::Message() << "text '" << one.text << "' state " << int(one.state) << " width " << one.width);
        TextField field("", one.text, printable_char, FieldStyle{"sans-serif", 10.0f, 18.0f, 28.0f, 8.0f, {}}, fonts);
        // The fractional left edge puts the text at 10.3 + 8 = 18.3, so the whole-pixel check
        // below fails if the caret is not rounded.
        field.rect = {10.3f, 10.0f, one.width, 28.0f};
        // Everything is selected in each case, so a missing selection is due to the state, the
        // blank text or the width, not to an empty range.
        field.edit.select_all(fonts);
        field.prepare(fonts);
        sink.clear();
        look.paint_text_field(sink, field, "Filter", one.state, true, field_look, placeholder, 0.5f, fonts);
        if (one.width <= 0.0f) {
            EXPECT_TRUE(sink.ops.empty());
            continue;
        }
        const auto boxes = sink.of(PaintOp::Kind::kFillFramedRect);
        ASSERT_EQ(boxes.size(), 1u);
        // Half of the 28 px height is 14, the largest radius the box can take.
        EXPECT_EQ(boxes[0]->radii[0], 14.0f);
        ui_paint::Rgba border = ui_paint::from_linear(theme.border);
        border.a *= 0.5f;
        EXPECT_EQ(boxes[0]->colour, border) << "one border in every state, at the opacity";
        const auto texts = sink.of(PaintOp::Kind::kText);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text, one.placeholder_shown ? "Filter" : one.text);
        if (one.placeholder_shown) EXPECT_FLOAT_EQ(texts[0]->colour.a, 0.5f);
        const auto fills = sink.of(PaintOp::Kind::kFillRect);
        // The two flags add up to the expected number of fills, 0 to 2. The assertion also keeps
        // back() below from reading an empty list.
        ASSERT_EQ(fills.size(), static_cast<std::size_t>(one.selection_shown) + static_cast<std::size_t>(one.caret_shown));
        if (one.caret_shown) {
            EXPECT_EQ(fills.back()->rect.width, 1.0f);
            EXPECT_EQ(fills.back()->rect.x, std::round(fills.back()->rect.x)) << "the caret stands on a whole pixel";
        }
    }
}

TEST_F(EditPaintTest, InputBoxPaintsTitleFieldAndButtons) {
    InputBox box(10.0f, 18.0f, 4.0f, "sans-serif", fonts);
    box.note = "Name of the channel";
    box.open_with("New channel", "general", fonts);
    box.layout({0, 0, 256, 28}, fonts);
    look.paint_input_box(sink, theme, box, {100, 10, 80, 24}, {0, 0, 600, 400}, fonts);
    const auto texts = sink.texts();
    // The title has to be painted first; the other texts are only looked for, in no fixed order.
    EXPECT_EQ(texts.front(), "New channel");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "general"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "OK"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Cancel"), texts.end());
    // A closed box must paint nothing, even though its texts and layout are still in place.
    box.open = false;
    sink.clear();
    look.paint_input_box(sink, theme, box, {100, 10, 80, 24}, {0, 0, 600, 400}, fonts);
    EXPECT_TRUE(sink.ops.empty());
}

}  // namespace
}  // namespace velmar::ui_edit
