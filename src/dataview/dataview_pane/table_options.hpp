#pragma once
// The table options the configure dialog's table tab edits; one set for both of a pane's tables.
#include <array>
#include <cstdint>

namespace velmar::dataview_pane {

struct TableOptions {
    std::uint64_t frozen_columns = 0;
    std::uint8_t expansion = 2;  // the tab's expansion choice; 2: none
    bool zebra = false;
    bool row_lines = false;
    bool column_lines = false;
    bool fit_tree_column = false;
    std::array<std::uint8_t, 3> carried{};  // the tab's further options, kept as given
    friend bool operator==(const TableOptions&, const TableOptions&) = default;
};

}  // namespace velmar::dataview_pane
