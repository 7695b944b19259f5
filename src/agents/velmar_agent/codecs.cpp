/*
 * Writes the agent client's REST requests and reads REST replies and socket frames back into plain
 * values. A reply is a transport failure, binary or text; check_reply reduces these to a body or a
 * failure before the identity, memory and payload readers parse JSON. The deploy reader splits the
 * shapes itself, because describe_tool_failure has to judge the status and body of a tool call.
 * Parsed documents are local to each reader, so whatever is returned is copied out of them first.
 */
#include "agents/velmar_agent/codecs.hpp"

#include <chrono>

#include <fmt/format.h>

#include "base/json/document.hpp"
#include "base/log.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "dataview/velmar_dataview/wire/tool_call.hpp"
#include "net/session/tool_call.hpp"

namespace velmar::velmar_agent {
namespace {

constexpr std::string_view kCodecsLog = "velmar_agent";
// Counted in UTF-8 sequences, not bytes.
constexpr std::size_t kExcerptChars = 120;
constexpr std::chrono::seconds kDeployTimeout{630};

// Replies and frames are read in place from a document; only a kept memory becomes a tree.
std::optional<std::string_view> string_member_view(const json::DocNode& object, std::string_view key) {
    // A missing member and one that holds no string both give nullopt. The view is good only while
    // the document lives.
    const json::DocNode* member = object.find(key);
    return member ? member->as_string() : std::nullopt;
}

std::string string_member(const json::DocNode* object, std::string_view key) {
    // A null object reads as an empty string, which lets read_event pass on routing details that
    // are absent.
    if (object == nullptr) return {};
    return std::string(string_member_view(*object, key).value_or(std::string_view()));
}

}  // namespace

agent::AgentResult<std::string> check_reply(const session::RestReply& reply) {
    if (const auto* failed = reply.failed()) {
        log::info(kCodecsLog, "[velmar-agent] transport failure: {}", failed->text);
        return agent::AgentFailure{agent::AgentFailure::Unreachable{}};
    }
    // A binary reply is a failure whatever its status, even 200, since the callers need text.
    if (const auto* binary = std::get_if<session::RestReply::Binary>(&reply.value))
        return status_failure(binary->status, {});
    const auto& text = std::get<session::RestReply::Reply>(reply.value);
    if (text.status >= 200 && text.status <= 299) return text.body;
    return status_failure(text.status, text.body);
}

// For 401, 403 and 404 the kind of failure says enough and the body is ignored. Otherwise the
// server's own message is used: a 500 with {"message": " disk full "} gives "disk full", while a
// 500 with an HTML page gives "server answered HTTP 500".
agent::AgentFailure status_failure(std::uint16_t status, std::string_view body) {
    if (status == 401 || status == 403) return {agent::AgentFailure::NotAuthorised{}};
    if (status == 404) return {agent::AgentFailure::NotFound{}};
    std::string message = error_message(body);
    if (message.empty()) message = fmt::format("server answered HTTP {}", status);
    return agent::AgentFailure::message(std::move(message));
}

std::string error_message(std::string_view body) {
    auto value = json::Document::parse(body);
    // Bodies that are not JSON, or not an object, are ordinary here: the empty result tells
    // status_failure to word its own message.
    if (!value || !value->root().is_object()) return {};
    const auto message = string_member_view(value->root(), "message");
    return message ? std::string(unicode::trim(*message)) : std::string();
}

std::string running_state_body(bool paused) {
    json::Array patch;
    // In JSON Patch, "add" on an existing object member replaces its value, so the same operation
    // works whether or not the field is already there.
    patch.push_back(json::Object{{"op", "add"}, {"path", "/runningState"}, {"value", paused ? "paused" : "running"}});
    return json::write(json::Value(std::move(patch)));
}

session::RestRequest deploy_request(const agent::DeployRequest& request) {
    json::Object parameters{{"agentName", request.agent_name},
                            {"sessionName", request.session_name},
                            {"description", request.description},
                            {"createMissingChannels", true},
                            {"allowMultiple", request.allow_multiple}};
    // The call carries its own time limit, 630 seconds passed as 630000 milliseconds.
    return session::tool_call("deployAgent", std::move(parameters),
                              std::chrono::duration_cast<std::chrono::milliseconds>(kDeployTimeout));
}

agent::AgentResult<std::string> read_deploy_reply(const session::RestReply& reply) {
    if (const auto* failed = reply.failed()) {
        log::info(kCodecsLog, "[velmar-agent] deploy transport failure: {}", failed->text);
        return agent::AgentFailure{agent::AgentFailure::Unreachable{}};
    }
    // Binary and text replies are flattened to a status and a body; a binary one leaves the body
    // empty, so its bytes are not read as text.
    std::uint16_t status = 0;
    std::string_view body;
    if (const auto* binary = std::get_if<session::RestReply::Binary>(&reply.value)) {
        status = binary->status;
    } else {
        const auto& text = std::get<session::RestReply::Reply>(reply.value);
        status = text.status;
        body = text.body;
    }
    const velmar_dataview::ToolOutcome outcome = velmar_dataview::describe_tool_failure(status, body);
    // A tool timeout is reported just like a lost transport. With timeout and failure handled, the
    // outcome left is the tool's text.
    if (std::holds_alternative<velmar_dataview::ToolTimeout>(outcome))
        return agent::AgentFailure{agent::AgentFailure::Unreachable{}};
    if (const auto* failure = std::get_if<velmar_dataview::ToolFailure>(&outcome))
        return agent::AgentFailure::message(failure->message);
    const std::string& result = std::get<velmar_dataview::ToolText>(outcome).text;
    // Only an object with a non-empty "sessionId" counts as deployed: {"sessionId": "s1"} gives
    // "s1". Any other text, such as a plain sentence from the tool, becomes the failure message,
    // shortened by excerpt.
    if (auto value = json::Document::parse(result); value && value->root().is_object()) {
        if (const auto id = string_member_view(value->root(), "sessionId"); id && !id->empty()) return std::string(*id);
    }
    return agent::AgentFailure::message(excerpt(result));
}

std::optional<std::int64_t> read_identity_reply(const session::RestReply& reply) {
    auto body = check_reply(reply);
    // The kind of failure is dropped here: the caller learns only that there is no identity.
    if (!std::holds_alternative<std::string>(body)) return std::nullopt;
    auto value = json::Document::parse(std::get<std::string>(body));
    if (!value) return std::nullopt;
    const json::DocNode* id = value->root().find("id");
    return id ? id->as_i64() : std::nullopt;
}

agent::AgentResult<json::Value> read_memory_reply(const session::RestReply& reply) {
    auto body = check_reply(reply);
    if (auto* failure = std::get_if<agent::AgentFailure>(&body)) return std::move(*failure);
    auto value = json::Document::parse(std::get<std::string>(body));
    if (!value) return agent::AgentFailure::message(fmt::format("undecodable memory reply: {}", value.error().text()));
    // to_value builds a tree of its own, because the document ends with this function. A reply
    // without "memory" is a success with an empty object.
    if (const json::DocNode* memory = value->root().find("memory")) return memory->to_value();
    return json::Value(json::Object{});
}

agent::AgentResult<std::string> read_payload_reply(const session::RestReply& reply) {
    auto body = check_reply(reply);
    if (auto* failure = std::get_if<agent::AgentFailure>(&body)) return std::move(*failure);
    auto value = json::Document::parse(std::get<std::string>(body));
    if (!value) return agent::AgentFailure::message(fmt::format("undecodable payload reply: {}", value.error().text()));
    // A reply without a "payloadType" string is accepted; only a type that is present and
    // different is refused.
    if (const auto type = string_member_view(value->root(), "payloadType"); type && *type != "TEMPLATE")
        return agent::AgentFailure::message(fmt::format("payload is a {}, not a TEMPLATE", *type));
    if (const auto content = string_member_view(value->root(), "content")) return std::string(*content);
    return agent::AgentFailure::message("payload carries no content");
}

// The frame must parse and hold an event object with a string "eventTypeId", or there is no event.
// Everything read after that is optional and falls back to a default.
std::optional<WatchedEvent> read_event(std::string_view type_name, std::string_view json_text) {
    if (type_name != "EventNotificationDTO") return std::nullopt;
    auto frame = json::Document::parse(json_text);
    if (!frame) return std::nullopt;
    const json::DocNode* event = frame->root().find("event");
    if (event == nullptr || !event->is_object()) return std::nullopt;
    const auto kind = string_member_view(*event, "eventTypeId");
    if (!kind) return std::nullopt;

    WatchedEvent out;
    out.channel_id = string_member(&frame->root(), "channelId");
    const json::DocNode* routing = event->find("routingDetails");
    // Routing details of the wrong type are treated as missing, so the ids stay empty and the time
    // keeps its default.
    if (routing != nullptr && !routing->is_object()) routing = nullptr;
    out.source_id = string_member(routing, "sourceId");
    out.event.event_id = string_member(routing, "eventId");
    if (const json::DocNode* stamp = routing ? routing->find("timestamp") : nullptr)
        out.event.time = stamp->as_i64().value_or(0);
    out.event.kind = std::string(*kind);

    // Each kind keeps its readable text under a different member. The texts are cut by excerpt,
    // except the verb of "SessionProcessing", which is taken as it is.
    if (*kind == "Input" || *kind == "LLMComplete" || *kind == "MCPComplete" || *kind == "LLMFragment") {
        out.event.text = excerpt(string_member(event, "text"));
    } else if (*kind == "EmailReceived") {
        out.event.text = excerpt(string_member(event, "subject"));
    } else if (*kind == "ScheduledMcpComplete") {
        out.event.text = excerpt(string_member(event, "result"));
    } else if (*kind == "SessionProcessing") {
        out.event.text = string_member(event, "verb");
    } else if (*kind == "BtNode") {
        const auto status = string_member_view(*event, "status");
        // A path "root/step" with status "RUNNING" reads "root/step · RUNNING"; a missing status
        // shows as NONE.
        out.event.text = excerpt(fmt::format("{} \u00b7 {}", string_member(event, "path"), status.value_or("NONE")));
    } else {
        // An unknown kind is still reported, with its own name as the text.
        out.event.text = out.event.kind;
    }
    out.event.system = *kind == "BtNode" || *kind == "SessionProcessing";
    return out;
}

std::string excerpt(std::string_view text) {
    // Without a newline find returns npos, and substr then takes the whole text.
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.size() < text.size() && line.ends_with('\r')) line.remove_suffix(1);
    line = unicode::trim(line);
    std::size_t at = 0;
    // Stepping by whole sequences keeps the cut from splitting a character. A line of exactly 120
    // characters leaves the loop with `at` at its end and is returned unchanged below; one of 121
    // loses its last character and gains the ellipsis.
    for (std::size_t count = 0; count < kExcerptChars; ++count) {
        if (at >= line.size()) return std::string(line);
        at += utf8::sequence_length(line, at);
    }
    if (at >= line.size()) return std::string(line);
    return std::string(line.substr(0, at)) + "\u2026";
}

std::string debug_form(const session::RestReply& reply) {
    std::string quoted;
    if (const auto* failed = reply.failed()) {
        // write_string quotes and escapes the text, so line breaks in it do not split the log
        // line.
        json::write_string(failed->text, quoted);
        return fmt::format("Failed({})", quoted);
    }
    if (const auto* binary = std::get_if<session::RestReply::Binary>(&reply.value))
        return fmt::format("Binary {{ status: {}, bytes: {} }}", binary->status, binary->bytes.size());
    const auto& text = std::get<session::RestReply::Reply>(reply.value);
    json::write_string(text.body, quoted);
    return fmt::format("Reply {{ status: {}, body: {} }}", text.status, quoted);
}

}  // namespace velmar::velmar_agent
