#include "dataview/dataview/build/tree_build.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "dataview/dataview/build/stage_timing.hpp"
#include "ui/table_model/table_columns.hpp"

namespace velmar::dataview {
namespace {

using table::NodeId;
using table::TableValue;

struct RangeKind {
    const char* word;
    bool minimum;
};
constexpr RangeKind kMaxPositive{"MaxPositive", false};
constexpr RangeKind kMinNegative{"MinNegative", true};

TableValue table_value_of(const CellValue& value) {
    if (const double* number = std::get_if<double>(&value)) return TableValue::real(*number);
    return TableValue::text(std::get<std::string>(value));
}
TableValue table_value_of(const CellView& value) {
    if (const double* number = std::get_if<double>(&value)) return TableValue::real(*number);
    return TableValue::text(std::get<std::string_view>(value));
}

using Placements = std::vector<std::pair<std::string, std::size_t>>;

// Placements sorted by field id, so that a node's cells (a map, also by id) are matched in one
// walk instead of a lookup a column.
Placements by_id(Placements placements) {
    std::sort(placements.begin(), placements.end());
    return placements;
}

// Empties the last placed column, then writes every value the answer names; ids the answer
// lacks leave their cells as they were.
template <class Cells>  // a CellMap or a stored row's CellsRef
void set_cells_from_answer(AnswerTree& tree, NodeId node, const Cells& cells, const Placements& sorted) {
    if (sorted.empty()) return;
    std::size_t last = 0;
    for (const auto& placement : sorted) last = std::max(last, placement.second);
    const std::span<TableValue> row = tree.writable_group_cells(node, last + 1);
    row[last] = TableValue::empty();
    auto cell = cells.begin();
    for (const auto& [id, position] : sorted) {
        int order = -1;  // one three-way comparison a step, not a "<" and then an "=="
        while (cell != cells.end() && (order = std::string_view(cell->first).compare(id)) < 0) ++cell;
        if (cell == cells.end()) break;
        if (order == 0) row[position] = table_value_of(cell->second);
    }
}

// A stored answer names each cell's column by a text number: a column's placements are found
// once by its id and then by that number, so that rows are placed without comparing ids.
class StoredPlacements {
public:
    explicit StoredPlacements(const Placements& sorted) : sorted_(sorted) {
        for (const auto& placement : sorted) last_ = std::max(last_, placement.second);
    }

    void set_cells(AnswerTree& tree, NodeId node, CellsRef cells) {
        if (sorted_.empty()) return;
        const std::span<TableValue> row = tree.writable_group_cells(node, last_ + 1);
        row[last_] = TableValue::empty();
        for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
            const Found& found = find(cell);
            if (found.begin == found.end) continue;
            // Made in its first cell rather than beside it and copied: most ids have one column.
            TableValue& first = row[sorted_[found.begin].second];
            first = table_value_of(cell.value());
            for (std::size_t at = found.begin + 1; at < found.end; ++at) row[sorted_[at].second] = first;
        }
    }

private:
    struct Found {
        std::uint32_t text = 0;  // + 1; 0 is an empty slot
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    const Found& find(CellsRef::iterator cell) {
        const std::uint32_t text = cell.column_text();
        Found& slot = slots_[text % slots_.size()];
        if (slot.text != text + 1) {
            const std::string_view id = (*cell).first;
            const auto first = std::lower_bound(sorted_.begin(), sorted_.end(), id,
                                                [](const auto& placement, std::string_view key) { return placement.first < key; });
            auto last = first;
            while (last != sorted_.end() && last->first == id) ++last;
            slot = {text + 1, static_cast<std::size_t>(first - sorted_.begin()), static_cast<std::size_t>(last - sorted_.begin())};
        }
        return slot;
    }

    const Placements& sorted_;
    std::size_t last_ = 0;
    std::array<Found, 64> slots_{};
};

// Adopts answer nodes in the order they come, depth first, so node numbers are as one insert
// at a time gives them. Siblings with equal labels meet in one group; under a group this
// build has just made they are matched among themselves and made with append_group, which
// leaves the tree's group index alone, and only below a repeated label does a node go
// through insert_group_path.
class Adopter {
public:
    // Groups numbered on from `group` and the answer nodes whose cells they take, side by side
    // in the answer's store from `source` on, for cells placed once the rows are made.
    struct Deferred {
        NodeId group;
        std::uint32_t source;
        std::uint32_t count;
    };

    // With `deferred` the cells are listed there, in the order they would have been placed,
    // instead of placed as the groups are made: a run of groups that take the cells of a run of
    // nodes (most of a large answer) is one entry.
    Adopter(AnswerTree& tree, const Placements& placements, std::vector<Deferred>* deferred = nullptr)
        : tree_(tree), stored_(placements), deferred_(deferred) {}

    void adopt(NodeId parent, RowRange nodes, bool fresh, std::size_t depth) {
        if (nodes.empty()) return;
        if (!fresh) {
            for (const RowRef node : nodes) {
                const TableValue key = TableValue::text(node.label());
                const NodeId child = tree_.insert_group_path(parent, std::span<const TableValue>(&key, 1));
                set_cells(child, node);
                adopt(child, node.children(), false, depth + 1);
            }
            return;
        }
        if (firsts_.size() <= depth) firsts_.resize(depth + 1);
        std::vector<std::uint32_t>& first = firsts_[depth];  // kept while the children are adopted
        match_labels(nodes, first);
        if (adopt_plain_run(parent, nodes, first)) return;
        if (made_.size() <= depth) made_.resize(depth + 1);
        std::vector<NodeId>& made = made_[depth];
        made.resize(nodes.size());
        for (std::size_t at = 0; at < nodes.size(); ++at) {
            const RowRef node = nodes[at];
            const bool repeated = first[at] != at;
            const NodeId child =
                repeated ? made[first[at]] : tree_.append_group(parent, TableValue::text(node.label()));
            made[at] = child;
            set_cells(child, node);
            adopt(child, node.children(), !repeated, depth + 1);
        }
    }

private:
    // Siblings with labels of their own and nothing below them, most of a large answer's nodes,
    // are made as one run of groups; false (nothing made) for any other list.
    bool adopt_plain_run(NodeId parent, RowRange nodes, const std::vector<std::uint32_t>& first) {
        for (std::size_t at = 0; at < nodes.size(); ++at)
            if (first[at] != at || !nodes[at].children().empty()) return false;
        keys_.clear();
        for (const RowRef node : nodes) keys_.push_back(TableValue::text(node.label()));
        const NodeId group = tree_.append_groups(parent, keys_);
        for (std::size_t at = 0; at < nodes.size(); ++at) set_cells(group + static_cast<NodeId>(at), nodes[at]);
        return true;
    }
    void set_cells(NodeId group, RowRef node) {
        if (deferred_) {
            Deferred* last = deferred_->empty() ? nullptr : &deferred_->back();
            if (last && last->group + last->count == group && last->source + last->count == node.index()) {
                ++last->count;
            } else {
                deferred_->push_back(Deferred{group, node.index(), 1});
            }
        } else {
            stored_.set_cells(tree_, group, node.cells());
        }
    }
    // first[i]: the position of the first sibling labelled as sibling i.
    void match_labels(RowRange nodes, std::vector<std::uint32_t>& first) {
        first.resize(nodes.size());
        std::size_t capacity = 16;
        while (capacity < nodes.size() * 2) capacity <<= 1;
        slots_.assign(capacity, 0);  // position + 1; 0 is free
        const std::size_t mask = capacity - 1;
        for (std::size_t at = 0; at < nodes.size(); ++at) {
            const std::uint32_t label = nodes[at].label_text();  // equal numbers, equal labels
            std::size_t slot = (label * 0x9E3779B1u) & mask;
            for (;; slot = (slot + 1) & mask) {
                if (slots_[slot] == 0) {
                    slots_[slot] = static_cast<std::uint32_t>(at + 1);
                    first[at] = static_cast<std::uint32_t>(at);
                    break;
                }
                if (nodes[slots_[slot] - 1].label_text() == label) {
                    first[at] = slots_[slot] - 1;
                    break;
                }
            }
        }
    }

    AnswerTree& tree_;
    StoredPlacements stored_;
    std::vector<std::uint32_t> slots_;
    std::vector<TableValue> keys_;  // a plain run's labels
    // By depth; a deque, so that growing it for a deeper level leaves the lists of the levels
    // above (still being walked) where they are.
    std::deque<std::vector<std::uint32_t>> firsts_;
    std::deque<std::vector<NodeId>> made_;
    std::vector<Deferred>* deferred_;
};

// From this many answer nodes the rows are made first and their cells placed after, by two
// threads that each take the groups of one half of the node numbers: the cells are most of the
// work of a large build, and a group's cells are written by one thread in the listed order.
constexpr std::size_t kSideBySideCells = 100'000;

void place_deferred(AnswerTree& tree, const RowStore& store, const Placements& placements,
                    std::span<const Adopter::Deferred> deferred) {
    // The cells are as wide as they will be before the threads start, so that neither widens
    // (moves) them under the other: each then only writes its own groups' cells.
    std::size_t width = 0;
    for (const auto& placement : placements) width = std::max(width, placement.second + 1);
    tree.writable_group_cells(table::kRootNode, width);
    const auto place = [&](NodeId from, NodeId to) {
        StoredPlacements stored(placements);
        for (const Adopter::Deferred& run : deferred) {
            const NodeId begin = std::max(run.group, from);
            const auto end = static_cast<NodeId>(std::min<std::uint64_t>(std::uint64_t{run.group} + run.count, to));
            for (NodeId group = begin; group < end; ++group)
                stored.set_cells(tree, group, RowRef(&store, run.source + (group - run.group)).cells());
        }
    };
    const auto split = static_cast<NodeId>(tree.node_count() / 2);
    std::exception_ptr failed;
    {
        std::optional<std::jthread> helper;  // joined as the scope ends
        try {
            helper.emplace([&] {
                try {
                    place(split, std::numeric_limits<NodeId>::max());
                } catch (...) {
                    failed = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            place(split, std::numeric_limits<NodeId>::max());  // no thread to be had: placed here
        }
        place(0, split);
    }
    if (failed) std::rethrow_exception(failed);
}

}  // namespace

std::vector<table::TableColumn<AnswerRow>> arena_columns(const std::vector<ViewColumn>& columns) {
    std::vector<table::TableColumn<AnswerRow>> out;
    out.reserve(columns.size());
    for (const ViewColumn& column : columns) out.push_back({column.key, nullptr, column.total, false});
    return out;
}

table::TotalKind total_kind_of(const std::optional<AggregationType>& aggregation) {
    using Known = AggregationWords::Known;
    if (!aggregation || !aggregation->known()) return table::TotalKind::kNone;
    switch (*aggregation->known()) {
        case Known::kSum:
        case Known::kSumAbs: return table::TotalKind::kSum;
        case Known::kCount: return table::TotalKind::kCount;
        case Known::kAvg: return table::TotalKind::kMean;
        case Known::kMin: return table::TotalKind::kMin;
        case Known::kMax: return table::TotalKind::kMax;
        case Known::kConcat:
        case Known::kDistinct: return table::TotalKind::kDistinct;
        default: return table::TotalKind::kNone;
    }
}

ViewColumn column_from_field(const FieldSpec& field) {
    ViewColumn column;
    column.key = field.id;
    column.label = field.name ? *field.name : field.id;
    column.extra_text = field.description.value_or("");
    column.hidden = field.hidden;
    column.format = field.format;
    column.total = total_kind_of(field.aggregation_type);
    column.cell_type = field.cell_type;
    return column;
}

FieldColumns columns_for_fields(const std::vector<FieldSpec>& fields) {
    static const table::BarMap bars = table::bar_map();
    FieldColumns out;
    for (const FieldSpec& field : fields) {
        ViewColumn column = column_from_field(field);
        const std::size_t position = out.columns.size();
        out.placements.emplace_back(field.id, position);
        std::vector<RangeKind> ranges;
        const std::string_view word =
            field.cell_type && field.cell_type->type ? std::string_view(*field.cell_type->type) : "";
        if (const table::BarEntry* bar = table::bar_map_find(bars, word)) {
            column.cell_kind = bar->renderer;
            for (const std::uint8_t extent : bar->extents) ranges.push_back(extent == 0 ? kMaxPositive : kMinNegative);
        }
        const std::string label = column.label;
        out.columns.push_back(std::move(column));
        for (const RangeKind& range : ranges) {
            ViewColumn extent;
            extent.key = label + "#" + range.word;
            extent.label = extent.key;
            extent.hidden = true;
            extent.range = true;
            out.extents.push_back({out.columns.size(), range.minimum, position});
            out.columns.push_back(std::move(extent));
        }
    }
    return out;
}

// Answer trees hold groups only, and the arena knows only the columns it was built with, so the
// cells are read from the group's stored list.
TableValue TableData::cell(NodeId node, std::size_t column) const {
    const auto cells = tree.group_cells(node);
    return column < cells.size() ? cells[column] : TableValue{};
}

TableValue TableData::pivot_cell_value(NodeId node, std::size_t path, std::size_t measure) const {
    if (node >= pivot_cells.size() || measure >= measures.size()) return TableValue{};
    const std::vector<TableValue>& cells = pivot_cells[node];
    const std::size_t at = measure + path * measures.size();
    return at < cells.size() ? cells[at] : TableValue{};
}

void TableData::set_pivot_cell(NodeId node, std::size_t path, std::size_t measure, TableValue value) {
    // Pivot cells belong to groups: a data row shows its own values, never a spread of them.
    if (measure >= measures.size() || !tree.is_group(node)) return;
    if (node >= pivot_cells.size()) pivot_cells.resize(node + 1);
    std::vector<TableValue>& cells = pivot_cells[node];
    const std::size_t at = measure + path * measures.size();
    if (at >= cells.size()) cells.resize(at + 1);
    cells[at] = std::move(value);
}

void TableData::recompute_pivot_extents() {
    if (pivot_extents.empty()) return;
    for (NodeId node = 0; node < tree.node_count(); ++node) {
        for (std::size_t path = 0; path < pivot_paths.size(); ++path) {
            for (const table::ChildExtent& extent : pivot_extents) {
                double range = 0.0;
                for (const NodeId child : tree.children(node)) {
                    const TableValue value = pivot_cell_value(child, path, extent.source);
                    if (!value.is_number()) continue;
                    const double number = value.kind() == TableValue::Kind::kInt
                                              ? static_cast<double>(value.as_int())
                                              : value.as_float();
                    if (std::isnan(number)) continue;
                    range = extent.minimum ? std::min(range, number) : std::max(range, number);
                }
                set_pivot_cell(node, path, extent.target, TableValue::real(range));
            }
        }
    }
}

std::uint64_t TableData::leaf_count(NodeId node) const {
    std::uint64_t count = 0;
    if (node == table::kRootNode) {
        // Every node of the arena hangs below the root: the whole tree's rows are counted in one
        // pass over the nodes in order, not by a walk that stacks a million of them.
        for (NodeId at = 1; at < tree.node_count(); ++at) count += tree.children(at).empty() ? 1 : 0;
        return count;
    }
    std::vector<NodeId> stack{node};
    while (!stack.empty()) {
        const NodeId at = stack.back();
        stack.pop_back();
        const auto children = tree.children(at);
        if (children.empty()) {
            if (at != table::kRootNode) ++count;
            continue;
        }
        stack.insert(stack.end(), children.begin(), children.end());
    }
    return count;
}

std::optional<NodeId> add_totals(TableData& data, const DataViewSpec& spec, const TreeAnswer& answer) {
    if (!answer.totals) return std::nullopt;
    const FieldColumns columns = columns_for_fields(spec.columns);
    const TableValue key = TableValue::text("Total");
    const NodeId node = data.tree.insert_group_path(table::kRootNode, std::span<const TableValue>(&key, 1));
    set_cells_from_answer(data.tree, node, *answer.totals, by_id(columns.placements));
    return node;
}

TableData tree_build(const DataViewSpec& spec, const TreeAnswer& answer, bool with_totals) {
    FieldColumns columns = columns_for_fields(spec.columns);
    TableData data{AnswerTree({}, arena_columns(columns.columns)), std::move(columns.columns), {}};
    for (const FieldSpec& grouping : spec.row_groupings) data.row_groupings.push_back(column_from_field(grouping));
    for (const table::ChildExtent& extent : columns.extents) data.tree.add_child_extent(extent);
    timed_step("build.tree.adopt", [&] {
        // An answer's store holds its rows' nodes: the room to make is its count, read without a
        // walk of a million nodes (a store with more only makes the room larger).
        data.tree.reserve_groups(answer.rows.store().nodes.size() + 1);  // the totals row
        const Placements placements = by_id(columns.placements);
        const RowStore& store = answer.rows.store();
        if (store.nodes.size() < kSideBySideCells || placements.empty()) {
            Adopter(data.tree, placements).adopt(table::kRootNode, answer.rows, data.tree.node_count() == 1, 0);
            return;
        }
        std::vector<Adopter::Deferred> deferred;
        Adopter(data.tree, placements, &deferred).adopt(table::kRootNode, answer.rows, data.tree.node_count() == 1, 0);
        place_deferred(data.tree, store, placements, deferred);
    });
    if (with_totals) add_totals(data, spec, answer);
    timed_step("build.tree.derive", [&] { data.tree.recompute_extents(); });
    // Counts let build times be read against the size of the answer.
    const std::uint64_t nodes = data.tree.node_count();
    ui_shell::perf_mark_count("build.nodes", nodes);
    ui_shell::perf_mark_count("build.cells", nodes * columns.placements.size());
    return data;
}

}  // namespace velmar::dataview
