/*
 * Turns a decoded "Agent" event into the flat record that is kept of a session. The decoder reads
 * the wire structure from the event tree, checks its verb, then hands the structure over to be
 * flattened from three nested levels into one. Strings and lists are moved along the way, so a
 * wire value is spent once it has been converted.
 */
#include "net/protocol/records/session_records.hpp"

#include "base/json/document.hpp"
#include "net/protocol/records/message_records.hpp"

namespace velmar::protocol {

// Taking the list by value lets a caller give up its own with std::move; the loop needs a
// non-const reference, or the moves would become copies.
std::vector<SubscriptionRecord> to_subscription_records(std::vector<SubscriptionWire> wires) {
    std::vector<SubscriptionRecord> records;
    records.reserve(wires.size());
    for (SubscriptionWire& wire : wires)
        records.push_back({std::move(wire.channel_id), std::move(wire.event_types), std::move(wire.filter)});
    return records;
}

SessionRecord make_session_record(SessionWire wire) {
    SessionRecord record;
    record.agent_session_id = std::move(wire.agent_session_id);
    // Without session data only the id is set, and the other fields keep their defaults, such as
    // kRunning for the state.
    if (!wire.session_data) return record;

    SessionDataWire& data = *wire.session_data;
    record.session_configuration_asset_id = data.session_configuration_asset_id;
    record.template_asset_id = data.template_asset_id;
    record.template_uri = std::move(data.template_uri);
    record.created_at = data.created_at;
    record.user_id = data.user_id;
    record.input_channel_id = std::move(data.input_channel_id);
    record.output_channel_id = std::move(data.output_channel_id);
    // A missing word is parsed as an empty string, so absent and empty give the same state.
    record.running_state = parse_running_state(data.running_state.value_or(std::string()));
    // The fields set above survive this return; only those from the metadata stay at their
    // defaults.
    if (!data.session_basic_metadata) return record;

    BasicMetadataWire& meta = *data.session_basic_metadata;
    record.session_configuration_version_id = meta.session_configuration_version_id;
    record.parameters = std::move(meta.parameters);
    record.name = std::move(meta.name);
    record.description = std::move(meta.description);
    record.session_type = parse_session_type(meta.session_type.value_or(std::string()));
    record.additional_prompt = std::move(meta.additional_prompt);
    record.input_subscriptions = to_subscription_records(std::move(meta.input_subscriptions));
    record.output_subscriptions = to_subscription_records(std::move(meta.output_subscriptions));
    record.flow_control = std::move(meta.flow_control);
    record.source_agent_name = std::move(meta.source_agent_name);
    record.source_agent_version_id = meta.source_agent_version_id;
    // A present but empty list stays present, which keeps it distinct from no list at all.
    if (meta.mcp_tool_config) record.allowed_tools = std::move(meta.mcp_tool_config->allowed_tools);
    return record;
}

// The body is visible only here, so each Tree type needs an explicit instantiation below or its
// callers fail to link.
template <class Tree>
std::expected<AgentPayload, std::string> decode_agent_payload(std::string_view type_id, const Tree& event) {
    auto wire = read_payload<SessionWire>(type_id, event);
    if (!wire) return std::unexpected(std::move(wire.error()));
    const Verb verb = parse_verb(wire->verb);
    // The error text needs the original word, so this comes before the wire is moved away.
    if (verb == Verb::kUnknown) return std::unexpected(unknown_verb_error(type_id, wire->verb));
    return AgentPayload{verb, make_session_record(std::move(*wire))};
}

// Events come as trees in tests and tools, as document nodes off the wire.
template std::expected<AgentPayload, std::string> decode_agent_payload(std::string_view, const json::Value&);
template std::expected<AgentPayload, std::string> decode_agent_payload(std::string_view, const json::DocNode&);

}  // namespace velmar::protocol
