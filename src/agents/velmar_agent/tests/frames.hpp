/*
 * Builds the session events that tests feed to the agent machine, writing the JSON text by hand.
 * The specific builders put together an event's own members and pass them to one shared envelope,
 * which adds the channel and routing details; command replies have a flat body of their own. The
 * resulting text is then wrapped with its frame type into a session event. Sign-in and loss are
 * events without a frame.
 */
#pragma once
// Server frames of the agent protocol for the agent client's tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_agent::testing_frames {

// The result includes its quotes and escapes, so callers join it in directly and must not quote it
// again.
inline std::string json_text(std::string_view text) {
    std::string out;
    json::write_string(text, out);
    return out;
}

// An "EventNotificationDTO" body on `channel` whose event carries the given payload keys.
inline std::string event(std::string_view type_id, std::string_view channel, std::string_view source,
                         std::string_view payload_keys, std::string_view event_id, std::int64_t timestamp) {
    std::string text = R"({"channelId":)" + json_text(channel) + R"(,"event":{"eventTypeId":)" + json_text(type_id) +
                       R"(,"routingDetails":{"sourceId":)" + json_text(source) +
                       R"(,"timestamp":)" + std::to_string(timestamp) + R"(,"eventId":)" + json_text(event_id) + "}";
    // The keys go in unescaped, so they must be finished JSON members without a leading comma. The
    // routing details are closed by now, which places these members beside them in the event.
    if (!payload_keys.empty()) text += "," + std::string(payload_keys);
    return text + "}}";
}

// Tests fill this by position as well as by name, as in {"mine", "m", 7}, so reordering the fields
// changes what those tests mean. An empty optional leaves its key out of the JSON instead of
// writing null.
struct SessionFixture {
    std::string id;
    std::string name;
    std::optional<std::int64_t> owner;
    std::optional<std::string> output_channel;
    std::string type = "AGENTIC";
    std::optional<std::string> input_channel;  // one input subscription
    std::string running = "RUNNING";
};

inline std::string agent_added(const SessionFixture& fixture) {
    // The running state is always written and comes first, so each later piece can begin with a
    // comma.
    std::string data = R"({"runningState":)" + json_text(fixture.running);
    if (fixture.owner) data += R"(,"userId":)" + std::to_string(*fixture.owner);
    if (fixture.output_channel) data += R"(,"outputChannelId":)" + json_text(*fixture.output_channel);
    // The metadata object stays open here so that the input subscriptions land inside it; the
    // braces after them close the metadata and then the session data.
    data += R"(,"sessionBasicMetadata":{"name":)" + json_text(fixture.name) + R"(,"description":"","sessionType":)" +
            json_text(fixture.type);
    if (fixture.input_channel)
        data += R"(,"inputSubscriptions":[{"channelId":)" + json_text(*fixture.input_channel) + R"(,"eventTypes":["Input"]}])";
    data += "}}";
    const std::string keys = R"("agentSessionId":)" + json_text(fixture.id) + R"(,"verb":"add","sessionData":)" + data;
    // The event id depends only on the session, so adding s1 twice sends "ag-s1" both times, with
    // the same timestamp.
    return event("Agent", "agent", "system", keys, "ag-" + fixture.id, 1);
}

// A channel added, or renamed by adding it again.
inline std::string channel_added(std::string_view id, std::string_view name) {
    const std::string keys = R"("channelId":)" + json_text(id) + R"(,"verb":"add","channelName":)" + json_text(name);
    // The name is part of the event id, so renaming c1 from "Desk" to "Desk 2" gives a new id.
    return event("Channel", "agent", "system", keys, "ch-" + std::string(id) + "-" + std::string(name), 1);
}

inline std::string bt_node(std::string_view session, std::string_view channel, std::string_view path,
                           std::string_view status, std::int64_t timestamp) {
    const std::string keys = R"("path":)" + json_text(path) + R"(,"status":)" + json_text(status);
    // The event id comes from the timestamp, 7 giving "bt-7", so nodes that need distinct ids need
    // distinct times.
    return event("BtNode", channel, session, keys, "bt-" + std::to_string(timestamp), timestamp);
}

inline std::string input(std::string_view session, std::string_view channel, std::string_view text,
                         std::string_view event_id, std::int64_t timestamp) {
    return event("Input", channel, session, R"("text":)" + json_text(text), event_id, timestamp);
}

// A reply frame of a socket command.
inline std::string reply(std::string_view correlation, bool accepted, std::string_view extra_keys = {}) {
    std::string text = R"({"correlationId":)" + json_text(correlation) + R"(,"responseType":)" +
                       json_text(accepted ? "Accept" : "Reject");
    // Extra keys are raw members at the top level, such as a subscriptionId or the text of a
    // refusal.
    if (!extra_keys.empty()) text += "," + std::string(extra_keys);
    return text + "}";
}

// The parsed message is OtherMessage whatever the type, so a reader has to work from the type name
// and the text.
inline session::SessionEvent frame(std::string type, std::string text) {
    return {session::SessionFrame{session::ServerFrame{std::move(type), std::move(text), session::OtherMessage{}}}};
}
inline session::SessionEvent signed_in() { return {session::SessionAuthenticated{"ann@example.org", "9.4.1"}}; }
inline session::SessionEvent lost() { return {session::SessionDisconnected{}}; }

}  // namespace velmar::velmar_agent::testing_frames
