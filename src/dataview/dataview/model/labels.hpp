#pragma once
// Per-view state that names a column by its header label (the field's name, else its id): the
// bridge from a label back to the field id, and the labels a replaced specification renamed.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview {

struct LabelRename {
    std::string old_label;
    std::string new_label;
    friend auto operator<=>(const LabelRename&, const LabelRename&) = default;
};

// The label a field shows: its name when present (even empty), else its id.
std::string_view field_label(const FieldSpec& field);
// The labels of some fields, in order (copies).
std::vector<std::string> field_display_texts(std::span<const FieldSpec> fields);
// The id of the first visible column whose label is `label`.
std::optional<std::string> column_id_by_label(const DataViewSpec& spec, std::string_view label);
// Fields that kept their id within the same list but changed label, sorted, without repeats.
std::vector<LabelRename> label_renames(const DataViewSpec& before, const DataViewSpec& after);

}  // namespace velmar::dataview
