/*
 * Maps words to codes by trying each listed word in turn with ascii_upper_equals and returning a
 * fallback when none matches. The functions keep no state and do not report errors, so a caller
 * that must reject unknown words has to check for the fallback code itself.
 */
#include "net/protocol/words.hpp"

namespace velmar::protocol {

// Only `word` is converted, so `upper` must already be upper case: a lower-case letter in it could
// never match.
bool ascii_upper_equals(std::string_view word, std::string_view upper) noexcept {
    if (word.size() != upper.size()) return false;
    for (std::size_t at = 0; at < word.size(); ++at) {
        char letter = word[at];
        // The explicit range keeps the result independent of the locale and leaves bytes above 127
        // alone. For 'd' the sum is 'd' - 'a' + 'A', which is 'D'.
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (letter != upper[at]) return false;
    }
    return true;
}

Verb parse_verb(std::string_view word) {
    if (ascii_upper_equals(word, "ADD")) return Verb::kAdd;
    if (ascii_upper_equals(word, "REMOVE")) return Verb::kRemove;
    return Verb::kUnknown;
}

// "SHARED" needs no comparison of its own because the fallback already returns its code.
ChannelType parse_channel_type(std::string_view word) {
    if (ascii_upper_equals(word, "DIRECT")) return ChannelType::kDirect;
    if (ascii_upper_equals(word, "TRANSIENT")) return ChannelType::kTransient;
    if (ascii_upper_equals(word, "SYSTEM")) return ChannelType::kSystem;
    return ChannelType::kShared;
}

SessionType parse_session_type(std::string_view word) {
    if (ascii_upper_equals(word, "INTERACTIVE")) return SessionType::kInteractive;
    if (ascii_upper_equals(word, "AGENTIC")) return SessionType::kAgentic;
    return SessionType::kUnknown;
}

bool parse_paused_state(std::string_view word) { return ascii_upper_equals(word, "PAUSED"); }

// Anything but "PAUSED" counts as running, the empty word included.
RunningState parse_running_state(std::string_view word) {
    return parse_paused_state(word) ? RunningState::kPaused : RunningState::kRunning;
}

BtStatus parse_bt_status(std::string_view word) {
    if (ascii_upper_equals(word, "SUCCESS")) return BtStatus::kSuccess;
    if (ascii_upper_equals(word, "FAILURE")) return BtStatus::kFailure;
    if (ascii_upper_equals(word, "RUNNING")) return BtStatus::kRunning;
    return BtStatus::kUnknown;
}

BusyState parse_busy_state(std::string_view word) {
    if (ascii_upper_equals(word, "BUSY")) return BusyState::kBusy;
    if (ascii_upper_equals(word, "WAITING_ON_USER")) return BusyState::kWaitingOnUser;
    if (ascii_upper_equals(word, "IDLE")) return BusyState::kIdle;
    return BusyState::kUnknown;
}

EventSource parse_event_source(std::string_view source_id) {
    constexpr std::string_view kUserPrefix = "user:";
    // For "user:42" the cut starts at 5 and leaves "42". For "user:" it starts exactly at the end,
    // which substr allows, and gives an empty id. The result owns a copy, so it may outlive
    // source_id.
    if (source_id.starts_with(kUserPrefix))
        return {EventSource::Kind::kUser, std::string(source_id.substr(kUserPrefix.size()))};
    return {EventSource::Kind::kOther, std::string(source_id)};
}

}  // namespace velmar::protocol
