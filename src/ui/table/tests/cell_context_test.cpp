// What a cell renderer is told about its cell when the table paints it and when a press asks it
// whether it claims the point: the row's state flags and the cell's own content.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table/paint/table_palette.hpp"
#include "ui/table/table.hpp"
#include "ui/table/tests/gesture_fixtures.hpp"

namespace velmar::table {
namespace {

using testing_gestures::Gestures;
using testing_gestures::path;

struct Seen {
    bool selected = false;
    bool hovered = false;
};

// Stands in for the text renderer of the name and value columns; it claims a press only on a
// cell whose content is the text "A1", so a hit test given no content can never claim.
struct Recorder final : CellRenderer {
    mutable std::map<std::pair<std::uint64_t, std::uint64_t>, Seen> painted;  // by (row, column)
    void paint(const CellPaint& cell, const Rect&, PaintOps&) const override {
        painted[{cell.row, cell.column}] = Seen{cell.selected, cell.hovered};
    }
    CellHitCode hit(const CellPaint& cell, const Rect&, float, float) const override {
        return cell.value == TableValue::text("A1") ? CellHitCode{7, 3} : CellHitCode{};
    }
};

class CellContext : public Gestures {
protected:
    CellContext() { table_.set_cell_renderer(kTextCellKind, recorder_); }
    void paint_with_pointer_at(float x, float y) {
        table_.pointer = ui_paint::Point{x, y};
        recorder_->painted.clear();
        table_.paint(ui_paint::testing_fonts::fonts(), palette_, 1.0f);
    }

    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
    TablePalette palette_ = table_palette_for_theme(ui_paint::Theme::light());
};

// Rows A(0) A0 A1 A2 B(4) B0 B1; columns tree (0), name (1), value (2).
TEST_F(CellContext, PaintedCellsKnowTheHoveredRowAndTheSelection) {
    struct Case {
        const char* name;
        bool cell_selection;
        std::uint64_t hovered_row;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> selected;  // (row, column)
    };
    const Case cases[] = {
        {"selected row", false, 2, {{5, 1}, {5, 2}}},
        {"cell range", true, 6, {{1, 2}, {2, 2}, {3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table_.settings.cell_selection = c.cell_selection;
        if (c.cell_selection) {
            table_.state().select_cell(path("A", "A0"), "value");
            table_.state().extend_cell_selection(path("A", "A2"), "value");
        } else {
            table_.state().set_selection(path("B", "B0"));
        }
        paint_with_pointer_at(270.0f, static_cast<float>(row_y(static_cast<int>(c.hovered_row))));
        ASSERT_EQ(recorder_->painted.size(), 14u);  // seven rows, two text columns
        for (const auto& [at, seen] : recorder_->painted) {
            SCOPED_TRACE(testing::Message() << "row " << at.first << " column " << at.second);
            const bool selected = std::find(c.selected.begin(), c.selected.end(), at) != c.selected.end();
            EXPECT_EQ(seen.selected, selected);
            EXPECT_EQ(seen.hovered, at.first == c.hovered_row);
        }
    }
}

TEST_F(CellContext, PressHitTestSeesTheCellsContent) {
    EXPECT_EQ(table_.press(270, row_y(2), 0, false),
              (std::optional<TableEvent>{CellHit{path("A", "A1"), 7, 3, 1}}));
    EXPECT_EQ(table_.press(270, row_y(1), 0, false), (std::optional<TableEvent>{RowSelected{path("A", "A0")}}));
    EXPECT_EQ(table_.press(370, row_y(2), 0, false), (std::optional<TableEvent>{RowSelected{path("A", "A1")}}));
}

}  // namespace
}  // namespace velmar::table
