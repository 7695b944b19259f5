/*
 * Builds the JSON bodies of the socket commands and packs each with what is needed to recognise
 * its reply. A builder starts with body_of, appends keys in wire order through ObjectWriter, and
 * passes the finished text to command, which adds operation name, matcher and time-out. The
 * correlationId goes both into the body and into the matcher, and the two must be equal or the
 * reply is never matched. answer_user_choice differs: it returns a plain frame with no matcher, as
 * no reply is awaited.
 */
#include "net/protocol/commands/socket_commands.hpp"

#include "base/unicode.hpp"

#include <fmt/core.h>

#include "base/json/value.hpp"

namespace velmar::protocol {
namespace {

// Writes a compact JSON object member by member, in call order.
class ObjectWriter {
public:
    // The lone opening brace is the empty state: start relies on a length of 1 meaning that no
    // member has been written yet.
    ObjectWriter() { out_.push_back('{'); }
    ObjectWriter& text(std::string_view key, std::string_view value) {
        // start returns the buffer itself, so the value is appended right after the key's colon.
        json::write_string(value, start(key));
        return *this;
    }
    // A missing value is written as null and the key is kept, so the set of keys does not vary. An
    // empty but present string is written as "" and stays distinct from null.
    ObjectWriter& optional_text(std::string_view key, std::optional<std::string_view> value) {
        return value ? text(key, *value) : raw(key, "null");
    }
    ObjectWriter& integer(std::string_view key, std::int64_t value) { return raw(key, fmt::format("{}", value)); }
    // The text is appended unquoted and unchecked, so it must already be one complete JSON value.
    // This is how nested objects, lists and null get in.
    ObjectWriter& raw(std::string_view key, std::string_view json) {
        start(key).append(json);
        return *this;
    }
    // Moves the buffer out, so a writer must not be used after this call.
    std::string finish() {
        out_.push_back('}');
        return std::move(out_);
    }

private:
    std::string& start(std::string_view key) {
        // A comma is due unless only the brace is there: "{" has length 1 and gets none, while
        // {"a":1 has length 6 and gets one.
        if (out_.size() > 1) out_.push_back(',');
        json::write_string(key, out_);
        out_.push_back(':');
        return out_;
    }
    std::string out_;
};

// A command body: the request type name always comes first.
ObjectWriter body_of(std::string_view request_type) {
    ObjectWriter writer;
    writer.text("clientOriginatingMessageTypeId", request_type);
    return writer;
}

// An empty span gives [] and not null. The length test places commas just as in ObjectWriter.
std::string text_list(std::span<const std::string> texts) {
    std::string out = "[";
    for (const std::string& text : texts) {
        if (out.size() > 1) out.push_back(',');
        json::write_string(text, out);
    }
    out.push_back(']');
    return out;
}

// The request name, body and correlation id are owned by the result, but operation and reply_type
// are kept as views. Both must therefore refer to text that outlives the command, such as literals
// or the reply_type constants.
ServiceCommand command(std::string_view request_type, std::string body, std::string_view operation,
                       std::string correlation_id, std::string_view reply_type, std::uint64_t timeout_ms,
                       bool resend = false) {
    return ServiceCommand{std::string(request_type), std::move(body), operation,
                          CommandMatcher(std::move(correlation_id), reply_type), timeout_ms, resend};
}

// Shared by the two subscribe builders, which differ in operation name, event types and resending.
ServiceCommand subscribe(std::string_view operation, std::string_view channel_id,
                         std::span<const std::string> event_types, std::int64_t n, bool resend) {
    constexpr std::string_view kRequest = "NewSubscriptionRequestDTO";
    // Channel c1 with n 5 gives "subscribe-c1-5". The same channel with the same n gives the same
    // id, so n must differ for subscriptions that are pending together.
    std::string correlation_id = fmt::format("subscribe-{}-{}", channel_id, n);
    // The body is finished in its own statement because correlation_id is moved away in the next
    // one.
    std::string body = body_of(kRequest)
                           .text("correlationId", correlation_id)
                           .text("channelId", channel_id)
                           .raw("eventTypes", text_list(event_types))
                           .raw("filter", "null")
                           .raw("fullEvents", R"(["ScheduledMcpComplete"])")
                           .finish();
    return command(kRequest, std::move(body), operation, std::move(correlation_id), reply_type::kNewSubscription,
                   15000, resend);
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) { return unicode::trim(text); }

// The event nests two levels deep, so the inner parts are built first as finished JSON and then
// embedded with raw; text would turn them into quoted strings.
ServiceCommand send_input(std::string_view channel_id, std::string_view text, std::span<const FileReference> files,
                          std::string_view user_id, std::int64_t n) {
    constexpr std::string_view kRequest = "SendEventRequestDTO";
    // User u7 with n 1700 gives "user:u7-1700". It is used as correlationId and as traceId, while
    // sourceId is only "user:u7".
    std::string correlation_id = fmt::format("user:{}-{}", user_id, n);

    // Here n is also sent as the timestamp, so it has to be the current time in milliseconds and
    // not just any unique number.
    const std::string routing = ObjectWriter()
                                    .text("sourceId", fmt::format("user:{}", user_id))
                                    .text("targetId", channel_id)
                                    .text("topic", "")
                                    .integer("timestamp", n)
                                    .text("traceId", correlation_id)
                                    .text("eventId", "")
                                    .finish();

    // Built by hand because each element is an object appended by write_file_reference, not a
    // string as in text_list. With no files the result is [].
    std::string file_list = "[";
    for (const FileReference& file : files) {
        if (file_list.size() > 1) file_list.push_back(',');
        write_file_reference(file, file_list);
    }
    file_list.push_back(']');

    const std::string event = ObjectWriter()
                                  .text("eventTypeId", "Input")
                                  .raw("routingDetails", routing)
                                  .text("text", text)
                                  .raw("modelId", "null")
                                  .text("parentId", "")
                                  .raw("files", file_list)
                                  .finish();

    // Uses correlation_id before the next statement moves it into the matcher.
    std::string body = body_of(kRequest).text("correlationId", correlation_id).raw("event", event).finish();
    return command(kRequest, std::move(body), "send_input", std::move(correlation_id), reply_type::kSendEvent, 30000);
}

// The caller supplies the correlationId. The matcher has only that and the reply type to go by, so
// two pending channel requests must not share one. A name made only of white space is sent as an
// empty string, not refused here.
ServiceCommand new_channel(std::string_view channel_name, std::string_view correlation_id) {
    constexpr std::string_view kRequest = "NewChannelRequestDTO";
    std::string body = body_of(kRequest)
                           .text("correlationId", correlation_id)
                           .text("channelName", trim_unicode_space(channel_name))
                           .text("channelType", "SHARED")
                           .finish();
    return command(kRequest, std::move(body), "new_channel", std::string(correlation_id), reply_type::kNewChannel,
                   10000);
}

ServiceCommand remove_channel(std::string_view channel_id, std::string_view correlation_id) {
    constexpr std::string_view kRequest = "RemoveChannelRequestDTO";
    std::string body =
        body_of(kRequest).text("correlationId", correlation_id).text("channelId", channel_id).finish();
    return command(kRequest, std::move(body), "remove_channel", std::string(correlation_id),
                   reply_type::kRemoveChannel, 10000);
}

ServiceCommand remove_session(std::string_view session_id, std::string_view correlation_id) {
    constexpr std::string_view kRequest = "RemoveSessionRequestDTO";
    // This one request puts the session id before the correlationId.
    std::string body =
        body_of(kRequest).text("sessionId", session_id).text("correlationId", correlation_id).finish();
    return command(kRequest, std::move(body), "remove_session", std::string(correlation_id),
                   reply_type::kRemoveSession, 30000);
}

ServiceCommand subscribe_channel(std::string_view channel_id, std::int64_t n) {
    // The empty type list is written as [] and stands for every event. A resent frame has the same
    // body and so the same correlationId, which means the original matcher still fits its reply.
    return subscribe("subscribe_channel", channel_id, {}, n, true);
}

ServiceCommand subscribe_channel_types(std::string_view channel_id, std::span<const std::string> event_types,
                                       std::int64_t n) {
    // With an empty list the body equals that of subscribe_channel for the same n, so callers
    // wanting a restriction must pass at least one type.
    return subscribe("subscribe_channel_types", channel_id, event_types, n, false);
}

// Needs the id of the subscription, as returned in SubscribeReply, and not the channel id.
ServiceCommand unsubscribe_channel(std::string_view subscription_id, std::string_view correlation_id) {
    constexpr std::string_view kRequest = "RemoveSubscriptionRequestDTO";
    std::string body =
        body_of(kRequest).text("correlationId", correlation_id).text("subscriptionId", subscription_id).finish();
    return command(kRequest, std::move(body), "unsubscribe_channel", std::string(correlation_id),
                   reply_type::kRemoveSubscription, 30000);
}

ServiceCommand new_interactive_session(const SessionParams& params) {
    constexpr std::string_view kRequest = "NewSessionRequestV2DTO";
    // Values are written as JSON strings even when they hold numbers: a promptVersionId of 42
    // becomes {"promptVersionId":"42"}. An empty map gives {}.
    std::string parameters = "{";
    for (const auto& [key, value] : params.parameters) {  // std::map: ascending byte order
        if (parameters.size() > 1) parameters.push_back(',');
        json::write_string(key, parameters);
        parameters.push_back(':');
        json::write_string(value, parameters);
    }
    parameters.push_back('}');
    // Allowed tools are always null here; only the approval list varies. With commitAssetVersion
    // as its one entry, the list part reads ["commitAssetVersion"].
    const std::string tool_config =
        R"({"allowedTools":null,"toolsRequiringUserApproval":)" + text_list(params.tools_requiring_user_approval) + "}";

    // The parameters and the tool configuration are finished JSON by now and go in through raw.
    // The whole object is then embedded in the body the same way.
    std::string metadata = ObjectWriter()
                               .integer("sessionConfigurationVersionId", params.session_configuration_version_id)
                               .raw("parameters", parameters)
                               .raw("mcpToolConfig", tool_config)
                               .text("name", params.name)
                               .text("description", "")
                               .text("sessionType", "INTERACTIVE")
                               .text("additionalPrompt", params.additional_prompt)
                               .raw("inputSubscriptions", "[]")
                               .raw("flowControl", "null")
                               .raw("outputSubscriptions", "[]")
                               .raw("interactivePrompt", "null")
                               .raw("sourceAgentName", "null")
                               .raw("sourceAgentVersionId", "null")
                               .finish();
    // The session name appears twice in the request, as correlationId here and as name in the
    // metadata. The matcher below gets it too, so changing the id in one place alone would lose
    // the reply.
    std::string body = body_of(kRequest)
                           .text("correlationId", params.name)
                           .integer("notInteractiveLingerSeconds", params.not_interactive_linger_seconds)
                           .raw("basicMetadata", metadata)
                           .optional_text("profileId", params.profile_id)
                           .finish();
    return command(kRequest, std::move(body), "new_interactive_session", params.name, reply_type::kNewSession,
                   10000);
}

OutboundFrame answer_user_choice(std::string_view correlation_id, std::optional<std::string_view> choice,
                                 std::optional<std::string_view> reason) {
    constexpr std::string_view kRequest = "UserChoiceResponse";
    // Choice and reason are independent, and either one is sent as null when not given. A choice
    // of "a" without a reason ends in "choice":"a","reason":null.
    return {std::string(kRequest), body_of(kRequest)
                                       .text("correlationId", correlation_id)
                                       .optional_text("choice", choice)
                                       .optional_text("reason", reason)
                                       .finish()};
}

}  // namespace velmar::protocol
