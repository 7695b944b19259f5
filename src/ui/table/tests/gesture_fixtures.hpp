#pragma once
// A small table for scripted pointer input: two groups of leaves, two columns that keep their
// widths, rows the table owns so they can be dragged.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ui/table/table.hpp"
#include "ui/table/tests/fixtures.hpp"

namespace velmar::table::testing_gestures {

using testing_rows::Row;

constexpr char kSep = '\x1f';
inline std::string path(std::string a, std::string b) { return a + kSep + b; }

// Visible rows, 26 high under a 28 header: A(0) A0 A1 A2 B(4) B0 B1. Columns scroll, so they
// keep their widths: tree 0..220, name 220..320, value 320..420.
class Gestures : public testing::Test {
protected:
    Gestures() {
        rows_ = std::make_shared<TreeRows<Row>>(testing_rows::flat_groups({{"A", 3}, {"B", 2}}));
        TableColumns columns;
        columns.groupings = {"Outer"};
        columns.columns = {ColumnInfo::keyed("name"), ColumnInfo::keyed("value")};
        columns.columns[0].width = 100.0f;
        columns.columns[1].width = 100.0f;
        table_.rect = {0, 0, 600, 400};
        table_.settings.horizontal_scroll = true;
        table_.set_view(TableView{rows_, columns});
        table_.set_owned_rows(rows_);
        table_.layout();
    }
    static double row_y(int row) { return 28.0 + 26.0 * row + 13.0; }
    std::optional<TableEvent> click(double x, double y, std::uint64_t time = 0) {
        (void)table_.press(x, y, time, false);
        return table_.release();
    }
    std::optional<TableEvent> drag(double x0, double y0, double x1, double y1) {
        (void)table_.press(x0, y0, 0, false);
        table_.pointer_move(x0, y0 + (y1 > y0 ? 4 : -4));
        table_.pointer_move(x1, y1);
        return table_.release();
    }

    std::shared_ptr<TreeRows<Row>> rows_;
    Table table_;
};

}  // namespace velmar::table::testing_gestures
