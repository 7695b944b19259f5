/*
 * Compares two specifications in two steps: exact equality first, then member by member with each
 * field cut down by `field_normal_form`. A member that the second step does not name may differ
 * without new data being asked for, so any new member that affects the data has to be added there.
 */
#include "dataview/dataview/spec/equivalence.hpp"

#include <algorithm>

namespace velmar::dataview {

namespace {

bool filters_nothing(const WireFilter& filter) {
    // Wildcards with an empty text count as none. A limit of 0 is still a limit, and a boundary or
    // a logical word alone keeps the filter.
    const bool no_terms = !filter.wildcards || filter.wildcards->to_text().empty();
    return no_terms && !filter.logical && !filter.values_boundary && filter.values.empty() && !filter.limit;
}

bool normal_fields_equal(const std::vector<FieldSpec>& a, const std::vector<FieldSpec>& b, bool grouping) {
    // Position and length count: the same two fields in swapped order are not equal.
    return std::ranges::equal(a, b, [grouping](const FieldSpec& x, const FieldSpec& y) {
        return field_normal_form(x, grouping) == field_normal_form(y, grouping);
    });
}

}  // namespace

FieldSpec field_normal_form(const FieldSpec& field, bool grouping) {
    FieldSpec normal = field;
    normal.name.reset();
    normal.description.reset();
    normal.category.reset();
    normal.cell_type.reset();
    normal.hidden = false;
    if (!grouping) normal.format.reset();
    // Makes a filter whose only content is an empty wildcard text equal to no filter at all.
    if (normal.filter_spec && filters_nothing(*normal.filter_spec)) normal.filter_spec.reset();
    return normal;
}

SpecMatch spec_equivalence(const DataViewSpec& current, const DataViewSpec& applied) {
    if (current == applied) return SpecMatch::kSame;
    const bool equivalent = current.include_leaves == applied.include_leaves &&
                            current.show_totals == applied.show_totals && current.data_spec == applied.data_spec &&
                            normal_fields_equal(current.row_groupings, applied.row_groupings, true) &&
                            normal_fields_equal(current.column_groupings, applied.column_groupings, true) &&
                            normal_fields_equal(current.columns, applied.columns, false) &&
                            normal_fields_equal(current.pivot_columns, applied.pivot_columns, false);
    return equivalent ? SpecMatch::kEquivalent : SpecMatch::kDifferent;
}

}  // namespace velmar::dataview
