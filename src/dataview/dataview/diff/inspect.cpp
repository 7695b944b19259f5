/*
 * Flattens a computed diff into a table of texts, with one row per changed cell. inspect_diff
 * walks the rows and cells in the order of their maps, looks up each cell's column in the
 * inspected view's specification to format its numbers, and writes the results under the ids
 * listed in kColumns. Every value becomes a string before it enters the table, so the table's own
 * columns carry no number format.
 */
#include "dataview/dataview/diff/inspect.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "base/decimal.hpp"

namespace velmar::dataview {
namespace {

// Indexed by the numeric value of ChangeKind, so the order must follow that enum: 0 added, 1
// removed, 2 changed.
constexpr std::array<std::string_view, 3> kKindWords{"Added", "Removed", "Changed"};

struct Column {
    std::string_view id;
    std::string_view name;
};
// The ids are also the cell keys that change_row_cells and inspect_diff write; renaming one here
// means renaming it there as well.
constexpr std::array<Column, 7> kColumns{{{"column", "Column"},
                                          {"before", "Previous"},
                                          {"after", "Current"},
                                          {"delta", "Δ prev"},
                                          {"path", "Row path"},
                                          {"change", "Change"},
                                          {"pivot", "Pivot"}}};

// The shown decimals and percent flag of a column's format; nothing for the 2-decimal default.
struct NumberLook {
    int decimals = 2;
    bool percent = false;
};

// Reads the same formats as format_precision, but keeps the percent flag and the decimals as
// shown: "PC1" gives 1 decimal here and 3 there. "DP12" exceeds one digit's range and falls back
// to 2 decimals. The size check also keeps substr(2) within the text.
NumberLook look_of(const FieldSpec* column) {
    if (column == nullptr || !column->format || column->format->size() < 3) return {};
    const std::string_view format = *column->format;
    const std::optional<unsigned> digits = parse_decimal<unsigned>(format.substr(2));
    if (!digits || *digits >= 10) return {};
    const unsigned value = *digits;
    if (format.starts_with("PC")) return {static_cast<int>(value), true};
    if (format.starts_with("DP")) return {static_cast<int>(value), false};
    return {};
}

std::string format_number(double number, const FieldSpec* column) {
    const NumberLook look = look_of(column);
    // With "PC1", 0.1234 is scaled to 12.34 and shown as "12.3%".
    if (look.percent) return fmt::format("{:.{}f}%", number * 100.0, look.decimals);
    return fmt::format("{:.{}f}", number, look.decimals);
}

// A pivot cell carries its measure's id, which is looked up among the pivot columns. Null means
// that no field has the id, and numbers then get the default look. The result points into spec.
const FieldSpec* column_of(const CellKey& key, const DataViewSpec& spec) {
    const auto& fields = key.pivot ? spec.pivot_columns : spec.columns;
    for (const FieldSpec& field : fields) {
        if (field.id == key.column) return &field;
    }
    return nullptr;
}

// Writing the path as a JSON array keeps levels apart whatever characters the labels contain.
std::string path_text(const RowPath& path) {
    json::Array labels;
    labels.reserve(path.size());
    for (const std::string& label : path) labels.emplace_back(label);
    return json::write(json::Value(std::move(labels)));
}

DataViewSpec change_table_spec(std::string_view inspected_name) {
    DataViewSpec spec;
    spec.name = fmt::format("Changes · {}", inspected_name);
    for (const Column& column : kColumns) {
        FieldSpec field = FieldSpec::from_id(column.id);
        field.name = std::string(column.name);
        field.return_type = ValueType(ValueTypeWords::Known::kString);
        spec.columns.push_back(std::move(field));
    }
    spec.include_leaves = true;
    return spec;
}

// The position serves as label because a path repeats once for each changed cell and could not
// tell the rows apart.
RowNode change_row(std::size_t position, CellMap cells) {
    return RowNode{std::to_string(position), {}, std::move(cells), {}};
}

}  // namespace

std::string format_diff_value(const std::optional<CellValue>& value, const FieldSpec* column) {
    if (!value) return "—";
    if (const std::string* text = std::get_if<std::string>(&*value)) return *text;
    return format_number(std::get<double>(*value), column);
}

std::string format_diff_delta(double delta, const FieldSpec* column) {
    const char* sign = delta > 0 ? "+" : delta < 0 ? "−" : "";
    // The sign is already chosen, so the magnitude is formatted without its own: -0.05 under "PC1"
    // gives "−5.0%".
    return sign + format_number(std::fabs(delta), column);
}

CellMap change_row_cells(std::string_view kind_word, std::string_view path) {
    return CellMap{{"change", std::string(kind_word)}, {"path", std::string(path)}};
}

DiffInspection inspect_diff(const ViewDiff& diff, const DataViewSpec& inspected) {
    DiffInspection out;
    out.spec = change_table_spec(inspected.name);
    std::vector<RowNode> rows;
    for (const auto& [path, change] : diff.rows) {
        const std::string path_json = path_text(path);
        const std::string_view kind = kKindWords[static_cast<std::size_t>(change.kind)];
        // The diff keeps a changed row only if it has cells, so an empty one was added or removed
        // as a whole and still deserves a line.
        if (change.cells.empty()) {
            rows.push_back(change_row(rows.size(), change_row_cells(kind, path_json)));
            continue;
        }
        for (const auto& [key, cell] : change.cells) {
            const FieldSpec* column = column_of(key, inspected);
            CellMap cells = change_row_cells(kind, path_json);
            cells.emplace("pivot", key.pivot.value_or(std::string()));
            cells.emplace("column", key.column);
            cells.emplace("before", format_diff_value(cell.before, column));
            cells.emplace("after", format_diff_value(cell.after, column));
            // Without a delta, as between two texts, the cell is left out, whereas an absent
            // before or after value shows a dash.
            if (cell.delta) cells.emplace("delta", format_diff_delta(*cell.delta, column));
            rows.push_back(change_row(rows.size(), std::move(cells)));
        }
    }
    if (rows.empty()) {
        rows.push_back(RowNode{"none", {}, CellMap{{"change", std::string("No changes at the displayed precision")}}, {}});
    }
    // Inserted last so that it leads the table without shifting the position labels, which still
    // start at 0. If only the shape changed, the "No changes" row follows it.
    if (diff.shape_changed) {
        rows.insert(rows.begin(),
                    RowNode{"shape", {}, CellMap{{"change", std::string("Tree / pivot shape changed")}}, {}});
    }
    out.data.rows = Rows(std::move(rows));
    return out;
}

}  // namespace velmar::dataview
