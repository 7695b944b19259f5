#pragma once
// The live state of one table that outlives any build of its rows: collapsed groups, selection,
// cell range, the user's column widths and orders, the pivot order and widths. Rows are named by
// paths only. Two revisions and a toggle log let the layout patch its visible-row index with the
// collapses made since it last looked instead of rebuilding it.
//
//   TableState state = TableState::empty();
//   state.toggle(path);                      // collapse revision +1, one log entry
//   if (auto log = state.take_armed_list())  // exactly the changes since the previous take
//       ...patch...;
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/table_model/paths.hpp"

namespace velmar::table {

struct ToggleEntry {
    std::string path;
    bool collapsed = false;  // the change collapsed the path
    friend bool operator==(const ToggleEntry&, const ToggleEntry&) = default;
};

// Anchor stays where the range started; the focus follows the pointer.
struct CellRange {
    std::string anchor_row;
    std::string anchor_column;
    std::string focus_row;
    std::string focus_column;
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

using WidthMap = TextMap<float>;
using OrderMap = TextMap<std::vector<std::string>>;

class TableState {
public:
    TableState(PathSet collapsed, std::optional<std::string> selected, WidthMap column_widths, OrderMap column_order,
               std::optional<std::vector<std::string>> pivot_order);
    static TableState empty();
    TableState with_pivot_widths(WidthMap pivot_widths) &&;  // restore path; no revision change

    // --- Collapse ------------------------------------------------------------------------
    bool is_expanded(std::string_view path) const { return !collapsed_->contains(path); }
    void set_expanded(std::string_view path, bool expanded);  // no-op when already so
    bool toggle(std::string_view path);                        // true when now expanded
    // The collapsed set as it is now; later changes copy it rather than change this snapshot.
    std::shared_ptr<const PathSet> collapsed() const { return collapsed_; }
    // The log when it is a complete account of the collapse changes since the last take,
    // else nothing; either way the log is emptied and armed again.
    std::optional<std::vector<ToggleEntry>> take_armed_list();

    // --- Selection and range -----------------------------------------------------------
    const std::optional<std::string>& selected() const { return selected_; }
    void set_selection(std::optional<std::string> selected);  // clears the cell range
    const std::optional<CellRange>& cell_range() const { return cell_range_; }
    // The cell becomes the anchor and the end of the cell range; the selected row is cleared.
    void select_cell(std::string_view row_path, std::string_view column_key);
    // Moves the range's end to the cell; with no range, selects the cell.
    void extend_cell_selection(std::string_view row_path, std::string_view column_key);

    // --- Columns -------------------------------------------------------------------------
    std::optional<float> column_width(std::string_view key) const;
    std::optional<float> pivot_width(std::string_view key) const;
    std::optional<std::vector<std::string>> order_of(std::string_view group_label) const;
    const WidthMap& column_widths() const { return column_widths_; }
    const OrderMap& column_order() const { return column_order_; }
    const WidthMap& pivot_widths() const { return pivot_widths_; }
    const std::optional<std::vector<std::string>>& pivot_order() const { return pivot_order_; }
    void set_column_width(std::string_view key, float width);
    void clear_column_width(std::string_view key);  // revision +1 only when a width was stored
    void set_pivot_width(std::string_view measure_key, float width);
    void set_order(std::string_view group_label, std::vector<std::string> child_keys);
    void set_pivot_order(std::optional<std::vector<std::string>> order);

    // A moved row: rewrites the collapsed paths, the selection and the range rows at or under
    // `old_path`. Not logged entry by entry, so the next take_armed_list gives nothing.
    void rename_path(std::string_view old_path, std::string_view new_path);

    std::uint64_t revision() const { return revision_; }
    std::uint64_t collapse_revision() const { return collapse_revision_; }

private:
    PathSet& own_collapsed();  // copy on write
    void log_collapse(std::string_view path, bool collapsed);

    std::vector<ToggleEntry> toggle_log_;
    std::optional<std::string> selected_;
    std::optional<CellRange> cell_range_;
    std::optional<std::vector<std::string>> pivot_order_;
    std::shared_ptr<PathSet> collapsed_;
    WidthMap column_widths_;
    OrderMap column_order_;
    WidthMap pivot_widths_;
    std::uint64_t revision_ = 0;
    std::uint64_t collapse_revision_ = 0;
    bool armed_ = true;
};

}  // namespace velmar::table
