/*
 * Turns one decoded notification into a list of store writes by switching on the payload's variant
 * index and handing over to a small routing function. The store is read to answer questions of
 * ownership: which session's output channel this is, whether it is some session's input, which
 * subscription rows a removal hits. An empty list means the event changes nothing, while some
 * dropped events come back as a Diagnostic write giving the reason. The notification is taken by
 * value and moved piece by piece into the writes, so tests and lookups on it must come before the
 * move that empties it.
 */
#include "net/pipeline/event_route.hpp"

#include <cstddef>
#include <string>
#include <type_traits>
#include <variant>
#include <utility>

#include "net/event_store/store_reads.hpp"
#include "net/protocol/records/asset_records.hpp"

namespace velmar::pipeline {
namespace {

using event_store::StoreWrite;
using protocol::DecodedNotification;
using protocol::EventSource;
using protocol::Verb;
using Writes = std::vector<StoreWrite>;

// The first session, in key order, whose output channel is `channel_id`.
const std::string* owner_session(const event_store::EventStore& store, const std::string& channel_id) {
    // Key order settles a shared channel: with s1 having no output channel and s2 and s3 both on
    // "c1", a lookup of "c1" gives s2. No match gives null, which each caller must test before
    // use.
    for (const std::string& key : store.session.key_order()) {
        const event_store::SessionRow* row = store.session.find(key);
        if (row != nullptr && row->output_channel_id && *row->output_channel_id == channel_id) return &key;
    }
    return nullptr;
}

using SessionPairs = std::vector<std::pair<std::string, event_store::SessionRow>>;

// Takes rows the caller has already read, so a route with several questions about sessions can ask
// them of one snapshot.
bool is_input_channel(const SessionPairs& sessions, const std::string& channel_id) {
    return event_store::session_input_channels(sessions).contains(channel_id);
}

// The variant index of payload kind T, so the switch below follows the payload's declared order.
template <class T, std::size_t I = 0>
constexpr std::size_t kind_index() {
    // Counts up from index 0 until the alternative is T, so the third alternative yields 2. A T
    // that is not in the payload runs past the last alternative and fails to compile, which keeps
    // a stale case label out of the switch.
    if constexpr (std::is_same_v<std::variant_alternative_t<I, protocol::EventPayload>, T>)
        return I;
    else
        return kind_index<T, I + 1>();
}

// The list is filled with push_back because a braced initializer list would copy the write out of
// its const elements instead of moving it.
Writes one(StoreWrite write) {
    Writes writes;
    writes.push_back(std::move(write));
    return writes;
}

// Sources of kind kOther are taken as sessions, and their text then serves as the session key.
bool is_session_source(const EventSource& source) { return source.kind == EventSource::Kind::kOther; }

// Reads the routing timestamp and nothing else, so callers may use it after moving the channel id
// or payload text out of the same notification.
std::uint64_t stamp_of(const DecodedNotification& n) { return static_cast<std::uint64_t>(n.routing.timestamp); }

Writes transcript(DecodedNotification n) {
    Writes writes;
    // The channel is copied first because the write needs it beside the whole notification, which
    // is moved in and takes its own channel_id with it.
    std::string channel = n.channel_id;
    writes.emplace_back(event_store::TranscriptPut{std::move(channel), std::move(n)});
    return writes;
}

Writes diagnostic(std::string text) { return one(event_store::Diagnostic{std::move(text)}); }

// Opens a live turn for the owning session, stamped with the event's own time rather than the time
// of arrival. An unowned channel leaves a diagnostic here, while route_llm_fragment drops the
// fragments that follow without one, so a stray stream does not add a row per fragment.
Writes route_llm_start(DecodedNotification n, const event_store::EventStore& store) {
    const std::string* owner = owner_session(store, n.channel_id);
    if (owner == nullptr) return diagnostic("LLMStart on " + n.channel_id + " which no session's output owns; dropped");
    Writes writes;
    writes.emplace_back(event_store::LiveTurnStart{*owner, event_store::LiveTurnRow{{}, std::move(n.channel_id), stamp_of(n)}});
    return writes;
}

Writes route_llm_fragment(DecodedNotification n, const event_store::EventStore& store) {
    const std::string* owner = owner_session(store, n.channel_id);
    if (owner == nullptr) return {};
    Writes writes;
    // A reference into n.payload: the text, the channel id and the timestamp are separate parts of
    // n, so moving the first two leaves stamp_of a valid value to read.
    auto& text = std::get<protocol::TextWire>(n.payload).text;
    writes.emplace_back(event_store::LiveTurnFragment{*owner, std::move(text), std::move(n.channel_id), stamp_of(n)});
    return writes;
}

// On an owned output channel the completion goes to the transcript and ends the live turn, in that
// order within one list. Elsewhere it is kept if it carries an mcp_call and the channel is a
// session's input; other completions are dropped without a diagnostic.
Writes route_llm_complete(DecodedNotification n, const event_store::EventStore& store) {
    if (const std::string* owner = owner_session(store, n.channel_id)) {
        std::string session_id = *owner;
        Writes writes = transcript(std::move(n));
        writes.emplace_back(event_store::LiveTurnGone{std::move(session_id)});
        return writes;
    }
    // Read before the return below, which moves the payload away.
    const bool has_call = std::get<protocol::LlmCompleteWire>(n.payload).mcp_call.has_value();
    if (has_call && is_input_channel(store.session.lookup_all(), n.channel_id)) return transcript(std::move(n));
    return {};
}

Writes route_mcp_complete(DecodedNotification n, const event_store::EventStore& store) {
    // One read of the session table answers both of the route's questions.
    const SessionPairs sessions = store.session.lookup_all();
    // The input-channel test must come first: a completion that a session sends to an input
    // channel is kept, and would be dropped as an echo if the source were tested first. Past this
    // point a known session as source means an echo, and a source that is no known session goes to
    // the transcript.
    if (is_input_channel(sessions, n.channel_id)) return transcript(std::move(n));
    if (is_session_source(n.routing.source) && event_store::session_keys(sessions).contains(n.routing.source.text))
        return diagnostic("dropped own output-channel MCPComplete echo on " + n.channel_id);
    return transcript(std::move(n));
}

// An add stores the session row; a removal also clears the live turn, user choice and BtState held
// under the same id, so no row outlives its session there. Other verbs write nothing.
Writes route_agent(protocol::AgentPayload& agent) {
    Writes writes;
    if (agent.verb == Verb::kAdd) {
        writes.emplace_back(event_store::SessionPut{std::move(agent.session)});
    } else if (agent.verb == Verb::kRemove) {
        // Kept as a reference and copied into each of the four writes, so it must not be moved
        // into the first.
        const std::string& id = agent.session.agent_session_id;
        writes.reserve(4);
        writes.emplace_back(event_store::SessionGone{id});
        writes.emplace_back(event_store::LiveTurnGone{id});
        writes.emplace_back(event_store::UserChoiceGone{id});
        writes.emplace_back(event_store::BtStateGone{id});
    }
    return writes;
}

Writes route_channel(protocol::ChannelPayload& channel) {
    Writes writes;
    if (channel.verb == Verb::kAdd) {
        writes.emplace_back(
            event_store::ChannelPut{event_store::ChannelRow{channel.created_by_user_id, std::move(channel.channel_id),
                                                  std::move(channel.channel_name), channel.channel_type}});
    } else if (channel.verb == Verb::kRemove) {
        writes.emplace_back(event_store::ChannelGone{std::move(channel.channel_id)});
    }
    return writes;
}

Writes route_subscription(protocol::ChannelSubscriptionPayload& sub, const event_store::EventStore& store) {
    Writes writes;
    if (sub.verb == Verb::kAdd) {
        // Both the source channel and the destination are needed to build the row, so an add that
        // lacks either is skipped with no write and no diagnostic.
        if (!sub.source_channel_id || !sub.destination) return writes;
        writes.emplace_back(event_store::SubscriptionPut{
            event_store::SubscriptionKey{std::move(*sub.source_channel_id), std::move(sub.subscription_id)},
            std::move(*sub.destination)});
    } else if (sub.verb == Verb::kRemove) {
        // Rows are keyed by source channel and subscription id together, but the removal is looked
        // up by the id alone, so the whole table is passed to find the matching rows.
        return event_store::subscription_removals(store.channel_subscription.lookup_all(), sub.subscription_id);
    }
    return writes;
}

// One auth event can cover several users: USER_ONLINE with ids "a" and "b" gives two writes, both
// true. An empty id list gives none, and an unmapped event type gives a single diagnostic whatever
// ids it names.
Writes route_auth(protocol::AuthPayload& auth) {
    bool online = false;
    if (auth.auth_event_type == "USER_ONLINE") {
        online = true;
    } else if (auth.auth_event_type != "USER_OFFLINE") {
        return diagnostic("Auth event '" + auth.auth_event_type + "' not mapped; dropped");
    }
    Writes writes;
    writes.reserve(auth.affected_ids.size());
    for (std::string& id : auth.affected_ids) writes.emplace_back(event_store::UserOnline{std::move(id), online});
    return writes;
}

// Acts on removals alone. The asset type is tested before the id, so a removal without an id is
// reported for dashboards and capability kinds and stays silent for types that are not routed
// here.
Writes route_asset(const protocol::AssetPayload& asset) {
    if (asset.verb != Verb::kRemove) return {};
    const bool dashboard = asset.asset_type == "DASHBOARD";
    if (!dashboard && !protocol::is_capability_kind(asset.asset_type)) return {};
    if (!asset.id)
        return diagnostic(asset.asset_type + " Remove without an id; cannot honour -- next re-list reconciles");
    Writes writes;
    if (dashboard)
        writes.emplace_back(event_store::DashboardGone{*asset.id});
    else
        writes.emplace_back(event_store::CapabilityGone{*asset.id});
    return writes;
}

}  // namespace

std::vector<StoreWrite> route_notification(DecodedNotification n, const event_store::EventStore& store) {
    // A reference into n, so it must not be read once a case has moved n as a whole.
    protocol::EventPayload& payload = n.payload;
    switch (payload.index()) {
        case kind_index<protocol::InputWire>():
        case kind_index<protocol::EmailWire>():
        case kind_index<protocol::ScheduledResult>():
        case kind_index<protocol::ProcessingPayload>(): return transcript(std::move(n));
        case kind_index<protocol::FileUploadedWire>(): {  // the transcript gets its own copy
            Writes writes = transcript(n);
            std::string channel = n.channel_id;
            writes.emplace_back(event_store::FileUploadPut{std::move(channel), std::move(n)});
            return writes;
        }
        case kind_index<protocol::LlmCompleteWire>(): return route_llm_complete(std::move(n), store);
        case kind_index<protocol::McpCompleteWire>(): return route_mcp_complete(std::move(n), store);
        case kind_index<protocol::LlmStartPayload>(): return route_llm_start(std::move(n), store);
        case kind_index<protocol::TextWire>(): return route_llm_fragment(std::move(n), store);
        case kind_index<protocol::BusyState>():
            // The source text becomes the key of the state row, so an event from any other kind of
            // source has no session to be filed under.
            if (!is_session_source(n.routing.source))
                return diagnostic("ConversationState from a non-session source; dropped");
            return one(
                event_store::ConversationStatePut{std::move(n.routing.source.text), std::get<protocol::BusyState>(payload)});
        case kind_index<protocol::AgentPayload>(): return route_agent(std::get<protocol::AgentPayload>(payload));
        case kind_index<protocol::ChannelPayload>(): return route_channel(std::get<protocol::ChannelPayload>(payload));
        case kind_index<protocol::AuthPayload>(): return route_auth(std::get<protocol::AuthPayload>(payload));
        case kind_index<protocol::AssetPayload>(): return route_asset(std::get<protocol::AssetPayload>(payload));
        case kind_index<protocol::ChannelSubscriptionPayload>():
            return route_subscription(std::get<protocol::ChannelSubscriptionPayload>(payload), store);
        case kind_index<protocol::BtNodePayload>(): {
            if (!is_session_source(n.routing.source)) return diagnostic("BtNode from a non-session source; dropped");
            auto& node = std::get<protocol::BtNodePayload>(payload);
            return one(event_store::BtStatePut{std::move(n.routing.source.text),
                                          event_store::BtStateRow{std::move(node.path), stamp_of(n), node.status}});
        }
    }
    // Reached by a payload kind that has no case above; such an event changes nothing.
    return {};
}

}  // namespace velmar::pipeline
