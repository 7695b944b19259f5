/*
 * Pins the word tables: which spellings match, which code unlisted words fall back to, and the
 * numeric value of two codes. It also checks the ASCII-only case rule and the splitting of event
 * sources.
 */
#include "net/protocol/words.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace velmar::protocol {
namespace {

TEST(Words, VerbsMatchAfterAsciiUpperCasing) {
    // The whole word must match: a trailing space, as in "ADD ", or a longer word such as "ADDED"
    // gives kUnknown.
    const std::tuple<std::string_view, Verb> kCases[] = {
        {"add", Verb::kAdd},        {"Add", Verb::kAdd},       {"aDd", Verb::kAdd},
        {"remove", Verb::kRemove},  {"REMOVE", Verb::kRemove}, {"ADD ", Verb::kUnknown},
        {"ADDED", Verb::kUnknown},  {"DELETE", Verb::kUnknown}, {"", Verb::kUnknown},
    };
    // The quotes in the failure message make an empty word or a trailing space visible.
    for (auto [word, verb] : kCases) EXPECT_EQ(parse_verb(word), verb) << "'" << word << "'";
}

TEST(Words, CatchAllCodes) {
    EXPECT_EQ(parse_channel_type("direct"), ChannelType::kDirect);
    EXPECT_EQ(parse_channel_type("Transient"), ChannelType::kTransient);
    EXPECT_EQ(parse_channel_type("system"), ChannelType::kSystem);
    // The listed word and the fallback share one code here, so a caller cannot tell "shared" from
    // a word nobody knows.
    for (std::string_view word : {"shared", "SHARED", "whatever", ""})
        EXPECT_EQ(parse_channel_type(word), ChannelType::kShared) << word;
    EXPECT_EQ(static_cast<int>(ChannelType::kShared), 1);

    EXPECT_EQ(parse_session_type("interactive"), SessionType::kInteractive);
    EXPECT_EQ(parse_session_type("agentic"), SessionType::kAgentic);
    // A prefix of a listed word is not enough: "AGENT" does not match "AGENTIC".
    EXPECT_EQ(parse_session_type("AGENT"), SessionType::kUnknown);

    EXPECT_TRUE(parse_paused_state("paused"));
    EXPECT_FALSE(parse_paused_state("PAUSE"));
    EXPECT_FALSE(parse_paused_state(""));
    EXPECT_EQ(parse_running_state("Paused"), RunningState::kPaused);

    EXPECT_EQ(parse_bt_status("running"), BtStatus::kRunning);
    EXPECT_EQ(parse_bt_status("DONE"), BtStatus::kUnknown);

    EXPECT_EQ(parse_busy_state("waiting_on_user"), BusyState::kWaitingOnUser);
    EXPECT_EQ(parse_busy_state("Idle"), BusyState::kIdle);
    // The separator must be an underscore; spaces are not folded into it.
    EXPECT_EQ(parse_busy_state("WAITING ON USER"), BusyState::kUnknown);
    EXPECT_EQ(parse_busy_state(""), BusyState::kUnknown);
    EXPECT_EQ(static_cast<int>(BusyState::kUnknown), 255);
}

// In UTF-8 both spellings are five bytes long, so the length check passes and the last byte, A9
// against 89, decides.
TEST(Words, OnlyAsciiLettersAreUpperCased) {
    // "é" upper-cases to "É" only under Unicode rules; the parsers leave it as it is.
    EXPECT_FALSE(ascii_upper_equals("caf\xC3\xA9", "CAF\xC3\x89"));
    // These are four bytes against the three of "ADD", so the length alone rules the word out.
    EXPECT_EQ(parse_verb("ad\xC4\x91"), Verb::kUnknown);
}

TEST(Words, EventSourceSplitsUsers) {
    using Kind = EventSource::Kind;
    // The prefix is case-sensitive, unlike the words above, and needs its colon. A user may have
    // an empty id, while every other source keeps its full text.
    const std::tuple<std::string_view, Kind, std::string_view> kCases[] = {
        {"user:42", Kind::kUser, "42"},   {"user:", Kind::kUser, ""},
        {"User:42", Kind::kOther, "User:42"}, {"agent:7", Kind::kOther, "agent:7"},
        {"user", Kind::kOther, "user"},   {"", Kind::kOther, ""},
    };
    for (auto [text, kind, rest] : kCases) {
        const EventSource source = parse_event_source(text);
        EXPECT_EQ(source.kind, kind) << text;
        EXPECT_EQ(source.text, rest) << text;
    }
}

}  // namespace
}  // namespace velmar::protocol
