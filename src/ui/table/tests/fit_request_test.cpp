#include <gtest/gtest.h>

#include <algorithm>

#include "src/ui/table/tests/header_fixtures.hpp"

namespace velmar::table {
namespace {

std::vector<std::string> keys_of(const FitRequest& request) {
    std::vector<std::string> keys;
    for (const FitColumn& column : request.columns) keys.push_back(column.key);
    return keys;
}

class FitRequests : public ::testing::Test {
protected:
    FitRequests() {
        table.rect = {0.0f, 0.0f, 1000.0f, 288.0f};  // a body of ten rows
        table.settings.horizontal_scroll = true;
    }
    void adopt(TableColumns columns, int groups = 3) {
        table.set_view(TableView{testing_header::group_rows(groups), std::move(columns)});
    }
    HeaderNodeId leaf(std::size_t position) const { return table.header().leaves()[position]; }

    Table table;
};

TEST_F(FitRequests, AsksMergeIntoColumnGroups) {
    adopt(testing_header::pivot_columns());
    const auto all = table.header().leaves();
    table.ask_fit(FitAll{});
    table.ask_fit(FitLeaves{{leaf(1)}});
    EXPECT_EQ(keys_of(*table.take_fit_request()),
              (std::vector<std::string>{"desk", "book", "2024\x1f" "amt", "2024\x1f" "qty"}));
    table.ask_fit(FitLeaves{{leaf(1)}});
    table.ask_fit(FitAll{});
    EXPECT_EQ(table.take_fit_request()->columns.size(), 4u);  // a measure is fitted under every path at once

    table.ask_fit(FitLeaves{{leaf(5), leaf(3), 999}});  // 2025's qty, 2024's qty and no leaf
    EXPECT_EQ(keys_of(*table.take_fit_request()), (std::vector<std::string>{"2024\x1f" "qty"}));
}

TEST_F(FitRequests, HeaderPaddingMakesRoomForButtonsAndTheSortCaret) {
    adopt(testing_header::columns_of({"a"}));
    table.ask_fit(FitAll{});
    const FitRequest plain = *table.take_fit_request();
    table.set_sort_column("a");
    table.ask_fit(FitAll{});
    const FitRequest sorted = *table.take_fit_request();
    const auto header_entry = [](const FitColumn& column, const std::string& key) {
        for (const FitEntry& entry : column.entries) {
            if (entry.text == key) return entry;
        }
        return FitEntry{};
    };
    // The tree column's label stops 4 before the collapse button (at 174 in a 220 cell).
    EXPECT_FLOAT_EQ(header_entry(plain.columns[0], "desk").padding, 8.0f + 50.0f);
    EXPECT_FLOAT_EQ(header_entry(plain.columns[1], "a").padding, 16.0f);
    EXPECT_FLOAT_EQ(header_entry(sorted.columns[1], "a").padding, 16.0f + 14.0f);
    EXPECT_EQ(header_entry(plain.columns[1], "a").weight, 600);
    EXPECT_EQ(sorted.ticket, plain.ticket + 1);
}

TEST_F(FitRequests, SamplesTheRowsAroundTheViewport) {
    adopt(testing_header::columns_of({"name"}), 2000);  // 4000 rows: G<k> and its row r
    table.layout();
    table.vertical.offset = 1000 * 26.0f;
    table.ask_fit(FitLeaves{{leaf(0)}});
    const FitRequest request = *table.take_fit_request();
    // Rows 1000 to 1210: groups G500 to G605 (strong, they have children) and the plain "r".
    const auto& entries = request.columns[0].entries;
    ASSERT_EQ(entries.size(), 1u + 106u + 1u);
    std::size_t groups = 0;
    for (const FitEntry& entry : entries) {
        if (entry.text.starts_with("G")) {
            ++groups;
            EXPECT_EQ(entry.weight, 600);
            EXPECT_FLOAT_EQ(entry.padding, 8.0f + 20.0f + 8.0f);
        }
    }
    EXPECT_EQ(groups, 106u);
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const FitEntry& e) { return e.text == "G605"; }));
}

TEST_F(FitRequests, RepeatedTextsAreMeasuredOnce) {
    struct Twice final : CellRenderer {
        void paint(const CellPaint&, const Rect& r, PaintOps& ops) const override {
            for (int copy = 0; copy < 2; ++copy)
                ops.push_text_high_flags(0, "same", {r.x + 8.0f, r.y, r.width - 16.0f, r.height}, 1, {});
        }
    };
    adopt(testing_header::columns_of({"a"}));
    table.set_cell_renderer(kTextCellKind, std::make_shared<Twice>());
    table.ask_fit(FitLeaves{{leaf(1)}});
    const FitRequest request = *table.take_fit_request();
    ASSERT_EQ(request.columns[0].entries.size(), 2u);  // the header and one "same"
    EXPECT_EQ(request.columns[0].entries[1], (FitEntry{"same", 400, 13.0f, 18.0f, 16.0f}));
    EXPECT_EQ(request.columns[0].min_width, 40.0f);
}

TEST_F(FitRequests, PivotMeasureCellsGiveTheTextsTheirRendererDraws) {
    TableColumns columns = testing_header::pivot_columns();
    columns.measures[0].format = NumberFormat{NumberFormat::Kind::kPercent, 1};
    TableView view{testing_header::group_rows(3), std::move(columns)};
    view.pivot_cell_value = [](NodeId, std::size_t, std::size_t measure) {
        return measure == 0 ? TableValue::real(0.25) : TableValue{};
    };
    table.set_view(std::move(view));
    table.ask_fit(FitLeaves{{leaf(2)}});  // 2024's amt, fitted with 2025's
    const FitRequest request = *table.take_fit_request();
    ASSERT_EQ(request.columns.size(), 1u);
    // The formatted text the cell shows, inset by the text renderer's 8 on both sides.
    const auto& entries = request.columns[0].entries;
    EXPECT_NE(std::find(entries.begin(), entries.end(), FitEntry{"25.0%", 400, 13.0f, 18.0f, 16.0f}), entries.end());
}

// Bars in a pivot measure scale by the range kept in the parent's pivot cell of the measure
// registered as that range's target.
TEST_F(FitRequests, PivotMeasureCellsReadTheirParentsPivotExtents) {
    struct ShowsExtent final : CellRenderer {
        void paint(const CellPaint& cell, const Rect& r, PaintOps& ops) const override {
            const TableValue most = cell.extent(false, cell.tree.parent(cell.node));
            ops.push_text_high_flags(0, "max " + table_value_text(most), r, 1, {});
        }
    };
    constexpr std::uint16_t kShowsExtent = 9;
    TableColumns columns = testing_header::pivot_columns();
    columns.measures[0].cell_kind = kShowsExtent;
    columns.measures[1].hidden = true;
    TableView view{testing_header::group_rows(3), std::move(columns)};
    view.pivot_cell_value = [](NodeId node, std::size_t path, std::size_t measure) {
        return node != kRootNode && measure == 1 ? TableValue::real(10.0 + static_cast<double>(path)) : TableValue{};
    };
    view.pivot_extents = {ChildExtent{1, false, 0}};
    table.set_view(std::move(view));
    table.set_cell_renderer(kShowsExtent, std::make_shared<ShowsExtent>());
    table.ask_fit(FitAll{});
    const FitRequest request = *table.take_fit_request();
    std::vector<std::string> shown;
    for (const FitColumn& column : request.columns) {
        for (const FitEntry& entry : column.entries) {
            if (entry.text.starts_with("max ")) shown.push_back(entry.text);
        }
    }
    // The groups' own parent is the root, which holds no range; the leaves under 2025 read 11.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "max 11"), shown.end());
}

TEST(FitRequestsWithoutView, DropTheAsks) {
    Table table;
    table.ask_fit(FitAll{});
    EXPECT_FALSE(table.take_fit_request());
    table.set_view(TableView{nullptr, testing_header::columns_of({"a"})});
    const auto request = table.take_fit_request();
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->columns.empty());  // the earlier ask went with the call that dropped it
}

}  // namespace
}  // namespace velmar::table
