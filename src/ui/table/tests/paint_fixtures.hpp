/*
 * Generates trades, groups them into a TreeRows and pairs that with matching column settings to
 * give a table ready to lay out. The rows and the settings are built by separate functions and
 * meet by position, so both must list the same six columns in the same order. The extents refer to
 * columns by the same positions. A change to the column list therefore has to be made in
 * trade_rows, in its extents and in trade_columns together.
 */
#pragma once
// A grouped book of trades for the paint tests, the golden images and the paint benchmark:
// regions and desks as groups, a text column, a diverging P&L bar, a notional bar, and the
// hidden extent columns the bars scale by. Rows are generated, the same for the same count.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/table/table.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::table::testing_paint {

struct Trade {
    std::string region;
    std::string desk;
    std::string book;
    double pnl = 0.0;
    std::int64_t notional = 0;
};

inline constexpr const char* kRegions[] = {"Americas", "Asia", "Europe"};
inline constexpr const char* kDesks[] = {"Credit", "Equities", "Rates"};

// The same count gives the same trades, and a larger count begins with the trades of a smaller
// one, since the seed is fixed and a trade takes four draws: region, desk, pnl, notional. Adding
// or reordering a draw changes the values that follow, and with them whatever is compared against
// a stored picture.
inline std::shared_ptr<TreeRows<Trade>> trade_rows(std::size_t count) {
    using Row = Trade;
    auto tree = std::make_shared<TreeRows<Row>>(
        std::vector<Grouping<Row>>{{"Region", [](const Row& row) { return TableValue::text(row.region); }},
                                   {"Desk", [](const Row& row) { return TableValue::text(row.desk); }}},
        std::vector<TableColumn<Row>>{
            {"book", [](const Row& row) { return std::optional{TableValue::text(row.book)}; }},
            {"pnl", [](const Row& row) { return std::optional{TableValue::real(row.pnl)}; }, TotalKind::kSum},
            {"notional", [](const Row& row) { return std::optional{TableValue::integer(row.notional)}; }, TotalKind::kSum},
            {"pnl#max", [](const Row&) { return std::optional<TableValue>{}; }},
            {"pnl#min", [](const Row&) { return std::optional<TableValue>{}; }},
            {"notional#max", [](const Row&) { return std::optional<TableValue>{}; }}});
    tree->set_ordered_groups(true);
    std::uint64_t seed = 12345;
    const auto next = [&seed] {
        // Unsigned arithmetic wraps, which the generator relies on. The shift drops the low bits,
        // which repeat with short periods in a generator of this kind.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 33;
    };
    std::vector<Trade> trades;
    trades.reserve(count);
    for (std::size_t row = 0; row < count; ++row) {
        Trade trade;
        trade.region = kRegions[next() % 3];
        trade.desk = kDesks[next() % 3];
        trade.book = "B-" + std::to_string(1000 + row);
        // The draw is made signed before 800 is taken off, as an unsigned difference would wrap
        // for draws below 800. Draws of 0 to 2000 become -200.0 to 300.0 in steps of 0.25, so bars
        // go both ways.
        trade.pnl = static_cast<double>(static_cast<std::int64_t>(next() % 2001) - 800) / 4.0;
        trade.notional = static_cast<std::int64_t>(next() % 900 + 100) * 1000;
        trades.push_back(std::move(trade));
    }
    tree->insert_rows(trades);
    // The members are the column to fill, whether it takes the minimum, and the column measured:
    // column 3 gets the maximum of pnl (column 1), column 4 its minimum, column 5 the maximum of
    // notional.
    tree->add_child_extent({3, false, 1});
    tree->add_child_extent({4, true, 1});
    tree->add_child_extent({5, false, 2});
    tree->recompute_totals();
    return tree;
}

inline TableColumns trade_columns() {
    TableColumns columns;
    columns.groupings = {"Region", "Desk"};
    columns.columns = {ColumnInfo{"book", 110.0f}, ColumnInfo{"pnl", 150.0f, false, 3}, ColumnInfo{"notional", 150.0f, false, 2},
                       ColumnInfo{"pnl#max", 110.0f, true}, ColumnInfo{"pnl#min", 110.0f, true},
                       ColumnInfo{"notional#max", 110.0f, true}};
    columns.columns[1].format = parse_number_format("DP2");
    columns.columns[2].style.kind = "Bar";
    columns.columns[2].style.colour = "Amber";
    return columns;
}

inline Table trade_table(std::size_t count, RectF rect) {
    Table table;
    table.rect = rect;
    table.set_view(TableView{trade_rows(count), trade_columns()});
    return table;
}

}  // namespace velmar::table::testing_paint
