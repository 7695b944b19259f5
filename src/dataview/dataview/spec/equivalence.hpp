#pragma once
// Whether an applied specification needs new data: `Same` (nothing changed), `Equivalent` (only
// how the view is shown changed: its name, description, category and chart, and its fields'
// names, descriptions, categories, cell types, hidden flags and column formats), so the rows
// already held can be built again, or `Different`, which asks the data service anew.
//   if (spec_equivalence(shown, applied) == SpecMatch::kDifferent) submit(applied);
#include <cstdint>
#include <vector>

#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview {

enum class SpecMatch : std::uint8_t { kSame = 0, kEquivalent = 1, kDifferent = 2 };

SpecMatch spec_equivalence(const DataViewSpec& current, const DataViewSpec& applied);

// A field reduced to what the data service reads. Formats count only for groupings (a date
// grouping's "Daily" or "Monthly" changes the groups); a filter that filters nothing is none.
FieldSpec field_normal_form(const FieldSpec& field, bool grouping);

}  // namespace velmar::dataview
