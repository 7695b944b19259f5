// The restart and delete questions and their wrapping, the icon buttons' look, and the scrollbar
// thumb's geometry.
#include <gtest/gtest.h>

#include "agents/agents_pane/confirm.hpp"
#include "agents/agents_pane/icon_button.hpp"

namespace velmar::agents_pane {
namespace {

// One unit a byte keeps the expected breaks readable.
float byte_width(std::string_view text) { return static_cast<float>(text.size()); }

// The measuring function is passed in, so the wrapping is tested without fonts and widths are
// plain byte counts.
TEST(PromptMessageWrap, FillsGreedilyAtSingleSpaces) {
    struct Case {
        std::string_view message;
        float width;
        std::string_view wrapped;
    };
    // A line may fill the width exactly: "aaa bbb" measures 7 and fits in 7, while adding " ccc"
    // makes 11 and breaks. The 21-byte word is wider than 8 but is never split; it overflows on a
    // line of its own.
    const Case cases[] = {
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"aaa bbb ccc", 11, "aaa bbb ccc"},
        {"tiny averyveryverylongword end", 8, "tiny\naveryveryverylongword\nend"},  // a long word keeps its own line
        {"one two\n\nthree", 20, "one two\n\nthree"},                                   // the blank line stays
        {"one\n   \ntwo", 20, "one\n\ntwo"},                                            // white space alone is blank
        {"a  b", 20, "a  b"},  // a double space leaves an empty word, measured like any other
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap_prompt_message(c.message, c.width, byte_width), c.wrapped) << c.message;
}

TEST(AgentPrompts, DeleteDefaultsToCancelAndRestartToRestart) {
    // The name goes in as it is, quote and line break included, so a name can add lines to the
    // message.
    const ui_frames::PromptSpec remove = delete_prompt("it's\nmine");
    EXPECT_EQ(remove.title, "Delete Agent");
    EXPECT_EQ(remove.message, "Are you sure you want to delete 'it's\nmine'?\n\nThis action cannot be undone.");
    ASSERT_EQ(remove.buttons.size(), 2u);
    EXPECT_EQ(remove.buttons[1].label, "Delete");
    EXPECT_EQ(remove.buttons[1].style, ui_paint::ButtonStyle::Danger);
    // Enter and Escape both land on Cancel, so deleting takes a deliberate press on the other
    // button.
    EXPECT_EQ(remove.default_index, 0u);
    EXPECT_EQ(remove.cancel_index, 0u);

    // An empty source name still gives a complete sentence, with nothing between the quotes.
    const ui_frames::PromptSpec restart = restart_prompt("ops/Watcher", "");
    EXPECT_EQ(restart.title, "Restart agent");
    EXPECT_TRUE(restart.message.starts_with("Restart 'ops/Watcher'?\n\nThis stops the current session"));
    EXPECT_TRUE(restart.message.ends_with("latest committed version of ''."));
    EXPECT_EQ(restart.buttons[1].style, ui_paint::ButtonStyle::Primary);
    EXPECT_EQ(restart.default_index, 1u);
    EXPECT_EQ(restart.cancel_index, 0u);

    // After wrapping, the delete message keeps the empty line between its paragraphs.
    const std::string wrapped = wrap_prompt_message(delete_prompt("Alpha").message, 30, byte_width);
    // The width of 30 forces a break inside the first paragraph: "Are you sure you want to delete"
    // measures 31, so "delete" moves down. The blank line must survive that.
    EXPECT_NE(wrapped.find("\n\nThis action"), std::string::npos) << wrapped;
}

TEST(PaneIconButton, TintAndIconFollowTheStateAndTheBackground) {
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const ui_paint::Rgba light{250, 250, 250, 1.0f}, dark{20, 20, 24, 1.0f};
    struct Case {
        // After the icon name the flags run hovered, pressed, active, enabled; the table below
        // relies on that order.
        IconButton button;
        ui_paint::Rgba behind;
        float tint_alpha;  // 0: no tint
        bool accent;
        float icon_alpha;
    };
    // A press counts only while the pointer is over the button, hence no tint in the third case.
    // The hover tint is two fifths of the full one on both backgrounds: 0.036 of 0.09 on light,
    // 0.048 of 0.12 on dark.
    const Case cases[] = {
        {{{}, "x", true, false, false, true}, light, 0.036f, false, 1.0f},   // hovered
        {{{}, "x", false, false, true, true}, light, 0.09f, true, 1.0f},     // active
        {{{}, "x", false, true, false, true}, light, 0.0f, false, 1.0f},     // pressed, pointer gone
        {{{}, "x", true, true, false, true}, dark, 0.12f, true, 1.0f},       // pressed and hovered
        {{{}, "x", true, false, false, true}, dark, 0.048f, false, 0.75f},
        {{{}, "x", false, false, false, false}, light, 0.0f, false, 0.4f},   // disabled
        {{{}, "x", false, false, false, false}, dark, 0.0f, false, 0.3f},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(index);
        const Case& c = cases[index];
        const IconButtonLook look = icon_button_look(c.button, c.behind, theme);
        EXPECT_NEAR(look.tint ? look.tint->a : 0.0f, c.tint_alpha, 1e-5f);
        // Checked both ways: an accent icon must match, and any other must not. The theme's accent
        // is converted with from_linear first, to be in the same form as the icon's colour.
        EXPECT_EQ(look.icon.r == ui_paint::from_linear(theme.accent).r &&
                      look.icon.g == ui_paint::from_linear(theme.accent).g,
                  c.accent);
        // The table's alpha is a factor on the base colour's own: the accent's, the theme text's
        // on dark, or 1 on light.
        EXPECT_NEAR(look.icon.a, c.icon_alpha * (c.accent ? ui_paint::from_linear(theme.accent).a
                                                 : c.behind == dark ? ui_paint::from_word(theme.text_word).a
                                                                    : 1.0f),
                    1e-3f);
    }
}

TEST(PaneScrollbar, ThumbKeepsItsMinimumAndMeetsTheEnd) {
    const ui_paint::Rect track{10, 20, 6, 200};
    // The first argument holds offset, visible length and content length. Content that just fits
    // gets no thumb; one unit more gives 200 * 200 / 201, about 199.
    EXPECT_FALSE(scrollbar_thumb_rect({0, 200, 200}, true, track).has_value());
    const auto small = scrollbar_thumb_rect({0, 200, 201}, true, track);
    ASSERT_TRUE(small);
    EXPECT_NEAR(small->height, 199.0f, 0.01f);
    // In proportion the thumb would be 200 * 200 / 10000 = 4, so the minimum of 18 applies. Its
    // travel must shrink to 200 - 18 = 182, or at the last offset, 9800, it would run past the
    // track's end.
    const auto long_content = scrollbar_thumb_rect({9800, 200, 10000}, true, track);
    ASSERT_TRUE(long_content);
    EXPECT_FLOAT_EQ(long_content->height, 18.0f);
    EXPECT_FLOAT_EQ(long_content->y + long_content->height, track.y + track.height);
    // Sideways the same sums use x and width: half the content is visible, so the thumb is 50
    // wide, and offset 50 of a possible 100 puts it halfway along the 50 left over, at 25.
    const auto across = scrollbar_thumb_rect({50, 100, 200}, false, {0, 0, 100, 4});
    ASSERT_TRUE(across);
    EXPECT_FLOAT_EQ(across->x, 25.0f);
    EXPECT_FLOAT_EQ(across->width, 50.0f);
}

}  // namespace
}  // namespace velmar::agents_pane
