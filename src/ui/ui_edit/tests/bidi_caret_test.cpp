// Carets and selections over mixed-direction text, and the side of a wrap point a caret keeps.
#include <gtest/gtest.h>

#include <vector>

#include "ui/ui_edit/editor.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"  // the embedded fonts of these tests

namespace velmar::ui_edit {
namespace {

// "abc " 0-3, Hebrew alef 4, bet 6, gimel 8 (two bytes each), " def" 10-13.
constexpr std::string_view kMixedLine = "abc \xD7\x90\xD7\x91\xD7\x92 def";

class BidiCaret : public testing::Test {
protected:
    Editor editor{14.0f, 20.0f};
    void SetUp() override {
        ASSERT_FALSE(fonts().faces().empty()) << "no font faces: the embedded fonts are missing";
        editor.set_text(kMixedLine);
        editor.shape(fonts());
    }
    const VisualLine& row() const { return editor.visual_lines().front(); }
    float x_at(std::size_t index) const { return editor.x_of(row(), index); }
};

TEST_F(BidiCaret, ArrowsWalkTheTextInLogicalOrder) {
    const std::vector<std::size_t> expected{1, 2, 3, 4, 6, 8, 10, 11, 12, 13, 14};
    std::vector<std::size_t> walked;
    for (std::size_t step = 0; step < expected.size(); ++step) {
        editor.motion(Motion::Right, fonts());
        walked.push_back(editor.cursor().index);
    }
    EXPECT_EQ(walked, expected);
    for (std::size_t step = 0; step < expected.size(); ++step) editor.motion(Motion::Left, fonts());
    EXPECT_EQ(editor.cursor().index, 0u);
}

TEST_F(BidiCaret, CaretsInsideTheRightToLeftRunMoveLeftward) {
    const float run_left = x_at(4);  // after the space: where the Hebrew run begins on screen
    EXPECT_GT(x_at(6), x_at(8)) << "after alef, the caret stands left of alef, which is rightmost";
    EXPECT_GT(x_at(8), run_left);
    EXPECT_FLOAT_EQ(x_at(10), run_left) << "after gimel, at gimel's left edge";
    EXPECT_GT(x_at(11), x_at(6)) << "the space after the run follows it on screen";
    EXPECT_GT(x_at(4), x_at(3));
    EXPECT_FLOAT_EQ(x_at(14), row().width);

    // A click lands on the caret stop nearest on screen.
    for (const std::size_t index : {6u, 8u, 12u}) {
        const Cursor hit = editor.hit(x_at(index) + 0.5f, 5.0f);
        EXPECT_EQ(hit.index, index);
    }
}

TEST_F(BidiCaret, ASelectionAcrossDirectionsCoversSeparatePieces) {
    struct Case {
        std::size_t from, to, pieces;
    };
    const Case cases[] = {
        {4, 8, 1},   // alef and bet: the right part of the run
        {2, 8, 2},   // "c ", then a gap where gimel stands, then bet and alef
        {0, 14, 1},  // everything is one piece
        {8, 12, 2},  // gimel ends the run on the left; the space and d follow its right end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        const std::vector<Segment> pieces = editor.segments(row(), c.from, c.to);
        ASSERT_EQ(pieces.size(), c.pieces);
        float covered = 0.0f;
        for (const Segment& piece : pieces) covered += piece.width;
        // The pieces cover exactly the selected graphemes' advances.
        float advances = 0.0f;
        for (std::size_t stop = c.from; stop < c.to;) {
            std::size_t next = stop + 1;
            while (next < kMixedLine.size() && (static_cast<unsigned char>(kMixedLine[next]) & 0xC0) == 0x80) ++next;
            advances += editor.segments(row(), stop, next).front().width;
            stop = next;
        }
        EXPECT_NEAR(covered, advances, 0.01f);
    }
}

TEST(BidiCaretLine, ARightToLeftLineStartsAtTheRight) {
    ASSERT_FALSE(fonts().faces().empty()) << "no font faces: the embedded fonts are missing";
    Editor editor(14.0f, 20.0f);
    editor.set_text("\xD7\x90\xD7\x91\xD7\x92");
    editor.shape(fonts());
    const VisualLine& row = editor.visual_lines().front();
    EXPECT_FLOAT_EQ(editor.x_of(row, 0), row.width);
    EXPECT_FLOAT_EQ(editor.x_of(row, 6), 0.0f);
    editor.motion(Motion::End, fonts());
    ASSERT_TRUE(editor.cursor_position().has_value());
    EXPECT_FLOAT_EQ(editor.cursor_position()->x, 0.0f);
}

// Without faces every grapheme is 6 px wide; "aaaa-" fills a 30 px row and breaks after the
// hyphen, so the rows end in ink and the wrap point is a real place for a caret on either side.
TEST(CaretAffinity, AWrapPointBelongsToTheRowItsAffinityNames) {
    platform::FontSystem bare;
    Editor editor(10.0f, 20.0f);
    editor.set_wrap_width(30.0f);
    editor.set_text("aaaa-bbbb-cccc");
    editor.shape(bare);
    ASSERT_EQ(editor.visual_lines().size(), 3u);
    ASSERT_EQ(editor.visual_lines()[0].end, 5u);

    editor.motion(Motion::End, bare);  // the end of the first row, not the start of the second
    EXPECT_EQ(editor.cursor().index, 5u);
    EXPECT_EQ(editor.cursor().affinity, Affinity::kBefore);
    ASSERT_TRUE(editor.cursor_position().has_value());
    EXPECT_EQ(editor.cursor_position()->top, 0.0f);
    EXPECT_EQ(editor.cursor_position()->x, 30.0f);
    editor.motion(Motion::Home, bare);
    EXPECT_EQ(editor.cursor().index, 0u) << "Home from the end of a row stays on that row";

    struct Case {
        float x, y;
        Affinity affinity;
        float caret_top;
    };
    const Case cases[] = {
        {100.0f, 5.0f, Affinity::kBefore, 0.0f},  // far right of the first row
        {-5.0f, 25.0f, Affinity::kAfter, 20.0f},  // far left of the second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y=" << c.y);
        editor.click(static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y), bare);
        EXPECT_EQ(editor.cursor().index, 5u);
        EXPECT_EQ(editor.cursor().affinity, c.affinity);
        EXPECT_EQ(editor.cursor_position()->top, c.caret_top);
    }

    // Away from a wrap point the affinity is reported as before, whatever was stored.
    editor.set_cursor({0, 2, Affinity::kAfter});
    EXPECT_EQ(editor.cursor().affinity, Affinity::kBefore);
    // Typing at the wrap point carries on at the start of the next row.
    editor.set_cursor({0, 5, Affinity::kBefore});
    editor.motion(Motion::Right, bare);
    editor.motion(Motion::Left, bare);
    EXPECT_EQ(editor.cursor().affinity, Affinity::kAfter);
    EXPECT_EQ(editor.cursor_position()->top, 20.0f);
}

}  // namespace
}  // namespace velmar::ui_edit
