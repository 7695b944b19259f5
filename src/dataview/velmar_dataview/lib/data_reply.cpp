/*
 * Turns the JSON text of a data service response into the replies and documents the client works
 * with. Both readers parse the text into one response record and hand its pivot or tree to a
 * recursive converter, which pairs positional values with column ids through build_row. The
 * converters move strings out of the parsed record, so a record can be converted only once. The
 * last two functions are the two ends of a distinct values question: one builds a spec that counts
 * a field grouped by itself, the other reads the values back from the tree that answers it.
 */
#include "dataview/velmar_dataview/lib/data_reply.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

#include <fmt/core.h>

#include "base/decimal.hpp"
#include "base/log.hpp"
#include "dataview/velmar_dataview/mock/cells.hpp"
#include "dataview/velmar_dataview/records/answer_records.hpp"
#include "dataview/velmar_dataview/records/catalogue_records.hpp"

namespace velmar::velmar_dataview {
namespace {

constexpr std::string_view kTarget = "velmar_dataview";

using dataview::CellMap;
using dataview::CellValue;
using dataview::PivotAnswer;
using dataview::RowNode;
using dataview::TreeAnswer;
using Known = dataview::ValueType::Known;

std::optional<double> read_float(std::string_view text) { return parse_decimal<double>(text); }

// A column without a return type is neither numeric nor string, so make_cell then keeps a number
// as a number and a string as text.
bool numeric_type(const FieldSpec& column) {
    if (!column.return_type) return false;
    const auto known = column.return_type->known();
    return known == Known::kInt || known == Known::kLong || known == Known::kDouble;
}

bool string_type(const FieldSpec& column) {
    return column.return_type && column.return_type->is(Known::kString);
}

// Converts one value by its JSON kind and the column's declared type: the string "12.5" becomes
// the number 12.5 in a double column but stays text in a string column. Null gives nullopt, so the
// row has no entry for that column. The value is taken by mutable reference because its string is
// moved out.
std::optional<CellValue> make_cell(json::Value& value, const FieldSpec& column) {
    switch (value.kind()) {
        case json::Kind::kNull: return std::nullopt;
        case json::Kind::kBool: return CellValue(std::string(*value.as_bool() ? "true" : "false"));
        case json::Kind::kNumber:
            // A number in a string column stays text, so an identifier does not pass through a
            // double.
            if (string_type(column)) return CellValue(value.number_text());
            return CellValue(*value.as_f64());
        case json::Kind::kString: {
            std::string& text = *value.as_string();
            if (numeric_type(column)) {
                // Text that does not parse, such as "n/a" in a double column, falls through and is
                // kept as text.
                if (auto number = read_float(text)) return CellValue(*number);
            }
            return CellValue(std::move(text));
        }
        case json::Kind::kArray:
        case json::Kind::kObject: return CellValue(json::write(value));
    }
    return std::nullopt;
}

// Consumes the node and builds its row, with child groups placed before leaves. Groups are
// labelled by their key, while a leaf takes the text of its cell in the first column and keeps an
// empty label when that value was null or absent.
RowNode convert_tree_node(std::string name, NodeDto& node, const std::vector<FieldSpec>& columns) {
    RowNode out;
    out.label = std::move(name);
    out.children.reserve(node.children.size() + node.leaves.size());
    for (NodeChild& child : node.children) {
        out.children.push_back(convert_tree_node(std::move(child.key), child.node, columns));
    }
    for (LeafDto& leaf : node.leaves) {
        RowNode& row = out.children.emplace_back();
        row.cells = build_row(leaf.values, columns);
        if (!columns.empty()) {
            if (auto cell = row.cells.find(columns.front().id); cell != row.cells.end()) {
                row.label = cell_text(cell->second);
            }
        }
    }
    out.cells = build_row(node.aggregates, columns);
    return out;
}

TreeAnswer convert_tree(TreeJsonDto& tree) {
    // The root only holds the tree together: its children become the top rows, and its own cells
    // become the totals when at least one of them is not null.
    RowNode root = convert_tree_node(std::string(), tree.root, tree.columns);
    TreeAnswer answer;
    if (!root.cells.empty()) answer.totals = std::move(root.cells);
    answer.rows = std::move(root.children);
    return answer;
}

// Depth first; every node without children is one key, its path of grouping values joined.
void column_keys(const NodeDto& node, bool top, std::string& path, std::vector<std::string>& keys) {
    // A root without children yields one key, the empty path, so a pivot with no column groups
    // still has a key to hold its measures.
    if (node.children.empty()) {
        keys.push_back(path);
        return;
    }
    for (const NodeChild& child : node.children) {
        // All levels share one path buffer, cut back to this length after each child. Children
        // 2024 (with Q1 and Q2) and 2025 give "2024 / Q1", "2024 / Q2" and "2025". The separator
        // depends on top rather than on an empty path, so an empty first key is still followed by
        // one.
        const std::size_t kept = path.size();
        if (!top) path += " / ";
        path += child.key;
        column_keys(child.node, false, path, keys);
        path.resize(kept);
    }
}

// Holds references only, so the columns, measures and keys must stay alive and unchanged
// throughout the walk.
struct PivotShape {
    const std::vector<FieldSpec>& columns;
    const std::vector<FieldSpec>& measures;
    const std::vector<std::string>& keys;
};

// A node's values are laid out as the row columns, then one block of measures for each key in
// column_keys order. With 1 row column, 2 measures and 3 keys there are 7 values and a fan of 6;
// key 1 starts at 2 in the fan and so reads values 3 and 4.
RowNode convert_pivot_node(std::string name, NodeDto& node, const PivotShape& shape) {
    RowNode out;
    const std::size_t row_columns = shape.columns.size(), measures = shape.measures.size();
    std::vector<json::Value>& values = node.aggregates;
    out.cells = build_row(values, shape.columns, 0, row_columns);
    if (measures != 0) {
        // The min keeps the unsigned subtraction from wrapping when a node has fewer values than
        // row columns; the fan is then 0.
        const std::size_t fan = values.size() - std::min(row_columns, values.size());
        // A fan of the wrong size is only logged, and the loop below fills as many keys as there
        // are values. A node with no values beyond its row columns passes without a warning.
        if (values.size() > row_columns && fan != measures * shape.keys.size()) {
            log::warn(kTarget, "[velmar-dataview] pivot fan of {} cells for {} keys x {} measures on '{}'", fan,
                      shape.keys.size(), measures, name);
        }
        for (std::size_t key = 0; key < shape.keys.size(); ++key) {
            const std::size_t start = key * measures;
            if (start >= fan) break;
            // The last block may be cut short, in which case its key gets only the leading
            // measures.
            const std::size_t stop = std::min(fan, start + measures);
            CellMap cells = build_row(values, shape.measures, row_columns + start, stop - start);
            if (!cells.empty()) out.pivot_cells.emplace(shape.keys[key], std::move(cells));
        }
    }
    out.children.reserve(node.children.size());
    for (NodeChild& child : node.children) {
        out.children.push_back(convert_pivot_node(std::move(child.key), child.node, shape));
    }
    // The name is moved only now because the warning above still prints it.
    out.label = std::move(name);
    return out;
}

PivotAnswer convert_pivot(PivotJsonDto& pivot) {
    PivotAnswer answer;
    std::string path;
    // The keys must be complete before the walk, since every node matches its measure blocks to
    // them by position.
    column_keys(pivot.column_tree, true, path, answer.pivot_keys);
    const PivotShape shape{pivot.columns, pivot.pivot_columns, answer.pivot_keys};
    RowNode root = convert_pivot_node(std::string(), pivot.row_tree, shape);
    if (!root.cells.empty() || !root.pivot_cells.empty()) {
        answer.totals = RowNode{.label = "Total", .children = {}, .cells = std::move(root.cells),
                                .pivot_cells = std::move(root.pivot_cells)};
    }
    answer.rows = std::move(root.children);
    return answer;
}

void log_infos(std::string_view prefix, const std::vector<std::string>& messages) {
    for (const std::string& message : messages) log::info(kTarget, "[velmar-dataview] {}{}", prefix, message);
}

}  // namespace

// Pairs values from `first` on with columns until the values, the columns or `count` run out. A
// start at or past the end returns an empty row before the subtraction could wrap. Strings are
// moved out, so the same range must not be read twice.
CellMap build_row(std::vector<json::Value>& values, const std::vector<FieldSpec>& columns, std::size_t first,
                  std::size_t count) {
    CellMap row;
    if (first >= values.size()) return row;
    const std::size_t pairs = std::min({values.size() - first, columns.size(), count});
    for (std::size_t index = 0; index < pairs; ++index) {
        const FieldSpec& column = columns[index];
        if (auto cell = make_cell(values[first + index], column)) {
            row.insert_or_assign(column.id, std::move(*cell));  // a repeated id keeps its later column
        }
    }
    return row;
}

DataReply failed_reply(RequestId id, std::string message) {
    DataReply reply{.form = DataReply::Failed{}, .id = id};
    std::get<DataReply::Failed>(reply.form).errors.push_back(std::move(message));
    return reply;
}

// Errors take precedence: a response with any error becomes Failed even if it also carries data,
// and a pivot is chosen over a tree. The warnings are taken out first so that each outcome built
// from a parsed response carries them.
DataReply read_data_reply(RequestId id, std::string_view text) {
    auto response = read_document<DataServiceResponseDto>(text);
    if (!response) return failed_reply(id, "unreadable data response: " + response.error().text());
    log_infos("server info: ", response->metadata.info_messages);
    std::vector<std::string> warnings = std::move(response->metadata.warning_messages);
    if (!response->errors.empty() || !response->metadata.error_messages.empty()) {
        return DataReply{.form = DataReply::Failed{.errors = std::move(response->errors),
                                                   .error_messages = std::move(response->metadata.error_messages),
                                                   .warnings = std::move(warnings)},
                         .id = id};
    }
    if (response->pivot) {
        return DataReply{.form = DataReply::Pivot{convert_pivot(*response->pivot), std::move(warnings)}, .id = id};
    }
    if (response->tree) {
        return DataReply{.form = DataReply::Tree{convert_tree(*response->tree), std::move(warnings)}, .id = id};
    }
    return DataReply{.form = DataReply::Failed{.errors = {"the data service answered with neither data nor errors"},
                                               .error_messages = {},
                                               .warnings = std::move(warnings)},
                     .id = id};
}

// Stricter than read_data_reply: the response must also contain its view spec, and every failure
// ends in nullopt without a reason.
std::optional<DataDocument> read_data_document(std::string_view text) {
    auto response = read_document<DataServiceResponseDto>(text);
    if (!response || !response->data_view_spec || !response->errors.empty() ||
        !response->metadata.error_messages.empty()) {
        return std::nullopt;
    }
    log_infos("document info: ", response->metadata.info_messages);
    DataDocument document{.spec = std::move(*response->data_view_spec),
                          .warnings = std::move(response->metadata.warning_messages), .data = TreeAnswer{}};
    if (response->pivot) {
        document.data = convert_pivot(*response->pivot);
    } else if (response->tree) {
        document.data = convert_tree(*response->tree);
    } else {
        return std::nullopt;
    }
    return document;
}

// The field is used twice, as the row grouping and as the counted column.
// distinct_values_from_tree looks the count up under the field's name, so the counted column has
// to keep that id.
DataViewSpec values_spec(const DataSpec& data_spec, std::string_view field) {
    FieldSpec counted = FieldSpec::from_id(field);
    counted.aggregation_type = dataview::AggregationType(dataview::AggregationType::Known::kCount);
    return DataViewSpec{
        .name = fmt::format("Distinct values of {}", field),
        .description = fmt::format("Value discovery for {}", field),
        .category = "discovery",
        .data_spec = data_spec,
        .row_groupings = {FieldSpec::from_id(field)},
        .column_groupings = {},
        .columns = {std::move(counted)},
        .pivot_columns = {},
        .chart_spec = std::nullopt,
        .include_leaves = false,
        .show_totals = false,
    };
}

std::vector<std::string> distinct_values_from_tree(const TreeAnswer& tree, std::string_view field) {
    struct Counted {
        double count;
        // Points at the label inside the tree, so sorting moves no strings; the tree outlives
        // these entries.
        const std::string* label;
    };
    std::vector<Counted> groups;
    groups.reserve(tree.rows.size());
    const std::string key(field);
    for (const RowNode& node : tree.rows) {
        // A missing or unreadable count stays 0, so the value is still listed, after those with
        // positive counts.
        double count = 0.0;
        if (auto cell = node.cells.find(key); cell != node.cells.end()) {
            if (const double* number = std::get_if<double>(&cell->second)) {
                count = *number;
            } else {
                count = read_float(std::get<std::string>(cell->second)).value_or(0.0);
            }
        }
        groups.push_back({count, &node.label});
    }
    // The sort is stable, so values with equal counts keep the tree's order: A 3, B 7, C 3 gives
    // B, A, C.
    std::stable_sort(groups.begin(), groups.end(), [](const Counted& a, const Counted& b) { return a.count > b.count; });
    std::vector<std::string> values;
    values.reserve(groups.size());
    for (const Counted& group : groups) values.push_back(*group.label);
    return values;
}

}  // namespace velmar::velmar_dataview
