/*
 * Writes the JSON by hand, so the tests control the exact bytes the client decodes. event() makes
 * the outer envelope, and the channel, input and agent builders hand it their payload keys as raw
 * text; user_choice makes a body of its own without that envelope. Values go through
 * json::write_string, which appends them to the text built so far.
 */
#pragma once
// Server frames of the hub's protocol for the live client's tests.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace velmar::velmar_hub::testing_frames {

// An "EventNotificationDTO" body on `channel` whose event carries the payload keys given as the
// inner text of a JSON object.
inline std::string event(std::string_view type_id, std::string_view channel, std::string_view source,
                         std::string_view payload_keys, std::string_view event_id, std::int64_t timestamp,
                         std::string_view target = {}) {
    std::string text = R"({"channelId":)";
    json::write_string(channel, text);
    text += R"(,"event":{"eventTypeId":)";
    json::write_string(type_id, text);
    text += R"(,"routingDetails":{"sourceId":)";
    json::write_string(source, text);
    text += R"(,"timestamp":)" + std::to_string(timestamp) + R"(,"eventId":)";
    json::write_string(event_id, text);
    // An empty target leaves the key out altogether instead of sending an empty string.
    if (!target.empty()) {
        text += R"(,"targetId":)";
        json::write_string(target, text);
    }
    text += "}";
    // The payload keys sit beside routingDetails in the event object. The comma is added here, so
    // the keys must not begin with one, and without keys there must be none.
    if (!payload_keys.empty()) text += "," + std::string(payload_keys);
    return text + "}}";
}

// The event id derives from the channel: "c-ops" gives "ch-c-ops". Adding the same channel twice
// therefore repeats the id.
inline std::string channel_added(std::string_view id, std::string_view name, std::string_view type = "SHARED") {
    std::string keys = R"("channelId":)";
    json::write_string(id, keys);
    keys += R"(,"channelName":)";
    json::write_string(name, keys);
    keys += R"(,"channelType":)";
    json::write_string(type, keys);
    keys += R"(,"verb":"add")";
    return event("Channel", "channel", "system", keys, std::string("ch-") + std::string(id), 1);
}

inline std::string input(std::string_view channel, std::string_view user, std::string_view text,
                         std::string_view event_id, std::int64_t timestamp) {
    std::string keys = R"("text":)";
    json::write_string(text, keys);
    return event("Input", channel, std::string("user:") + std::string(user), keys, event_id, timestamp);
}

inline std::string agent_added(std::string_view session, std::string_view input_channel) {
    std::string keys = R"("agentSessionId":)";
    json::write_string(session, keys);
    keys += R"(,"verb":"add","sessionData":{"inputChannelId":)";
    json::write_string(input_channel, keys);
    // Closes sessionData alone; event() closes the objects around it.
    keys += "}";
    return event("Agent", "agent", "system", keys, std::string("ag-") + std::string(session), 1);
}

// The options are fixed as "y" and "n", so answers in the tests use these ids. The expiry is
// written as a bare number in epoch milliseconds.
inline std::string user_choice(std::string_view correlation, std::string_view session, std::string_view text,
                               std::int64_t expiry) {
    std::string body = R"({"correlationId":)";
    json::write_string(correlation, body);
    body += R"(,"sessionId":)";
    json::write_string(session, body);
    body += R"(,"choiceDescription":)";
    json::write_string(text, body);
    body += R"(,"choices":{"y":"Yes","n":"No"},"expirationEpochMillis":)" + std::to_string(expiry) + "}";
    return body;
}

}  // namespace velmar::velmar_hub::testing_frames
