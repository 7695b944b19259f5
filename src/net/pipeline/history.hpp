#pragma once
// A channel's past events, fetched over REST one page at a time, replayed as live-form
// "EventNotificationDTO" frames so they reach the store through the same intake as socket frames.
//
//   const RestTarget target = protocol::channel_history_request(channel_id);  // GET
//   auto frames = decode_channel_history_page(body, channel_id);
//   if (frames) for (auto& f : *frames) pipeline_ingest(store, f.type_name, f.text, now);
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::pipeline {

struct ReplayFrame {
    std::string type_name;  // "EventNotificationDTO"
    std::string text;       // {"subscriptionId":"history-replay","channelId":...,"event":...}

    friend bool operator==(const ReplayFrame&, const ReplayFrame&) = default;
};

// One frame per raw event text, in order, appended to `out`. `channel_json` is the channel id
// already written as a JSON string; event texts are carried byte for byte.
void history_replay_frame(std::string_view channel_json, std::vector<std::string> events,
                          std::vector<ReplayFrame>& out);

// The page body {"events":[...]} as replay frames, or "bad ChannelHistoryPage: " and the
// reader's message.
std::expected<std::vector<ReplayFrame>, std::string> decode_channel_history_page(std::string_view body,
                                                                                 std::string_view channel_id);

}  // namespace velmar::pipeline
