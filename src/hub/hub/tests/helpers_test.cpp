#include "hub/hub/helpers.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "hub/hub/model.hpp"
#include "hub/hub/transcript.hpp"

namespace velmar::hub {
namespace {

SectionItem helpers_section(std::string path) { return SectionRef{std::move(path)}; }

TEST(SectionMove, RewritesThePathAndWhatLiesBelowIt) {
    struct Case {
        std::string_view path, old_path, new_path;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"A", "A", "B", "B"},
        {"A/x/y", "A", "B", "B/x/y"},
        {"AB", "A", "B", std::nullopt},  // shares letters, not a segment
        {"B/A", "A", "B", std::nullopt},
        {"A/x", "A/x", "", ""},  // to the top: the caller drops the empty path from its sets
        {"A/x/y", "A/x", "", "y"},
        {"A/z", "A", "C/D", "C/D/z"},
        {"A/", "A", "B", "B/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " from " << c.old_path << " to " << c.new_path);
        EXPECT_EQ(rewrite_section_path(c.path, c.old_path, c.new_path), c.want);
    }
}

TEST(SectionMove, ChildListsLoseTheOldPathAndTheirDuplicates) {
    std::vector<SectionItem> items{helpers_section("A"), SectionItem{3u}, helpers_section("A/b")};
    EXPECT_TRUE(HubState::remove_path(items, "A"));
    EXPECT_EQ(items, (std::vector<SectionItem>{SectionItem{3u}, helpers_section("A/b")}));
    EXPECT_FALSE(HubState::remove_path(items, "3"));  // a channel is never named by a path

    std::vector<SectionItem> twice{helpers_section("A/x"), SectionItem{7u}, helpers_section("A/x"), SectionItem{7u}};
    bool changed = false;
    HubState::dedup_paths(twice, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(twice, (std::vector<SectionItem>{helpers_section("A/x"), SectionItem{7u}}));
    changed = false;
    HubState::dedup_paths(twice, changed);
    EXPECT_FALSE(changed);
}

TEST(PayloadFence, OneLongerThanTheLongestRunOpeningALine) {
    constexpr std::pair<std::string_view, std::size_t> kCases[] = {
        {"", 3},
        {"{\"a\": 1}", 3},
        {"text\n  ````\nmore", 5},
        {"a ```````` run inside a line", 3},
        {"one\ntwo\n```````", 8},
        {"``\r\n", 3},
        {"\t````\r\nx", 5},
    };
    for (const auto& [payload, fence] : kCases) EXPECT_EQ(fence_for(payload), fence) << payload;
    EXPECT_EQ(fenced_block("x\n```"), "````\nx\n```\n````");
}

TEST(HubHelpers, LargestIdAndCellTextAndMenuExtras) {
    Transcript transcript;
    EXPECT_EQ(largest_id({}, transcript, 4), 4u);
    transcript.upsert(TranscriptEntry::make(12, 1, 0, "msg", "a"));
    transcript.upsert(TranscriptEntry::make(9, 1, 0, "msg", "b"));
    const std::uint64_t pending[] = {15, 3};
    EXPECT_EQ(largest_id(pending, transcript, 1), 15u);
    EXPECT_EQ(largest_id({}, transcript, 1), 12u);


    const MenuExtra extras[] = {{"pin", "Pin", true}, {"export", "Export…", false}};
    EXPECT_EQ(channel_menu_extras(extras),
              (std::vector<MenuItem>{{"extra:pin", "Pin", 0, true}, {"extra:export", "Export…", 0, false}}));
}

// Shown entries of one channel by time, then id; hidden kinds drop out, unknown kinds stay.
TEST(TranscriptOrder, ByTimeThenIdOverShownKinds) {
    Transcript transcript;
    const std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::string_view> kEntries[] = {
        // id  channel  time  kind
        {5, 1, 20, "msg"},   {3, 1, 20, "msg"},   {9, 1, -4, "msg"},  {4, 1, 10, "trace"},
        {7, 1, 10, "other"}, {8, 2, 0, "msg"},    {2, 1, 30, "msg"},
    };
    for (const auto& [id, channel, time, kind] : kEntries) transcript.upsert(TranscriptEntry::make(id, channel, time, kind, ""));
    const auto ids = [&](const KindTable& kinds) {
        std::vector<std::uint64_t> out;
        for (const TranscriptEntry* entry : HubModel::transcript_view(transcript, 1, kinds)) out.push_back(entry->id);
        return out;
    };
    const KindTable kinds{{"msg", KindRule{}}, {"trace", KindRule{AttentionMode::kAlways, "look", false, true}}};
    EXPECT_EQ(ids(kinds), (std::vector<std::uint64_t>{9, 7, 3, 5, 2}));
    EXPECT_EQ(ids({}), (std::vector<std::uint64_t>{9, 4, 7, 3, 5, 2}));
}

}  // namespace
}  // namespace velmar::hub
