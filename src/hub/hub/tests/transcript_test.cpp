/*
 * Checks when an entry's revision moves and how times become clock text. Each revision case starts
 * a fresh Transcript, stores a base entry and upserts a variant with the same id over it. Payloads
 * are tested apart, through upsert and replace_payload, and the clock test needs no transcript.
 */
#include "hub/hub/transcript.hpp"

#include <gtest/gtest.h>

namespace velmar::hub {
namespace {

struct Marker final : EntryPayload {};

TEST(Transcript, RevisionMovesOnlyWhenSomethingShownChanged) {
    struct Case {
        const char* what;
        TranscriptEntry next;
        std::uint32_t revision;
    };
    auto base = [] { return TranscriptEntry::make(1, 10, 5000, "message", "hello"); };
    auto with_reply = [&] {
        TranscriptEntry entry = base();
        entry.reply_to = 4;
        return entry;
    };
    auto other_channel = [&] {
        TranscriptEntry entry = base();
        entry.channel = 11;
        return std::move(entry).with_payload(std::make_shared<Marker>());
    };
    const Case cases[] = {
        {"identical", base(), 7},
        {"channel and payload only", other_channel(), 7},
        {"text", TranscriptEntry::make(1, 10, 5000, "message", "hello!"), 8},
        {"kind", TranscriptEntry::make(1, 10, 5000, "email", "hello"), 8},
        {"time", TranscriptEntry::make(1, 10, 5001, "message", "hello"), 8},
        {"reply link", with_reply(), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transcript transcript;
        // make leaves the revision at 0, so 7 is set by hand and the first insert keeps it. The
        // variant arrives with 0, which shows that the result counts on from the stored entry.
        TranscriptEntry first = base();
        first.revision = 7;
        transcript.upsert(std::move(first));
        transcript.upsert(c.next);
        EXPECT_EQ(transcript.get(1)->revision, c.revision);
    }
}

TEST(Transcript, PayloadChangesOnlyThroughReplace) {
    Transcript transcript;
    transcript.upsert(TranscriptEntry::make(1, 10, 0, "message", "a").with_payload(std::make_shared<Marker>()));
    transcript.upsert(TranscriptEntry::make(1, 10, 0, "message", "a"));
    EXPECT_EQ(transcript.get(1)->payload, nullptr);  // an upsert without payload drops it
    EXPECT_EQ(transcript.get(1)->revision, 0u);

    transcript.replace_payload(1, std::make_shared<Marker>());
    EXPECT_NE(transcript.get(1)->payload_as<Marker>(), nullptr);
    EXPECT_EQ(transcript.get(1)->revision, 1u);

    transcript.replace_payload(2, std::make_shared<Marker>());  // unknown id: nothing happens
    EXPECT_EQ(transcript.size(), 1u);
}

// 33,000,000 ms is 550 minutes, or 9 hours and 10 minutes. One minute before the epoch wraps to
// 23:59, a full day wraps to 00:00, and 59,999 ms is still minute 0.
TEST(Transcript, TimeOfDayInUtc) {
    constexpr std::pair<std::int64_t, const char*> kCases[] = {
        {33'000'000, "09:10"}, {-60'000, "23:59"}, {86'400'000, "00:00"}, {59'999, "00:00"}};
    for (auto [time, text] : kCases) EXPECT_EQ(format_time_of_day(time), text) << time;
}

}  // namespace
}  // namespace velmar::hub
