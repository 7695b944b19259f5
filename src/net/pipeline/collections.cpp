/*
 * Builds the specs that pair a table list with a stateless function computing a whole list from a
 * read-only store. stale_after ties the two together: it tests a change set against the table list
 * alone, so that list must name each table the compute function reads, or a commit leaves an
 * outdated list in place. Channel views are the one joined list, made from channels, subscriptions
 * and sessions. The remaining helpers decide from a channel's name, type and the user's identity
 * whether to list it, and share the name prefixes below.
 */
#include "net/pipeline/collections.hpp"

#include <algorithm>
#include <charconv>

#include "base/decimal.hpp"
#include "base/unicode.hpp"

namespace velmar::pipeline {
namespace {

constexpr std::string_view kEmailPrefix = "/system/email/";
constexpr std::string_view kMailboxPrefix = "/system/mailbox/";
// kSystemPrefix has no closing slash and is itself a prefix of the email and mailbox ones, so a
// test against it matches those names too, and also a name such as "/systematic".
constexpr std::string_view kSystemPrefix = "/system";
constexpr std::string_view kDataPrefix = "data/";

// Sorting by key gives the list an order that does not depend on how the table happens to return
// its rows.
template <class Table>
auto sorted_pairs(const Table& table) {
    auto pairs = table.lookup_all();
    event_store::sort_by_key(pairs);
    return pairs;
}

// The table names are kept as views, so the text behind them must outlive the spec.
CollectionSpec spec(std::string name, std::vector<std::string_view> tables,
                    std::function<CollectionRows(const event_store::EventStore&)> compute) {
    return CollectionSpec{{}, std::move(tables), std::move(name), std::move(compute)};
}

// An unsigned 32-bit decimal: an optional "+", then one or more digits, no overflow.
std::optional<std::uint32_t> read_u32(std::string_view text) { return parse_decimal<std::uint32_t>(text); }

}  // namespace

// A spec without tables is never stale, since any_of over an empty range is false.
bool CollectionSpec::stale_after(const event_store::ChangeSet& changed) const {
    return std::any_of(tables.begin(), tables.end(), [&](std::string_view table) { return changed.contains(table); });
}

CollectionSpec catalogue_live_turns() {
    return spec("live_turns", {event_store::kLiveTurnTable},
                [](const event_store::EventStore& store) -> CollectionRows { return sorted_pairs(store.live_turn); });
}

// The returned vector's element type selects the CollectionRows alternative, so two alternatives
// with the same element type would make this implicit conversion ambiguous.
CollectionSpec session_list_query() {
    return spec("session_list", {event_store::kSessionTable}, [](const event_store::EventStore& store) -> CollectionRows {
        auto rows = event_store::project_catalogue_rows(store.session.lookup_all());
        event_store::sort_sessions(rows);
        return rows;
    });
}

CollectionSpec catalogue_user_choices() {
    return spec("user_choices", {event_store::kUserChoiceTable},
                [](const event_store::EventStore& store) -> CollectionRows { return sorted_pairs(store.user_choice); });
}

CollectionSpec catalogue_channel_views() {
    return spec("channel_views", {event_store::kChannelTable, event_store::kChannelSubscriptionTable, event_store::kSessionTable},
                [](const event_store::EventStore& store) -> CollectionRows { return channel_views(store); });
}

CollectionSpec catalogue_transcript_events() {
    return spec("transcript_events", {event_store::kChannelTranscriptTable},
                [](const event_store::EventStore& store) -> CollectionRows {
                    auto events = event_store::project_catalogue_rows(store.channel_transcript.lookup_all());
                    event_store::sort_transcript(events);
                    return events;
                });
}

CollectionSpec catalogue_conversation_states() {
    return spec(
        "conversation_states", {event_store::kConversationStateTable},
        [](const event_store::EventStore& store) -> CollectionRows { return sorted_pairs(store.conversation_state); });
}

CollectionSpec catalogue_bt_states() {
    return spec("bt_states", {event_store::kBtStateTable},
                [](const event_store::EventStore& store) -> CollectionRows { return sorted_pairs(store.bt_state); });
}

// Joins each channel with its subscriptions and sessions by scanning the full lists once per
// channel. The views stay in the order lookup_all gives the channels. That list is a local copy,
// which is why keys and names can be moved out of it at the end of each pass.
std::vector<ChannelView> channel_views(const event_store::EventStore& store) {
    const auto sessions = event_store::project_catalogue_rows(store.session.lookup_all());
    const auto subscriptions = store.channel_subscription.lookup_all();
    auto channels = store.channel.lookup_all();
    std::vector<ChannelView> views;
    views.reserve(channels.size());
    for (auto& [key, row] : channels) {
        const std::vector<event_store::ChannelMember> session_members = event_store::session_channel_members(sessions, key);
        std::vector<event_store::ChannelMember> members;
        // A linear search keeps members unique while preserving the order of first appearance: a
        // session that is both subscribed and a session member appears once, at its subscription's
        // place.
        auto add = [&](event_store::ChannelMember member) {
            if (std::find(members.begin(), members.end(), member) == members.end())
                members.push_back(std::move(member));
        };
        for (const auto& [sub_key, destination] : subscriptions) {
            if (sub_key.first != key) continue;
            const bool session = destination.kind == protocol::SubscriptionDestination::Kind::kSession;
            add({session ? event_store::kSessionMember : event_store::kWebSocketMember, destination.id});
        }
        for (const event_store::ChannelMember& member : session_members) add(member);

        // The first match wins, so a mailbox name outranks the direct type, and that outranks
        // session members. The last test looks at session_members, not members: a channel that
        // sessions reach only through subscriptions stays ordinary.
        ChannelKind kind = ChannelKind::kOrdinary;
        if (row.name.starts_with(kEmailPrefix) || row.name.starts_with(kMailboxPrefix))
            kind = ChannelKind::kMailbox;
        else if (row.channel_type == protocol::ChannelType::kDirect)
            kind = ChannelKind::kDirect;
        else if (!session_members.empty())
            kind = ChannelKind::kSession;

        // The moves come last because the member lookups need key and the kind needs row.name.
        views.push_back(
            ChannelView{std::move(key), std::move(row.name), std::move(members), std::nullopt, kind, row.channel_type});
    }
    return views;
}

// Only the address is lowered, and callers compare the result exactly, so a channel name holding
// capitals in its address does not match.
std::string email_channel_key(std::string_view email) {
    return std::string(kEmailPrefix) + unicode::to_lower_simple(email);
}

std::string path_leaf_name(std::string_view text) {
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos) return std::string(text);
    const std::string_view leaf = text.substr(slash + 1);
    const std::size_t at = leaf.rfind('@');
    return std::string(at == std::string_view::npos ? leaf : leaf.substr(0, at));
}

// "DIRECT_12_34" splits at the first underscore into "12" and "34" and gives (12, 34), in the
// order of the name. "DIRECT_1_2_3" is refused because the second part still holds an underscore,
// and an empty or overflowing number refuses the whole name.
std::optional<std::pair<std::uint32_t, std::uint32_t>> direct_channel_pair(std::string_view name) {
    constexpr std::string_view kPrefix = "DIRECT_";
    if (!name.starts_with(kPrefix)) return std::nullopt;
    const std::string_view rest = name.substr(kPrefix.size());
    const std::size_t split = rest.find('_');
    if (split == std::string_view::npos) return std::nullopt;
    const std::string_view second = rest.substr(split + 1);
    if (second.find('_') != std::string_view::npos) return std::nullopt;
    const auto a = read_u32(rest.substr(0, split));
    const auto b = read_u32(second);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

bool channel_listed(std::string_view name, protocol::ChannelType type, std::optional<std::string_view> email,
                    std::optional<std::uint32_t> user_number) {
    // This must precede the switch: a shared "/system/email/" name would be refused below, so this
    // match is what lists the user's own one.
    if (email && name == email_channel_key(*email)) return true;
    switch (type) {
        case protocol::ChannelType::kDirect: {
            const auto pair = direct_channel_pair(name);
            // Presence is tested apart from the value, so user number 0 can match. Without a user
            // number no direct channel is listed.
            return pair && user_number && (*user_number == pair->first || *user_number == pair->second);
        }
        case protocol::ChannelType::kShared:
            // A name too short to hold the prefix cannot start with it, so short names, the empty
            // one included, are listed.
            if (name.size() < kDataPrefix.size()) return true;
            if (name.starts_with(kDataPrefix)) return false;
            if (name.size() < kSystemPrefix.size()) return true;
            if (!name.starts_with(kSystemPrefix)) return true;
            // Of the names under "/system", only the mailbox ones pass here.
            return name.starts_with(kMailboxPrefix);
        default: return false;
    }
}

// Looser than channel_listed on system names: "/system/other" is shown here but refused there.
// Only names under "/system/email/" are held to the user's own address, and without an address all
// of those are hidden. Direct channels never pass.
bool mailbox_channel_listed(protocol::ChannelType type, std::string_view name, std::optional<std::string_view> email) {
    if (type != protocol::ChannelType::kShared) return false;
    if (name.size() < kDataPrefix.size()) return true;
    if (name.starts_with(kDataPrefix)) return false;
    if (!name.starts_with(kEmailPrefix)) return true;
    return email && name == email_channel_key(*email);
}

}  // namespace velmar::pipeline
