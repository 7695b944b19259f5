/*
 * Builds the backend's answers as plain JSON text and wraps some of them as session events that a
 * feed service can ingest. A run has one base form, fire_event: fire_frame turns it into a socket
 * frame and history_item cuts its inner event out for a history page, so both routes carry the
 * same fields. The decoder accepts the result texts the tests put into those runs, and sent_member
 * looks the other way, into frames the client sent. Arguments are pasted in without JSON escaping,
 * so they must hold no quotes or backslashes.
 */
#pragma once
// Server frames, listings and a document decoder for the live feed client's tests, in the forms
// the backend sends them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "feeds/feed_service/feed_fire.hpp"
#include "net/session/frames.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_wire::feed_world {

// "tree:<n>" is a document whose one row "A" holds n in column "v"; any other text is not one.
inline std::optional<feed_service::DataDocument> document(std::string_view text) {
    // Returning nullopt here gives tests an easy undecodable result: a run whose result is "junk"
    // takes the decode failure path.
    if (!text.starts_with("tree:")) return std::nullopt;
    feed_service::DataDocument parsed;
    // The parse result is dereferenced unchecked, so this literal must stay a valid spec. Its
    // column "v" is the one the row below fills.
    parsed.spec = *dataview::DataViewSpec::from_json(
        R"({"name":"Book","dataSpec":{"type":"Position"},"rowGroupings":[],"columnGroupings":[],)"
        R"("columns":[{"id":"v"}],"pivotColumns":[]})");
    // Skips the five characters of "tree:", so "tree:2" gives 2.0. std::stod throws when no number
    // follows the prefix.
    const double value = std::stod(std::string(text.substr(5)));
    parsed.shape.form = dataview::TreeAnswer{std::nullopt, {dataview::RowNode{"A", {}, {{"v", value}}, {}}}};
    return parsed;
}

inline std::string server_frame(std::string_view type, std::string_view members) {
    // The literal ends inside the open quote of the type's value, which is closed after the type.
    // Members come without outer braces or a leading comma, and an empty list adds no comma.
    std::string text = R"({"serverOriginatingMessageTypeId":")" + std::string(type) + "\"";
    if (!members.empty()) text += "," + std::string(members);
    return text + "}";
}

// A data feed's completed run on `channel` for `topic`.
inline std::string fire_event(std::string_view channel, std::string_view topic, std::string_view id, int time,
                              std::string_view result) {
    // The result sits inside a JSON string, while the time goes in as a bare number.
    return R"({"channelId":")" + std::string(channel) +
           R"(","event":{"eventTypeId":"ScheduledMcpComplete","routingDetails":{"sourceId":"system","timestamp":)" +
           std::to_string(time) + R"(,"eventId":")" + std::string(id) + R"("},"result":")" + std::string(result) +
           R"(","success":true,"scheduleId":"s1","request":{"serviceName":"seamRequestData"},)"
           R"("properties":{"topic":")" + std::string(topic) + R"("}}})";
}
// The same run as an item of a channel's history page.
inline std::string history_item(std::string_view topic, std::string_view id, int time, std::string_view result) {
    // The channel "c" is only a filler, since the cut below removes it along with the outer
    // object.
    const std::string event = fire_event("c", topic, id, time, result);
    // The search text is 8 characters long, so start lands on the opening brace of the inner
    // event.
    const std::size_t start = event.find("\"event\":") + 8;
    // The extra 1 drops the outer object's closing brace, leaving just the event object.
    return event.substr(start, event.size() - start - 1);
}
inline std::string fire_frame(std::string_view channel, std::string_view topic, std::string_view id, int time,
                              std::string_view result) {
    const std::string event = fire_event(channel, topic, id, time, result);
    // Strips the outer braces, because server_frame wants bare members and puts its own braces
    // round them.
    return server_frame("EventNotificationDTO", std::string_view(event).substr(1, event.size() - 2));
}

inline std::string scheduler_info_frame(std::string_view schedule_id, std::string_view verb) {
    return server_frame("EventNotificationDTO",
                        R"("channelId":"schedulerEvents","event":{"eventTypeId":"ScheduledMcpInfo","routingDetails":)"
                        R"({"eventId":"i1"},"scheduleId":")" + std::string(schedule_id) + R"(","verb":")" +
                            std::string(verb) + R"("})");
}

inline std::string subscribe_reply(std::string_view correlation, std::string_view subscription, bool accept = true) {
    // The message text is sent on Accept as well as on Reject, so responseType alone tells the two
    // apart.
    return server_frame("NewSubscriptionResponseDTO", R"("correlationId":")" + std::string(correlation) +
                                                          R"(","responseType":")" + (accept ? "Accept" : "Reject") +
                                                          R"(","subscriptionId":")" + std::string(subscription) +
                                                          R"(","message":"no such channel")");
}

// One listed data-view schedule publishing `topic` into `channel`.
inline std::string listed(std::string_view id, std::string_view channel, std::string_view topic,
                          std::string_view status = "OK", std::string_view info = "") {
    return R"({"scheduledCall":{"scheduleId":")" + std::string(id) +
           R"(","call":{"serviceName":"seamRequestData","parameters":{"requestBody":{"name":"Book","dataSpec":)"
           R"({"type":"Position"},"rowGroupings":[],"columnGroupings":[],"columns":[],"pivotColumns":[]}}},)"
           R"("frequency":"CRON","frequencyProperties":{"cron":"0 0 * * * ?"},"destinationChannelId":")" +
           std::string(channel) + R"(","eventProperties":{"topic":")" + std::string(topic) +
           R"("}},"nextTriggerTimestamp":1800000000000,"infoStatus":")" + std::string(status) + R"(","infoText":")" +
           std::string(info) + "\"}";
}

inline session::SessionEvent frame_event(std::string_view text) {
    // The frame is dereferenced unchecked, so the text must be one that decode_server_frame
    // accepts.
    auto frame = session::decode_server_frame(text);
    return session::SessionEvent{session::SessionFrame{*frame}};
}
inline session::SessionEvent signed_in() {
    return session::SessionEvent{session::SessionAuthenticated{"ana@example.com", "9.4.1"}};
}
inline session::SessionEvent dropped() { return session::SessionEvent{session::SessionDisconnected{}}; }

// A member of a sent client frame, as text ("" when absent).
inline std::string sent_member(std::string_view frame, std::string_view key) {
    // Unparseable text, an absent key and a value that is not a string come back alike as "", so a
    // comparison with a type name simply fails for them.
    auto value = json::parse(frame);
    if (!value) return {};
    const json::Value* member = value->find(key);
    const auto text = member ? member->as_string() : std::nullopt;
    return text ? std::string(*text) : std::string();
}

}  // namespace velmar::velmar_wire::feed_world
