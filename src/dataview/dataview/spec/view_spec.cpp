/*
 * Compares, reads and writes a whole data-view specification. FieldListIn reads a list of fields
 * from a reader or from a tree, one element at a time, and gives up the whole list at the first
 * bad field. Writing exists twice, as a tree in to_json and as text appended directly in to_text;
 * the two give the same members in the same order and have to be changed together.
 */
#include "dataview/dataview/spec/view_spec.hpp"

#include <algorithm>

namespace velmar::dataview {

// Lists are equal only with the same length and equal fields at the same places, so reordering
// columns makes two specifications differ.
bool dataview_spec_eq_fields(std::span<const FieldSpec> a, std::span<const FieldSpec> b) {
    return std::ranges::equal(a, b);
}

bool chart_part_eq(const std::optional<ChartCarry>& a, const std::optional<ChartCarry>& b) {
    // With at least one side missing, the parts are equal only if both are missing; past this line
    // both can be dereferenced.
    if (!a || !b) return !a && !b;
    return *a == *b;
}

// The chain stops at the first difference, so the two flags and the texts are compared before the
// data and the field lists. Equality ignores a member that is not in the chain, so a new one has
// to be added here.
bool operator==(const DataViewSpec& a, const DataViewSpec& b) {
    return a.include_leaves == b.include_leaves && a.show_totals == b.show_totals && a.name == b.name &&
           a.description == b.description && a.category == b.category && data_spec_eq(a.data_spec, b.data_spec) &&
           dataview_spec_eq_fields(a.row_groupings, b.row_groupings) &&
           dataview_spec_eq_fields(a.column_groupings, b.column_groupings) &&
           dataview_spec_eq_fields(a.columns, b.columns) && dataview_spec_eq_fields(a.pivot_columns, b.pivot_columns) &&
           chart_part_eq(a.chart_spec, b.chart_spec);
}

json::Result<std::vector<FieldSpec>> FieldListIn::read(json::Reader& in) {
    if (auto entered = in.enter_array("a sequence"); !entered) return std::unexpected(std::move(entered.error()));
    std::vector<FieldSpec> out;
    for (;;) {
        auto more = in.next_element();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) return out;
        auto field = FieldSpec::from_text(in);
        if (!field) return std::unexpected(std::move(field.error()));
        out.push_back(std::move(*field));
    }
}

json::Result<std::vector<FieldSpec>> FieldListIn::read(const json::Value& value, const json::TreeOptions& options) {
    const json::Array* items = value.as_array();
    if (!items) return std::unexpected(json::Error{json::invalid_type_message(json::describe(value, options.found), "a sequence")});
    std::vector<FieldSpec> out;
    out.reserve(items->size());
    for (const json::Value& item : *items) {
        // The options shape only the error for a value that is not an array; the fields go through
        // FieldSpec::from_value, which takes none.
        auto field = FieldSpec::from_value(item);
        if (!field) return std::unexpected(std::move(field.error()));
        out.push_back(std::move(*field));
    }
    return out;
}

json::Result<DataViewSpec> DataViewSpec::from_json(std::string_view text) {
    return json::read<DataViewSpec>(text);
}

json::Result<DataViewSpec> DataViewSpec::from_value(const json::Value& value) {
    return json::from_value<DataViewSpec>(value, kSpecTree);
}

std::optional<std::size_t> DataViewSpec::match_key(std::string_view name) {
    return json::field_index<DataViewSpec>(name);
}

json::Value DataViewSpec::to_json() const {
    json::Object object;
    object.insert("name", json::Value(name));
    if (description) object.insert("description", json::Value(*description));
    if (category) object.insert("category", json::Value(*category));
    object.insert("dataSpec", data_spec.to_json());
    object.insert("rowGroupings", field_list_to_json(row_groupings));
    object.insert("columnGroupings", field_list_to_json(column_groupings));
    object.insert("columns", field_list_to_json(columns));
    object.insert("pivotColumns", field_list_to_json(pivot_columns));
    if (chart_spec) object.insert("chartSpec", chart_spec->to_json());
    // Both flags are written only when true; false is expressed by leaving the key out.
    if (include_leaves) object.insert("includeLeaves", json::Value(true));
    if (show_totals) object.insert("showTotals", json::Value(true));
    return json::Value(std::move(object));
}

void DataViewSpec::to_text(std::string& out) const {
    out.reserve(out.size() + 128);
    // The name is written unconditionally and opens the object without a comma, which lets each
    // later member begin with one, whichever optional members are skipped.
    out += "{\"name\":";
    json::write_string(name, out);
    if (description) {
        out += ",\"description\":";
        json::write_string(*description, out);
    }
    if (category) {
        out += ",\"category\":";
        json::write_string(*category, out);
    }
    out += ",\"dataSpec\":";
    data_spec.to_text(out);
    out += ",\"rowGroupings\":";
    FieldSpec::to_text(row_groupings, out);
    out += ",\"columnGroupings\":";
    FieldSpec::to_text(column_groupings, out);
    out += ",\"columns\":";
    FieldSpec::to_text(columns, out);
    out += ",\"pivotColumns\":";
    FieldSpec::to_text(pivot_columns, out);
    if (chart_spec) {
        out += ",\"chartSpec\":";
        chart_spec->to_text(out);
    }
    if (include_leaves) out += ",\"includeLeaves\":true";
    if (show_totals) out += ",\"showTotals\":true";
    out += '}';
}

}  // namespace velmar::dataview
