#pragma once
// The chrome strip's (the rail's) rows as the chrome paints them and its tests read them.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dashboard/dashboard_view/chrome/chrome.hpp"

namespace velmar::dashboard_view {

// One row of the chrome strip (the rail): an entry with its laid-out rectangle, the number kept
// for its text, its interaction state (0 rest, 1 hovered, 2 pressed; 0 while disabled) and
// whether it is the active entry.
struct StripRow {
    std::string_view text;
    const RailEntry* entry = nullptr;
    Rect rect{};
    std::uint32_t number = 0;
    std::uint8_t state = 0;
    bool active = false;
};
// Rows of the chrome's entries lo..hi; the chrome must outlive them.
void strip_rows(const Chrome& chrome, const ChromeView& view, const RailLayout& layout, std::size_t lo,
                std::size_t hi, std::vector<StripRow>& out);

}  // namespace velmar::dashboard_view
