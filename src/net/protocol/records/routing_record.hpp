#pragma once
// The routing details every event carries ("routingDetails" inside the event object). Only
// `eventId` is required; the source splits into a user or another principal with
// parse_event_source (net/velmar/words.hpp).
#include <cstdint>
#include <string>

#include "base/json/json.hpp"

namespace velmar::protocol {

struct RoutingWire {
    std::string source_id;  // "user:<id>" for a person
    std::string target_id;
    std::string topic;
    std::int64_t timestamp = 0;  // as the backend sends it
    std::string trace_id;
    std::string event_id;

    friend bool operator==(const RoutingWire&, const RoutingWire&) = default;
};
constexpr auto json_fields(json::Tag<RoutingWire>) {
    return json::record("RoutingWire", json::field("sourceId", &RoutingWire::source_id),
                        json::field("targetId", &RoutingWire::target_id),
                        json::field("topic", &RoutingWire::topic),
                        json::field("timestamp", &RoutingWire::timestamp),
                        json::field("traceId", &RoutingWire::trace_id),
                        json::field("eventId", &RoutingWire::event_id).required());
}

}  // namespace velmar::protocol
