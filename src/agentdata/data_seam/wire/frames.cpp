#include "agentdata/data_seam/wire/frames.hpp"

#include "agentdata/data_seam/wire/replies.hpp"
#include "base/json/document.hpp"

namespace velmar::data_seam::wire {
namespace {

constexpr std::string_view kEventType = "EventNotificationDTO";
constexpr std::string_view kSubscribeType = "NewSubscriptionResponseDTO";
constexpr std::string_view kCorrelationPrefix = "subscribe-";

// Every event frame passes here: it is read in place and never kept as a tree.
std::optional<json::Document> body_of(const session::ServerFrame& frame, std::string_view type) {
    if (frame.type_id != type) return std::nullopt;
    auto doc = json::Document::parse(frame.text);
    if (!doc) return std::nullopt;
    return std::move(*doc);
}

// A string member's text; none when absent, of another kind, or the object is none.
std::optional<std::string_view> text_at(const json::DocNode& object, std::string_view key) {
    const json::DocNode* member = object.find(key);
    return member ? member->as_string() : std::nullopt;
}

std::optional<std::string> channel_suffix(const json::DocNode& body) {
    const auto channel = text_at(body, "channelId");
    if (!channel || !channel->starts_with(kDataChannelPrefix)) return std::nullopt;
    return std::string(channel->substr(kDataChannelPrefix.size()));
}

std::optional<std::string_view> non_empty(std::optional<std::string_view> text) {
    return text && !text->empty() ? text : std::nullopt;
}

const json::DocNode& event_of(const json::DocNode& body) {
    static const json::DocNode kAbsent;
    const json::DocNode* event = body.find("event");
    return event ? *event : kAbsent;  // lookups in a non-object find nothing
}

bool names_data_change(const json::DocNode& event) { return text_at(event, "eventTypeId") == "DataChanged"; }

}  // namespace

std::optional<ChannelChange> read_data_changed(const session::ServerFrame& frame) {
    auto body = body_of(frame, kEventType);
    if (!body) return std::nullopt;
    const json::DocNode& event = event_of(body->root());
    const std::optional<std::string> suffix = channel_suffix(body->root());
    if (!names_data_change(event) && !suffix) return std::nullopt;
    ChannelChange change;
    if (const auto schema = non_empty(text_at(event, "schema"))) {
        change.schema = *schema;
    } else if (suffix) {
        change.schema = *suffix;
    }
    if (change.schema.empty()) return std::nullopt;
    if (const auto table = non_empty(text_at(event, "table"))) change.table = *table;
    change.dropped = text_at(event, "op") == "drop";
    return change;
}

bool is_data_event(const session::ServerFrame& frame) {
    auto body = body_of(frame, kEventType);
    return body && (names_data_change(event_of(body->root())) || channel_suffix(body->root()));
}

std::optional<SubscribeAnswer> read_subscribe_answer(const session::ServerFrame& frame) {
    auto body = body_of(frame, kSubscribeType);
    if (!body) return std::nullopt;
    const auto correlation = text_at(body->root(), "correlationId");
    if (!correlation || !correlation->starts_with(kCorrelationPrefix)) return std::nullopt;
    std::string_view rest = correlation->substr(kCorrelationPrefix.size());
    if (!rest.starts_with(kDataChannelPrefix)) return std::nullopt;
    // Correlation ids may carry a "-<suffix>" after the channel; schema names may hold "-" too,
    // so only the last one is cut.
    if (const std::size_t dash = rest.rfind('-'); dash != std::string_view::npos) rest = rest.substr(0, dash);
    SubscribeAnswer answer{std::string(rest), std::nullopt};
    if (text_at(body->root(), "responseType") != "Accept") {
        const auto message = non_empty(text_at(body->root(), "message"));
        answer.refusal = std::string(message.value_or("(no reason given)"));
    }
    return answer;
}

}  // namespace velmar::data_seam::wire
