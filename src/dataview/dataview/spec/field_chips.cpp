/*
 * Shows a field's filter as short chips, joins chips into a one-line summary, and takes away the
 * part of the field that a chip stands for. The group number links the first two: chips of group 0
 * reach the summary, while the limit, in group 1, does not.
 */
#include <fmt/format.h>

#include "dataview/dataview/spec/field_spec.hpp"

namespace velmar::dataview {

std::vector<FilterChip> FieldSpec::filter_chips(FieldList list) const {
    std::vector<FilterChip> chips;
    if (!filter_spec) return chips;
    const WireFilter& filter = *filter_spec;
    if (filter.wildcards) chips.push_back({0, ChipKind::kText, "filter: " + filter.wildcards->to_text()});
    if (!filter.values.empty()) {
        // Only an exclusive boundary drops; a missing one reads as keep. Three values with an
        // exclusive boundary give "drop 3 values".
        const bool drop = filter.values_boundary == ValuesBoundary::kExclusive;
        chips.push_back({0, ChipKind::kValues, fmt::format("{} {} values", drop ? "drop" : "keep", filter.values.size())});
    }
    if (filter.limit && *filter.limit >= 0) {
        // A limit of 10 reads "Top 10" on a grouping and "cap 10" in other lists.
        const bool grouping = list == FieldList::kRowGroupings || list == FieldList::kColumnGroupings;
        chips.push_back({1, ChipKind::kLimit, fmt::format("{} {}", grouping ? "Top" : "cap", *filter.limit)});
    }
    return chips;
}

std::string FieldSpec::filter_summary() const {
    std::string summary;
    // The list only words the limit chip, which the summary leaves out.
    for (const FilterChip& chip : filter_chips(FieldList::kColumns)) {
        if (chip.group != 0) continue;
        if (!summary.empty()) summary += " \u00b7 ";
        summary += chip.text;
    }
    return summary.empty() ? std::string("None") : summary;
}

FieldSpec FieldSpec::without_chip(ChipKind kind) const {
    FieldSpec out = *this;
    // Handled before the filter is looked at, because the flag belongs to the field and may be set
    // where there is no filter.
    if (kind == ChipKind::kHidden) {
        out.hidden = false;
        return out;
    }
    if (!out.filter_spec) return out;
    WireFilter& filter = *out.filter_spec;
    switch (kind) {
        case ChipKind::kText: filter.wildcards.reset(); break;
        case ChipKind::kValues:
            filter.values.clear();
            // The boundary goes with its values; left behind, it would keep `is_empty` false below
            // and the filter would stay.
            filter.values_boundary.reset();
            break;
        case ChipKind::kLimit: filter.limit.reset(); break;
        case ChipKind::kHidden: break;
    }
    if (filter.is_empty()) out.filter_spec.reset();
    return out;
}

}  // namespace velmar::dataview
