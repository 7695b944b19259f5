#pragma once
// The inbound router: each lane declares the channels, channel prefixes and event types it wants,
// and one routing pass hands every frame of the session's batch to the lanes that want it. Event
// notifications nobody declared are dropped and reported; heartbeats go nowhere; every other
// frame (replies, the session's state reports) goes to every lane. Frame thread only.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "net/session/session.hpp"

namespace velmar::velmar_client {

struct RouteResult {
    struct Undeclared {
        std::string channel;
        std::string type_name;
        bool operator==(const Undeclared&) const = default;
    };
    std::vector<std::vector<std::size_t>> lane_frames;  // per lane: batch positions, ascending
    std::vector<Undeclared> undeclared;                 // in batch order
};

class Router {
public:
    struct Lane {
        std::string name;
        std::vector<std::string> prefix_keys;  // in order of addition, no duplicates
        std::vector<std::string> event_types;  // likewise
        std::unordered_set<std::string> channels;
    };

    // Appends a lane over its exact channels and answers its index; `line` receives its
    // announcement with the channels as given.
    std::size_t register_lane(std::string_view name, std::vector<std::string> channels, std::string& line);
    // Ignored for an index out of range; a key or type already there is not added twice.
    void add_key(std::size_t lane, std::string_view key);
    void add_event_type(std::size_t lane, std::string_view type);
    void add_channel(std::size_t lane, std::string_view channel);

    RouteResult route(std::span<const session::SessionEvent> batch) const;
    // The warning for the batch's undeclared events, or none when there were none.
    static std::optional<std::string> report_undeclared(const RouteResult& result);

    const std::vector<Lane>& lanes() const noexcept { return lanes_; }

private:
    bool wants(const Lane& lane, std::string_view channel, std::optional<std::string_view> type) const;

    std::vector<Lane> lanes_;
};

// The lane index of each destination.
struct LaneIndices {
    std::size_t dashboard = 0, hub = 0, agent = 0, team = 0, wire = 0, asset = 0, data = 0, rpc = 0;
};

}  // namespace velmar::velmar_client
