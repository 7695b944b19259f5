/*
 * Checks how a growing field picks its height from its text, a requested height and the limits
 * around it, and where the typing dots are placed. Height and scroll are settled by layout, so
 * each change to the text or the limits is followed by a new layout before anything is read.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/fonts.hpp"
#include "ui/ui_edit/growing_field.hpp"

namespace velmar::ui_edit {
namespace {

float laid(GrowingTextField& field, FontSystem& fonts, float limit) {
    field.layout(fonts, limit);
    return field.height;
}

TEST(GrowingTextField, GrowsFromOneLineToTheMaximumThenScrolls) {
    platform::FontSystem fonts;
    GrowingTextField field(fonts);
    field.edit.set_width(300.0f, fonts);
    EXPECT_EQ(laid(field, fonts, 0.0f), 36.0f) << "empty: one line and the padding";
    field.edit.insert_str("a\nb\nc", fonts);
    EXPECT_EQ(laid(field, fonts, 0.0f), 76.0f);
    field.edit.insert_str("\nd\ne\nf\ng\nh\ni\nj", fonts);  // ten lines: 200 + 16
    // The height stops at 160, and a limit of 0 does not lower it. Less 16 of padding that leaves
    // a view of 144, so 200 of text scrolls by 56.
    EXPECT_EQ(laid(field, fonts, 0.0f), 160.0f);
    EXPECT_EQ(field.edit.scroll(), 56.0f) << "the cursor on the last line stays in the 144 high view";

    struct Case {
        float requested, limit, height;
    };
    // A request may pass the usual 160 up to the limit, but one line, 36, is the floor even when
    // the limit is only 20.
    for (const Case& c : {Case{500, 200, 200}, Case{10, 200, 36}, Case{100, 20, 36}}) {
        field.requested_height = c.requested;
        EXPECT_EQ(laid(field, fonts, c.limit), c.height) << c.requested << " within " << c.limit;
    }

    // An owner's own heights: ten lines stop at its maximum, a small request at its minimum.
    field.min_height = 44.0f;
    field.max_height = 120.0f;
    // Without a request the height follows the text again: 216, cut to 120.
    field.requested_height.reset();
    EXPECT_EQ(laid(field, fonts, 0.0f), 120.0f);
    field.requested_height = 10.0f;
    EXPECT_EQ(laid(field, fonts, 0.0f), 44.0f);
}

TEST(TypingDots, SitAfterTheLabelCentredOnIt) {
    // Left edges fall at 158, 169 and 180, leaving 5 px between squares 6 wide.
    const auto dots = typing_dots(10.0f, 20.0f, 100.0f, 50.0f).squares;
    for (std::size_t dot = 0; dot < 3; ++dot) {
        EXPECT_EQ((std::array{dots[dot].x, dots[dot].y, dots[dot].width, dots[dot].height}),
                  (std::array{158.0f + 11.0f * static_cast<float>(dot), 17.0f, 6.0f, 6.0f}));
    }
}

}  // namespace
}  // namespace velmar::ui_edit
