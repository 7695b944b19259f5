#pragma once
// What the live hub reads of the backend: transcript events, channel, session, live-turn and
// user-choice rows in the hub's own reading, and the payloads live transcript entries carry.
// The live client turns the event store's collections into these rows; everything downstream
// (entries, rail, inspection, feed index) reads only them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/json/value.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/transcript.hpp"
#include "net/protocol/words.hpp"

namespace velmar::hub {

enum class TranscriptEventKind : std::uint8_t {
    kMessage = 0,
    kEmail = 1,
    kScheduled = 2,
    kProcessing = 3,
    kFile = 4,
    kToolCall = 5,
    kToolResult = 6,
};

struct TranscriptEvent {
    bool from_agent = false;
    std::string author;   // a user id, or the session key of an agent
    std::string to;       // channel a message was addressed to; empty when none
    std::string title;
    std::string id;
    std::int64_t time = 0;
    std::string channel;
    std::uint8_t kind = 0;  // a TranscriptEventKind; any other code is unrenderable
    bool complete = false;  // scheduled: the call succeeded; processing: it has finished
    // Message
    std::string text;
    // Email
    std::string sender;
    std::string subject;
    std::string body;
    std::vector<std::string> attachments;  // attachment summaries, first shown
    // Scheduled
    json::Value request;  // its "topic" names the feed
    std::optional<std::string> tool;
    // File
    std::string filename;
    std::string file_url;
    std::string mime_type;
    // ToolCall
    std::optional<std::string> user_message;
    std::string service_name;
    std::optional<std::string> parameters;  // JSON text
    // ToolResult
    std::string result;
    std::vector<std::string> files;  // file names
    // Scheduled: the run's result; ToolCall: used when the call carries no user message
    std::string content;
};

using EventSnapshot = std::vector<std::shared_ptr<const TranscriptEvent>>;

// A channel as the catalogue lists it. Kind 0 channel, 1 mailbox, 2 direct, 3 and above agent.
struct ChannelRow {
    std::string key;
    std::string name;
    std::vector<PrincipalId> members;
    std::optional<std::vector<PrincipalId>> access;
    std::uint8_t kind = 0;
    // As the backend typed it; the rail shows channels and mailboxes of the ordinary type only.
    protocol::ChannelType channel_type = protocol::ChannelType::kShared;

    friend bool operator==(const ChannelRow&, const ChannelRow&) = default;
};

struct SessionRow {
    std::optional<std::uint64_t> owner;  // the owner's user number
    std::string key;
    std::string display_name;
    std::optional<std::string> input_channel;
    std::optional<std::string> output_channel;
};

struct LiveTurn {
    std::string session;
    std::string text;     // the turn so far
    std::string channel;  // used when the session has no input channel
    std::int64_t time = 0;
};

struct ApprovalRequest {
    std::string summary;
    std::string tool;
    std::optional<json::Value> arguments;
};

struct UserChoiceRow {
    std::string session;
    std::string id;  // correlation id
    std::string text;
    std::vector<ChoiceOption> choices;
    std::optional<ApprovalRequest> approval;
    std::optional<json::Value> request;
    std::int64_t time = 0;
    std::int64_t expiry = 0;  // after this the question lapses and is cancelled
};

struct Greeting {
    std::string channel;
    std::string text;
    std::int64_t time = 0;
};

struct EntryAuthor {
    std::optional<PrincipalId> key;
    std::string name;
    bool from_assistant = false;
    bool has_photo = false;

    friend bool operator==(const EntryAuthor&, const EntryAuthor&) = default;
};

// The payload of an entry made from a transcript event.
struct EventPayload final : EntryPayload {
    EventPayload(EntryAuthor a, std::shared_ptr<const TranscriptEvent> e) : author(std::move(a)), event(std::move(e)) {}
    EntryAuthor author;
    std::shared_ptr<const TranscriptEvent> event;
};

// The payload of a live-turn, question or greeting entry.
struct TurnPayload final : EntryPayload {
    TurnPayload(EntryAuthor a, std::optional<ChoiceRequest> q) : author(std::move(a)), question(std::move(q)) {}
    EntryAuthor author;
    std::optional<ChoiceRequest> question;  // question entries only

    friend bool operator==(const TurnPayload& a, const TurnPayload& b) {
        return a.author == b.author && a.question == b.question;
    }
};

// Kind name → rule; the live hub's nine kinds.
KindTable transcript_kinds();

// The kind names live entries carry.
namespace kind {
inline constexpr std::string_view kMessage = "message";
inline constexpr std::string_view kEmail = "email";
inline constexpr std::string_view kFile = "file";
inline constexpr std::string_view kScheduled = "scheduled";
inline constexpr std::string_view kToolCall = "tool-call";
inline constexpr std::string_view kToolResult = "tool-result";
inline constexpr std::string_view kProcessing = "processing";
inline constexpr std::string_view kQuestion = "question";
inline constexpr std::string_view kEvent = "event";
}  // namespace kind

struct ApprovalText {
    std::string title;                // "Approve `<tool>`: <summary>"
    std::optional<std::string> json;  // the arguments, pretty printed
};
ApprovalText approval_text(const ApprovalRequest& approval);

}  // namespace velmar::hub
