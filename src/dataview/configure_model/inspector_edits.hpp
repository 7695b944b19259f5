#pragma once
// What the field inspector writes into one field, without any painting: the subject it shows
// for a draft entry (with the catalogue's type words filling gaps), the placements it offers,
// and the field after a new limit or a filter from the pop-over. A filter left with nothing in
// it is removed from the field rather than written empty.
//   auto subject = inspector_subject(draft, list, index, catalogue_field);
//   const LimitText typed = read_limit("12");  if (typed.valid) field = field_with_limit(field, typed.value);
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "dataview/dataview/config/config_draft.hpp"

namespace velmar::configure_model {

using dataview::FieldList;
using dataview::FieldSpec;

// The inspected entry as the draft holds it, and what the inspector offers for it.
struct InspectorSubject {
    dataview::InspectorOptions options;
    FieldSpec field;
    FieldList placement = FieldList::kRowGroupings;
    std::vector<FieldList> placements;  // what the Placement list offers, by the layout
    friend bool operator==(const InspectorSubject& a, const InspectorSubject& b) {
        return a.field == b.field && a.placement == b.placement && a.placements == b.placements &&
               a.options.aggregations == b.options.aggregations && a.options.formats == b.options.formats &&
               a.options.limit == b.options.limit && a.options.limit_caption == b.options.limit_caption &&
               a.options.code == b.options.code && a.options.bar == b.options.bar;
    }
};

// None when (list, index) names no entry. The catalogue's `type` and `returnType` decide the
// offered aggregations and formats where the entry has none of its own.
std::optional<InspectorSubject> inspector_subject(const dataview::ConfigDraft& draft, FieldList list,
                                                  std::size_t index, const std::optional<FieldSpec>& catalogue);

// Row groupings and columns in the tree layout; all four, column groupings before pivot
// columns, in the pivot layout.
std::vector<FieldList> placements_for(bool pivot);

// A typed limit: none when empty; not valid when the digits overflow 64 bits.
struct LimitText {
    std::optional<std::int64_t> value;
    bool valid = true;
};
LimitText read_limit(std::string_view text);

FieldSpec field_with_limit(const FieldSpec& field, std::optional<std::int64_t> limit);
// The pop-over's result with the field's own limit kept.
FieldSpec field_with_filter(const FieldSpec& field, const dataview::WireFilter& result);

}  // namespace velmar::configure_model
