#include <gtest/gtest.h>

#include <limits>

#include "platform/fonts.hpp"
#include "ui/ui_edit/text_edit.hpp"

namespace velmar::ui_edit {
namespace {

// A font system with no faces: every grapheme advances 0.6 em, 6 px at size 10.
class TextEditTest : public testing::Test {
protected:
    static constexpr float kAdvance = 6.0f;
    platform::FontSystem fonts;
    TextEdit edit{10.0f, 20.0f, 8.0f, "sans-serif", fonts};

    void type(std::string_view text) { edit.insert_str(text, fonts); }
    void frame(float width, float view_height, const SpellCheck& checker = {}) {
        edit.set_width(width, fonts);
        edit.reshape(fonts);
        edit.prepare(checker, view_height);
    }
    Cursor cursor() const { return edit.editor().cursor(); }
    void move(Motion motion, int times = 1, bool extend = false) {
        for (int step = 0; step < times; ++step) edit.motion(motion, extend, fonts);
    }
};

TEST_F(TextEditTest, NewEditIsOneLineHigh) {
    EXPECT_EQ(edit.reshape(fonts), 20.0f);
    EXPECT_TRUE(edit.is_blank());
    EXPECT_EQ(edit.text_before_cursor(), "");
    EXPECT_FALSE(edit.copy_selection().has_value());
    edit.backspace(fonts);
    edit.delete_forward(fonts);
    EXPECT_EQ(edit.text(), "");
}

TEST_F(TextEditTest, InsertDropsControlCharactersAndKeepsLineFeeds) {
    type("a\tb\r\nc\x7F\xC2\x85" "d");
    EXPECT_EQ(edit.text(), "ab\ncd");
    EXPECT_EQ(cursor(), (Cursor{1, 2}));
    edit.enter(fonts);
    type("e");
    EXPECT_EQ(edit.text(), "ab\ncd\ne");
}

TEST_F(TextEditTest, TypingAndDeletingStepOverWholeGraphemes) {
    type("ae\xCC\x81x");  // a, e + combining acute, x
    edit.backspace(fonts);
    EXPECT_EQ(edit.text(), "ae\xCC\x81");
    edit.backspace(fonts);  // the accent goes with its letter
    EXPECT_EQ(edit.text(), "a");
    type("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "b");  // thumbs up with a skin tone: one grapheme
    move(Motion::Left, 2);
    EXPECT_EQ(cursor().index, 1u);
    edit.delete_forward(fonts);
    EXPECT_EQ(edit.text(), "ab");
    edit.backspace_n(5, fonts);
    EXPECT_EQ(edit.text(), "b");
    move(Motion::BufferEnd);
    edit.enter(fonts);
    edit.backspace(fonts);  // joins the lines again
    EXPECT_EQ(edit.text(), "b");
}

TEST_F(TextEditTest, MotionsOverMixedScripts) {
    // Latin, Hebrew, CJK and a decomposed accent: the cursor visits grapheme boundaries only.
    const std::string line = "ab \xD7\xA9\xD7\x9C \xE6\x97\xA5 o\xCC\x88";
    type(line);
    move(Motion::Home);
    std::vector<std::size_t> stops{cursor().index};
    for (int step = 0; step < 12; ++step) {
        move(Motion::Right);
        stops.push_back(cursor().index);
    }
    EXPECT_EQ(stops, (std::vector<std::size_t>{0, 1, 2, 3, 5, 7, 8, 11, 12, 15, 15, 15, 15}));
    move(Motion::PreviousWord);
    EXPECT_EQ(cursor().index, 12u);
    move(Motion::PreviousWord);
    EXPECT_EQ(cursor().index, 8u);
    move(Motion::BufferStart);
    move(Motion::NextWord);
    EXPECT_EQ(cursor().index, 2u);
    move(Motion::NextWord);
    EXPECT_EQ(cursor().index, 7u);
}

TEST_F(TextEditTest, WordMotionsCrossLines) {
    type("foo bar,  baz\nnext");
    move(Motion::BufferStart);
    move(Motion::NextWord);
    EXPECT_EQ(cursor(), (Cursor{0, 3}));
    move(Motion::NextWord, 2);
    EXPECT_EQ(cursor(), (Cursor{0, 13}));
    move(Motion::NextWord);
    EXPECT_EQ(cursor(), (Cursor{1, 0}));
    move(Motion::PreviousWord);
    EXPECT_EQ(cursor(), (Cursor{0, 13}));
    move(Motion::PreviousWord);
    EXPECT_EQ(cursor(), (Cursor{0, 10}));
}

TEST_F(TextEditTest, ShiftSelectsAndAPlainMotionDrops) {
    type("hello");
    move(Motion::Left, 2);
    move(Motion::Left, 1, true);
    EXPECT_EQ(edit.copy_selection(), "l");
    EXPECT_EQ(edit.editor().anchor(), (Cursor{0, 3}));
    move(Motion::Left);
    EXPECT_FALSE(edit.copy_selection().has_value());
    edit.select_all(fonts);
    EXPECT_EQ(edit.cut_selection(fonts), "hello");
    EXPECT_EQ(edit.text(), "");
}

TEST_F(TextEditTest, InsertReplacesTheSelection) {
    type("one two");
    move(Motion::PreviousWord, 1, true);
    type("2");
    EXPECT_EQ(edit.text(), "one 2");
}

TEST_F(TextEditTest, WrapsBetweenWordsOnly) {
    // Field 82 wide: wrap width 82 - 16 - 6 = 60, ten graphemes.
    type("aaaa bbbb cccc dddddddddddddd e");
    frame(82.0f, 200.0f);
    const auto& rows = edit.editor().visual_lines();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ((std::pair{rows[0].start, rows[0].end}), (std::pair<std::size_t, std::size_t>{0, 10}));
    EXPECT_EQ((std::pair{rows[1].start, rows[1].end}), (std::pair<std::size_t, std::size_t>{10, 15}));
    EXPECT_EQ((std::pair{rows[2].start, rows[2].end}), (std::pair<std::size_t, std::size_t>{15, 30}));  // overflows
    EXPECT_EQ(edit.content_height(), 80.0f);
    EXPECT_EQ(rows[3].top, 60.0f);

    // Up and Down keep the column; Home and End stay on the visual row.
    edit.click_at(8.0f + 2 * kAdvance, 8.0f + 25.0f, fonts);  // row 1, third grapheme
    EXPECT_EQ(cursor().index, 12u);
    move(Motion::Up);
    EXPECT_EQ(cursor().index, 2u);
    move(Motion::Down, 2);
    EXPECT_EQ(cursor().index, 17u);
    move(Motion::Home);
    EXPECT_EQ(cursor().index, 15u);
    move(Motion::Up);
    move(Motion::End);
    EXPECT_EQ(cursor().index, 14u);  // before the hanging space
}

TEST_F(TextEditTest, HitTestingClampsAndPicksTheNearestBoundary) {
    type("abcdef\nxyz");
    frame(400.0f, 100.0f);
    constexpr std::tuple<float, float, std::size_t, std::size_t> kCases[] = {
        // x in field     y in field  line index
        {-50.0f, -50.0f, 0, 0},                                // left and above the text area
        {8.0f + 2 * kAdvance + 2.0f, 10.0f, 0, 2},             // nearer the left boundary
        {8.0f + 2 * kAdvance + 4.0f, 10.0f, 0, 3},             // nearer the right one
        {1000.0f, 10.0f, 0, 6},                                // past the end of the line
        {8.0f + kAdvance, 1000.0f, 1, 1},                      // below the last line
        {std::numeric_limits<float>::quiet_NaN(), 30.0f, 1, 0},
    };
    for (auto [x, y, line, index] : kCases) {
        SCOPED_TRACE(testing::Message() << "x=" << x << " y=" << y);
        edit.click_at(x, y, fonts);
        EXPECT_EQ(cursor(), (Cursor{line, index}));
    }
    EXPECT_EQ(to_text_pixel(3.0e9f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(to_text_pixel(2.9f), 2);
}

TEST_F(TextEditTest, DragSelectsAcrossLinesAndReportsRectangles) {
    type("abcdef\nxyz");
    frame(400.0f, 100.0f);
    edit.click_at(8.0f + 4 * kAdvance, 10.0f, fonts);
    edit.drag_to(8.0f + 2 * kAdvance, 30.0f, fonts);
    EXPECT_EQ(edit.copy_selection(), "ef\nxy");
    frame(400.0f, 100.0f);
    const auto& rects = edit.selection_rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x, 4 * kAdvance);
    EXPECT_EQ(rects[0].width, 2 * kAdvance);
    EXPECT_EQ(rects[1].y, 20.0f);
    EXPECT_EQ(rects[1].width, 2 * kAdvance);
    frame(400.0f, 25.0f);  // the second row is cut at the view's bottom
    EXPECT_EQ(edit.selection_rects()[1].height, 5.0f);
}

TEST_F(TextEditTest, ScrollFollowsTheCursorFlush) {
    for (int line = 0; line < 9; ++line) type("line\n");
    type("last");
    frame(400.0f, 60.0f);  // three lines in view
    EXPECT_EQ(edit.content_height(), 200.0f);
    EXPECT_EQ(edit.scroll(), 140.0f);  // cursor line's bottom at the view's bottom
    EXPECT_EQ(edit.cursor_y(), 40.0f);
    EXPECT_EQ(edit.scroll_by(1000.0f), 140.0f);
    EXPECT_EQ(edit.scroll_by(-50.0f), 90.0f);  // no edit: the view stays where scrolled
    frame(400.0f, 60.0f);
    EXPECT_EQ(edit.scroll(), 90.0f);
    move(Motion::BufferStart);
    frame(400.0f, 60.0f);
    EXPECT_EQ(edit.scroll(), 0.0f);
}

TEST_F(TextEditTest, ShortTextNeverScrolls) {
    type("short");
    frame(400.0f, 100.0f);
    EXPECT_EQ(edit.scroll_by(30.0f), 0.0f);
}

TEST_F(TextEditTest, SquigglesSkipTheWordBeingTyped) {
    int checks = 0;
    const SpellCheck checker = [&](std::string_view word) {
        ++checks;
        return word != "helo";
    };
    type("say helo");
    frame(400.0f, 100.0f, checker);
    EXPECT_EQ(edit.misspellings(), (std::vector<Misspelling>{{0, 4, 8}}));
    EXPECT_TRUE(edit.squiggles().empty());  // the cursor is at the word's end
    move(Motion::Home);
    frame(400.0f, 100.0f, checker);
    ASSERT_EQ(edit.squiggles().size(), 1u);
    const auto squiggle = edit.squiggles().front();
    EXPECT_EQ(squiggle.x, 4 * kAdvance);
    EXPECT_EQ(squiggle.y, 20.0f - 2.5f);
    EXPECT_EQ(squiggle.width, 4 * kAdvance);
    EXPECT_EQ(squiggle.height, 2.0f);
    const int before = checks;
    frame(400.0f, 100.0f, checker);  // no edit: no new checks
    EXPECT_EQ(checks, before);
}

TEST_F(TextEditTest, TakeTextTrimmed) {
    type("  \n \t ");
    EXPECT_FALSE(edit.take_text_trimmed(fonts).has_value());
    EXPECT_EQ(edit.text(), "");
    type("  keep me \n");
    EXPECT_EQ(edit.take_text_trimmed(fonts), "keep me");
    EXPECT_EQ(cursor(), (Cursor{0, 0}));
}

// With real faces the stops come from HarfBuzz: they rise along the line, a combining mark adds
// no stop, and a click in a grapheme's left half lands before it.
TEST(TextEditShaping, EmbeddedFontsGiveMonotonicStops) {
    platform::FontSystem fonts;
    platform::install_embedded_fonts(fonts);
    ASSERT_FALSE(fonts.faces().empty()) << "no font faces: the embedded fonts are missing";
    TextEdit edit(14.0f, 20.0f, 0.0f, "sans-serif", fonts);
    const std::string line = "Ab\xCC\x81" "c fi \xD1\x88\xD0\xBB \xE6\x97\xA5";  // Cyrillic; right to left has its own test
    edit.insert_str(line, fonts);
    edit.set_width(1000.0f, fonts);
    edit.reshape(fonts);
    const VisualLine row = edit.editor().visual_lines().front();
    std::vector<std::size_t> boundaries;
    for (std::size_t at = 0;;) {
        boundaries.push_back(at);
        if (at == line.size()) break;
        edit.editor().set_cursor({0, at});
        edit.motion(Motion::Right, false, fonts);
        at = edit.editor().cursor().index;
    }
    EXPECT_EQ(boundaries.size(), 12u);
    for (std::size_t stop = 1; stop < boundaries.size(); ++stop) {
        const float left = edit.editor().x_of(row, boundaries[stop - 1]);
        const float right = edit.editor().x_of(row, boundaries[stop]);
        ASSERT_GT(right, left) << "stop " << stop;
        edit.click_at(left + (right - left) * 0.25f, 5.0f, fonts);
        EXPECT_EQ(edit.editor().cursor().index, boundaries[stop - 1]);
    }
}

}  // namespace
}  // namespace velmar::ui_edit
