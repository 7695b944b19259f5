/*
 * Keeps what the user did to a table and counts the changes in two revisions: the collapse
 * revision moves only with the collapsed set, the general one with selection and column changes
 * too. Toggles are also logged, and take_armed_list hands the log over unless a rename has made it
 * incomplete. The collapsed set is shared with the snapshots given out, so it is copied before a
 * write while one is held.
 */
#include "ui/table_model/table_state.hpp"

#include <atomic>

namespace velmar::table {
namespace {

// Each state starts 2^32 past the previous one, so a revision remembered from one state never
// matches another's.
constexpr std::uint64_t kRevisionStride = std::uint64_t{1} << 32;
// Relaxed order is enough because only the fetched values must differ; no other data is published
// through this counter. Starting at 1 means that no state begins at 0, the value an unused index
// slot holds.
std::atomic<std::uint64_t> next_revision{1};

// The path itself or one below it, and what it becomes under the new prefix.
std::optional<std::string> renamed(std::string_view path, std::string_view old_path, std::string_view new_path) {
    if (path == old_path) return std::string{new_path};
    // The separator test keeps siblings apart: for the old path "a", the path "ab" is left alone,
    // while "a", separator, "b" is renamed. The size test comes first so that the index is in
    // range.
    if (path.size() > old_path.size() && path.starts_with(old_path) && path[old_path.size()] == kPathSeparator) {
        std::string result{new_path};
        // The kept tail begins with the separator, so it joins the new prefix directly.
        result.append(path.substr(old_path.size()));
        return result;
    }
    return std::nullopt;
}

void rename_in_place(std::string& path, std::string_view old_path, std::string_view new_path) {
    if (auto result = renamed(path, old_path, new_path)) path = std::move(*result);
}

}  // namespace

// The collapse revision is copied from revision_, which relies on revision_ being declared before
// it, since members are initialised in declaration order.
TableState::TableState(PathSet collapsed, std::optional<std::string> selected, WidthMap column_widths,
                       OrderMap column_order, std::optional<std::vector<std::string>> pivot_order)
    : selected_(std::move(selected)),
      pivot_order_(std::move(pivot_order)),
      collapsed_(std::make_shared<PathSet>(std::move(collapsed))),
      column_widths_(std::move(column_widths)),
      column_order_(std::move(column_order)),
      revision_(next_revision.fetch_add(kRevisionStride, std::memory_order_relaxed)),
      collapse_revision_(revision_) {}

TableState TableState::empty() { return TableState({}, std::nullopt, {}, {}, std::nullopt); }

TableState TableState::with_pivot_widths(WidthMap pivot_widths) && {
    pivot_widths_ = std::move(pivot_widths);
    return std::move(*this);
}

// Call this before taking an iterator into the set: when the set is shared, the member is switched
// to a copy and an earlier iterator would belong to the old one.
PathSet& TableState::own_collapsed() {
    if (collapsed_.use_count() > 1) collapsed_ = std::make_shared<PathSet>(*collapsed_);
    return *collapsed_;
}

void TableState::log_collapse(std::string_view path, bool collapsed) {
    ++revision_;
    ++collapse_revision_;
    toggle_log_.push_back(ToggleEntry{std::string{path}, collapsed});
}

void TableState::set_expanded(std::string_view path, bool expanded) {
    // Besides keeping false changes out of the log, this return ensures that the find below
    // succeeds when expanding; erasing the end iterator would be undefined.
    if (is_expanded(path) == expanded) return;
    PathSet& set = own_collapsed();
    if (expanded) {
        set.erase(set.find(path));
    } else {
        set.emplace(path);
    }
    log_collapse(path, !expanded);
}

bool TableState::toggle(std::string_view path) {
    PathSet& set = own_collapsed();
    const auto found = set.find(path);
    // The set holds collapsed paths, so finding the path means it was collapsed and this call
    // expands it.
    const bool now_expanded = found != set.end();
    if (now_expanded) {
        set.erase(found);
    } else {
        set.emplace(path);
    }
    log_collapse(path, !now_expanded);
    return now_expanded;
}

// An empty list means that nothing was toggled, while no list means that the changes are unknown
// and the caller must read the whole set. Paths collapsed at construction are never logged.
std::optional<std::vector<ToggleEntry>> TableState::take_armed_list() {
    std::optional<std::vector<ToggleEntry>> taken;
    if (armed_) taken = std::move(toggle_log_);
    // Clearing also gives the log a known state after the move, which alone leaves its content
    // unspecified.
    toggle_log_.clear();
    armed_ = true;
    return taken;
}

void TableState::set_selection(std::optional<std::string> selected) {
    ++revision_;
    selected_ = std::move(selected);
    cell_range_.reset();
}

void TableState::select_cell(std::string_view row_path, std::string_view column_key) {
    ++revision_;
    selected_.reset();
    cell_range_ = CellRange{std::string{row_path}, std::string{column_key}, std::string{row_path},
                            std::string{column_key}};
}

void TableState::extend_cell_selection(std::string_view row_path, std::string_view column_key) {
    if (!cell_range_) return select_cell(row_path, column_key);
    // A pointer moving within one cell returns here, so it does not raise the revision.
    if (cell_range_->focus_row == row_path && cell_range_->focus_column == column_key) return;
    cell_range_->focus_row = row_path;
    cell_range_->focus_column = column_key;
    ++revision_;
}

std::optional<float> TableState::column_width(std::string_view key) const {
    if (auto found = column_widths_.find(key); found != column_widths_.end()) return found->second;
    return std::nullopt;
}

std::optional<float> TableState::pivot_width(std::string_view key) const {
    if (auto found = pivot_widths_.find(key); found != pivot_widths_.end()) return found->second;
    return std::nullopt;
}

std::optional<std::vector<std::string>> TableState::order_of(std::string_view group_label) const {
    if (auto found = column_order_.find(group_label); found != column_order_.end()) return found->second;
    return std::nullopt;
}

void TableState::set_column_width(std::string_view key, float width) {
    ++revision_;
    column_widths_.insert_or_assign(std::string{key}, width);
}

void TableState::set_pivot_width(std::string_view measure_key, float width) {
    ++revision_;
    pivot_widths_.insert_or_assign(std::string{measure_key}, width);
}

void TableState::clear_column_width(std::string_view key) {
    if (auto found = column_widths_.find(key); found != column_widths_.end()) {
        column_widths_.erase(found);
        ++revision_;
    }
}

void TableState::set_order(std::string_view group_label, std::vector<std::string> child_keys) {
    ++revision_;
    column_order_.insert_or_assign(std::string{group_label}, std::move(child_keys));
}

void TableState::set_pivot_order(std::optional<std::vector<std::string>> order) {
    ++revision_;
    pivot_order_ = std::move(order);
}

void TableState::rename_path(std::string_view old_path, std::string_view new_path) {
    if (old_path == new_path) return;
    ++revision_;
    ++collapse_revision_;
    // Earlier entries name paths from before the rename. Toggles made after it are logged again,
    // but the next take still withholds them and only then rearms the log.
    toggle_log_.clear();
    armed_ = false;

    // A new set is filled because keys cannot be rewritten in place, and snapshots already given
    // out keep the old paths.
    auto moved = std::make_shared<PathSet>();
    moved->reserve(collapsed_->size());
    for (const std::string& path : *collapsed_) {
        auto result = renamed(path, old_path, new_path);
        moved->insert(result ? std::move(*result) : path);
    }
    collapsed_ = std::move(moved);
    if (selected_) rename_in_place(*selected_, old_path, new_path);
    if (cell_range_) {
        rename_in_place(cell_range_->anchor_row, old_path, new_path);
        rename_in_place(cell_range_->focus_row, old_path, new_path);
    }
}

}  // namespace velmar::table
