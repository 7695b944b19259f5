/*
 * Appends one row per rail entry in a range, joining its layout rectangle, stored number and
 * interaction state.
 */
#include "dashboard/dashboard_view/chrome/strip_rows.hpp"

#include <algorithm>

namespace velmar::dashboard_view {

void strip_rows(const Chrome& chrome, const ChromeView& view, const RailLayout& layout, std::size_t lo,
                std::size_t hi, std::vector<StripRow>& out) {
    // Clamped to both lists, so an oversized hi is harmless and lo at or past it appends nothing.
    hi = std::min({hi, chrome.rail_entries.size(), layout.items.size()});
    for (std::size_t index = lo; index < hi; ++index) {
        const RailEntry& entry = chrome.rail_entries[index];
        StripRow row{entry.label, &entry, layout.items[index]};
        // Entries without a stored number keep the row's default of 0.
        if (const auto number = chrome.rail_numbers.find(entry.label); number != chrome.rail_numbers.end())
            row.number = number->second;
        row.state = chrome.entry_state(view, index);
        row.active = chrome.active_rail_entry == index;
        out.push_back(row);
    }
}

}  // namespace velmar::dashboard_view
