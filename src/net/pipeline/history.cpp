/*
 * Wraps the raw events of a fetched history page in the JSON shape of a live notification frame.
 * The decoder reads the page, writes the channel id once as a JSON string and moves the event
 * texts into the frame builder, which splices them in without parsing them again.
 */
#include "net/pipeline/history.hpp"

#include "base/json/json.hpp"
#include "net/protocol/records/backend_records.hpp"

namespace velmar::pipeline {

void history_replay_frame(std::string_view channel_json, std::vector<std::string> events,
                          std::vector<ReplayFrame>& out) {
    for (std::string& event : events) {
        std::string text;
        // The fixed text takes 57 characters (47, 9 and 1), so 64 spare bytes let the frame be
        // built without regrowing.
        text.reserve(event.size() + channel_json.size() + 64);
        text += R"({"subscriptionId":"history-replay","channelId":)";
        text += channel_json;
        text += R"(,"event":)";
        text += event;
        text += '}';
        out.push_back({"EventNotificationDTO", std::move(text)});
    }
}

std::expected<std::vector<ReplayFrame>, std::string> decode_channel_history_page(std::string_view body,
                                                                                 std::string_view channel_id) {
    auto page = json::read<protocol::PageWire>(body);
    if (!page) return std::unexpected("bad ChannelHistoryPage: " + page.error().text());
    std::string channel_json;
    json::write_string(channel_id, channel_json);
    std::vector<std::string> events;
    events.reserve(page->events.size());
    for (json::RawJson& event : page->events) events.push_back(std::move(event.text));
    std::vector<ReplayFrame> frames;
    frames.reserve(events.size());
    history_replay_frame(channel_json, std::move(events), frames);
    return frames;
}

}  // namespace velmar::pipeline
