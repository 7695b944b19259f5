#pragma once
// The lanes that the session's inbound events are routed to: each lane declares the channel
// keys (and, for some, the event types) it receives. The live swap registers the eight lanes.
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::protocol_client {

class Router {
public:
    struct Lane {
        std::string name;
        std::set<std::string> keys;
        std::set<std::string> event_types;
    };

    // Adds a lane and returns its index (0 for the first); `line` receives its announcement.
    std::size_t register_lane(std::string_view name, std::vector<std::string> keys, std::string& line);
    // Ignored for an index out of range; a key or type already there is not added twice.
    void add_key(std::size_t lane, std::string_view key);
    void add_event_type(std::size_t lane, std::string_view type);

    const std::vector<Lane>& lanes() const noexcept { return lanes_; }

private:
    std::vector<Lane> lanes_;
};

// The lane index of each destination.
struct LaneIndices {
    std::size_t dashboard = 0, hub = 0, agent = 0, team = 0, wire = 0, asset = 0, data = 0, rpc = 0;
};

}  // namespace velmar::protocol_client
