#pragma once
// Reads over the event store's tables (table.lookup_all() gives copies in key order) and the
// selections and orders that the route and the pane collections apply to them. Reads never
// change a table; their results share nothing with the store.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "net/event_store/event_store.hpp"

namespace velmar::event_store {

// A member of a channel view: an agent session (flag 1, its session id) or a WebSocket
// destination (flag 0, the destination).
struct ChannelMember {
    std::uint64_t flag = 0;
    std::string text;

    friend bool operator==(const ChannelMember&, const ChannelMember&) = default;
};
inline constexpr std::uint64_t kSessionMember = 1;
inline constexpr std::uint64_t kWebSocketMember = 0;

// The rows of (key, row) pairs, in order.
template <class K, class R>
std::vector<R> project_catalogue_rows(std::vector<std::pair<K, R>> pairs) {
    std::vector<R> rows;
    rows.reserve(pairs.size());
    for (auto& pair : pairs) rows.push_back(std::move(pair.second));
    return rows;
}

// Stable sort by key, texts by bytes (live turns, user choices, conversation and tree states).
template <class R>
void sort_by_key(std::vector<std::pair<std::string, R>>& pairs) {
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}
// The session list: by name, then by session id.
void sort_sessions(std::vector<SessionRow>& rows);
// The transcript: by routing timestamp ascending, then by event id.
void sort_transcript(std::vector<NotificationWire>& events);

// Sessions that read from or write to the channel, one member each, in the rows' order.
std::vector<ChannelMember> session_channel_members(const std::vector<SessionRow>& rows, std::string_view channel_id);

// One SubscriptionGone per stored pair whose subscription id is `subscription_id` (under any
// source channel), in key order.
std::vector<StoreWrite> subscription_removals(std::vector<std::pair<SubscriptionKey, ChannelSubscriptionRow>> pairs,
                                              std::string_view subscription_id);

// What the route asks of the session table, over a fresh lookup_all of it.
using TextSet = std::unordered_set<std::string>;
TextSet session_input_channels(const std::vector<std::pair<std::string, SessionRow>>& pairs);
TextSet session_keys(const std::vector<std::pair<std::string, SessionRow>>& pairs);

}  // namespace velmar::event_store
