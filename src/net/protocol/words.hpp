#pragma once
// The upper-case words that event payloads carry (verbs, channel and session types, run states,
// node statuses, conversation states) turned into one-byte codes, and the split of an event's
// routing source into a user or another principal. Every parser upper-cases ASCII letters only
// and compares the whole word; no parser fails: an unlisted word gives the catch-all code.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmar::protocol {

enum class Verb : std::uint8_t { kAdd = 0, kRemove = 1, kUnknown = 2 };
// "SHARED", any unlisted word and the empty word are all ordinary (shared) channels.
enum class ChannelType : std::uint8_t { kDirect = 0, kShared = 1, kTransient = 2, kSystem = 3 };
enum class SessionType : std::uint8_t { kInteractive = 0, kAgentic = 1, kUnknown = 2 };
enum class RunningState : std::uint8_t { kRunning = 0, kPaused = 1 };
// Status of a behaviour-tree node.
enum class BtStatus : std::uint8_t { kSuccess = 0, kFailure = 1, kRunning = 2, kUnknown = 3 };
// State of a conversation; kUnknown makes the event undecodable.
enum class BusyState : std::uint8_t { kBusy = 0, kWaitingOnUser = 1, kIdle = 2, kUnknown = 255 };

Verb parse_verb(std::string_view word);
ChannelType parse_channel_type(std::string_view word);
SessionType parse_session_type(std::string_view word);
bool parse_paused_state(std::string_view word);  // true only for "PAUSED"
RunningState parse_running_state(std::string_view word);
BtStatus parse_bt_status(std::string_view word);
BusyState parse_busy_state(std::string_view word);

// Who published an event: "user:<id>" (exact, lower case) is a user, anything else another
// principal holding the whole text.
struct EventSource {
    enum class Kind : std::uint8_t { kUser, kOther };
    Kind kind = Kind::kOther;
    std::string text;  // the user id after "user:", or the whole source text

    friend bool operator==(const EventSource&, const EventSource&) = default;
};
EventSource parse_event_source(std::string_view source_id);

// True when `word` equals `upper` after ASCII upper-casing (same length, same bytes); other
// bytes, non-ASCII ones included, are compared as they are.
bool ascii_upper_equals(std::string_view word, std::string_view upper) noexcept;

}  // namespace velmar::protocol
