#pragma once
// Test helpers: "EventNotificationDTO" frame texts and their decoded notifications.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "net/pipeline/notification_decode.hpp"

namespace velmar::pipeline::testing {

// A frame on `channel` whose event has the type id, routing from `source` and the payload keys
// given as the inner text of a JSON object ("\"text\":\"hi\"").
inline std::string event_frame(std::string_view type_id, std::string_view channel, std::string_view source,
                               std::string_view payload_keys = {}, std::string_view event_id = "e1",
                               long long timestamp = 1000) {
    std::string text = R"({"channelId":")" + std::string(channel) + R"(","event":{"eventTypeId":")" +
                       std::string(type_id) + R"(","routingDetails":{"sourceId":")" + std::string(source) +
                       R"(","timestamp":)" + std::to_string(timestamp) + R"(,"eventId":")" + std::string(event_id) +
                       "\"}";
    if (!payload_keys.empty()) text += "," + std::string(payload_keys);
    return text + "}}";
}

inline protocol::DecodedNotification decoded(std::string_view text) {
    NotificationOutcome outcome = decode_notification(kEventNotificationType, text);
    if (auto* ok = std::get_if<Decoded>(&outcome)) return std::move(ok->notification);
    ADD_FAILURE() << "frame did not decode: " << text;
    return {};
}

}  // namespace velmar::pipeline::testing
