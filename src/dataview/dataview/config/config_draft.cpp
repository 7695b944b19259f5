/*
 * Converts a view specification to an editable draft and back, edits the draft's field lists, and
 * derives the display lists from them. Each edit works on a copy. The list edits check the index
 * or the target list first and return a plain copy when refused, so calls can be chained.
 * place_field is built from find_entry, add_entry and move_entry, while sections, shaping_chips
 * and field_labels walk whatever lists_in_use names. The pivot flag decides that set, and to_spec
 * consults it again when writing.
 */
#include "dataview/dataview/config/config_draft.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace velmar::dataview {

namespace {

using Agg = AggregationType::Known;

constexpr std::array<FieldList, 2> kPlainLists{FieldList::kRowGroupings, FieldList::kColumns};
// This is display order, with pivot columns ahead of columns, and differs from the index order of
// the draft's lists array. Code that needs an array position must cast the FieldList value, not
// count along this list.
constexpr std::array<FieldList, 4> kPivotLists{FieldList::kRowGroupings, FieldList::kColumnGroupings,
                                               FieldList::kPivotColumns, FieldList::kColumns};

// Separates the value lists from the grouping lists; the default aggregation, the entry role and
// the limit caption all depend on it.
bool is_column_list(FieldList list) { return list == FieldList::kColumns || list == FieldList::kPivotColumns; }

// A missing type counts as not numeric, so an untyped field gets no default sum.
bool is_numeric(const std::optional<ValueType>& type) {
    return type && (type->is(ValueType::Known::kInt) || type->is(ValueType::Known::kLong) ||
                    type->is(ValueType::Known::kDouble));
}

// Numbers entering the columns sum unless the field already says how to aggregate.
void default_aggregation(FieldSpec& field) {
    // Any aggregation already set is kept, the explicit none included; only an absent one is
    // filled in.
    if (!field.aggregation_type && is_numeric(field.return_type)) field.aggregation_type = Agg::kSum;
}

std::string sort_marker_of(const FieldSpec& field) {
    if (!field.sort_order) return {};
    std::string marker;
    if (field.sort_order->is(SortOrder::Known::kAscending)) {
        marker = "\u2191";
    } else if (field.sort_order->is(SortOrder::Known::kDescending)) {
        marker = "\u2193";
    } else {
        // Any other sort order gives no marker, even when the field has a sort position.
        return {};
    }
    // The position follows the arrow, so descending with position 2 reads "↓2"; without a position
    // the arrow stands alone.
    if (field.sort_idx) marker += fmt::format("{}", *field.sort_idx);
    return marker;
}

std::vector<AggregationType> aggregation_options(const FieldSpec& field, bool pivot) {
    std::vector<AggregationType> options;
    const bool dated = field.type == "date" || field.type == "datetime";
    // The field's own type is tested before its return type, so a date field that returns strings
    // still gets the date choices. A field with neither a date type nor a string return type falls
    // through to the numeric choices, even when its return type is absent.
    if (dated) {
        options = {Agg::kNone, Agg::kMin, Agg::kMax, Agg::kCount, Agg::kDistinct};
    } else if (field.return_type && field.return_type->is(ValueType::Known::kString)) {
        options = {Agg::kNone, Agg::kConcat, Agg::kDistinct, Agg::kCount};
    } else {
        options = {Agg::kNone, Agg::kSum, Agg::kSumAbs, Agg::kCumSum, Agg::kAvg, Agg::kMin, Agg::kMax, Agg::kCount};
    }
    // The id prefix alone decides this. A field "Custom.x" ends with the code choice in a plain
    // draft and with code, then calculate, in a pivot draft.
    if (field.id.starts_with("Custom.")) {
        options.emplace_back(Agg::kCode);
        if (pivot) options.emplace_back(Agg::kCalculate);
    }
    return options;
}

std::vector<std::string> format_options(const FieldSpec& field) {
    if (field.type == "date") return {"Daily", "Weekly", "Monthly", "Quarterly", "Annual"};
    if (field.type == "datetime") {
        return {"Date & Time", "Daily",  "Weekly",    "Monthly",   "Quarterly",
                "Annual",      "Hourly", "30 Minute", "15 Minute", "5 Minute"};
    }
    // Only doubles get number formats here; integer and long fields reach the empty list below.
    if (field.return_type && field.return_type->is(ValueType::Known::kDouble)) {
        return {"DP0", "DP1", "DP2", "DP4", "DP6", "DP8", "PC0", "PC1", "PC2", "PC3", "PC4", "PC6", "PC8"};
    }
    return {};
}

bool is_bar(const FieldSpec& field) {
    return field.cell_type && (field.cell_type->type == "SignedBar" || field.cell_type->type == "Bar");
}

}  // namespace

std::string_view section_title(FieldList list) {
    switch (list) {
        case FieldList::kRowGroupings: return "Row groupings";
        case FieldList::kColumnGroupings: return "Column groupings";
        case FieldList::kColumns: return "Columns";
        case FieldList::kPivotColumns: return "Pivot columns";
    }
    return {};
}

SectionEntry SectionEntry::from_field(const FieldSpec& field, FieldList list) {
    SectionEntry entry;
    entry.id = field.id;
    entry.label = std::string(field.display_name());
    if (field.aggregation_type) entry.aggregation = std::string(field.aggregation_type->word());
    entry.format = field.format;
    entry.sort_marker = sort_marker_of(field);
    entry.chips = field.filter_chips(list);
    entry.hidden = field.hidden;
    // Columns and pivot columns share role 2, while the grouping lists pass on their enum values 0
    // and 1. Renumbering FieldList would therefore change the roles.
    entry.role = is_column_list(list) ? 2 : static_cast<std::uint8_t>(list);
    return entry;
}

void SortKeys::put(SortOverride entry) {
    // Erasing before appending keeps one entry a field and makes the newest last: putting a into
    // [a, b] gives [b, a]. The move must come after, because the predicate reads the id through a
    // reference.
    std::erase_if(entries, [&entry](const SortOverride& old) { return old.id == entry.id; });
    entries.push_back(std::move(entry));
}

ConfigDraft ConfigDraft::from_spec(const DataViewSpec& spec) {
    ConfigDraft draft;
    draft.name = spec.name;
    draft.description = spec.description;
    draft.category = spec.category;
    draft.data = spec.data_spec;
    // The order must match the FieldList values, since list() indexes the array by casting them.
    draft.lists = {spec.row_groupings, spec.column_groupings, spec.columns, spec.pivot_columns};
    draft.chart = spec.chart_spec;
    draft.pivot = !spec.column_groupings.empty();
    draft.include_leaves = spec.include_leaves;
    draft.show_totals = spec.show_totals;
    return draft;
}

DataViewSpec ConfigDraft::to_spec() const {
    DataViewSpec spec;
    spec.name = name;
    spec.description = description;
    spec.category = category;
    spec.data_spec = data;
    spec.row_groupings = list(FieldList::kRowGroupings);
    spec.columns = list(FieldList::kColumns);
    // The draft itself keeps both lists when the flag is off, so setting it again brings their
    // fields back.
    if (pivot) {
        spec.column_groupings = list(FieldList::kColumnGroupings);
        spec.pivot_columns = list(FieldList::kPivotColumns);
    }
    spec.chart_spec = chart;
    spec.include_leaves = include_leaves;
    spec.show_totals = show_totals;
    return spec;
}

// The span refers to constants with static lifetime, so it stays valid after the draft is gone.
std::span<const FieldList> ConfigDraft::lists_in_use() const {
    if (pivot) return kPivotLists;
    return kPlainLists;
}

bool ConfigDraft::in_use(FieldList which) const {
    const auto used = lists_in_use();
    return std::find(used.begin(), used.end(), which) != used.end();
}

ConfigDraft ConfigDraft::with_name(std::string new_name) const {
    ConfigDraft out = *this;
    out.name = std::move(new_name);
    return out;
}

ConfigDraft ConfigDraft::with_data_spec(DataSpec new_data) const {
    ConfigDraft out = *this;
    out.data = std::move(new_data);
    return out;
}

ConfigDraft ConfigDraft::with_chart(std::optional<ChartCarry> new_chart) const {
    ConfigDraft out = *this;
    out.chart = std::move(new_chart);
    return out;
}

// Searches all four lists, in use or not, so a field left in an unused pivot list is still found.
std::optional<EntryPlace> ConfigDraft::find_entry(std::string_view id) const {
    for (std::size_t which = 0; which < lists.size(); ++which) {
        const auto& fields = lists[which];
        for (std::size_t index = 0; index < fields.size(); ++index)
            if (fields[index].id == id) return EntryPlace{static_cast<FieldList>(which), index};
    }
    return std::nullopt;
}

ConfigDraft ConfigDraft::add_entry(FieldList to, FieldSpec field) const {
    if (!in_use(to) || find_entry(field.id)) return *this;
    ConfigDraft out = *this;
    // Works on the by-value parameter, so the caller's field keeps its own aggregation.
    if (is_column_list(to)) default_aggregation(field);
    out.list_ref(to).push_back(std::move(field));
    return out;
}

ConfigDraft ConfigDraft::remove_entry(FieldList from, std::size_t index) const {
    if (index >= list(from).size()) return *this;
    ConfigDraft out = *this;
    auto& fields = out.list_ref(from);
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(index));
    return out;
}

ConfigDraft ConfigDraft::move_entry(FieldList from, std::size_t from_index, FieldList to, std::size_t position) const {
    // Only the target must be in use. The source may be an unused list, which lets place_field
    // bring a field back from one.
    if (!in_use(to) || from_index >= list(from).size()) return *this;
    ConfigDraft out = *this;
    auto& source = out.list_ref(from);
    FieldSpec field = std::move(source[from_index]);
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(from_index));
    if (from == to) {
        // Erasing shifted the later entries down by one. Moving index 0 of [A, B, C, D] to
        // position 2 leaves [B, C, D], the position becomes 1, and the result is [B, A, C, D],
        // with A just before C as asked.
        if (from_index < position) --position;
    } else if (is_column_list(to)) {
        default_aggregation(field);
    }
    auto& target = out.list_ref(to);
    // Clamped after the erase, because within one list the target is already one entry shorter.
    position = std::min(position, target.size());
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(position), std::move(field));
    return out;
}

ConfigDraft ConfigDraft::place_field(std::string_view id, std::optional<FieldSpec> field, FieldList to,
                                     std::size_t position) const {
    // An entry already in the draft wins: it is moved with its current settings and the given
    // field is ignored.
    if (const auto place = find_entry(id)) return move_entry(place->list, place->index, to, position);
    if (!field) return *this;
    ConfigDraft added = add_entry(to, std::move(*field));
    const auto place = added.find_entry(id);
    if (!place) return *this;  // refused, or the given field carries another id
    // add_entry put the field at the end, so this second move, within one list, brings it to the
    // requested position.
    return added.move_entry(place->list, place->index, to, position);
}

ConfigDraft ConfigDraft::replace_entry(FieldList which, std::size_t index, FieldSpec field) const {
    if (index >= list(which).size()) return *this;
    ConfigDraft out = *this;
    FieldSpec& entry = out.list_ref(which)[index];
    // The old id must be taken out before the assignment overwrites the entry. Keeping it also
    // means a replacement cannot introduce an id that another list already holds.
    field.id = std::move(entry.id);
    entry = std::move(field);
    return out;
}

std::vector<DraftSection> ConfigDraft::sections(std::span<const std::string> marked_ids) const {
    std::vector<DraftSection> out;
    for (const FieldList which : lists_in_use()) {
        DraftSection section{{}, std::string(section_title(which)), which};
        for (const FieldSpec& field : list(which)) {
            SectionEntry entry = SectionEntry::from_field(field, which);
            // The sign is added even to an empty marker, so a marked field without a sort shows
            // "°" alone and a sorted one "↑2°".
            if (std::find(marked_ids.begin(), marked_ids.end(), field.id) != marked_ids.end())
                entry.sort_marker += "\u00b0";
            section.entries.push_back(std::move(entry));
        }
        out.push_back(std::move(section));
    }
    return out;
}

std::vector<ShapingChip> ConfigDraft::shaping_chips() const {
    std::vector<ShapingChip> out;
    for (const FieldList which : lists_in_use()) {
        const auto& fields = list(which);
        for (std::size_t index = 0; index < fields.size(); ++index) {
            const FieldSpec& field = fields[index];
            const std::string label(field.display_name());
            for (FilterChip& chip : field.filter_chips(which))
                out.push_back({field.id, label, std::move(chip.text), which, index, chip.group, chip.kind});
            // The hidden chip follows the field's filter chips. Its index, like theirs, is a
            // position in this draft's list and may no longer fit after an edit.
            if (field.hidden) out.push_back({field.id, label, "hidden", which, index, 2, ChipKind::kHidden});
        }
    }
    return out;
}

std::vector<FieldSummary> ConfigDraft::field_labels() const {
    std::vector<FieldSummary> out;
    for (const FieldList which : lists_in_use()) {
        const auto& fields = list(which);
        const auto section = static_cast<std::uint8_t>(which);
        for (std::size_t index = 0; index < fields.size(); ++index) {
            // Each chip gives its own mark: a hidden field at index 1 of the columns with two
            // non-limit chips yields {0, 2, 1} twice, then {2, 2, 1}.
            for (const FilterChip& chip : fields[index].filter_chips(which))
                out.push_back({static_cast<std::uint8_t>(chip.kind == ChipKind::kLimit ? 1 : 0), section, index});
            if (fields[index].hidden) out.push_back({2, section, index});
        }
    }
    return out;
}

std::optional<InspectorOptions> ConfigDraft::inspector_options(FieldList which, std::size_t index) const {
    if (index >= list(which).size()) return std::nullopt;
    const FieldSpec& field = list(which)[index];
    InspectorOptions options;
    options.id = field.id;
    options.label = field.name.value_or(std::string());
    options.aggregations = aggregation_options(field, pivot);
    options.formats = format_options(field);
    options.sorts = {SortOrder::Known::kNone, SortOrder::Known::kAscending, SortOrder::Known::kDescending};
    if (field.filter_spec) {
        options.filter = *field.filter_spec;
        // A negative limit is not offered as the limit but remains in the copied filter.
        if (options.filter.limit && *options.filter.limit >= 0) options.limit = options.filter.limit;
    }
    options.code = field.code;
    options.limit_caption = is_column_list(which) ? "Row cap, applied before grouping" : "Top N groups at this level";
    options.bar = is_bar(field);
    options.list = which;
    return options;
}

}  // namespace velmar::dataview
