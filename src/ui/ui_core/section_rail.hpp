#pragma once
// The fixed entries of the main window's rail of section buttons, and where a section stands in
// it. The client builds the rail widget from the list and acts on a clicked entry by its kind.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmar::ui_core {

struct SectionRailEntry {
    enum Style : std::uint8_t { kButton = 1, kSection = 2, kSeparator = 4 };
    enum Kind : std::uint64_t { kSeparatorKind = 0, kDashboards = 1, kFurtherSection = 2, kSettings = 3, kAssistant = 4 };

    std::string_view name;  // empty for a separator
    std::string_view icon;  // a built-in icon name; empty for a separator
    std::uint8_t style = kSeparator;
    std::uint8_t group = 1;  // 2 for the settings button
    std::uint64_t kind = kSeparatorKind;
    std::uint64_t number = 0;  // the section number of a further section (1 the hub, 2 the studio)
    bool operator==(const SectionRailEntry&) const = default;
};

// The entries in order; the assistant's entry leads only when the assistant is available.
std::vector<SectionRailEntry> section_rail(bool assistant);
// The position (separators counted) of section 0 (the dashboards) or of further section n.
std::optional<std::size_t> section_rail_position(std::uint64_t section, bool assistant);

}  // namespace velmar::ui_core
