/*
 * Writes a built view as CSV in two passes: the header, then one line for each tree node under the
 * root. Labels, paths and cells are escaped by field or cell as they are appended, and only
 * separators and line ends are added raw. The header pass fixes the order of the columns, and the
 * row pass has to repeat it.
 */
#include "dataview/dataview_pane/view_csv.hpp"

#include "base/csv.hpp"
#include "dataview/dataview_pane/pane.hpp"

namespace velmar::dataview_pane {
namespace {

// Labels and paths are texts; cells are texts only when the value is one (a negative number
// stays a number). Both go through the spreadsheet rule.
void field(std::string& out, std::string_view text) { out += csv::text_cell(text); }
void cell(std::string& out, const table::TableValue& value) {
    const std::string text = table::table_value_text(value);
    out += value.kind() == table::TableValue::Kind::kText ? csv::text_cell(text) : csv::field(text);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += " / ";
        out += part;
    }
    return out;
}

// Depth first from the root's children, in the tree's display order.
void walk(const table::TreeArena& tree, table::NodeId node, std::vector<table::NodeId>& out) {
    for (const table::NodeId child : tree.children(node)) {
        out.push_back(child);
        walk(tree, child, out);
    }
}

}  // namespace

std::string view_csv(const dataview::BuiltView& built) {
    std::string out;
    // Without data the text is empty, with not even a header line.
    if (!built.data) return out;
    const dataview::TableData& data = *built.data;
    std::vector<std::string> groupings;
    for (const dataview::ViewColumn& grouping : data.row_groupings) groupings.push_back(grouping.label);
    field(out, joined(groupings));
    // Indexes kept by the header pass and reused for each row, so a skipped column is missing from
    // both and the cells stay under their labels.
    std::vector<std::size_t> shown;
    for (std::size_t column = 0; column < data.columns.size(); ++column) {
        if (data.columns[column].hidden || data.columns[column].range) continue;
        shown.push_back(column);
        out += ',';
        field(out, data.columns[column].label);
    }
    const bool pivot = built.kind == dataview::ViewKind::kPivot;
    if (pivot) {
        for (const std::vector<std::string>& path : data.pivot_paths) {
            // Paths outside, measures inside: P1, P2 with m1, m2 give P1 m1, P1 m2, P2 m1, P2 m2.
            // The loops over pivot_cell_value must nest the same way.
            for (const dataview::ViewColumn& measure : data.measures) {
                out += ',';
                field(out, joined(path) + " \xC2\xB7 " + measure.label);
            }
        }
    }
    out += "\r\n";

    std::vector<table::NodeId> rows;
    walk(data.tree, table::kRootNode, rows);
    for (const table::NodeId node : rows) {
        std::vector<std::string> path;
        // Climbs from the node to the root and puts each segment in front, so Bonds, then
        // Americas, ends as Americas / Bonds.
        for (table::NodeId at = node; at != table::kRootNode; at = data.tree.parent(at))
            path.insert(path.begin(), data.tree.segment_of(at));
        field(out, joined(path));
        for (const std::size_t column : shown) {
            out += ',';
            cell(out, data.cell(node, column));
        }
        if (pivot) {
            for (std::size_t at = 0; at < data.pivot_paths.size(); ++at) {
                for (std::size_t measure = 0; measure < data.measures.size(); ++measure) {
                    out += ',';
                    cell(out, data.pivot_cell_value(node, at, measure));
                }
            }
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace velmar::dataview_pane
