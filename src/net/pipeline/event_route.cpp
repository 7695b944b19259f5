#include "net/pipeline/event_route.hpp"

#include <cstddef>
#include <string>
#include <type_traits>
#include <variant>
#include <utility>

#include "net/velmar/rest/assets.hpp"

namespace velmar::pipeline {
namespace {

using kernel::StoreWrite;
using velmar::DecodedNotification;
using velmar::EventSource;
using velmar::Verb;
using Writes = std::vector<StoreWrite>;

// The first session, in key order, whose output channel is `channel_id`.
const std::string* owner_session(const kernel::EventStore& store, const std::string& channel_id) {
    for (const std::string& key : store.session.key_order()) {
        const kernel::SessionRow* row = store.session.find(key);
        if (row != nullptr && row->output_channel_id && *row->output_channel_id == channel_id) return &key;
    }
    return nullptr;
}

// Walks the table instead of building the set: one model event needs a single membership test.
bool is_input_channel(const kernel::EventStore& store, const std::string& channel_id) {
    for (const std::string& key : store.session.key_order()) {
        const kernel::SessionRow* row = store.session.find(key);
        if (row != nullptr && row->input_channel_id && *row->input_channel_id == channel_id) return true;
    }
    return false;
}

// The variant index of payload kind T, so the switch below follows the payload's declared order.
template <class T, std::size_t I = 0>
constexpr std::size_t kind_index() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, velmar::EventPayload>, T>)
        return I;
    else
        return kind_index<T, I + 1>();
}

Writes one(StoreWrite write) {
    Writes writes;
    writes.push_back(std::move(write));
    return writes;
}

bool is_session_source(const EventSource& source) { return source.kind == EventSource::Kind::kOther; }

std::uint64_t stamp_of(const DecodedNotification& n) { return static_cast<std::uint64_t>(n.routing.timestamp); }

Writes transcript(DecodedNotification n) {
    Writes writes;
    std::string channel = n.channel_id;
    writes.emplace_back(kernel::TranscriptPut{std::move(channel), std::move(n)});
    return writes;
}

Writes diagnostic(std::string text) { return one(kernel::Diagnostic{std::move(text)}); }

Writes route_llm_start(DecodedNotification n, const kernel::EventStore& store) {
    const std::string* owner = owner_session(store, n.channel_id);
    if (owner == nullptr) return diagnostic("LLMStart on " + n.channel_id + " which no session's output owns; dropped");
    Writes writes;
    writes.emplace_back(kernel::LiveTurnStart{*owner, kernel::LiveTurnRow{{}, std::move(n.channel_id), stamp_of(n)}});
    return writes;
}

Writes route_llm_fragment(DecodedNotification n, const kernel::EventStore& store) {
    const std::string* owner = owner_session(store, n.channel_id);
    if (owner == nullptr) return {};
    Writes writes;
    auto& text = std::get<velmar::TextWire>(n.payload).text;
    writes.emplace_back(kernel::LiveTurnFragment{*owner, std::move(text), std::move(n.channel_id), stamp_of(n)});
    return writes;
}

Writes route_llm_complete(DecodedNotification n, const kernel::EventStore& store) {
    if (const std::string* owner = owner_session(store, n.channel_id)) {
        std::string session_id = *owner;
        Writes writes = transcript(std::move(n));
        writes.emplace_back(kernel::LiveTurnGone{std::move(session_id)});
        return writes;
    }
    const bool has_call = std::get<velmar::LlmCompleteWire>(n.payload).mcp_call.has_value();
    if (has_call && is_input_channel(store, n.channel_id)) return transcript(std::move(n));
    return {};
}

Writes route_mcp_complete(DecodedNotification n, const kernel::EventStore& store) {
    if (is_input_channel(store, n.channel_id)) return transcript(std::move(n));
    if (is_session_source(n.routing.source) && store.session.find(n.routing.source.text) != nullptr)
        return diagnostic("dropped own output-channel MCPComplete echo on " + n.channel_id);
    return transcript(std::move(n));
}

Writes route_agent(velmar::AgentPayload& agent) {
    Writes writes;
    if (agent.verb == Verb::kAdd) {
        writes.emplace_back(kernel::SessionPut{std::move(agent.session)});
    } else if (agent.verb == Verb::kRemove) {
        const std::string& id = agent.session.agent_session_id;
        writes.reserve(4);
        writes.emplace_back(kernel::SessionGone{id});
        writes.emplace_back(kernel::LiveTurnGone{id});
        writes.emplace_back(kernel::UserChoiceGone{id});
        writes.emplace_back(kernel::BtStateGone{id});
    }
    return writes;
}

Writes route_channel(velmar::ChannelPayload& channel) {
    Writes writes;
    if (channel.verb == Verb::kAdd) {
        writes.emplace_back(
            kernel::ChannelPut{kernel::ChannelRow{channel.created_by_user_id, std::move(channel.channel_id),
                                                  std::move(channel.channel_name), channel.channel_type}});
    } else if (channel.verb == Verb::kRemove) {
        writes.emplace_back(kernel::ChannelGone{std::move(channel.channel_id)});
    }
    return writes;
}

Writes route_subscription(velmar::ChannelSubscriptionPayload& sub, const kernel::EventStore& store) {
    Writes writes;
    if (sub.verb == Verb::kAdd) {
        if (!sub.source_channel_id || !sub.destination) return writes;
        writes.emplace_back(kernel::SubscriptionPut{
            kernel::SubscriptionKey{std::move(*sub.source_channel_id), std::move(sub.subscription_id)},
            std::move(*sub.destination)});
    } else if (sub.verb == Verb::kRemove) {
        for (const kernel::SubscriptionKey& key : store.channel_subscription.key_order())
            if (key.second == sub.subscription_id) writes.emplace_back(kernel::SubscriptionGone{key});
    }
    return writes;
}

Writes route_auth(velmar::AuthPayload& auth) {
    bool online = false;
    if (auth.auth_event_type == "USER_ONLINE") {
        online = true;
    } else if (auth.auth_event_type != "USER_OFFLINE") {
        return diagnostic("Auth event '" + auth.auth_event_type + "' not mapped; dropped");
    }
    Writes writes;
    writes.reserve(auth.affected_ids.size());
    for (std::string& id : auth.affected_ids) writes.emplace_back(kernel::UserOnline{std::move(id), online});
    return writes;
}

Writes route_asset(const velmar::AssetPayload& asset) {
    if (asset.verb != Verb::kRemove) return {};
    const bool dashboard = asset.asset_type == "DASHBOARD";
    if (!dashboard && !velmar::is_capability_kind(asset.asset_type)) return {};
    if (!asset.id)
        return diagnostic(asset.asset_type + " Remove without an id; cannot honour -- next re-list reconciles");
    Writes writes;
    if (dashboard)
        writes.emplace_back(kernel::DashboardGone{*asset.id});
    else
        writes.emplace_back(kernel::CapabilityGone{*asset.id});
    return writes;
}

}  // namespace

std::vector<StoreWrite> route_notification(DecodedNotification n, const kernel::EventStore& store) {
    velmar::EventPayload& payload = n.payload;
    switch (payload.index()) {
        case kind_index<velmar::InputWire>():
        case kind_index<velmar::EmailWire>():
        case kind_index<velmar::ScheduledResult>():
        case kind_index<velmar::ProcessingPayload>(): return transcript(std::move(n));
        case kind_index<velmar::FileUploadedWire>(): {  // the transcript gets its own copy
            Writes writes = transcript(n);
            std::string channel = n.channel_id;
            writes.emplace_back(kernel::FileUploadPut{std::move(channel), std::move(n)});
            return writes;
        }
        case kind_index<velmar::LlmCompleteWire>(): return route_llm_complete(std::move(n), store);
        case kind_index<velmar::McpCompleteWire>(): return route_mcp_complete(std::move(n), store);
        case kind_index<velmar::LlmStartPayload>(): return route_llm_start(std::move(n), store);
        case kind_index<velmar::TextWire>(): return route_llm_fragment(std::move(n), store);
        case kind_index<velmar::BusyState>():
            if (!is_session_source(n.routing.source))
                return diagnostic("ConversationState from a non-session source; dropped");
            return one(
                kernel::ConversationStatePut{std::move(n.routing.source.text), std::get<velmar::BusyState>(payload)});
        case kind_index<velmar::AgentPayload>(): return route_agent(std::get<velmar::AgentPayload>(payload));
        case kind_index<velmar::ChannelPayload>(): return route_channel(std::get<velmar::ChannelPayload>(payload));
        case kind_index<velmar::AuthPayload>(): return route_auth(std::get<velmar::AuthPayload>(payload));
        case kind_index<velmar::AssetPayload>(): return route_asset(std::get<velmar::AssetPayload>(payload));
        case kind_index<velmar::ChannelSubscriptionPayload>():
            return route_subscription(std::get<velmar::ChannelSubscriptionPayload>(payload), store);
        case kind_index<velmar::BtNodePayload>(): {
            if (!is_session_source(n.routing.source)) return diagnostic("BtNode from a non-session source; dropped");
            auto& node = std::get<velmar::BtNodePayload>(payload);
            return one(kernel::BtStatePut{std::move(n.routing.source.text),
                                          kernel::BtStateRow{std::move(node.path), stamp_of(n), node.status}});
        }
    }
    return {};
}

}  // namespace velmar::pipeline
