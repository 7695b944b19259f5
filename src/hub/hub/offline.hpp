#pragma once
// The offline hub's own records and channel administration: the run report a "run" entry carries,
// and creating and deleting channels when no backend is there to do it.
//
//   const std::uint64_t id = create_channel(channels, transcript, state, me, "  desk ", "Ops/Desk");
//   if (!delete_channel(channels, id)) log_dropped(id);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hub/hub/model.hpp"
#include "hub/hub/transcript.hpp"

namespace velmar::hub {

struct HubState;

// The kind names of the offline hub's entries that the live kinds do not already name.
namespace offline_kind {
inline constexpr std::string_view kMessage = "msg";
inline constexpr std::string_view kRun = "run";
inline constexpr std::string_view kDay = "day";
inline constexpr std::string_view kSystemData = "system-data";
inline constexpr std::string_view kApproval = "approval";
inline constexpr std::string_view kRouting = "routing";
}  // namespace offline_kind

enum class RunStatus : std::uint8_t { kNeutral = 0, kSuccess = 1, kFailure = 2 };

// What one agent run reported: the card's header.
struct RunInfo final : EntryPayload {
    std::string label;
    std::string detail;
    std::string code;
    std::optional<std::pair<std::string, RunStatus>> badge;
};

// Channel ids share one range with entry ids, so a new id lies above both.
std::uint64_t create_channel(std::vector<HubChannelEntry>& channels, const Transcript& transcript, HubState& state,
                             const PrincipalId& me, std::string_view name, std::optional<std::string_view> section);
// Removes the channel only; its entries, marker, draft and filing stay, unseen.
bool delete_channel(std::vector<HubChannelEntry>& channels, std::uint64_t id);

}  // namespace velmar::hub
