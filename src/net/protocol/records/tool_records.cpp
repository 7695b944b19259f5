#include "net/protocol/records/tool_records.hpp"

namespace velmar::protocol {

ScheduledResult make_scheduled_result(ScheduledWire wire) {
    ScheduledResult out;
    out.result = std::move(wire.result);
    out.success = wire.success;
    if (wire.schedule_id && !wire.schedule_id->empty()) out.schedule_id = std::move(wire.schedule_id);
    if (wire.request && wire.request->service_name && !wire.request->service_name->empty())
        out.service_name = std::move(wire.request->service_name);
    out.properties = wire.properties ? std::move(*wire.properties) : json::Value(json::Object{});
    return out;
}

std::expected<LlmCompleteWire, std::string> decode_llm_complete_payload(std::string_view type_id,
                                                                        const json::Value& event) {
    return read_payload<LlmCompleteWire>(type_id, event);
}

std::expected<McpCompleteWire, std::string> decode_mcp_complete_payload(std::string_view type_id,
                                                                        const json::Value& event) {
    return read_payload<McpCompleteWire>(type_id, event);
}

std::expected<ScheduledResult, std::string> decode_scheduled_payload(std::string_view type_id,
                                                                     const json::Value& event) {
    auto wire = read_payload<ScheduledWire>(type_id, event);
    if (!wire) return std::unexpected(std::move(wire.error()));
    return make_scheduled_result(std::move(*wire));
}

}  // namespace velmar::protocol
