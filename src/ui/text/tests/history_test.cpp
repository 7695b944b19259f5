/*
 * Checks EditHistory on its own with made-up changes, with no editor or buffer behind them. The
 * history only compares kinds and positions and looks for line feeds, so the positions need not
 * fit the texts. The tests cover when records merge, how entries pass between undo and redo with
 * their cursors, and the limit on steps.
 */
#include <gtest/gtest.h>

#include "ui/text/history.hpp"

namespace velmar::text {
namespace {

TextPosition at(std::size_t line, std::size_t index) { return TextPosition{line, index, Affinity::kBefore}; }

TextChange typed(std::string text, TextPosition start, TextPosition end) {
    return TextChange{ChangeItem{std::move(text), start, end, true}};
}

TEST(EditHistory, RunsMergeOnlyWhereTheLastEditEnded) {
    struct Case {
        const char* name;
        EditKind first, second;
        TextPosition second_before;
        std::string second_text;
        std::size_t steps;
    };
    // The first edit ends at index 1, so a second one starting there may merge and one starting at
    // 5 may not. The other cases start at 1 too, and are kept apart by their kind or by the line
    // feed.
    const Case cases[] = {
        {"typing continues typing", EditKind::kTyping, EditKind::kTyping, at(0, 1), "b", 1},
        {"typing elsewhere", EditKind::kTyping, EditKind::kTyping, at(0, 5), "b", 2},
        {"erasing after typing", EditKind::kTyping, EditKind::kErasing, at(0, 1), "b", 2},
        {"standalone never merges", EditKind::kStandalone, EditKind::kStandalone, at(0, 1), "b", 2},
        {"a line feed starts a step", EditKind::kTyping, EditKind::kTyping, at(0, 1), "\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditHistory history;
        history.record(typed("a", at(0, 0), at(0, 1)), c.first, at(0, 0), at(0, 1));
        history.record(typed(c.second_text, c.second_before, at(0, 9)), c.second, c.second_before, at(0, 9));
        EXPECT_EQ(history.undo_count(), c.steps);
    }
}

TEST(EditHistory, UndoRedoAndTheirCursors) {
    EditHistory history;
    history.record(typed("a", at(0, 0), at(0, 1)), EditKind::kTyping, at(0, 0), at(0, 1));
    // Joins the step above, which then holds two items and ends at index 2.
    history.record(typed("b", at(0, 1), at(0, 2)), EditKind::kTyping, at(0, 1), at(0, 2));
    auto undo = history.take_undo();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->cursor, at(0, 0)) << "the cursor goes back before the whole run";
    ASSERT_EQ(undo->change.size(), 2u);
    EXPECT_EQ(undo->change[0].text, "b") << "reversed: the last item is undone first";
    EXPECT_FALSE(undo->change[0].inserted);
    auto redo = history.take_redo();
    ASSERT_TRUE(redo);
    EXPECT_EQ(redo->cursor, at(0, 2));
    EXPECT_TRUE(redo->change[0].inserted);

    // Puts the run back on the redo side, so the record below has something to discard.
    history.take_undo();
    history.record(typed("c", at(0, 0), at(0, 1)), EditKind::kStandalone, at(0, 0), at(0, 1));
    EXPECT_EQ(history.redo_count(), 0u) << "a new edit forgets what was undone";
    EXPECT_FALSE(history.take_redo());

    history.record({}, EditKind::kStandalone, at(0, 1), at(0, 1));
    // Takes the step of c, as the empty record above added none; the next empty record must leave
    // it on the redo side.
    history.take_undo();
    history.record({}, EditKind::kStandalone, at(0, 0), at(0, 0));
    EXPECT_EQ(history.redo_count(), 1u) << "an edit that changed nothing keeps redo";
}

TEST(EditHistory, KeepsTheNewestThousandSteps) {
    EditHistory history;
    for (std::size_t step = 0; step < 1001; ++step)
        history.record(typed(std::to_string(step), at(step, 0), at(step, 1)), EditKind::kStandalone, at(step, 0),
                       at(step, 1));
    EXPECT_EQ(history.undo_count(), EditHistory::kMaxSteps);
    // Overwritten by each undo, so it ends as the last step taken, the oldest one kept. The texts
    // run from 0 to 1000, and the 1001st record pushed out the 0.
    std::optional<HistoryStep> oldest;
    while (auto step = history.take_undo()) oldest = std::move(step);
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->change.front().text, "1") << "the first step was dropped";
}

}  // namespace
}  // namespace velmar::text
