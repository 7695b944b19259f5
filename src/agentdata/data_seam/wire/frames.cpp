#include "agentdata/data_seam/wire/frames.hpp"

#include "agentdata/data_seam/wire/replies.hpp"
#include "base/json/value.hpp"

namespace velmar::data_seam::wire {
namespace {

constexpr std::string_view kEventType = "EventNotificationDTO";
constexpr std::string_view kSubscribeType = "NewSubscriptionResponseDTO";
constexpr std::string_view kCorrelationPrefix = "subscribe-";

std::optional<json::Value> body_of(const session::ServerFrame& frame, std::string_view type) {
    if (frame.type_id != type) return std::nullopt;
    auto tree = json::parse(frame.text);
    if (!tree) return std::nullopt;
    return std::move(*tree);
}

std::optional<std::string> channel_suffix(const json::Value& body) {
    const std::string* channel = text_member(body, "channelId");
    if (!channel || !channel->starts_with(kDataChannelPrefix)) return std::nullopt;
    return channel->substr(kDataChannelPrefix.size());
}

const std::string* non_empty(const std::string* text) {
    return text && !text->empty() ? text : nullptr;
}

const json::Value& event_of(const json::Value& body) {
    static const json::Value kAbsent;
    const json::Value* event = body.find("event");
    return event ? *event : kAbsent;  // lookups in a non-object find nothing
}

bool names_data_change(const json::Value& event) {
    const std::string* type = text_member(event, "eventTypeId");
    return type && *type == "DataChanged";
}

}  // namespace

std::optional<ChannelChange> read_data_changed(const session::ServerFrame& frame) {
    auto body = body_of(frame, kEventType);
    if (!body) return std::nullopt;
    const json::Value& event = event_of(*body);
    const std::optional<std::string> suffix = channel_suffix(*body);
    if (!names_data_change(event) && !suffix) return std::nullopt;
    ChannelChange change;
    if (const std::string* schema = non_empty(text_member(event, "schema"))) {
        change.schema = *schema;
    } else if (suffix) {
        change.schema = *suffix;
    }
    if (change.schema.empty()) return std::nullopt;
    if (const std::string* table = non_empty(text_member(event, "table"))) change.table = *table;
    const std::string* op = text_member(event, "op");
    change.dropped = op && *op == "drop";
    return change;
}

bool is_data_event(const session::ServerFrame& frame) {
    auto body = body_of(frame, kEventType);
    return body && (names_data_change(event_of(*body)) || channel_suffix(*body));
}

std::optional<SubscribeAnswer> read_subscribe_answer(const session::ServerFrame& frame) {
    auto body = body_of(frame, kSubscribeType);
    if (!body) return std::nullopt;
    const std::string* correlation = text_member(*body, "correlationId");
    if (!correlation || !correlation->starts_with(kCorrelationPrefix)) return std::nullopt;
    std::string_view rest = std::string_view(*correlation).substr(kCorrelationPrefix.size());
    if (!rest.starts_with(kDataChannelPrefix)) return std::nullopt;
    // Correlation ids may carry a "-<suffix>" after the channel; schema names may hold "-" too,
    // so only the last one is cut.
    if (const std::size_t dash = rest.rfind('-'); dash != std::string_view::npos) rest = rest.substr(0, dash);
    SubscribeAnswer answer{std::string(rest), std::nullopt};
    const std::string* response = text_member(*body, "responseType");
    if (!response || *response != "Accept") {
        const std::string* message = non_empty(text_member(*body, "message"));
        answer.refusal = message ? *message : std::string("(no reason given)");
    }
    return answer;
}

}  // namespace velmar::data_seam::wire
