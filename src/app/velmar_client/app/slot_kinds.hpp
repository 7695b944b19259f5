#pragma once
// What a service slot runs on and which slot it is: the App holds one arm a slot, and the slots
// name their own kind without the rest of the App.
#include <cstddef>
#include <cstdint>

namespace velmar::velmar_client {

enum class FeedArm : std::uint8_t { kMock = 0, kLive = 1, kReplay = 2 };

// The six service slots in the order the live swap takes them.
enum class SlotKind : std::uint8_t { kHub = 0, kAgent, kAsset, kTeam, kData, kWire };
inline constexpr std::size_t kSlotCount = 6;

}  // namespace velmar::velmar_client
