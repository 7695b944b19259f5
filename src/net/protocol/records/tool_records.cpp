/*
 * Decodes the payloads of finished model answers, tool calls and scheduled tool calls. The first
 * two are returned just as read, while a scheduled one passes through a second step that evens out
 * its optional fields. A reader error goes back to the caller unchanged.
 */
#include "net/protocol/records/tool_records.hpp"

#include "base/json/document.hpp"
namespace velmar::protocol {

ScheduledResult make_scheduled_result(ScheduledWire wire) {
    ScheduledResult out;
    out.result = std::move(wire.result);
    out.success = wire.success;
    // An empty id is dropped here, so a schedule_id that is present in the result is never empty.
    if (wire.schedule_id && !wire.schedule_id->empty()) out.schedule_id = std::move(wire.schedule_id);
    // The order of the tests matters: the request and then its name must be present before the
    // name is looked into.
    if (wire.request && wire.request->service_name && !wire.request->service_name->empty())
        out.service_name = std::move(wire.request->service_name);
    // Absent properties become {}, so readers of the result need no separate case for them.
    out.properties = wire.properties ? std::move(*wire.properties) : json::Value(json::Object{});
    return out;
}

template <class Tree>
std::expected<LlmCompleteWire, std::string> decode_llm_complete_payload(std::string_view type_id, const Tree& event) {
    return read_payload<LlmCompleteWire>(type_id, event);
}

template <class Tree>
std::expected<McpCompleteWire, std::string> decode_mcp_complete_payload(std::string_view type_id, const Tree& event) {
    return read_payload<McpCompleteWire>(type_id, event);
}

// Normalising happens only after a successful read; on failure no partly filled result is
// returned.
template <class Tree>
std::expected<ScheduledResult, std::string> decode_scheduled_payload(std::string_view type_id, const Tree& event) {
    auto wire = read_payload<ScheduledWire>(type_id, event);
    if (!wire) return std::unexpected(std::move(wire.error()));
    return make_scheduled_result(std::move(*wire));
}

// Events come as trees in tests and tools, as document nodes off the wire.
template std::expected<LlmCompleteWire, std::string> decode_llm_complete_payload(std::string_view, const json::Value&);
template std::expected<LlmCompleteWire, std::string> decode_llm_complete_payload(std::string_view, const json::DocNode&);
template std::expected<McpCompleteWire, std::string> decode_mcp_complete_payload(std::string_view, const json::Value&);
template std::expected<McpCompleteWire, std::string> decode_mcp_complete_payload(std::string_view, const json::DocNode&);
template std::expected<ScheduledResult, std::string> decode_scheduled_payload(std::string_view, const json::Value&);
template std::expected<ScheduledResult, std::string> decode_scheduled_payload(std::string_view, const json::DocNode&);

}  // namespace velmar::protocol
