/*
 * Orders copied table rows and picks channel members, removal writes and text sets out of them.
 * The sorts work in place on the caller's vector, while the selections return new containers.
 * Nothing here touches a store, so a removal takes effect only once its write is applied.
 */
#include "net/event_store/store_reads.hpp"

#include <algorithm>

namespace velmar::event_store {

void sort_sessions(std::vector<SessionRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const SessionRow& a, const SessionRow& b) {
        if (a.name != b.name) return a.name < b.name;
        return a.agent_session_id < b.agent_session_id;
    });
}

void sort_transcript(std::vector<NotificationWire>& events) {
    std::stable_sort(events.begin(), events.end(), [](const NotificationWire& a, const NotificationWire& b) {
        if (a.routing.timestamp != b.routing.timestamp) return a.routing.timestamp < b.routing.timestamp;
        // Event ids compare as text, so "e10" comes before "e9" at the same time stamp.
        return a.routing.event_id < b.routing.event_id;
    });
}

std::vector<ChannelMember> session_channel_members(const std::vector<SessionRow>& rows, std::string_view channel_id) {
    std::vector<ChannelMember> members;
    for (const SessionRow& row : rows) {
        const bool reads = row.input_channel_id && *row.input_channel_id == channel_id;
        const bool writes = row.output_channel_id && *row.output_channel_id == channel_id;
        // One push for both directions keeps a session that reads and writes the same channel from
        // being listed twice.
        if (reads || writes) members.push_back({kSessionMember, row.agent_session_id});
    }
    return members;
}

std::vector<StoreWrite> subscription_removals(std::vector<std::pair<SubscriptionKey, ChannelSubscriptionRow>> pairs,
                                              std::string_view subscription_id) {
    std::vector<StoreWrite> writes;
    for (auto& [key, row] : pairs)
        if (key.second == subscription_id) writes.emplace_back(SubscriptionGone{std::move(key)});
    return writes;
}

// An input channel that is set but empty still counts, and sessions sharing a channel add it once.
TextSet session_input_channels(const std::vector<std::pair<std::string, SessionRow>>& pairs) {
    TextSet channels;
    for (const auto& [key, row] : pairs)
        if (row.input_channel_id) channels.insert(*row.input_channel_id);
    return channels;
}

TextSet session_keys(const std::vector<std::pair<std::string, SessionRow>>& pairs) {
    TextSet keys;
    for (const auto& pair : pairs) keys.insert(pair.first);
    return keys;
}

}  // namespace velmar::event_store
