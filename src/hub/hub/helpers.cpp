/*
 * Each routine works from its arguments alone and keeps no state between calls. fenced_block takes
 * its fence from fence_for, which scans the payload line by line, so that no line inside opens
 * with a backtick run as long as the fence.
 */
#include "hub/hub/helpers.hpp"

#include <algorithm>

#include "hub/hub/transcript.hpp"

namespace velmar::hub {

std::uint64_t largest_id(std::span<const std::uint64_t> pending, const Transcript& transcript, std::uint64_t start) {
    // Beginning at `start` gives an answer when both sources are empty and keeps the result from
    // falling below it.
    std::uint64_t largest = start;
    for (const std::uint64_t id : pending) largest = std::max(largest, id);
    for (const auto& [id, entry] : transcript) largest = std::max(largest, id);
    return largest;
}


std::size_t fence_for(std::string_view payload) {
    std::size_t longest = 0;
    std::size_t start = 0;
    while (start <= payload.size()) {
        // A last line without a newline ends at the payload's size; `start` then becomes size + 1,
        // which ends the loop.
        const std::size_t end = std::min(payload.find('\n', start), payload.size());
        std::string_view line = payload.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t\v\f\r");
        if (first != std::string_view::npos) {
            // Leading blanks are skipped: two spaces and four backticks before an "x" give first
            // 2, after 6, a run of 4 and so a fence of 5.
            const std::size_t after = line.find_first_not_of('`', first);
            longest = std::max(longest, (after == std::string_view::npos ? line.size() : after) - first);
        }
        start = end + 1;
    }
    return std::max<std::size_t>(longest + 1, 3);
}

std::string fenced_block(std::string_view payload) {
    const std::string fence(fence_for(payload), '`');
    std::string block;
    block.reserve(payload.size() + 2 * fence.size() + 2);
    block.append(fence).append("\n").append(payload).append("\n").append(fence);
    return block;
}

std::vector<MenuItem> channel_menu_extras(std::span<const MenuExtra> extras) {
    std::vector<MenuItem> items;
    items.reserve(extras.size());
    for (const MenuExtra& extra : extras) items.push_back(MenuItem{"extra:" + extra.name, extra.label, 0, extra.enabled});
    return items;
}

}  // namespace velmar::hub
