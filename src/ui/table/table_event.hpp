#pragma once
// What a table reports to its host pane after a press, a release or a finished gesture. Row
// paths are row keys joined by U+001F; column paths are header path keys.
#include <cstdint>
#include <string>
#include <variant>

namespace velmar::table {

struct RowSelected {
    std::string row;
    friend bool operator==(const RowSelected&, const RowSelected&) = default;
};
struct CellSelected {
    std::string row;
    std::string column;
    friend bool operator==(const CellSelected&, const CellSelected&) = default;
};
struct CellHit {
    std::string row;
    std::int32_t code = 0;
    std::int32_t detail = 0;
    std::uint64_t column = 0;  // the leaf's position among the laid-out columns
    friend bool operator==(const CellHit&, const CellHit&) = default;
};
struct RowMoved {
    std::string row;  // before the move
    std::string new_parent;
    std::uint64_t index = 0;
    friend bool operator==(const RowMoved&, const RowMoved&) = default;
};
struct ColumnMoved {
    std::string column;
    std::uint64_t index = 0;
    friend bool operator==(const ColumnMoved&, const ColumnMoved&) = default;
};
struct ColumnResized {
    std::string column;
    float width = 0.0f;
    friend bool operator==(const ColumnResized&, const ColumnResized&) = default;
};
struct HeaderClicked {
    std::string column;
    friend bool operator==(const HeaderClicked&, const HeaderClicked&) = default;
};
struct RowToggled {
    std::string row;
    bool expanded = false;  // after the toggle
    friend bool operator==(const RowToggled&, const RowToggled&) = default;
};

using TableEvent =
    std::variant<RowSelected, CellSelected, CellHit, RowMoved, ColumnMoved, ColumnResized, HeaderClicked, RowToggled>;

}  // namespace velmar::table
