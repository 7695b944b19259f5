/*
 * Builds the fixed list of rail entries and finds a section's place in it by searching that same
 * list, so positions follow any change of order.
 */
#include "ui/ui_core/section_rail.hpp"

namespace velmar::ui_core {

std::vector<SectionRailEntry> section_rail(bool assistant) {
    using E = SectionRailEntry;
    std::vector<E> entries;
    // This optional first entry shifts each later position by one.
    if (assistant) entries.push_back({"AI", "sparkle", E::kButton, 1, E::kAssistant, 0});
    entries.insert(entries.end(), {
                                      E{"", "", E::kSeparator, 1, E::kSeparatorKind, 0},
                                      E{"Dashboard", "monitor", E::kSection, 1, E::kDashboards, 0},
                                      E{"Hub", "graph", E::kSection, 1, E::kFurtherSection, 1},
                                      E{"Studio", "development", E::kSection, 1, E::kFurtherSection, 2},
                                      E{"", "", E::kSeparator, 1, E::kSeparatorKind, 0},
                                      E{"Settings", "gear", E::kButton, 2, E::kSettings, 0},
                                  });
    return entries;
}

// Separators and buttons count as positions. Section 0 is the dashboards entry, at 2 with the
// assistant and 1 without; section 2 is at 4 or 3. A number that no entry carries gives an empty
// result.
std::optional<std::size_t> section_rail_position(std::uint64_t section, bool assistant) {
    const std::vector<SectionRailEntry> entries = section_rail(assistant);
    for (std::size_t position = 0; position < entries.size(); ++position) {
        const SectionRailEntry& entry = entries[position];
        const bool match = section == 0 ? entry.kind == SectionRailEntry::kDashboards
                                        : entry.kind == SectionRailEntry::kFurtherSection && entry.number == section;
        if (match) return position;
    }
    return std::nullopt;
}

}  // namespace velmar::ui_core
