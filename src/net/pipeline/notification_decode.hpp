#pragma once
// Turns one server frame into a typed event notification. Only frames named
// "EventNotificationDTO" are notifications; their text is read once, the event packed into one
// block, and the routing details and the kind's payload record are read from its nodes.
//
//   NotificationOutcome outcome = decode_notification(frame.type_id, frame.text);
//   if (auto* decoded = std::get_if<Decoded>(&outcome)) route(std::move(decoded->notification));
//
// Pure: keeps no state, may run on any thread.
#include <string>
#include <string_view>
#include <variant>

#include "net/protocol/records/notification.hpp"

namespace velmar::pipeline {

inline constexpr std::string_view kEventNotificationType = "EventNotificationDTO";

struct Decoded {
    protocol::DecodedNotification notification;
    friend bool operator==(const Decoded&, const Decoded&) = default;
};
// The frame's type name when it is no notification, or the event type id of an unlisted kind.
struct UnknownKind {
    std::string text;
    friend bool operator==(const UnknownKind&, const UnknownKind&) = default;
};
// What was wrong, e.g. "event without eventTypeId" or "Input: missing field `text`".
struct Undecodable {
    std::string text;
    friend bool operator==(const Undecodable&, const Undecodable&) = default;
};
using NotificationOutcome = std::variant<Decoded, UnknownKind, Undecodable>;

NotificationOutcome decode_notification(std::string_view type_name, std::string_view text);

}  // namespace velmar::pipeline
