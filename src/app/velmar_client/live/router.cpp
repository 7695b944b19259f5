#include "app/velmar_client/live/router.hpp"

#include <fmt/core.h>
#include <fmt/ranges.h>

namespace velmar::protocol_client {

std::size_t Router::register_lane(std::string_view name, std::vector<std::string> keys, std::string& line) {
    Lane lane{std::string(name), std::set<std::string>(keys.begin(), keys.end()), {}};
    // The keys as declared, quoted, in a set's order.
    std::vector<std::string> quoted;
    for (const std::string& key : lane.keys) quoted.push_back(fmt::format("{:?}", key));
    line = fmt::format("[router] lane {} registered over {{{}}}", name, fmt::join(quoted, ", "));
    lanes_.push_back(std::move(lane));
    return lanes_.size() - 1;
}

void Router::add_key(std::size_t lane, std::string_view key) {
    if (lane < lanes_.size()) lanes_[lane].keys.emplace(key);
}

void Router::add_event_type(std::size_t lane, std::string_view type) {
    if (lane < lanes_.size()) lanes_[lane].event_types.emplace(type);
}

}  // namespace velmar::protocol_client
