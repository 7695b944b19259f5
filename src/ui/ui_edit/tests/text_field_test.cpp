/*
 * Pins down the exact pixel and text results of the field wrappers, so a change to padding,
 * scrolling or box layout shows up as a changed number. The tests share a fixture that holds a
 * font system and one style. They drive the widgets as a host would: set a rectangle, insert or
 * click, call prepare, then read the public state. No painter runs, so geometry, text and outcome
 * kinds are what is compared.
 */
#include <gtest/gtest.h>

#include "platform/fonts.hpp"
#include "ui/ui_edit/text_field.hpp"

namespace velmar::ui_edit {
namespace {

// No faces: 6 px a grapheme at size 10.
class FieldTest : public testing::Test {
protected:
    platform::FontSystem fonts;
    // In order: font size 10, line height 18, field height 28, padding 8 and zeroed paint sizes.
    // The expected numbers below are worked out from these.
    FieldStyle style{"sans-serif", 10.0f, 18.0f, 28.0f, 8.0f, {}};
};

TEST_F(FieldTest, OneLineWithoutBreaksOrFilteredCharacters) {
    TextField field("hint", "one\ntwo\r", printable_char, style, fonts);
    EXPECT_EQ(field.text(), "onetwo");
    field.insert_text("\tthree\n", fonts);
    EXPECT_EQ(field.text(), "onetwothree");
    // The filter sees one code point at a time, so rejected characters vanish from the middle of
    // the text and the rest is still inserted.
    TextField digits("", "", [](char32_t c) { return c >= '0' && c <= '9'; }, style, fonts);
    digits.insert_text("a1b2", fonts);
    EXPECT_EQ(digits.text(), "12");
}

TEST_F(FieldTest, ScrollsSidewaysToKeepTheCaretInView) {
    TextField field("", "", printable_char, style, fonts);
    field.rect = {0.0f, 0.0f, 100.0f, 28.0f};  // visible width 84
    field.insert_text(std::string(20, 'x'), fonts);  // cursor at x 120
    field.prepare(fonts);
    // The cursor at 120 lies 36 past the 84 px that are visible, so the view scrolls by just that
    // much and the caret sits on the right edge.
    EXPECT_EQ(field.h_scroll, 36.0f);
    EXPECT_EQ(field.caret_x, 84.0f);
    field.edit.motion(Motion::Home, false, fonts);
    field.prepare(fonts);
    EXPECT_EQ(field.h_scroll, 0.0f);
    EXPECT_EQ(field.caret_x, 0.0f);
    // The 8 is the left padding, which leaves 30 px of text at 6 px each. The scroll is back at 0
    // here, so it adds nothing.
    field.click_at_x(8.0f + 30.0f, fonts);  // 5 graphemes in
    field.drag_to_x(1000.0f, fonts);
    EXPECT_TRUE(field.prepare(fonts));
    // The selection runs from 30 to 120 in the text. With the scroll at 36 again its left end
    // would be -6, so it is cut to 0 and fills all 84 px.
    EXPECT_EQ(field.selection_x, 0.0f);  // the span starts left of the scrolled view
    EXPECT_EQ(field.selection_width, 84.0f);
    EXPECT_EQ(field.edit.copy_selection(), std::string(15, 'x'));
}

TEST_F(FieldTest, EqualStyleDoesNotReshape) {
    TextField field("", "abc", printable_char, style, fonts);
    field.prepare(fonts);
    const float width = field.edit.field_width();
    field.set_style(style, fonts);
    EXPECT_EQ(field.edit.field_width(), width);
    FieldStyle bigger = style;
    bigger.height = 40.0f;
    field.set_style(bigger, fonts);
    EXPECT_EQ(field.rect.height, 40.0f);
    // A new style resets the stored width to a negative marker, which proves that the metrics were
    // applied again.
    EXPECT_LT(field.edit.field_width(), 0.0f);  // the next prepare applies its width again
}

TEST_F(FieldTest, InputTakesItsLine) {
    TextInput input(10.0f, 18.0f, 4.0f, "sans-serif", fonts);
    // Inserting through `edit` skips the line-break removal of TextInput, so take_line has a break
    // to turn into a space.
    input.edit.insert_str("first\nsecond", fonts);
    EXPECT_EQ(input.take_line(fonts), "first second");
    input.insert_str("   ", fonts);
    EXPECT_FALSE(input.take_line(fonts).has_value());
    // A blank line gives no value, yet the input is emptied all the same.
    EXPECT_EQ(input.edit.text(), "");
    input.replace_text("new name", fonts);
    EXPECT_EQ(input.edit.copy_selection(), "new name");
    const render_core::RectF rect{10.0f, 10.0f, 200.0f, 26.0f};
    EXPECT_FALSE(input.press(rect, 5.0f, 5.0f, fonts));
    EXPECT_FALSE(input.focused);
    EXPECT_TRUE(input.press(rect, 210.0f, 36.0f, fonts));  // edges count
    EXPECT_TRUE(input.focused);
    input.clear(fonts);
    EXPECT_FALSE(input.focused);
}

TEST_F(FieldTest, InputBoxGeometryAndOutcomes) {
    InputBox box(10.0f, 18.0f, 4.0f, "sans-serif", fonts);
    const render_core::RectF area{50.0f, 0.0f, 200.0f, 400.0f};
    const render_core::RectF anchor{60.0f, 10.0f, 100.0f, 20.0f};
    EXPECT_EQ(box.press(anchor, area, 0.0f, 0.0f, fonts).kind, InputOutcome::Kind::Ignored);
    box.open_with("Name", "draft", fonts);
    const InputBoxGeometry at = box.geometry(anchor, area);
    // Right-aligned to the anchor the box would start at 160 - 200 = -40, so the left edge of the
    // area, 50, wins. The top is 10 + 20 + 4 = 34.
    EXPECT_EQ(at.box.width, 200.0f);  // 280 does not fit
    EXPECT_EQ(at.box.x, 50.0f);
    EXPECT_EQ(at.box.y, 34.0f);
    EXPECT_EQ(at.box.height, 40.0f + 28.0f + 10.0f + 26.0f + 12.0f);
    EXPECT_EQ(at.confirm.x + at.confirm.width, 250.0f - 12.0f);
    EXPECT_EQ(at.cancel.x + at.cancel.width, at.confirm.x - 8.0f);

    EXPECT_EQ(box.press(anchor, area, at.box.x + 2.0f, at.box.y + 2.0f, fonts).kind, InputOutcome::Kind::Consumed);
    EXPECT_EQ(box.press(anchor, area, at.field.x + 1.0f, at.field.y + 1.0f, fonts).kind, InputOutcome::Kind::Consumed);
    EXPECT_TRUE(box.input.focused);
    box.input.edit.select_all(fonts);
    box.input.edit.insert_str("  ", fonts);
    EXPECT_EQ(box.press(anchor, area, at.confirm.x, at.confirm.y, fonts).kind, InputOutcome::Kind::Consumed);
    EXPECT_TRUE(box.open);  // a blank answer keeps the box open
    box.input.insert_str("Sales", fonts);
    const InputOutcome answer = box.take_answer(fonts);
    EXPECT_EQ(answer.kind, InputOutcome::Kind::Submitted);
    EXPECT_EQ(answer.text, "Sales");
    EXPECT_FALSE(box.open);

    box.note = "Channel name";
    box.open_with("Again", "", fonts);
    const InputBoxGeometry noted = box.geometry(anchor, area);
    // A note pushes the field down by 22, from 40 to 62 below the top of the box.
    EXPECT_EQ(noted.field.y, noted.box.y + 62.0f);
    EXPECT_EQ(box.press(anchor, area, noted.box.x + noted.box.width + 0.5f, noted.box.y, fonts).kind,
              InputOutcome::Kind::Cancelled);
    EXPECT_FALSE(box.open);
}

}  // namespace
}  // namespace velmar::ui_edit
