/*
 * Exercises the hub without a server: creating and deleting channels on plain vectors, and the
 * seed data that fills the hub. The channel tests pass the same channels, transcript and state
 * from call to call, since a new id is worked out from what these hold. The seed tests run the
 * seed through HubModel::build, so a change to a seed entry, marker or kind rule shows up as a
 * different count or attention item.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "hub/hub/live_message.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/offline.hpp"
#include "hub/hub/seed.hpp"
#include "hub/hub/state.hpp"
#include "hub/hub/transcript.hpp"

namespace velmar::hub {
namespace {

const PrincipalId kOfflineMe = PrincipalId::user("me@larkspur.example");

// For 194 the loop adds 150, 161, 172, 183 and 194, and the final upsert repeats 194 harmlessly.
// For a value off the steps of 11 that last line makes sure the highest id is exactly the one
// asked for.
Transcript entries_up_to(std::uint64_t last) {
    Transcript transcript;
    for (std::uint64_t id = 150; id <= last; id += 11)
        transcript.upsert(TranscriptEntry::make(id, 101, 0, offline_kind::kMessage, "x"));
    transcript.upsert(TranscriptEntry::make(last, 101, 0, offline_kind::kMessage, "x"));
    return transcript;
}

std::vector<HubChannelEntry> channels_with(std::initializer_list<std::uint64_t> ids) {
    std::vector<HubChannelEntry> channels;
    for (std::uint64_t id : ids) channels.push_back(HubChannelEntry{"c", {}, std::nullopt, id, true, ChannelKind::kChannel});
    return channels;
}

TEST(OfflineChannels, NewIdsLieAboveChannelsAndEntries) {
    struct Case {
        std::vector<std::uint64_t> channels;
        bool entries;
        std::uint64_t expected;
    };
    // Channels and entries share one id range, so the result is the highest id of either plus one:
    // 301 against 194 gives 302, and 101 against 194 gives 195. With neither present, ids start at
    // 1.
    const Case cases[] = {
        {{101, 202, 301}, true, 302},  // a channel is the highest id
        {{101}, true, 195},            // an entry is
        {{}, true, 195},
        {{}, false, 1},
    };
    for (const Case& c : cases) {
        std::vector<HubChannelEntry> channels;
        // channels_with takes an initializer list, which cannot be made from a vector, so the
        // channels are added one by one.
        for (std::uint64_t id : c.channels) channels.push_back(channels_with({id}).front());
        const Transcript transcript = c.entries ? entries_up_to(194) : Transcript{};
        HubState state;
        EXPECT_EQ(create_channel(channels, transcript, state, kOfflineMe, "n", std::nullopt), c.expected);
    }
}

TEST(OfflineChannels, CreateTrimsTheNameAndFilesTheSection) {
    std::vector<HubChannelEntry> channels = channels_with({101});
    Transcript transcript;
    HubState state;
    const std::uint64_t desk = create_channel(channels, transcript, state, kOfflineMe, "  desk notes ", " Ops / Desk ");
    // A name of only spaces is not refused: the channel is created with an empty name. Without a
    // section, no layout entry may be written for it.
    const std::uint64_t blank = create_channel(channels, transcript, state, kOfflineMe, "   ", std::nullopt);

    ASSERT_EQ(channels.size(), 3u);
    const HubChannelEntry& made = channels[1];
    EXPECT_EQ(made.name, "desk notes");
    EXPECT_EQ(made.members, std::vector<PrincipalId>{kOfflineMe});
    EXPECT_FALSE(made.access.has_value());
    EXPECT_TRUE(made.deletable);
    EXPECT_EQ(made.kind, ChannelKind::kChannel);
    // The section path is trimmed segment by segment, not just at its ends, so "Ops / Desk" and
    // "Ops/Desk" name the same section.
    EXPECT_EQ(state.layout.channel_sections.at(desk), "Ops/Desk");
    EXPECT_EQ(channels[2].name, "");
    EXPECT_FALSE(state.layout.channel_sections.contains(blank));
}

TEST(OfflineChannels, DeleteKeepsTheEntriesAndTheIdRange) {
    std::vector<HubChannelEntry> channels = channels_with({101, 302});
    Transcript transcript;
    transcript.upsert(TranscriptEntry::make(400, 302, 0, offline_kind::kMessage, "kept"));
    HubState state;

    EXPECT_FALSE(delete_channel(channels, 999));
    EXPECT_EQ(channels.size(), 2u);
    EXPECT_TRUE(delete_channel(channels, 302));
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].id, 101u);
    EXPECT_NE(transcript.get(400), nullptr);
    // Entry 400 outlives its channel and still holds the range up. Counting from the remaining
    // channel alone would give 102 and could later run into ids that entries already use.
    EXPECT_EQ(create_channel(channels, transcript, state, kOfflineMe, "again", std::nullopt), 401u);
}

// The seed as the local user sees it: the first directory person is "me".
struct SeedFixture : ::testing::Test {
    // Members are initialised in the order of declaration, and the transcript is built from the
    // directory, so the directory has to stay above it.
    principals::Directory directory;
    Transcript transcript = seed::transcript(directory);
    std::vector<HubChannelEntry> channels = seed::channels();
    std::vector<HubMember> members = seed::members();
    HubState state = seed::state();
    KindTable kinds = seed::item_kinds();
    std::vector<ChannelActivity> activity;

    HubModel model() const {
        return HubModel::build({transcript, channels, members, members.front(), state, std::nullopt, kinds, activity});
    }
};

TEST_F(SeedFixture, OpensWithTheUnreadCountsAndAttentionItPromises) {
    const HubModel built = model();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> unread;
    for (const HubChannel& row : built.rows) unread.emplace_back(row.id, row.unread);
    // Rows arrive in rail order, which depends on sections. Sorting by id keeps this test about
    // counts alone.
    std::sort(unread.begin(), unread.end());
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
        {101, 3}, {102, 0}, {103, 0}, {104, 0}, {105, 0}, {106, 0}, {201, 2}, {202, 0}, {301, 0}};
    EXPECT_EQ(unread, expected);  // 401 is B's alone: no row at all

    std::vector<std::tuple<std::uint64_t, std::string_view, std::int64_t>> attention;
    for (const NeedsYouItem& a : built.attention) attention.emplace_back(a.channel, a.label, a.time);
    // The times come to 41,400,000 and 70,200,000. Attention is ordered by time, so 104 precedes
    // 101 despite its larger id. This list is deliberately not sorted by the test.
    const std::vector<std::tuple<std::uint64_t, std::string_view, std::int64_t>> expected_attention = {
        {104, "route", 11 * 3'600'000LL + 30 * 60'000LL}, {101, "approve", 19 * 3'600'000LL + 30 * 60'000LL}};
    EXPECT_EQ(attention, expected_attention);  // 106's approval is answered
}

TEST_F(SeedFixture, LocalUserIsTheFirstMemberAndPeopleBeyondTheSeedHaveNoKey) {
    // The fixture takes the first member as the viewer, so both seed lists must start with the
    // same person.
    EXPECT_EQ(seed::directory_people().front().principal, members.front().key);
    EXPECT_EQ(seed::directory_people().front().display, members.front().name);
    const HubItem* outsider = transcript.get(107)->payload_as<HubItem>();
    ASSERT_NE(outsider, nullptr);
    // The entry of an author outside the seed has no key to link to, which must stay an empty
    // value instead of a made-up id.
    EXPECT_FALSE(outsider->author.has_value());
    const HubItem* colleague = transcript.get(102)->payload_as<HubItem>();
    ASSERT_NE(colleague, nullptr);
    EXPECT_EQ(colleague->author, members[1].key);
    EXPECT_EQ(transcript.get(106)->payload_as<RunInfo>()->code, "64839");
    EXPECT_EQ(transcript.get(153)->reply_to, std::optional<std::uint64_t>(152));
}

TEST(OfflineSeed, PersonMessagesShowAPhotoOnlyWhenTheDirectoryHasOne) {
    const HubMember colleague = seed::members()[1];
    principals::Directory directory;
    principals::User entry = directory_entry(colleague.key, colleague.name);
    // The message is made from a name alone. Its photo flag comes from the directory passed in, so
    // the same call with an empty directory gives false.
    entry.photo = principals::PhotoState::kPresent;
    directory.apply(principals::UsersAnswer{{entry}});
    const auto has_photo = [](const TranscriptEntry& e) { return e.payload_as<HubItem>()->has_photo; };
    EXPECT_TRUE(has_photo(seed::person_message(1, 1, 0, colleague.name, "hi", directory)));
    EXPECT_FALSE(has_photo(seed::person_message(1, 1, 0, colleague.name, "hi", principals::Directory{})));
}

TEST(OfflineSeed, DirectoryEntryFallsBackToTheKeyForABlankName) {
    EXPECT_EQ(directory_entry(kOfflineMe, "  Ann  ").display, "Ann");
    EXPECT_EQ(directory_entry(kOfflineMe, "   ").display, "me@larkspur.example");
}

}  // namespace
}  // namespace velmar::hub
