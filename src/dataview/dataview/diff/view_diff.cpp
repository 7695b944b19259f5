/*
 * Compares two answers by merging sorted sequences, first rows and then cells. DiffWalk pairs
 * sibling groups by label, compare_row pairs the cells of one row by key, and numbers_differ
 * decides whether two numbers look different at the column's decimals. Both merges run in
 * ascending key order, which lets results go straight to the end of the ordered maps. Labels and
 * cells are borrowed from the two answers during the walk, so both must stay alive and unchanged
 * until compute returns; the finished diff holds its own copies.
 */
#include "dataview/dataview/diff/view_diff.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/decimal.hpp"

namespace velmar::dataview {
namespace {

constexpr std::uint8_t kDefaultDecimals = 2;
// Bounds the index into kPowersOfTen, which has one entry more so that 15 itself is valid.
constexpr std::uint8_t kDecimalsCap = 15;
constexpr unsigned kFormatValueLimit = 9;

constexpr std::array<double, kDecimalsCap + 1> kPowersOfTen{
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Comparing the fraction avoids adding 0.5 before the floor, which would lift
// 0.49999999999999994 to 1.
double round_half_up(double scaled) {
    const double floor = std::floor(scaled);
    return scaled - floor >= 0.5 ? floor + 1.0 : floor;
}

// One cell of an answer, borrowed from it for the length of one compute.
struct IndexedCell {
    std::string_view column;
    // No value marks a plain cell, which is distinct from a pivot cell whose key is empty.
    std::optional<std::string_view> pivot;
    CellView value;
};

// Must order cells exactly as CellKey compares: by column, then plain before pivot, then by pivot
// key. The merge in compare_row and the end hint in record both rely on it.
bool key_less(const IndexedCell& a, const IndexedCell& b) {
    if (a.column != b.column) return a.column < b.column;
    if (a.pivot.has_value() != b.pivot.has_value()) return !a.pivot.has_value();
    return a.pivot.has_value() && *a.pivot < *b.pivot;
}

// The cells of a node in key order, borrowed from the answer for the length of one compute.
std::vector<IndexedCell> index_cells(const std::optional<RowRef>& node) {
    std::vector<IndexedCell> cells;
    // A missing node yields no cells, so compare_row sees all cells of the other side as
    // one-sided.
    if (!node) return cells;
    cells.reserve(node->cells().size());
    for (const auto [column, value] : node->cells()) cells.push_back({column, std::nullopt, value});
    // Only rows with pivot cells are sorted. For the others, cells() itself has to yield ascending
    // column ids, or the merge would pair cells wrongly.
    if (!node->pivot_cells().empty()) {
        for (const auto [pivot, measures] : node->pivot_cells()) {
            for (const auto [column, value] : measures) cells.push_back({column, pivot, value});
        }
        std::sort(cells.begin(), cells.end(), key_less);
    }
    return cells;
}

// Siblings that share a label are one row path: the later node (in pre-order) gives the cells,
// and the children of all of them make up the paths below it.
struct PathGroup {
    std::string_view label;
    std::optional<RowRef> node;
    std::vector<RowRef> children;
};

// For siblings A1, B, A2, where both A nodes share a label, the result is group A with the cells
// of A2 and the children of A1 followed by those of A2, then group B.
std::vector<PathGroup> group_by_label(const std::vector<RowRef>& siblings) {
    struct Labelled {
        std::string_view label;  // read once, not at every comparison
        RowRef node;
    };
    std::vector<Labelled> sorted;
    sorted.reserve(siblings.size());
    for (const RowRef node : siblings) sorted.push_back({node.label(), node});
    // Stability keeps equal labels in sibling order, and that decides which node counts as the
    // later one.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Labelled& a, const Labelled& b) { return a.label < b.label; });
    std::vector<PathGroup> groups;
    groups.reserve(sorted.size());
    for (const auto& [label, node] : sorted) {
        if (groups.empty() || groups.back().label != label) {
            groups.push_back(PathGroup{label, node, {}});
        } else {
            groups.back().node = node;
        }
        for (const RowRef child : node.children()) groups.back().children.push_back(child);
    }
    return groups;
}

std::vector<RowRef> pointers_to(const Rows& nodes) { return {nodes.begin(), nodes.end()}; }

// The measure id of a pivot cell is looked up in its own map, since the same id may also name a
// plain column with another format.
std::uint8_t decimals_for(const IndexedCell& key, const DisplayPrecision& options) {
    const auto& map = key.pivot ? options.pivot_precision : options.column_precision;
    const auto found = map.find(key.column);
    return found != map.end() ? found->second : options.default_precision;
}

bool cells_equal(const CellView& before, const CellView& after, std::uint8_t decimals) {
    const double* left = std::get_if<double>(&before);
    const double* right = std::get_if<double>(&after);
    if (left != nullptr && right != nullptr) return !numbers_differ(*left, *right, decimals);
    if (left == nullptr && right == nullptr) return std::get<std::string_view>(before) == std::get<std::string_view>(after);
    // A number and a text never count as equal, even if they would look the same on screen.
    return false;
}

std::optional<double> finite(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// The kind is that of the row, not of the cell. In an added row a value of 5 gives +5, in a
// removed row -5, and in a changed row 2 to 3.5 gives 1.5. A cell present on just one side of a
// changed row gets no delta, nor does any text.
std::optional<double> delta_of(ChangeKind kind, const CellView* before, const CellView* after) {
    const double* left = before != nullptr ? std::get_if<double>(before) : nullptr;
    const double* right = after != nullptr ? std::get_if<double>(after) : nullptr;
    switch (kind) {
        case ChangeKind::kChanged:
            // The difference of two finite numbers can still overflow, so it passes through finite
            // too.
            if (left != nullptr && right != nullptr) return finite(*right - *left);
            return std::nullopt;
        case ChangeKind::kAdded:
            return right != nullptr ? finite(*right) : std::nullopt;
        case ChangeKind::kRemoved:
            return left != nullptr ? finite(-*left) : std::nullopt;
    }
    return std::nullopt;
}

void record(std::map<CellKey, CellChange>& cells, ChangeKind kind, const IndexedCell& key,
            const CellView* before, const CellView* after) {
    CellChange change;
    change.delta = delta_of(kind, before, after);
    if (before != nullptr) change.before = to_value(*before);
    if (after != nullptr) change.after = to_value(*after);
    CellKey cell_key{std::string(key.column),
                     key.pivot ? std::optional<std::string>(*key.pivot) : std::nullopt};
    // Keys arrive in ascending order, which makes the end the right hint and spares a search. If a
    // key came twice, the first entry would stay.
    cells.emplace_hint(cells.end(), std::move(cell_key), std::move(change));
}

// The cell changes of one row: a merge of both sides' cells in key order.
RowChange compare_row(ChangeKind kind, const std::vector<IndexedCell>& before,
                      const std::vector<IndexedCell>& after, const DisplayPrecision& options) {
    RowChange row;
    row.kind = kind;
    std::size_t left = 0;
    std::size_t right = 0;
    while (left < before.size() || right < after.size()) {
        const IndexedCell* old_cell = nullptr;
        const IndexedCell* new_cell = nullptr;
        // Each step takes the smaller key alone, or both when neither is smaller. Before {a, b}
        // against after {b, c} yields a one-sided, b paired and c one-sided. The range checks come
        // first because key_less reads both positions.
        if (right >= after.size() || (left < before.size() && key_less(before[left], after[right]))) {
            old_cell = &before[left++];
        } else if (left >= before.size() || key_less(after[right], before[left])) {
            new_cell = &after[right++];
        } else {
            old_cell = &before[left++];
            new_cell = &after[right++];
        }
        const IndexedCell& key = old_cell != nullptr ? *old_cell : *new_cell;
        const CellView* old_value = old_cell != nullptr ? &old_cell->value : nullptr;
        const CellView* new_value = new_cell != nullptr ? &new_cell->value : nullptr;
        // Only pairs that look the same are dropped; a one-sided cell is recorded whatever its
        // value.
        if (kind == ChangeKind::kChanged && old_value != nullptr && new_value != nullptr &&
            cells_equal(*old_value, *new_value, decimals_for(key, options))) {
            continue;
        }
        record(row.cells, kind, key, old_value, new_value);
    }
    return row;
}

// Walks the paths under `path` of both answers in ascending order (a path before the paths
// below it), so that every row lands at the end of the ordered result.
class DiffWalk {
public:
    DiffWalk(const DisplayPrecision& options, ViewDiff& diff) : options_(options), diff_(diff) {}

    void walk(const std::vector<RowRef>& before, const std::vector<RowRef>& after) {
        const std::vector<PathGroup> old_groups = group_by_label(before);
        const std::vector<PathGroup> new_groups = group_by_label(after);
        // Stands in for the children of an absent group, so everything below an added or removed
        // row is reported as added or removed as well. It is a named object so that the choice
        // between the two lists below needs no copy.
        static const std::vector<RowRef> kNone;
        std::size_t left = 0;
        std::size_t right = 0;
        while (left < old_groups.size() || right < new_groups.size()) {
            const PathGroup* old_group = nullptr;
            const PathGroup* new_group = nullptr;
            // The same merge as in compare_row, here over group labels, which are unique on each
            // side after grouping.
            if (right >= new_groups.size() ||
                (left < old_groups.size() && old_groups[left].label < new_groups[right].label)) {
                old_group = &old_groups[left++];
            } else if (left >= old_groups.size() || new_groups[right].label < old_groups[left].label) {
                new_group = &new_groups[right++];
            } else {
                old_group = &old_groups[left++];
                new_group = &new_groups[right++];
            }
            const ChangeKind kind = old_group == nullptr   ? ChangeKind::kAdded
                                    : new_group == nullptr ? ChangeKind::kRemoved
                                                           : ChangeKind::kChanged;
            path_.emplace_back(old_group != nullptr ? old_group->label : new_group->label);
            RowChange change = compare_row(kind, index_cells(old_group ? old_group->node : std::nullopt),
                                           index_cells(new_group ? new_group->node : std::nullopt), options_);
            // An added or removed row is kept even without cells, because its appearance is itself
            // the change.
            if (kind != ChangeKind::kChanged || !change.cells.empty()) {
                // Must come before the descent: {"A"} sorts ahead of {"A", "B"}, so storing the
                // parent later would make the end hint wrong. The path is copied, since path_ goes
                // on changing.
                diff_.rows.emplace_hint(diff_.rows.end(), path_, std::move(change));
            }
            // Descends even if this row was left out, because children can change under a parent
            // that looks the same.
            walk(old_group ? old_group->children : kNone, new_group ? new_group->children : kNone);
            path_.pop_back();
        }
    }

private:
    const DisplayPrecision& options_;
    ViewDiff& diff_;
    // Shared by all levels of the recursion; each step pushes one label and pops it again, so it
    // always names the row at hand.
    RowPath path_;
};

}  // namespace

std::uint8_t format_precision(const std::optional<std::string>& format) {
    if (!format || format->size() < 3) return kDefaultDecimals;
    const std::optional<unsigned> digits = parse_decimal<unsigned>(std::string_view(*format).substr(2));
    if (!digits || *digits > kFormatValueLimit) return kDefaultDecimals;
    const unsigned value = *digits;
    const std::string_view prefix = std::string_view(*format).substr(0, 2);
    if (prefix == "DP") return static_cast<std::uint8_t>(value);
    // A percent is shown times 100, while the diff compares raw values: "PC1" shows 0.123 as
    // 12.3%, which is 3 decimals of the raw number. The largest result is 11, below the cap of 15.
    if (prefix == "PC") return static_cast<std::uint8_t>(value + 2);
    return kDefaultDecimals;
}

std::uint8_t field_precision(const FieldSpec& field) { return format_precision(field.format); }

DisplayPrecision display_precision(const DataViewSpec& spec) {
    DisplayPrecision options;
    for (const FieldSpec& field : spec.columns) {
        // Assigning rather than inserting is what lets the later of two fields with one id win.
        options.column_precision.insert_or_assign(field.id, field_precision(field));
    }
    for (const FieldSpec& field : spec.pivot_columns) {
        options.pivot_precision.insert_or_assign(field.id, field_precision(field));
    }
    return options;
}

bool numbers_differ(double before, double after, std::uint8_t decimals) {
    // Settles equal infinities and two NaNs as unchanged. It must precede the next test, which
    // would report them as different.
    if (before == after || (std::isnan(before) && std::isnan(after))) return false;
    if (!std::isfinite(before) || !std::isfinite(after)) return true;
    const double scale = kPowersOfTen[std::min(decimals, kDecimalsCap)];
    const double left = before * scale;
    const double right = after * scale;
    // Scaling can overflow, as with 1e308 at 2 decimals. Such values cannot be rounded, and as
    // they are known to be unequal they count as different.
    if (!std::isfinite(left) || !std::isfinite(right)) return true;
    // At 1 decimal, 1.25 and 1.24 become 13 and 12 and differ; at 2 decimals, 1.004 and 0.996 both
    // become 100 and do not.
    return round_half_up(left) != round_half_up(right);
}

ViewDiff ViewDiff::compute(const ViewData& previous, const ViewData& current,
                           const DisplayPrecision& options) {
    ViewDiff diff;
    diff.shape_changed = previous.is_pivot() != current.is_pivot();
    // The rows are compared even if the shape changed; the flag is only reported alongside them.
    DiffWalk(options, diff).walk(pointers_to(previous.rows()), pointers_to(current.rows()));
    return diff;
}

// One specification supplies the decimals for both answers, so old and new values are rounded
// alike.
ViewDiff ViewDiff::between(const ViewData& previous, const ViewData& current,
                           const DataViewSpec& spec) {
    return compute(previous, current, display_precision(spec));
}

}  // namespace velmar::dataview
