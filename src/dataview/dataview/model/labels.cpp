/*
 * Works out the label a field shows and builds on it the lookup from label to column id and the
 * list of renames between two specifications. The functions share one rule, field_label, so they
 * agree on what a label is.
 */
#include "dataview/dataview/model/labels.hpp"

#include <algorithm>
#include <array>

namespace velmar::dataview {

// The view points into `field`, so callers that keep the label copy it.
std::string_view field_label(const FieldSpec& field) {
    return field.name ? std::string_view(*field.name) : std::string_view(field.id);
}

std::vector<std::string> field_display_texts(std::span<const FieldSpec> fields) {
    std::vector<std::string> texts;
    texts.reserve(fields.size());
    for (const FieldSpec& field : fields) texts.emplace_back(field_label(field));
    return texts;
}

std::optional<std::string> column_id_by_label(const DataViewSpec& spec, std::string_view label) {
    for (const FieldSpec& column : spec.columns) {
        if (!column.hidden && field_label(column) == label) return column.id;
    }
    return std::nullopt;
}

std::vector<LabelRename> label_renames(const DataViewSpec& before, const DataViewSpec& after) {
    using List = std::vector<FieldSpec> DataViewSpec::*;
    // Member pointers let one loop read the same list from both specifications. A field that moved
    // to another list is therefore not matched.
    constexpr std::array<List, 4> kLists{&DataViewSpec::row_groupings, &DataViewSpec::column_groupings,
                                         &DataViewSpec::columns, &DataViewSpec::pivot_columns};
    std::vector<LabelRename> renames;
    for (List list : kLists) {
        const std::vector<FieldSpec>& old_fields = before.*list;
        const std::vector<FieldSpec>& new_fields = after.*list;
        for (const FieldSpec& old_field : old_fields) {
            const auto found = std::find_if(new_fields.begin(), new_fields.end(),
                                            [&](const FieldSpec& f) { return f.id == old_field.id; });
            if (found == new_fields.end()) continue;
            const std::string_view old_label = field_label(old_field);
            const std::string_view new_label = field_label(*found);
            if (old_label != new_label) renames.push_back({std::string(old_label), std::string(new_label)});
        }
    }
    // Sorting brings equal pairs together for std::unique: a field renamed from Qty to Quantity in
    // two lists is reported once.
    std::sort(renames.begin(), renames.end());
    renames.erase(std::unique(renames.begin(), renames.end()), renames.end());
    return renames;
}

}  // namespace velmar::dataview
