#pragma once
// The tool windows the App keeps a slot for, in their fixed order, and each one's size and
// title; a file that names a tool window needs these, not the rest of the record.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmar::velmar_client {

enum class SatelliteKind : std::uint8_t { kBrowser = 0, kAssistant, kAgentCreator, kInspector, kEditor, kTeams };
inline constexpr std::size_t kSatelliteCount = 6;

struct SatelliteSpec {
    SatelliteKind kind = SatelliteKind::kBrowser;
    std::string_view title, identifier;
    float width = 0, height = 0, min_width = 0, min_height = 0;
    std::int32_t dx = 0, dy = 0;  // from the root's top-left corner, physical pixels
};
const SatelliteSpec& satellite_spec(SatelliteKind kind);

}  // namespace velmar::velmar_client
