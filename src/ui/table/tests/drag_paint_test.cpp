// What the paint step draws while gestures run: the carried row and its gap, the group it would
// drop into, reordered columns over the rest, the resize highlight and a pressed level button.
#include <algorithm>

#include <gtest/gtest.h>

#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/table/tests/gesture_fixtures.hpp"

namespace velmar::table {
namespace {

using testing_gestures::Gestures;
using testing_gestures::path;
using ui_paint::testing_fonts::fonts;

const TablePalette& palette() {
    static const TablePalette light = table_palette_for_theme(ui_paint::Theme::light());
    return light;
}

bool same(const Rgba& a, const Rgba& b) { return a == b; }

class DragPaint : public Gestures {
protected:
    void paint() { table_.paint(fonts(), palette(), 1.0f); }
    // The y of each text drawn for a row, by tree node, in column 1 (the name column).
    std::optional<float> text_y(NodeId node) const {
        for (const TableOp& op : table_.ops()) {
            const auto* text = std::get_if<CellTextRecord>(&op);
            if (text && text->label.row == node && text->label.column == 0) return text->clip.y;
        }
        return std::nullopt;
    }
    std::size_t last_text_of_column(std::uint64_t column) const {
        std::size_t last = 0;
        for (std::size_t at = 0; at < table_.ops().size(); ++at) {
            const auto* text = std::get_if<CellTextRecord>(&table_.ops()[at]);
            if (text && text->label.column == column) last = at;
        }
        return last;
    }
    NodeId node(const std::string& row) const { return rows_->row_by_path(row).value(); }
};

TEST_F(DragPaint, CarriedRowLeavesAGapAndFollowsThePointer) {
    table_.settings.row_drag_mode = RowDragMode::kReparent;
    (void)table_.press(300, row_y(1), 0, false);  // A0, grabbed 13 below its top
    table_.pointer_move(300, row_y(1) + 4);
    table_.pointer_move(300, row_y(3));  // the gap moves to slot 3, after A2
    ASSERT_EQ(table_.drop_gap(), std::optional<std::uint64_t>{3});
    for (auto& [n, offset] : table_.row_offsets()) offset = 0.0f;  // the rows at rest
    paint();
    EXPECT_EQ(text_y(node(path("A", "A1"))), 28.0f + 26.0f * 1);
    EXPECT_EQ(text_y(node(path("A", "A2"))), 28.0f + 26.0f * 2);
    EXPECT_EQ(text_y(node("B")), 28.0f + 26.0f * 4);  // one row lower: the gap stands at 3
    // The carried row is drawn last, under the pointer.
    EXPECT_EQ(text_y(node(path("A", "A0"))), 28.0f + 26.0f * 3);
    const auto* last = std::get_if<CellTextRecord>(&table_.ops()[last_text_of_column(1)]);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->label.row, node(path("A", "A0")));
    // Held far below the body, it stays inside it.
    table_.pointer_move(300, 5000);
    paint();
    EXPECT_EQ(text_y(node(path("A", "A0"))), 400.0f - 26.0f);
    (void)table_.press(0, 0, 0, false);
}

TEST_F(DragPaint, GroupTargetIsMarked) {
    table_.settings.row_drag_mode = RowDragMode::kReparent;
    table_.settings.drop_into_groups = true;
    (void)table_.press(300, row_y(1), 0, false);
    table_.pointer_move(300, row_y(1) + 4);
    table_.pointer_move(300, row_y(4));  // centre over B's middle
    paint();
    Rgba target = palette().accent;
    target.a *= 0.18f;
    const bool marked = std::any_of(table_.ops().begin(), table_.ops().end(), [&](const TableOp& op) {
        const auto* fill = std::get_if<FillRecord>(&op);
        return fill && same(fill->colour, target) && fill->rect.y == 28.0f + 26.0f * 4;
    });
    EXPECT_TRUE(marked);
}

TEST_F(DragPaint, TheRowDroppedIntoAnOpeningGroupIsNotCutByItsBand) {
    table_.settings.row_drag_mode = RowDragMode::kReparent;
    table_.state().set_expanded("B", false);
    table_.layout();  // A(0) A0 A1 A2 B(4)
    (void)click(16, row_y(4));  // B's caret: its rows start to come out from under it
    // A0 carried into B, between B0 and B1, and let go before the opening has moved on.
    (void)table_.press(300, row_y(1), 0, false);
    table_.pointer_move(300, row_y(1) + 4);
    table_.pointer_move(300, row_y(5) + 3);
    ASSERT_TRUE(table_.release());
    paint();
    EXPECT_FALSE(text_y(node(path("B", "B0")))) << "B's band has not opened yet";
    EXPECT_TRUE(text_y(node(path("B", "A0")))) << "the row just dropped glides in whole, over the band";
}

TEST_F(DragPaint, ReorderedColumnPaintsLastAtThePointer) {
    table_.settings.header_gestures = true;
    (void)table_.press(240, 14, 0, false);  // "name", grabbed 20 right of its left edge
    table_.pointer_move(250, 14);           // 30 right: not yet past value's middle
    paint();
    // Every text of the dragged column comes after every other cell text, shifted by 10.
    std::size_t first_dragged = table_.ops().size();
    std::size_t last_other = 0;
    for (std::size_t at = 0; at < table_.ops().size(); ++at) {
        const auto* text = std::get_if<CellTextRecord>(&table_.ops()[at]);
        if (!text) continue;
        if (text->label.column == 1) {
            first_dragged = std::min(first_dragged, at);
            EXPECT_EQ(text->clip.x, 230.0f);
        } else {
            last_other = at;
        }
    }
    EXPECT_LT(last_other, first_dragged);
    const auto* under = std::get_if<FillRecord>(&table_.ops()[first_dragged - 1]);
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(same(under->colour, palette().base));
    (void)table_.release();
}

TEST_F(DragPaint, ResizeHighlightAndPressedLevelButton) {
    table_.settings.header_gestures = false;
    table_.settings.resizable_columns = true;
    table_.header_emphasis = 1.0f;
    table_.pointer_move(316, 14);  // on name's handle
    paint();
    const auto accent_dividers = [&] {
        return std::count_if(table_.ops().begin(), table_.ops().end(), [&](const TableOp& op) {
            const auto* fill = std::get_if<FillRecord>(&op);
            return fill && same(fill->colour, palette().accent) && fill->rect.width == 1.0f;
        });
    };
    EXPECT_EQ(accent_dividers(), 1);
    table_.pointer_move(250, 14);  // on the label: no handle under the pointer
    paint();
    EXPECT_EQ(accent_dividers(), 0);

    const auto buttons = table_.level_buttons(table_.leaf_spans());
    ASSERT_TRUE(buttons);
    const double x = buttons->first.x + 4, y = buttons->first.y + 4;
    const auto pill = [&](const Rgba& colour) {
        return std::any_of(table_.ops().begin(), table_.ops().end(), [&](const TableOp& op) {
            const auto* rounded = std::get_if<RoundedRectRecord>(&op);
            return rounded && same(rounded->colour, colour) && rounded->rect.x == buttons->first.x;
        });
    };
    table_.pointer_move(x, y);
    paint();
    EXPECT_TRUE(pill(palette().text_wash));  // hovered
    (void)table_.press(x, y, 0, false);
    paint();
    EXPECT_TRUE(pill(palette().tone_3));  // pressed
}

}  // namespace
}  // namespace velmar::table
