/*
 * Recognises subscription requests and their responses by JSON members and keeps one table entry
 * per distinct request, so that equal requests share one exchange with the server. A request
 * passes through on_send, which lets it go out, answers it from the stored acceptance, or parks
 * its correlation id; on_receive later matches the server's response to the entry and makes one
 * copy for each parked id. Frames that are not recognised, or do not parse, go out unchanged. The
 * table takes no lock of its own, so calls must be serialised by the caller.
 */
#include "net/session/shared_subscriptions.hpp"

#include <algorithm>

#include "base/json/value.hpp"

namespace velmar::session {

namespace {

// Both request names contain "SubscriptionRequestDTO", the text on_send looks for before it
// parses. A new request type without that text would never reach the comparisons there.
constexpr std::string_view kNewRequest = "NewSubscriptionRequestDTO";
constexpr std::string_view kRemoveRequest = "RemoveSubscriptionRequestDTO";
constexpr std::string_view kNewResponse = "NewSubscriptionResponseDTO";

// A missing member and one that is not a string both give an empty string, so callers cannot tell
// them from a real "".
std::string text_member(const json::Value& message, std::string_view key) {
    const json::Value* value = message.find(key);
    const auto text = value ? value->as_string() : std::nullopt;
    return text ? std::string(*text) : std::string();
}

// An absent member reads as "null", so a request that omits the filter gets the same key as one
// that sends it as null.
std::string member_json(const json::Value& message, std::string_view key) {
    const json::Value* value = message.find(key);
    return value ? json::write(*value) : std::string("null");
}

// The server's frame with another request's correlation id.
std::string relabelled(std::string_view response, const std::string& correlation_id) {
    // Text that does not parse comes back as it was, and a response without a correlationId does
    // not gain one.
    auto message = json::parse(response);
    if (!message) return std::string(response);
    if (json::Value* id = message->find("correlationId")) *id = json::Value(correlation_id);
    return json::write(*message);
}

std::string removed_answer(const std::string& correlation_id) {
    json::Object body;
    body.insert("serverOriginatingMessageTypeId", json::Value("RemoveSubscriptionResponseDTO"));
    body.insert("correlationId", json::Value(correlation_id));
    body.insert("responseType", json::Value("Accept"));
    body.insert("message", json::Value(""));
    return json::write(json::Value(std::move(body)));
}

}  // namespace

SharedSubscriptions::Outbound SharedSubscriptions::on_send(std::string_view frame,
                                                          std::chrono::steady_clock::time_point now) {
    // A cheap text search spares other frames the parse; the exact type is compared below, since
    // the words may also occur inside some other member.
    if (frame.find("SubscriptionRequestDTO") == std::string_view::npos) return {};
    auto message = json::parse(frame);
    if (!message) return {};
    const std::string type = text_member(*message, "clientOriginatingMessageTypeId");
    const std::string correlation_id = text_member(*message, "correlationId");
    if (type == kNewRequest) {
        std::string key = text_member(*message, "channelId");
        for (std::string_view member : {"eventTypes", "filter", "fullEvents"}) key += '\n' + member_json(*message, member);
        const auto entry = std::ranges::find(entries_, key, &Entry::key);
        if (entry == entries_.end()) {
            entries_.push_back(Entry{std::move(key), correlation_id, std::nullopt, {}, {}, 1, now});
            return {};
        }
        // Parked requests count as holders too, so each later needs its own removal before the
        // server sees one.
        ++entry->holders;
        if (entry->response) return {false, {relabelled(*entry->response, correlation_id)}};
        if (now - entry->sent_at >= kAnswerWait) {
            // The first request went unanswered: this one asks the server, for the waiting ones too.
            entry->first = correlation_id;
            entry->sent_at = now;
            // The id now belongs to the request on its way; left in the list, it would get a copy
            // as well as the server's reply.
            std::erase(entry->waiting, correlation_id);
            return {};
        }
        // The same id as the request on its way is answered by the server's own reply.
        if (correlation_id != entry->first) entry->waiting.push_back(correlation_id);
        // Nothing is delivered yet: the answer comes out of on_receive.
        return {false, {}};
    }
    if (type != kRemoveRequest) return {};
    const std::string subscription_id = text_member(*message, "subscriptionId");
    const auto entry = std::ranges::find_if(entries_, [&](const Entry& held) {
        return held.response && !subscription_id.empty() && held.subscription_id == subscription_id;
    });
    if (entry == entries_.end()) return {};
    // With three holders, the first two removals are answered here (3 to 2, 2 to 1); the third
    // erases the entry and goes to the server.
    if (entry->holders > 1) {
        --entry->holders;
        return {false, {removed_answer(correlation_id)}};
    }
    entries_.erase(entry);
    return {};
}

std::vector<std::string> SharedSubscriptions::on_receive(std::string_view type_id, std::string_view text) {
    if (type_id != kNewResponse) return {};
    auto message = json::parse(text);
    if (!message) return {};
    const std::string correlation_id = text_member(*message, "correlationId");
    // Only an entry still without a response matches, so a repeated response yields no second set
    // of copies.
    const auto entry = std::ranges::find_if(
        entries_, [&](const Entry& held) { return !held.response && held.first == correlation_id; });
    if (entry == entries_.end()) return {};
    std::vector<std::string> answers;
    // The copies are made before the entry may be erased below. The server's own frame is not
    // among them; it already answers the first request.
    for (const std::string& waiting : entry->waiting) answers.push_back(relabelled(text, waiting));
    entry->waiting.clear();
    if (text_member(*message, "responseType") == "Accept") {
        entry->response = std::string(text);
        entry->subscription_id = text_member(*message, "subscriptionId");
    } else {
        entries_.erase(entry);
    }
    return answers;
}

}  // namespace velmar::session
