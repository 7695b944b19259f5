/*
 * Sorts a batch of session events into lanes, the consumers' queues of positions. Lanes are
 * registered first and may then gain prefixes, event types and channels; route reads those rules
 * without changing them. Notifications with a usable channel go to the lanes that want them,
 * heartbeats go nowhere, and everything else goes to all lanes. Notifications that no lane wants
 * are collected in the result, which report_undeclared turns into one line.
 */
#include "app/velmar_client/live/router.hpp"

#include <algorithm>

#include <fmt/core.h>
#include <fmt/ranges.h>

#include "base/json/document.hpp"

namespace velmar::velmar_client {

namespace {

// ["a", "b"], or [] for none.
std::string quoted_list(std::span<const std::string> ids) {
    std::vector<std::string> quoted;
    quoted.reserve(ids.size());
    // The debug format adds the quotes and escapes what is inside, so a channel name holding a
    // quote or a line break cannot garble the line.
    for (const std::string& id : ids) quoted.push_back(fmt::format("{:?}", id));
    return fmt::format("[{}]", fmt::join(quoted, ", "));
}

void add_once(std::vector<std::string>& list, std::string_view item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.emplace_back(item);
}

}  // namespace

// Lanes are appended and not removed, so the returned index stays good for the add calls and for
// lane_frames.
std::size_t Router::register_lane(std::string_view name, std::vector<std::string> channels, std::string& line) {
    line = fmt::format("[router] lane {} registered over {}", name, quoted_list(channels));
    lanes_.push_back(Lane{std::string(name), {}, {}, {channels.begin(), channels.end()}});
    return lanes_.size() - 1;
}

// An index that names no lane is ignored without a sign, here and in the two methods below.
void Router::add_key(std::size_t lane, std::string_view key) {
    if (lane < lanes_.size()) add_once(lanes_[lane].prefix_keys, key);
}

void Router::add_event_type(std::size_t lane, std::string_view type) {
    if (lane < lanes_.size()) add_once(lanes_[lane].event_types, type);
}

void Router::add_channel(std::size_t lane, std::string_view channel) {
    if (lane < lanes_.size()) lanes_[lane].channels.emplace(channel);
}

// One match out of three is enough: the exact channel, the event type, or a prefix of the channel.
// With the prefix "data/", "data/x" matches and "data" does not; an empty prefix would match every
// channel.
bool Router::wants(const Lane& lane, std::string_view channel, std::optional<std::string_view> type) const {
    if (lane.channels.contains(std::string(channel))) return true;
    if (type && std::find(lane.event_types.begin(), lane.event_types.end(), *type) != lane.event_types.end())
        return true;
    return std::any_of(lane.prefix_keys.begin(), lane.prefix_keys.end(),
                       [&](const std::string& key) { return channel.starts_with(key); });
}

RouteResult Router::route(std::span<const session::SessionEvent> batch) const {
    RouteResult result;
    // One list per lane even when it stays empty, so a lane's index can be used without a check.
    // The lists hold positions in this batch, in rising order, and mean nothing without it.
    result.lane_frames.resize(lanes_.size());
    const auto to_all = [&](std::size_t position) {
        for (auto& frames : result.lane_frames) frames.push_back(position);
    };
    for (std::size_t position = 0; position < batch.size(); ++position) {
        const auto* frame = std::get_if<session::SessionFrame>(&batch[position].value);
        if (!frame) {
            to_all(position);
            continue;
        }
        const std::string& type_name = frame->frame.type_id;
        // Heartbeats are skipped before the other tests, so they are not counted as undeclared
        // either.
        if (type_name == "ServerHeartbeat") continue;
        if (type_name != "EventNotificationDTO") {
            to_all(position);
            continue;
        }
        // A malformed notification is its consumers' business, not the router's: all lanes get it.
        const auto doc = json::Document::parse(frame->frame.text);
        // Text that does not parse, a root that is no object and a missing key all end as a null
        // pointer here, which leads to the send to all lanes below.
        const json::DocNode* channel_value = doc && doc->root().is_object() ? doc->root().find("channelId") : nullptr;
        const std::optional<std::string_view> channel = channel_value ? channel_value->as_string() : std::nullopt;
        if (!channel || channel->empty()) {
            to_all(position);
            continue;
        }
        // A channel was found, so doc is known to hold an object. The type is optional: without it
        // the channel tests alone decide.
        std::optional<std::string_view> type;
        if (const json::DocNode* event = doc->root().find("event"); event && event->is_object())
            if (const json::DocNode* type_value = event->find("eventTypeId")) type = type_value->as_string();
        bool taken = false;
        // No break on a match, since several lanes may want the same event.
        for (std::size_t lane = 0; lane < lanes_.size(); ++lane) {
            if (!wants(lanes_[lane], *channel, type)) continue;
            result.lane_frames[lane].push_back(position);
            taken = true;
        }
        // The channel is copied because doc ends with this pass of the loop while the result lives
        // on.
        if (!taken) result.undeclared.push_back({std::string(*channel), type_name});
    }
    return result;
}

std::optional<std::string> Router::report_undeclared(const RouteResult& result) {
    if (result.undeclared.empty()) return std::nullopt;
    std::vector<std::string> channels;
    for (const auto& entry : result.undeclared) channels.push_back(entry.channel);
    // Sorted first because unique removes just neighbouring repeats. Events on "b", "a" and "b"
    // are reported as 3 events on ["a", "b"].
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    return fmt::format("[router] {} event(s) on undeclared channel(s) {} dropped -- no lane wants them (Q4: drop-loudly)",
                       result.undeclared.size(), quoted_list(channels));
}

}  // namespace velmar::velmar_client
