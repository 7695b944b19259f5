/*
 * Evaluates a data-view specification over demo rows in one pass driven by mock_evaluate. It
 * checks field ids, filters and caps the rows, gathers warnings, and lets TreeBuilder group what
 * remains into nested nodes, which are then moved into a tree or pivot answer. Filtering and
 * capping change the row vector itself; everything after them holds plain pointers into it, so the
 * vector must stay untouched from then on. Group levels likewise point into the specification,
 * which has to outlive the evaluation.
 */
#include "dataview/velmar_dataview/mock/engine.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>

#include <fmt/core.h>

#include "base/utf8.hpp"

namespace velmar::velmar_dataview {

using dataview::AggregationType;
using dataview::PivotAnswer;
using dataview::RowNode;
using dataview::SortOrder;
using dataview::TreeAnswer;
using Rows = std::vector<const DataRow*>;

namespace {

using Agg = AggregationType::Known;

// False for an unset order as well as for NONE and unknown words, so a true result also guarantees
// that the order can be dereferenced.
bool sorts(const std::optional<SortOrder>& order) {
    return order && (order->is(SortOrder::Known::kAscending) || order->is(SortOrder::Known::kDescending));
}

// The pointer refers into the row's own map and is valid only while that entry exists; null means
// the row lacks the field.
const CellValue* value_of(const DataRow& row, const std::string& field) {
    const auto found = row.find(field);
    return found == row.end() ? nullptr : &found->second;
}

// The four field lists in the order the engine visits them.
template <class Visit>
void for_each_field(const DataViewSpec& spec, Visit visit) {
    for (const auto* list : {&spec.row_groupings, &spec.column_groupings, &spec.columns, &spec.pivot_columns}) {
        for (const FieldSpec& field : *list) visit(field);
    }
}

// Returns at least one part, and an empty text gives one empty part. The parts are views into the
// given text, so it must outlive them. The delimiter must not be empty: the search would then
// match at the same position forever.
std::vector<std::string_view> split(std::string_view text, std::string_view delimiter) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + delimiter.size();
    }
}

// One level of row grouping: a field whole, or one segment of it split at its delimiter.
struct GroupLevel {
    const FieldSpec* field = nullptr;
    std::string delimiter;  // empty for a whole level
    std::size_t segment = 0;
};

// A field with a delimiter becomes as many levels as its deepest text has segments:
// "Macro|Rates|US" beside "Macro|FX" and "Cash" gives three levels at "|". The result points into
// `groupings`.
std::vector<GroupLevel> expand_levels(const std::vector<FieldSpec>& groupings, const std::vector<DataRow>& rows) {
    std::vector<GroupLevel> levels;
    for (const FieldSpec& field : groupings) {
        if (!field.delimiter) {
            levels.push_back(GroupLevel{&field, {}, 0});
            continue;
        }
        const std::string delimiter = utf8::encode(*field.delimiter);
        // Starting at one keeps a level for the field even when there are no rows.
        std::size_t depth = 1;
        for (const DataRow& row : rows) depth = std::max(depth, split(cell_text(row, field.id), delimiter).size());
        for (std::size_t segment = 0; segment < depth; ++segment) levels.push_back(GroupLevel{&field, delimiter, segment});
    }
    return levels;
}

// No key means that the text has too few segments for this level: "Cash" has a key at segment 0
// but none at segment 1. A row lacking the field still gets a key, the empty text.
std::optional<std::string> level_key(const DataRow& row, const GroupLevel& level) {
    const std::string text = cell_text(row, level.field->id);
    if (level.delimiter.empty()) return date_bucket(text, *level.field);
    // The parts are views into the local `text`, so the chosen one is copied into a new string
    // before returning.
    const auto parts = split(text, level.delimiter);
    if (level.segment >= parts.size()) return std::nullopt;
    return std::string(parts[level.segment]);
}

// Fields whose sort order applies, put in sortIdx order (unset last, ties in list order).
std::vector<const FieldSpec*> ordered_sort_fields(const std::vector<FieldSpec>& columns, bool parents) {
    std::vector<const FieldSpec*> out;
    for (const FieldSpec& column : columns) {
        if (!sorts(column.sort_order)) continue;
        // Group nodes hold cells only for aggregated columns, so a parent sort without an
        // aggregation would have nothing to compare.
        if (parents && (!column.sort_parents || !column.aggregation_type)) continue;
        out.push_back(&column);
    }
    std::stable_sort(out.begin(), out.end(), [](const FieldSpec* a, const FieldSpec* b) {
        // An unset index counts as the largest one: indexes 2, unset, 1 come out as 1, 2, unset.
        return a->sort_idx.value_or(INT32_MAX) < b->sort_idx.value_or(INT32_MAX);
    });
    return out;
}

// Needs a set sort order; callers reach it only after sorts() has accepted the field.
bool ascending(const FieldSpec& field) { return field.sort_order->is(SortOrder::Known::kAscending); }

// A leaf's values: the row's cells of the columns, then of the pivot columns; ids the row lacks
// are left out.
ValueMap leaf_values(const DataRow& row, const DataViewSpec& spec) {
    ValueMap values;
    for (const auto* list : {&spec.columns, &spec.pivot_columns}) {
        for (const FieldSpec& column : *list) {
            // An id in both lists is written twice with the same value, since both come from the
            // same row.
            if (const CellValue* value = value_of(row, column.id)) values.insert_or_assign(column.id, *value);
        }
    }
    return values;
}

// A node of the answer under construction; group nodes keep their rows for the pivot.
struct Node {
    RowNode row;
    std::vector<Node> children;
    Rows rows;
    bool group = false;
};

// Builds the node hierarchy by recursion over the levels. It keeps references to the specification
// and the levels, so both must outlive it, and it works out the two sort lists once, because each
// recursion step uses them again.
class TreeBuilder {
public:
    TreeBuilder(const DataViewSpec& spec, const std::vector<GroupLevel>& levels)
        : spec_(spec), levels_(levels),
          leaf_sort_(ordered_sort_fields(spec.columns, false)),
          parent_sort_(ordered_sort_fields(spec.columns, true)) {}

    // The nodes of one grouping level over `rows`, their children built level by level below.
    std::vector<Node> build_group_nodes(std::size_t level_index, const Rows& rows) const {
        // The recursion ends below the last level. With no groupings this holds at once and the
        // whole answer is a flat list of leaves.
        if (level_index == levels_.size()) return leaves(rows);
        const GroupLevel& level = levels_[level_index];

        // Partition by key in first-appearance order; rows without a key become leaves here.
        std::vector<std::pair<std::optional<std::string>, Rows>> groups;
        // Holds positions rather than pointers, because `groups` may reallocate while it grows.
        std::unordered_map<std::string, std::size_t> index_of;
        std::optional<std::size_t> keyless;
        for (const DataRow* row : rows) {
            std::optional<std::string> key = level_key(*row, level);
            std::size_t slot = 0;
            if (!key) {
                if (!keyless) {
                    keyless = groups.size();
                    groups.emplace_back(std::nullopt, Rows{});
                }
                slot = *keyless;
            } else if (const auto found = index_of.find(*key); found != index_of.end()) {
                slot = found->second;
            } else {
                slot = groups.size();
                // The map copies the key before the next line moves it into the group; in the
                // other order the map would store a moved-from text.
                index_of.emplace(*key, slot);
                groups.emplace_back(std::move(key), Rows{});
            }
            groups[slot].second.push_back(row);
        }

        std::vector<Node> nodes;
        std::vector<Node> set_aside;
        for (auto& [key, group_rows] : groups) {
            if (!key) {
                std::vector<Node> loose = leaves(group_rows);
                // Loose leaves wait in their own list so that neither the group sorts nor the Top
                // N cut touches them.
                std::move(loose.begin(), loose.end(), std::back_inserter(set_aside));
                continue;
            }
            Node node;
            node.group = true;
            node.row.label = std::move(*key);
            node.row.cells = aggregate_columns(spec_.columns, group_rows);
            node.children = build_group_nodes(level_index + 1, group_rows);
            // The rows are moved last, because the aggregation and the recursion above still read
            // them.
            node.rows = std::move(group_rows);
            nodes.push_back(std::move(node));
        }

        const FieldSpec& field = *level.field;
        if (sorts(field.sort_order)) {
            const bool up = ascending(field);
            std::stable_sort(nodes.begin(), nodes.end(), [up](const Node& a, const Node& b) {
                // Labels compare as text, so a group "10" precedes "9" when ascending.
                return up ? a.row.label < b.row.label : b.row.label < a.row.label;
            });
        }
        // The sorts run from the least to the most important column. Each is stable, so the last
        // one, by the first field in the list, decides, and earlier ones settle its ties; the
        // label order above remains the final tie-breaker.
        for (auto column = parent_sort_.rbegin(); column != parent_sort_.rend(); ++column) {
            const std::string& id = (*column)->id;
            const bool up = ascending(**column);
            std::stable_sort(nodes.begin(), nodes.end(), [&](const Node& a, const Node& b) {
                const CellValue* x = value_of(a.row.cells, id);
                const CellValue* y = value_of(b.row.cells, id);
                return up ? compare_cells(x, y) < 0 : compare_cells(y, x) < 0;
            });
        }
        // Top N counts groups only, and only at a field's first level.
        if (field.filter_spec && field.filter_spec->limit && *field.filter_spec->limit >= 0 &&
            level.segment == 0) {
            // The cut comes after the sorts, so it keeps the first N groups in their final order.
            // The parent's aggregates were computed from its full row list and still include the
            // groups dropped here. A limit of 0 drops every group.
            const auto limit = static_cast<std::uint64_t>(*field.filter_spec->limit);
            if (nodes.size() > limit) nodes.resize(static_cast<std::size_t>(limit));
        }
        std::move(set_aside.begin(), set_aside.end(), std::back_inserter(nodes));
        return nodes;
    }

private:
    // Takes its own copy of the row pointers, so sorting here does not disturb the caller's order.
    std::vector<Node> leaves(Rows rows) const {
        // Least important column first, as for the groups, so that the stable sorts add up to one
        // multi-column order.
        for (auto column = leaf_sort_.rbegin(); column != leaf_sort_.rend(); ++column) {
            const std::string& id = (*column)->id;
            const bool up = ascending(**column);
            std::stable_sort(rows.begin(), rows.end(), [&](const DataRow* a, const DataRow* b) {
                const CellValue* x = value_of(*a, id);
                const CellValue* y = value_of(*b, id);
                return up ? compare_cells(x, y) < 0 : compare_cells(y, x) < 0;
            });
        }
        std::vector<Node> out;
        out.reserve(rows.size());
        for (const DataRow* row : rows) {
            Node leaf;
            // A leaf is labelled by its first column; without columns the label stays empty.
            if (!spec_.columns.empty()) leaf.row.label = cell_text(*row, spec_.columns.front().id);
            leaf.row.cells = leaf_values(*row, spec_);
            out.push_back(std::move(leaf));
        }
        return out;
    }

    const DataViewSpec& spec_;
    const std::vector<GroupLevel>& levels_;
    std::vector<const FieldSpec*> leaf_sort_;
    std::vector<const FieldSpec*> parent_sort_;
};

// Walks down `depth` levels to the last grouping level and removes the leaves there, leaving its
// groups as the end nodes.
void prune_leaves(std::vector<Node>& nodes, std::size_t depth) {
    if (depth > 0) {
        for (Node& node : nodes) prune_leaves(node.children, depth - 1);
        return;
    }
    // At this level a node without children is a loose leaf, since a group here holds at least one
    // row. The erase must precede the clearing below, after which every group would look like a
    // leaf.
    std::erase_if(nodes, [](const Node& node) { return node.children.empty(); });
    for (Node& node : nodes) node.children.clear();
}

// Splits the rows by their column key and aggregates each part. A key that none of these rows has
// is missing from the result, so a group may cover fewer keys than the answer's key list.
std::map<std::string, ValueMap> pivot_aggregates(const DataViewSpec& spec, const Rows& rows) {
    std::map<std::string, Rows> by_key;
    for (const DataRow* row : rows) by_key[pivot_key(*row, spec.column_groupings)].push_back(row);
    std::map<std::string, ValueMap> out;
    // The measures under every column key are the pivot columns, as in the service's answer.
    for (const auto& [key, key_rows] : by_key) out.emplace(key, aggregate_columns(spec.pivot_columns, key_rows));
    return out;
}

// Consumes the node: label and cells move across, children are converted recursively, and the kept
// row pointers are dropped.
RowNode to_tree_node(Node&& node) {
    RowNode out = std::move(node.row);
    out.children.reserve(node.children.size());
    for (Node& child : node.children) out.children.push_back(to_tree_node(std::move(child)));
    return out;
}

// Group nodes carry the pivot of their rows; leaves carry none.
RowNode to_pivot_node(const DataViewSpec& spec, Node&& node) {
    // Must run before the next line moves the row out, or the pivot cells would be set on a
    // moved-from object.
    if (node.group) node.row.pivot_cells = pivot_aggregates(spec, node.rows);
    RowNode out = std::move(node.row);
    out.children.reserve(node.children.size());
    for (Node& child : node.children) out.children.push_back(to_pivot_node(spec, std::move(child)));
    return out;
}

// Drops empty texts, whether the cell is absent or holds an empty string; numbers take part in
// their text form.
std::vector<std::string> collect_texts(const std::vector<const DataRow*>& rows, const std::string& field) {
    std::vector<std::string> texts;
    for (const DataRow* row : rows) {
        std::string text = cell_text(*row, field);
        if (!text.empty()) texts.push_back(std::move(text));
    }
    return texts;
}

std::string join(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (index > 0) out += separator;
        out += texts[index];
    }
    return out;
}

// An empty result means that there is no value to show, and aggregate_columns then leaves the id
// out of the cells.
std::optional<CellValue> aggregate(const AggregationType& kind, const std::string& field, const Rows& rows) {
    const std::optional<Agg> known = kind.known();
    if (!known) return std::nullopt;
    // Feeds only numeric cells to the callback; absent cells and texts are skipped rather than
    // counted as zero.
    auto numbers = [&](auto each) {
        for (const DataRow* row : rows) {
            const CellValue* value = value_of(*row, field);
            if (value == nullptr) continue;
            if (const double* number = std::get_if<double>(value)) each(*number);
        }
    };
    switch (*known) {
        case Agg::kSum:
        case Agg::kSumAbs: {
            double total = -0.0;  // no numbers read as "0" either way, like the service
            const bool absolute = *known == Agg::kSumAbs;
            // For 3 and -5 the sum is -2 and the absolute sum is 8.
            numbers([&](double x) { total += absolute ? std::fabs(x) : x; });
            return total;
        }
        case Agg::kAvg: {
            double total = 0.0;
            std::size_t count = 0;
            numbers([&](double x) { total += x; ++count; });
            // Without numbers the average stays blank instead of becoming 0/0, which is NaN.
            if (count == 0) return std::nullopt;
            return total / static_cast<double>(count);
        }
        case Agg::kMin:
        case Agg::kMax: {
            std::optional<double> best;
            const bool min = *known == Agg::kMin;
            numbers([&](double x) {
                // A NaN is kept only until another number arrives, so the result is NaN only when
                // every number is. The minimum over NaN, 4, NaN, 2 goes NaN, 4, 4, 2.
                if (!best || std::isnan(*best)) { best = x; return; }
                if (std::isnan(x)) return;
                if (min ? x < *best : x > *best) best = x;
            });
            if (!best) return std::nullopt;
            return *best;
        }
        // Counts rows, including those that lack the field.
        case Agg::kCount: return static_cast<double>(rows.size());
        case Agg::kConcat: return join(collect_texts(rows, field), ", ");
        case Agg::kDistinct: {
            std::vector<std::string> texts = collect_texts(rows, field);
            // std::unique removes only neighbouring repeats, so the sort has to come first. The
            // texts "b", "a", "b" concatenate to "b, a, b" but give "a, b" as distinct.
            std::sort(texts.begin(), texts.end());
            texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
            return join(texts, ", ");
        }
        default: return std::nullopt;
    }
}

// A filter with only a limit is no row test; limits are applied separately, after the filters.
bool has_filter_test(const FieldSpec& field) {
    return field.filter_spec && (field.filter_spec->wildcards || !field.filter_spec->values.empty());
}

}  // namespace

ValueMap aggregate_columns(const std::vector<FieldSpec>& columns, const std::vector<const DataRow*>& rows) {
    ValueMap out;
    for (const FieldSpec& column : columns) {
        if (!column.aggregation_type) continue;
        // A column without a result writes nothing, so it does not erase a value that an earlier
        // column with the same id has set.
        if (auto value = aggregate(*column.aggregation_type, column.id, rows)) {
            out.insert_or_assign(column.id, std::move(*value));
        }
    }
    return out;
}

std::string date_bucket(std::string_view text, const FieldSpec& field) {
    const bool date = text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!date || !field.format) return std::string(text);
    const std::string_view year = text.substr(0, 4);
    if (*field.format == "Annual") return std::string(year);
    if (*field.format == "Monthly") return fmt::format("{}-{}", year, text.substr(4, 2));
    if (*field.format == "Quarterly") {
        const int month = (text[4] - '0') * 10 + (text[5] - '0');
        // Month 8 gives (8 - 1) / 3 + 1 = 3, so "20260816" becomes "2026-Q3". Digits that are no
        // real month still get a quarter: 00 counts as the first, anything above 12 as the fourth.
        const int quarter = month == 0 ? 1 : (std::min(month, 12) - 1) / 3 + 1;
        return fmt::format("{}-Q{}", year, quarter);
    }
    return std::string(text);
}

// Uses the plain cell texts, without date_bucket. A row lacking a field contributes an empty text
// but keeps the separator, so the position of each part stays fixed.
std::string pivot_key(const DataRow& row, const std::vector<FieldSpec>& column_groupings) {
    std::string key;
    for (std::size_t index = 0; index < column_groupings.size(); ++index) {
        if (index > 0) key += " / ";
        key += cell_text(row, column_groupings[index].id);
    }
    return key;
}

// Takes the rows by value because it filters, sorts and cuts them in place. The steps depend on
// their order: row filters, then column limits, then grouping, so that levels, groups and totals
// see only the rows that are left.
MockOutcome mock_evaluate(const DataViewSpec& spec, std::vector<DataRow> rows) {
    if (!rows.empty()) {
        std::vector<std::string> errors;
        const DataRow& first = rows.front();
        for_each_field(spec, [&](const FieldSpec& field) {
            // Only the first row is consulted, and with no rows the check is skipped altogether.
            // Ids starting with "Custom." are exempt.
            if (field.id.starts_with("Custom.") || first.contains(field.id)) return;
            errors.push_back(fmt::format("unknown field id '{}' for type '{}'", field.id, spec.data_spec.type));
        });
        if (!errors.empty()) return DataReply::Failed{std::move(errors), {}, {}};
    }

    std::vector<std::string> warnings;
    for_each_field(spec, [&](const FieldSpec& field) {
        if (!has_filter_test(field)) return;
        // Each field erases from what earlier fields left, so a row must pass every filter. A row
        // lacking the field is tested as an empty text.
        std::erase_if(rows, [&](const DataRow& row) {
            return !filter_keep(*field.filter_spec, cell_text(row, field.id), field.id, warnings);
        });
    });
    for (const FieldSpec& column : spec.columns) {
        if (!column.filter_spec || !column.filter_spec->limit || *column.filter_spec->limit < 0) continue;
        // A limit without a sort order keeps the largest values. The new row order lasts: it sets
        // the first-appearance order of groups and pivot keys below. Limits apply one after
        // another, so 5 on one column and 3 on the next keep the top 3 of those 5.
        sort_rows_by(rows, column.id, column.sort_order.value_or(SortOrder::Known::kDescending));
        const auto limit = static_cast<std::uint64_t>(*column.filter_spec->limit);
        if (rows.size() > limit) rows.resize(static_cast<std::size_t>(limit));
    }
    for_each_field(spec, [&](const FieldSpec& field) {
        if (!field.aggregation_type) return;
        const auto known = field.aggregation_type->known();
        // These kinds yield no value in aggregate(), so the warning explains the blank cells. An
        // unknown word has an empty `known`, which equals none of them and adds no warning.
        if (known == Agg::kCustom || known == Agg::kCode || known == Agg::kCalculate) {
            warnings.push_back(fmt::format("mock cannot run {} aggregation for '{}'; parents render blank",
                                           field.aggregation_type->word(), field.id));
        }
    });

    Rows all;
    all.reserve(rows.size());
    // The pointers refer into `rows`, so the vector must not be resized or sorted after this
    // point.
    for (const DataRow& row : rows) all.push_back(&row);
    // Kept in a named variable because TreeBuilder stores only a reference to it.
    const std::vector<GroupLevel> levels = expand_levels(spec.row_groupings, rows);
    std::vector<Node> nodes = TreeBuilder(spec, levels).build_group_nodes(0, all);
    // The test for levels also guards the subtraction, which would wrap around at zero. Without
    // groupings the leaves stay, whatever include_leaves says.
    if (!spec.include_leaves && !levels.empty()) prune_leaves(nodes, levels.size() - 1);

    if (spec.column_groupings.empty()) {
        TreeAnswer answer;
        // Totals come from the remaining rows, not from the nodes, so groups cut by Top N still
        // count.
        if (spec.show_totals) answer.totals = aggregate_columns(spec.columns, all);
        std::vector<RowNode> top;
        top.reserve(nodes.size());
        for (Node& node : nodes) top.push_back(to_tree_node(std::move(node)));
        answer.rows = dataview::Rows(std::move(top));
        return DataReply::Tree{std::move(answer), std::move(warnings)};
    }

    PivotAnswer answer;
    std::unordered_map<std::string, bool> seen;
    for (const DataRow* row : all) {
        std::string key = pivot_key(*row, spec.column_groupings);
        // The set-like map takes a copy of the key first; only a key not seen before is then moved
        // into the list, in first-appearance order.
        if (seen.emplace(key, true).second) answer.pivot_keys.push_back(std::move(key));
    }
    // Only the first column grouping's order matters, and it applies to the whole joined key. The
    // list is not empty here, since that case returned above.
    const auto& first_order = spec.column_groupings.front().sort_order;
    if (sorts(first_order)) {
        std::stable_sort(answer.pivot_keys.begin(), answer.pivot_keys.end());
        // The keys are unique, so reversing the ascending order disturbs no ties.
        if (first_order->is(SortOrder::Known::kDescending)) std::reverse(answer.pivot_keys.begin(), answer.pivot_keys.end());
    }
    std::vector<RowNode> top;
    top.reserve(nodes.size());
    for (Node& node : nodes) top.push_back(to_pivot_node(spec, std::move(node)));
    answer.rows = dataview::Rows(std::move(top));
    if (spec.show_totals) {
        RowNode total;
        total.label = "Total";
        total.cells = aggregate_columns(spec.columns, all);
        // The total's pivot covers the same rows as the key list, so it has an entry for every
        // key.
        total.pivot_cells = pivot_aggregates(spec, all);
        answer.totals = std::move(total);
    }
    return DataReply::Pivot{std::move(answer), std::move(warnings)};
}

}  // namespace velmar::velmar_dataview
