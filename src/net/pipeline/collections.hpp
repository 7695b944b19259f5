#pragma once
// The named collections the hub and agent panes read instead of the store's tables: each names
// the tables whose change makes it stale and computes its whole list from a read-only store.
// A registry recomputes a collection after a commit whose change set names one of its tables:
//
//   for (const CollectionSpec& spec : specs)
//       if (std::ranges::any_of(spec.tables, [&](auto t) { return changed.contains(t); }))
//           lists[spec.name] = spec.compute(store);
//
// Also the hub's channel naming and listing helpers.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/event_store/event_store.hpp"
#include "net/event_store/store_reads.hpp"

namespace velmar::pipeline {

enum class ChannelKind : std::uint8_t { kOrdinary = 0, kMailbox = 1, kDirect = 2, kSession = 3 };

struct ChannelView {
    std::string key;  // the channel id
    std::string name;
    std::vector<event_store::ChannelMember> members;                       // no duplicates
    std::optional<std::vector<event_store::ChannelMember>> extra_members;  // always absent here
    ChannelKind kind = ChannelKind::kOrdinary;
    protocol::ChannelType channel_type = protocol::ChannelType::kShared;

    friend bool operator==(const ChannelView&, const ChannelView&) = default;
};

// One alternative a collection's element type.
using CollectionRows = std::variant<std::vector<std::pair<std::string, event_store::LiveTurnRow>>,    // live_turns
                                    std::vector<event_store::SessionRow>,                             // session_list
                                    std::vector<std::pair<std::string, event_store::UserChoiceRow>>,  // user_choices
                                    std::vector<ChannelView>,                                    // channel_views
                                    std::vector<event_store::NotificationWire>,                       // transcript_events
                                    std::vector<std::pair<std::string, protocol::BusyState>>,      // conversation_states
                                    std::vector<std::pair<std::string, event_store::BtStateRow>>,     // bt_states
                                    std::vector<std::pair<std::string, std::string>>>;  // (channel id, name) pairs

struct CollectionSpec {
    std::string parameter;  // empty for every collection here
    std::vector<std::string_view> tables;
    std::string name;
    std::function<CollectionRows(const event_store::EventStore&)> compute;  // stateless; never writes

    // Whether a commit that changed `changed` makes this collection stale.
    bool stale_after(const event_store::ChangeSet& changed) const;
};

CollectionSpec catalogue_live_turns();
CollectionSpec session_list_query();
CollectionSpec catalogue_user_choices();
CollectionSpec catalogue_channel_views();
CollectionSpec catalogue_transcript_events();
CollectionSpec catalogue_conversation_states();
CollectionSpec catalogue_bt_states();

std::vector<ChannelView> channel_views(const event_store::EventStore& store);

// "/system/email/" and the address lower-cased by the Unicode rules.
std::string email_channel_key(std::string_view email);
// The last path segment, without a trailing "@host": "/system/mailbox/ann@example.org" gives "ann".
std::string path_leaf_name(std::string_view text);
// The two user numbers of "DIRECT_<a>_<b>".
std::optional<std::pair<std::uint32_t, std::uint32_t>> direct_channel_pair(std::string_view name);
// Whether the hub offers the channel among its channels.
bool channel_listed(std::string_view name, protocol::ChannelType type, std::optional<std::string_view> email,
                    std::optional<std::uint32_t> user_number);
// Whether the hub's rail shows an ordinary or mailbox channel view.
bool mailbox_channel_listed(protocol::ChannelType type, std::string_view name, std::optional<std::string_view> email);

}  // namespace velmar::pipeline
