/*
 * Adds channels to the caller's list and removes them from it, giving each new one an id above
 * those in the transcript and the list.
 */
#include "hub/hub/offline.hpp"

#include <algorithm>

#include "base/unicode.hpp"
#include "hub/hub/state.hpp"

namespace velmar::hub {

std::uint64_t create_channel(std::vector<HubChannelEntry>& channels, const Transcript& transcript, HubState& state,
                             const PrincipalId& me, std::string_view name, std::optional<std::string_view> section) {
    // Ids compare as signed numbers, as the backend's do.
    std::int64_t top = 0;
    for (const auto& [entry_id, entry] : transcript) top = std::max(top, static_cast<std::int64_t>(entry_id));
    for (const HubChannelEntry& channel : channels) top = std::max(top, static_cast<std::int64_t>(channel.id));
    // With entries up to 41 and channels up to 57 the new id is 58; with neither, it is 1.
    const std::uint64_t id = static_cast<std::uint64_t>(top) + 1;

    HubChannelEntry channel;
    channel.name = std::string(unicode::trim(name));
    channel.members = {me};
    channel.id = id;
    channel.deletable = true;
    channel.kind = ChannelKind::kChannel;
    channels.push_back(std::move(channel));
    // Without a section nothing is filed, and the rail uses the default for the kind.
    if (section) state.apply_change(change::SetChannelSection{std::string(*section), id});
    return id;
}

bool delete_channel(std::vector<HubChannelEntry>& channels, std::uint64_t id) {
    return std::erase_if(channels, [id](const HubChannelEntry& channel) { return channel.id == id; }) > 0;
}

}  // namespace velmar::hub
