/*
 * Keeps running totals sorted by position, so that a lookup is one binary search while a change in
 * the middle also updates the entries behind it.
 */
#include "ui/table_model/prefix_counts.hpp"

#include <algorithm>

namespace velmar::table {

void PrefixCounts::add(std::uint32_t position, std::int64_t delta) {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), position,
                               [](const Entry& entry, std::uint32_t p) { return entry.position < p; });
    if (at == entries_.end() || at->position != position) {
        const std::int64_t before = at == entries_.begin() ? 0 : std::prev(at)->total;
        at = entries_.insert(at, Entry{position, before});
    }
    // With totals 5 at position 2 and 9 at position 7, add(4, 3) first inserts 5 at position 4 and
    // ends with 5, 8 and 12.
    for (; at != entries_.end(); ++at) at->total += delta;
}

std::int64_t PrefixCounts::sum_below(std::uint32_t position) const {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), position,
                                     [](const Entry& entry, std::uint32_t p) { return entry.position < p; });
    return at == entries_.begin() ? 0 : std::prev(at)->total;
}

void PrefixCounts::append_sorted(std::uint32_t position, std::int64_t count) {
    const std::int64_t running = (entries_.empty() ? 0 : entries_.back().total) + count;
    // Positions must not fall from one call to the next; a repeated one is folded into the last
    // entry, so positions stay unique.
    if (!entries_.empty() && entries_.back().position == position) {
        entries_.back().total = running;
    } else {
        entries_.push_back(Entry{position, running});
    }
}

}  // namespace velmar::table
