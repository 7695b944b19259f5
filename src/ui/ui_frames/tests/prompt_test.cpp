// The prompt's pointer and key rules and outcomes, and its layout.
#include <gtest/gtest.h>

#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/ui_frames/prompt.hpp"
#include "ui/ui_frames/tests/rect_compare.hpp"

using namespace velmar::ui_frames;
using velmar::ui_paint::Point;
using velmar::ui_paint::Rect;
using velmar::ui_paint::testing_fonts::fonts;

namespace {
constexpr Rect kPromptHost{0, 0, 1000, 700};

Point centre(const Rect& rect) { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }

PromptSpec rename_spec() {
    return {.title = "Rename dashboard",
            .message = "Choose a new name.",
            .buttons = {DialogButton::plain("Cancel"), DialogButton::primary("Rename")},
            .input = "  Desk view  ",
            .default_index = 1,
            .cancel_index = 0};
}

PromptSpec drop_spec() {
    return {.title = "Drop schema",
            .message = "Drop schema \"scratch\" and every table in it?\nThis cannot be undone.\n",
            .buttons = {DialogButton::danger("Drop"), DialogButton::plain("Cancel")},
            .default_index = 1,
            .cancel_index = 1};
}

class Prompts : public testing::Test {
protected:
    Prompt prompt;
    void open(PromptSpec spec) {
        prompt.animate = false;
        prompt.open(std::move(spec), fonts());
    }
};
}  // namespace

TEST_F(Prompts, KeysAndOutsideClicksChooseWithTrimmedText) {
    struct Case {
        const char* what;
        std::function<void(Prompt&)> act;
        std::size_t index;
    };
    const Case kCases[] = {
        {"Enter", [](Prompt& p) { EXPECT_TRUE(p.confirm()); }, 1},
        {"Escape", [](Prompt& p) { EXPECT_TRUE(p.cancel()); }, 0},
        {"outside", [](Prompt& p) { EXPECT_TRUE(p.press(kPromptHost, {5, 5}, fonts())); }, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        open(rename_spec());
        c.act(prompt);
        EXPECT_EQ(prompt.take_outcome(), (PromptOutcome{c.index, "Desk view"}));
        EXPECT_FALSE(prompt.is_open());
        EXPECT_FALSE(prompt.take_outcome().has_value());  // once only
    }
    // With default and cancel both "Cancel", every way out chooses it.
    for (int way = 0; way < 3; ++way) {
        open(drop_spec());
        if (way == 0) prompt.confirm();
        if (way == 1) prompt.cancel();
        if (way == 2) prompt.press(kPromptHost, {990, 690}, fonts());
        EXPECT_EQ(prompt.take_outcome(), (PromptOutcome{1, std::nullopt}));
    }
}

TEST_F(Prompts, EnterOnABlankInputChoosesNothing) {
    PromptSpec spec = rename_spec();
    spec.input = "   ";
    open(std::move(spec));
    EXPECT_TRUE(prompt.confirm());  // taken, but nothing chosen
    EXPECT_FALSE(prompt.take_outcome().has_value());
    EXPECT_TRUE(prompt.is_open());
    prompt.cancel();
    EXPECT_EQ(prompt.take_outcome()->index, 0u);
    EXPECT_FALSE(prompt.confirm());  // closed: keys are not taken
}

TEST_F(Prompts, AButtonActsOnlyOnReleaseOverThePressedButton) {
    open(drop_spec());
    const PromptLayout placed = prompt.layout(kPromptHost);
    ASSERT_EQ(placed.buttons.size(), 2u);
    const Point drop = centre(placed.buttons[0]), cancel = centre(placed.buttons[1]);

    ASSERT_TRUE(prompt.press(kPromptHost, drop, fonts()));
    EXPECT_EQ(prompt.button_states(placed.buttons), (std::vector<std::uint8_t>{2, 0}));
    prompt.drag(kPromptHost, cancel, fonts());  // moved off: the pressed button paints idle
    EXPECT_EQ(prompt.button_states(placed.buttons)[0], 0);
    prompt.release(kPromptHost, cancel);  // released over another button
    EXPECT_FALSE(prompt.take_outcome().has_value());

    ASSERT_TRUE(prompt.press(kPromptHost, drop, fonts()));
    prompt.drag(kPromptHost, cancel, fonts());
    prompt.drag(kPromptHost, drop, fonts());  // back on before the release
    prompt.release(kPromptHost, drop);
    EXPECT_EQ(prompt.take_outcome()->index, 0u);
}

// The pointer leaving the window takes the hover and the press with it: a release back over the
// button then chooses nothing.
TEST_F(Prompts, ThePointerLeavingForgetsTheHoverAndThePress) {
    open(drop_spec());
    const PromptLayout placed = prompt.layout(kPromptHost);
    const Point drop = centre(placed.buttons[0]), cancel = centre(placed.buttons[1]);
    prompt.hover(kPromptHost, cancel);
    ASSERT_TRUE(prompt.press(kPromptHost, drop, fonts()));
    EXPECT_TRUE(prompt.forget_pointer());
    EXPECT_EQ(prompt.button_states(placed.buttons), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_FALSE(prompt.forget_pointer()) << "nothing left to forget";
    prompt.release(kPromptHost, drop);
    EXPECT_FALSE(prompt.take_outcome().has_value());
}

TEST_F(Prompts, TitleDragMovesThePromptAndTheNextOneOpensCentred) {
    open(drop_spec());
    const Rect before = prompt.layout(kPromptHost).window;
    ASSERT_TRUE(prompt.press(kPromptHost, {before.x + 40, before.y + 10}, fonts()));
    prompt.drag(kPromptHost, {before.x + 140, before.y + 60}, fonts());
    prompt.release(kPromptHost, {before.x + 140, before.y + 60});
    const Rect moved = prompt.layout(kPromptHost).window;
    EXPECT_FLOAT_EQ(moved.x, before.x + 100);
    EXPECT_FLOAT_EQ(moved.y, before.y + 50);
    EXPECT_TRUE(prompt.is_open());
    open(rename_spec());
    EXPECT_FLOAT_EQ(prompt.layout(kPromptHost).window.x, before.x);
}

TEST_F(Prompts, LayoutCountsLinesAndFitsTheHost) {
    open(drop_spec());  // two lines and a trailing break
    EXPECT_EQ(prompt.message_lines(), 2u);
    PromptLayout placed = prompt.layout(kPromptHost);
    EXPECT_FLOAT_EQ(placed.window.height, 16 + 20 + 12 + 2 * 18 + 12 + 28 + 16);
    EXPECT_FLOAT_EQ(placed.window.width, 440);
    EXPECT_FLOAT_EQ(placed.message.y, placed.window.y + 48);
    // Buttons at the right end of the row, 8 apart.
    EXPECT_FLOAT_EQ(placed.buttons[1].x + placed.buttons[1].width, placed.window.x + 440 - 16);
    EXPECT_FLOAT_EQ(placed.buttons[1].x - (placed.buttons[0].x + placed.buttons[0].width), 8);

    PromptSpec empty = drop_spec();
    empty.message.clear();
    open(std::move(empty));
    EXPECT_EQ(prompt.message_lines(), 1u);
    EXPECT_FLOAT_EQ(prompt.layout({0, 0, 140, 60}).window.width, 120);  // narrow host: still 120
    EXPECT_FLOAT_EQ(prompt.layout({0, 0, 140, 60}).window.height, 60);  // short host: as tall as it

    open(rename_spec());
    placed = prompt.layout(kPromptHost);
    EXPECT_TRUE(placed.has_input);
    EXPECT_FLOAT_EQ(placed.window.height, 16 + 20 + 12 + 18 + 12 + 28 + 16 + 12 + 30);
}

TEST_F(Prompts, PastedLineBreaksBecomeOneLine) {
    PromptSpec spec = rename_spec();
    spec.input = "";
    open(std::move(spec));
    prompt.paste("Q3\r\nrisk\nview", fonts());
    prompt.confirm();
    EXPECT_EQ(prompt.take_outcome()->text, "Q3riskview");
}

TEST_F(Prompts, AnimatedCloseAfterTheOutcome) {
    prompt.animate = true;
    prompt.open(drop_spec(), fonts());
    EXPECT_EQ(prompt.window.progress, 0.0f);
    while (prompt.tick(0.05f)) {
    }
    EXPECT_EQ(prompt.window.progress, 1.0f);
    prompt.cancel();
    ASSERT_TRUE(prompt.take_outcome());
    EXPECT_EQ(prompt.window.target, 0.0f);
    EXPECT_TRUE(prompt.tick(0.05f));  // closing over 0.1 s
    EXPECT_FALSE(prompt.tick(0.05f));
    EXPECT_TRUE(prompt.window.hidden());
}

// The prompt holds the keyboard from its opening to its close; a press outside takes it away,
// the window's focus comes and goes with it, and a press into the field takes it back.
TEST_F(Prompts, TheKeyboardFocusFollowsTheOpeningTheWindowAndThePresses) {
    EXPECT_FALSE(prompt.focused()) << "closed";
    prompt.set_focused(true);
    EXPECT_FALSE(prompt.focused()) << "a closed prompt takes no focus";
    open(rename_spec());
    EXPECT_TRUE(prompt.focused()) << "opened";
    prompt.set_focused(false);  // the window lost the keyboard
    EXPECT_FALSE(prompt.focused());
    prompt.show_caret(false);
    prompt.set_focused(true);  // and has it again
    EXPECT_TRUE(prompt.focused());
    EXPECT_EQ(prompt.caret_phase(), 0.0f) << "the caret comes back lit";

    const PromptLayout placed = prompt.layout(kPromptHost);
    ASSERT_TRUE(placed.has_input);
    prompt.press(kPromptHost, {5, 5}, fonts());  // beside the window
    EXPECT_FALSE(prompt.focused());
    prompt.press(kPromptHost, centre(placed.input), fonts());
    EXPECT_TRUE(prompt.focused()) << "a press into the field";
    prompt.take_outcome();  // the outside press's answer closes it
    EXPECT_FALSE(prompt.focused());
}
