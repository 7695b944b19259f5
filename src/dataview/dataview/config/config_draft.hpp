#pragma once
// The editable copy of a specification that the configure dialog and the pane work on: the
// view's parts with its four field lists apart and a pivot flag that says whether the column
// grouping side is in use. Every edit returns a new draft; an edit that is not allowed returns
// the draft unchanged. The display lists (sections, shaping chips, inspector options) derive
// from a draft.
//
//   ConfigDraft draft = ConfigDraft::from_spec(spec);
//   draft = draft.place_field("pnl", catalogue_field, FieldList::kColumns, 0);
//   if (spec_equivalence(spec, draft.to_spec()) == SpecMatch::kDifferent) submit(draft.to_spec());
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview {

// One field in a list of selected fields, as the dialog shows it.
struct SectionEntry {
    std::string id;
    std::string label;
    std::string aggregation;  // the word, empty when none
    std::optional<std::string> format;
    std::string sort_marker;  // "↑2", "↓", or empty; marked fields get "°" after it
    std::vector<FilterChip> chips;
    bool hidden = false;
    std::uint8_t role = 0;  // 0 row grouping, 1 column grouping, 2 column or pivot column

    static SectionEntry from_field(const FieldSpec& field, FieldList list);
    friend bool operator==(const SectionEntry&, const SectionEntry&) = default;
};

struct DraftSection {
    std::vector<SectionEntry> entries;
    std::string title;
    FieldList list = FieldList::kRowGroupings;
    friend bool operator==(const DraftSection&, const DraftSection&) = default;
};

// One chip of the shaping strip, with the field it belongs to.
struct ShapingChip {
    std::string field_id;
    std::string label;
    std::string text;
    FieldList list = FieldList::kRowGroupings;
    std::size_t index = 0;
    std::uint8_t group = 0;
    ChipKind kind = ChipKind::kText;
    friend bool operator==(const ShapingChip&, const ShapingChip&) = default;
};

// One flag mark of one field: one a chip of its filter, one for the hidden flag. The section
// numbers are the FieldList values; a field may carry several marks of the same flag.
struct FieldSummary {
    std::uint8_t flag = 0;     // 0 filter, 1 limit, 2 hidden
    std::uint8_t section = 0;  // 0 row groupings, 1 column groupings, 2 columns, 3 pivot columns
    std::uint64_t index = 0;   // the field's index in its section
    friend bool operator==(const FieldSummary&, const FieldSummary&) = default;
};

// What the field inspector offers for one entry.
struct InspectorOptions {
    std::string id;
    std::string label;  // the field's name, empty when it has none
    std::vector<AggregationType> aggregations;
    std::vector<std::string> formats;
    std::vector<SortOrder> sorts;
    std::optional<std::int64_t> limit;  // set and not negative
    std::optional<std::string> code;
    WireFilter filter;  // a copy of the field's filter, empty when it has none
    std::string limit_caption;
    bool bar = false;
    FieldList list = FieldList::kRowGroupings;
};

struct EntryPlace {
    FieldList list = FieldList::kRowGroupings;
    std::size_t index = 0;
    friend bool operator==(const EntryPlace&, const EntryPlace&) = default;
};

// The sorts set from the table header, at most one a field, latest last.
struct SortKeys {
    std::vector<SortOverride> entries;
    // Replaces every entry of the same field; a NONE entry without position takes a sort back.
    void put(SortOverride entry);
};

struct ConfigDraft {
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> category;
    DataSpec data;
    std::array<std::vector<FieldSpec>, 4> lists;  // indexed by FieldList
    std::optional<ChartCarry> chart;
    bool pivot = false;  // the column grouping side is in use
    bool include_leaves = false;
    bool show_totals = false;

    // The pivot flag is set exactly when the specification has column groupings.
    static ConfigDraft from_spec(const DataViewSpec& spec);
    // Without the pivot flag, column groupings and pivot columns are written empty whatever the
    // draft's lists hold.
    DataViewSpec to_spec() const;

    // The lists in display order, which are also the lists that may receive a field.
    std::span<const FieldList> lists_in_use() const;
    const std::vector<FieldSpec>& list(FieldList which) const { return lists[static_cast<std::size_t>(which)]; }

    ConfigDraft with_name(std::string new_name) const;
    ConfigDraft with_data_spec(DataSpec new_data) const;
    ConfigDraft with_chart(std::optional<ChartCarry> new_chart) const;

    // The first entry with the id, searching the lists in index order.
    std::optional<EntryPlace> find_entry(std::string_view id) const;
    // Appends, with a default aggregation for a numeric field entering the columns; refused when
    // the list is not in use or the id is present in any list.
    ConfigDraft add_entry(FieldList list, FieldSpec field) const;
    ConfigDraft remove_entry(FieldList list, std::size_t index) const;
    // A position past the end appends; within one list the position counts before the move.
    ConfigDraft move_entry(FieldList from, std::size_t from_index, FieldList to, std::size_t position) const;
    // Moves the field with `id` to the position, adding `field` first when the draft lacks it.
    ConfigDraft place_field(std::string_view id, std::optional<FieldSpec> field, FieldList to,
                            std::size_t position) const;
    // The entry takes the field's parts but keeps its own id.
    ConfigDraft replace_entry(FieldList list, std::size_t index, FieldSpec field) const;

    // Marked entries get the degree sign after their sort marker.
    std::vector<DraftSection> sections(std::span<const std::string> marked_ids) const;
    std::vector<ShapingChip> shaping_chips() const;
    // The flag marks of the fields in the lists in use, which the flag queries count.
    std::vector<FieldSummary> field_labels() const;
    std::optional<InspectorOptions> inspector_options(FieldList list, std::size_t index) const;

    friend bool operator==(const ConfigDraft&, const ConfigDraft&) = default;

private:
    std::vector<FieldSpec>& list_ref(FieldList which) { return lists[static_cast<std::size_t>(which)]; }
    bool in_use(FieldList which) const;
};

// "Row groupings", "Column groupings", "Columns", "Pivot columns".
std::string_view section_title(FieldList list);

}  // namespace velmar::dataview
