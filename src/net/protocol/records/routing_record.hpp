#pragma once
// The routing details every event carries ("routingDetails" inside the event object). Only
// `eventId` is required; the source splits into a user or another principal with
// parse_event_source (net/velmar/words.hpp).
#include <cstdint>
#include <string>

#include "base/json/read.hpp"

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

}  // namespace velmar::protocol

VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::RoutingWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::RoutingWire);
