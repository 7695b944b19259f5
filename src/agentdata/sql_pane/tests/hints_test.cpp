// The SQL pane's hints and caret: a tooltip over the buttons that have one after the pointer
// rests there, gone when the pointer leaves or a menu opens; the caret follows the host's blink.
#include <gtest/gtest.h>

#include <algorithm>

#include "agentdata/sql_pane/tests/pane_rig.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::sql_pane {
namespace {

using testing_rig::PaneRig;

// Time passes only through advance: 40 steps of 1/60 s make about 0.67 s, enough for the hint's
// wait, while the 0.2 s step in the first test is not.
void rest_over(PaneRig& rig, const Rect& rect) {
    rig.pane.pointer_move(rect.x + rect.width / 2, rect.y + rect.height / 2);
    for (int tick = 0; tick < 40; ++tick) rig.pane.advance(1.0f / 60.0f);
}

// Records the overlay alone, so a label painted in the pane's body can't be mistaken for a hint.
std::vector<std::string> overlay_texts(PaneRig& rig) {
    test_support::RecordingSink sink;
    rig.pane.paint_overlay(sink, rig.theme);
    return sink.texts();
}

TEST(SqlPaneHints, ButtonsShowTheirHintAfterTheWaitAndLoseItOnLeave) {
    PaneRig rig;
    rig.settle();
    const Rect new_tab = rig.pane.control_rect(Control::kNewTab);
    // Just inside the button's corner; rest_over later moves to its middle, which is still the
    // same button.
    rig.pane.pointer_move(new_tab.x + 2, new_tab.y + 2);
    EXPECT_EQ(rig.pane.tooltip().state, ui_core::Tooltip::State::kWaiting);
    EXPECT_TRUE(rig.pane.advance(0.2f)) << "the wait keeps frames coming";
    EXPECT_TRUE(overlay_texts(rig).empty());
    rest_over(rig, new_tab);
    ASSERT_TRUE(rig.pane.tooltip().shown());
    EXPECT_EQ(overlay_texts(rig), std::vector<std::string>{"New query tab"});

    // One tab: its close mark has no hint; with two it reads "Close tab".
    rest_over(rig, rig.pane.tab_chips()[0].close);
    EXPECT_FALSE(rig.pane.tooltip().shown());
    rig.click(new_tab);
    // The chips are asked for again after the click, since index 1 exists only once the second tab
    // does.
    rest_over(rig, rig.pane.tab_chips()[1].close);
    EXPECT_EQ(rig.pane.tooltip().text, "Close tab");
    EXPECT_TRUE(rig.pane.tooltip().shown());

    (void)rig.pane.clear_pointer_state();
    // The hint goes at once, with no further pointer move or advance.
    EXPECT_FALSE(rig.pane.tooltip().shown());
    EXPECT_TRUE(overlay_texts(rig).empty());
}

TEST(SqlPaneHints, AMenuOpeningTakesTheHintAway) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kRun));  // a result to right-click on
    rest_over(rig, rig.pane.control_rect(Control::kMore));
    ASSERT_TRUE(rig.pane.tooltip().shown());
    const Rect table = rig.pane.table_rect();
    // 40 px down is below the 28 px header and inside the first row, which spans 28 to 52.
    rig.pane.context_click(table.x + 40, table.y + 40);
    ASSERT_TRUE(rig.pane.menu_open());
    EXPECT_FALSE(rig.pane.tooltip().shown());
    // The open menu paints into the overlay too, so the test looks for the hint's own text instead
    // of expecting no text.
    const std::vector<std::string> texts = overlay_texts(rig);
    EXPECT_EQ(std::ranges::find(texts, "More…"), texts.end());
}

TEST(SqlPaneHints, TheCaretFollowsTheHostsBlink) {
    PaneRig rig;
    rig.settle();
    rig.click(rig.pane.control_rect(Control::kEditor));
    ASSERT_EQ(rig.pane.focus(), PaneFocus::kEditor);
    ASSERT_TRUE(rig.pane.holds_focus());
    // Repaints the body at each call and counts filled rects exactly 1.5 px wide, the caret's
    // width here. A caret drawn at another width would no longer be counted.
    const auto carets = [&] {
        test_support::RecordingSink sink;
        rig.pane.paint_body(sink, rig.theme);
        return std::ranges::count_if(sink.ops, [](const test_support::PaintOp& op) {
            return op.kind == test_support::PaintOp::Kind::kFillRect && op.rect.width == 1.5f;
        });
    };
    const auto shown = carets();
    EXPECT_GE(shown, 1);
    rig.pane.set_caret_visible(false);
    // Compared with the first count, not with zero, so other rects of the same width don't disturb
    // the check.
    EXPECT_EQ(carets(), shown - 1);
    rig.pane.set_caret_visible(true);
    EXPECT_EQ(carets(), shown);
}

}  // namespace
}  // namespace velmar::sql_pane
