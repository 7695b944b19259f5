/*
 * Builds small hubs in memory and checks the view model derived from them: the order of rail rows,
 * unread counts, what needs the user's attention, mentions and the selected channel. The fixture
 * holds the inputs as plain fields; a test fills them through channel() and entry(), changes the
 * state directly and then calls build(), which reads the fields as they are at that moment. A
 * model already built is not expected to follow later changes, so tests build again after each
 * one. Some tests call the static steps of HubModel on their own to pin down a rule without the
 * rest.
 */
#include <gtest/gtest.h>

#include "hub/hub/model.hpp"
#include "hub/hub/state.hpp"
#include "hub/hub/transcript.hpp"

namespace velmar::hub {
namespace {

using principals::PrincipalId;

const PrincipalId kMe = PrincipalId::user("ana@desk.io");

// A small hub: a kind table with an always-open question kind, an until-read alert kind and a
// hidden kind that still counts.
struct ModelFixture : ::testing::Test {
    Transcript transcript;
    HubState state;
    std::vector<HubChannelEntry> channels;
    std::vector<HubMember> directory{{kMe, "Ana Lind", std::nullopt, true, true}};
    HubMember me{kMe, "Ana Lind", std::nullopt, true, true};
    // The two flags of a rule say whether the kind is shown and whether it counts as unread.
    // "trace" and "quiet" set them opposite ways, so mixing them up fails the unread test.
    KindTable kinds{
        {"question", KindRule{AttentionMode::kAlways, "answer", true, true}},
        {"alert", KindRule{AttentionMode::kWhenUnread, "route", true, true}},
        {"trace", KindRule{AttentionMode::kNone, "", false, true}},
        {"quiet", KindRule{AttentionMode::kNone, "", true, false}},
    };
    std::vector<ChannelActivity> activity;

    // The reference points into the vector and is good only until the next channel() call, which
    // may move the elements. Tests therefore use it in the same statement.
    HubChannelEntry& channel(std::uint64_t id, std::string name, ChannelKind kind = ChannelKind::kChannel,
                        std::vector<PrincipalId> members = {}) {
        channels.push_back(HubChannelEntry{std::move(name), std::move(members), std::nullopt, id, false, kind});
        return channels.back();
    }
    // Ids are given by hand because they matter: they break ties between entries of equal time,
    // and reply_to names them. Reusing an id would upsert over the earlier entry.
    void entry(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view kind, std::string text = "",
               std::optional<std::uint64_t> reply_to = std::nullopt) {
        TranscriptEntry e = TranscriptEntry::make(id, channel, time, kind, std::move(text));
        e.reply_to = reply_to;
        transcript.upsert(std::move(e));
    }
    HubModel build(std::optional<std::uint64_t> selection = std::nullopt) {
        return HubModel::build({transcript, channels, directory, me, state, selection, kinds, activity});
    }
    static std::vector<std::string> names(const HubModel& model) {
        std::vector<std::string> out;
        for (const HubChannel& row : model.rows) out.push_back(row.name);
        return out;
    }
};

TEST_F(ModelFixture, RailTreeGroupsRowsBySectionInPreOrder) {
    channel(1, "a");
    channel(2, "d", ChannelKind::kDirect);
    channel(3, "b");
    channel(4, "c");
    state.layout.channel_sections = {{3, "Ops/Equity"}, {4, "Ops"}};
    // Archive is never listed itself, yet it is expected as the parent of Archive/2024. Both have
    // no channels and appear because the layout names them.
    state.layout.sections = {"Archive/2024"};
    HubModel model = build();
    EXPECT_EQ(model.sections, (std::vector<std::string>{"Channels", "Direct", "Ops", "Ops/Equity", "Archive", "Archive/2024"}));
    EXPECT_EQ(names(model), (std::vector<std::string>{"a", "d", "c", "b"}));

    // The root's order puts Archive first; a channel named twice moves once, one of another
    // section not at all; Ops listing its only sub-section changes nothing.
    state.layout.section_order[""] = {SectionRef{"Archive"}};
    state.layout.section_order["Channels"] = {SectionItem{3u}};
    // The sub-section is listed ahead of channel 4, yet "c" still comes before "b": a section's
    // own channels precede those of its sub-sections.
    state.layout.section_order["Ops"] = {SectionRef{"Ops/Equity"}, SectionItem{4u}, SectionItem{4u}};
    model = build();
    EXPECT_EQ(model.sections, (std::vector<std::string>{"Archive", "Archive/2024", "Channels", "Direct", "Ops", "Ops/Equity"}));
    EXPECT_EQ(names(model), (std::vector<std::string>{"a", "d", "c", "b"}));

    // The channel assignments and the section orders still name Ops and Archive here. Neither may
    // bring a section into being, so the rail ends up empty.
    channels.clear();
    state.layout.sections.clear();
    model = build();
    EXPECT_TRUE(model.rows.empty());
    EXPECT_TRUE(model.sections.empty());
}

TEST_F(ModelFixture, SectionRankSortsByFirstSegmentOnly) {
    // Sorting by name or by insertion would both give news, x, y. The mailbox row coming first
    // shows that the section decides.
    channel(1, "news").kind = ChannelKind::kAgent;
    channel(2, "x", ChannelKind::kMailbox);
    channel(3, "y");
    state.layout.channel_sections[3] = "Direct Messages";
    EXPECT_EQ(names(build()), (std::vector<std::string>{"x", "news", "y"}));
    EXPECT_EQ(section_rank("Direct/Desk"), RailSection::kDirect);
}

TEST_F(ModelFixture, UnreadCountsFollowTheMarkerAndKindRules) {
    channel(1, "a");
    entry(10, 1, 100, "msg");
    entry(11, 1, 200, "msg");
    entry(12, 1, 200, "trace");  // hidden, still counts
    entry(13, 1, 300, "quiet");  // shown, never counts
    // The marker is a pair of time and id, compared in that order. Entry 11 equals it and is read;
    // entry 12 has the same time but a larger id and is unread; entry 13 is later, but its kind
    // does not count. That leaves one.
    state.mark_read(1, 200, 11);
    EXPECT_EQ(unread_count(transcript, 1, state, kinds), 1u);  // same time, larger id
    state.layout.muted_channels.insert(1);
    EXPECT_EQ(unread_count(transcript, 1, state, kinds), 0u);

    // Muting affects the count and not the content: the selected channel still lists 10, 11 and
    // 13, while 12 is left out because its kind is hidden.
    HubModel model = build(1);
    ASSERT_EQ(model.entries.size(), 3u);
    EXPECT_EQ(model.entries.back()->id, 13u);
}

TEST_F(ModelFixture, KindAttentionLastsUntilAnsweredOrRead) {
    channel(1, "a");
    entry(10, 1, 100, "question");
    entry(11, 1, 50, "alert");
    // A kind without a rule must ask for nothing. If it were treated as always open, its time 60
    // would win over the question's 100.
    entry(12, 1, 60, "unruled");
    state.mark_read(1, 1000, 99);
    auto found = HubModel::attention_for(transcript, 1, state, kinds);
    ASSERT_TRUE(found);  // the read alert no longer counts; the question still does
    EXPECT_EQ(found->label, "answer");
    EXPECT_EQ(found->time, 100);
    // The reply link settles the question; the kind of the reply plays no part, as "msg" has no
    // rule at all.
    entry(20, 1, 110, "msg", "yes", 10u);
    EXPECT_FALSE(HubModel::attention_for(transcript, 1, state, kinds));
    // Without a marker the alert is unread again and asks to be routed, while the question stays
    // settled by its reply.
    state.read_markers.clear();
    EXPECT_EQ(HubModel::attention_for(transcript, 1, state, kinds)->label, "route");
}

TEST_F(ModelFixture, AnswersSettleAcrossChannelsAndHiddenKindsOnlyRaiseAttention) {
    entry(10, 1, 100, "question", "@ana ok?");
    entry(11, 1, 100, "trace", "@ana traced");    // hidden: no mention, yet it could ask for the user
    entry(12, 1, 200, "alert", "@ana at the mark");
    entry(13, 1, 200, "alert", "@ana past the mark");
    entry(30, 2, 50, "msg", "done", 10u);  // settles an entry of another channel
    state.mark_read(1, 200, 12);
    kinds["trace"].attention = AttentionMode::kAlways;
    kinds["trace"].label = "approve";

    TranscriptIndex index = TranscriptIndex::of(transcript);
    // The index spans all channels, so the reply in channel 2 settles entry 10 of channel 1.
    // Building it per channel would leave that question open.
    EXPECT_EQ(HubModel::answered_ids(index), (EntryIds{10}));
    // Entry 10 is answered and 12 is read, which leaves the trace at 100 and alert 13 at 200. The
    // earlier one wins, although its kind is hidden.
    const auto attention = HubModel::first_attention(1, index, index.answered, kinds, state.read_markers);
    ASSERT_TRUE(attention);
    EXPECT_EQ(attention->label, "approve");
    EXPECT_EQ(attention->time, 100);
    const auto mention =
        HubModel::earliest_mention(1, index, index.answered, kinds, state.read_markers, me, directory);
    ASSERT_TRUE(mention);  // 12 sits exactly at the mark; 13 has its time and a larger id
    EXPECT_EQ(mention->label, "mention");
    EXPECT_EQ(mention->time, 200);
    // The answered set is passed in, so a test can settle 13 without adding a reply. With 10 and
    // 13 settled, 11 hidden and 12 read, no mention is left.
    EXPECT_FALSE(HubModel::earliest_mention(1, index, {10, 13}, kinds, state.read_markers, me, directory));
    const auto unread = HubModel::first_attention(1, index, {10, 11}, kinds, {});  // no mark: every alert is new
    ASSERT_TRUE(unread);
    EXPECT_EQ(unread->label, "route");
    EXPECT_EQ(unread->time, 200);
}

// The viewer has no handle of their own, so "ana" comes from the part of the id before its @.
// Letter case is ignored, and a character that could continue the name, such as "_", a letter or a
// dot followed by more text, spoils the match.
TEST(Mentions, NameMustStartAWordAndEndAtABoundary) {
    const HubMember me{kMe, "Ana Lind", std::nullopt, true, false};
    constexpr std::pair<std::string_view, bool> kTexts[] = {
        {"@ana please look", true},
        {"ping @ANA, thanks", true},
        {"cc @ana.", true},
        {"@ana.ops", false},
        {"@ana_2", false},
        {"@anas", false},
        {"write to x@ana", false},            // inside an address
        {"mail @ana@desk.io now", true},     // the whole id, the second name
        {"mail @ana@desk.iox", false},
        {"@Ana\xC3\xA9", false},              // a Unicode letter continues the name
    };
    for (auto [text, hit] : kTexts) EXPECT_EQ(HubModel::mentions_viewer(text, me, {}), hit) << text;

    // An agent is called by its name and not by its id, unlike a user, whose whole id also works.
    const HubMember agent{PrincipalId::agent("bot-7"), "Router", std::nullopt, true, false};
    EXPECT_TRUE(HubModel::mentions_viewer("@router go", agent, {}));
    EXPECT_FALSE(HubModel::mentions_viewer("@bot-7 go", agent, {}));
    HubMember handled = me;
    handled.handle = "al";
    // The entry with the viewer's key in the directory replaces the handle of the viewer passed
    // in, so "@ana" stops matching once "al" is set there.
    EXPECT_TRUE(HubModel::mentions_viewer("@al hi", me, {handled}));  // the directory's handle wins
    EXPECT_FALSE(HubModel::mentions_viewer("@ana hi", me, {handled}));
}

TEST_F(ModelFixture, AttentionMergesMentionsAndKindsPerChannel) {
    struct Case {
        std::int64_t mention_time;
        std::string_view label;
        std::int64_t time;
    };
    // The channel gets one item, taken from the earlier of mention and question at 500: a mention
    // at 400 wins, one at 600 loses, and on a tie at 500 the kind's label is kept.
    constexpr Case kCases[] = {{400, "mention", 400}, {600, "answer", 500}, {500, "answer", 500}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mention_time);
        // Both the transcript and the channels start afresh in each round; otherwise channel 1
        // would be listed twice.
        transcript = Transcript{};
        channels.clear();
        channel(1, "a");
        entry(10, 1, 500, "question");
        entry(11, 1, c.mention_time, "msg", "@ana look");
        const HubModel model = build();
        ASSERT_EQ(model.attention.size(), 1u);
        EXPECT_EQ(model.attention[0].label, c.label);
        EXPECT_EQ(model.attention[0].time, c.time);
    }
    // A mention alone marks the row; attention is ordered by time, then channel.
    channel(2, "b");
    // Channel 2 is added last, but its mention at 100 is older than channel 1's item at 500, so it
    // leads the list.
    entry(20, 2, 100, "msg", "hey @ana");
    const HubModel model = build();
    ASSERT_EQ(model.attention.size(), 2u);
    EXPECT_EQ(model.attention[0].channel, 2u);
    EXPECT_TRUE(model.rows[1].attention);
}

TEST_F(ModelFixture, SelectionNeedsAVisibleChannel) {
    const PrincipalId bot = PrincipalId::agent("bot");
    const PrincipalId ghost = PrincipalId::user("ghost@x.io");
    // An empty access list admits nobody, whereas no list at all leaves a channel open. The draft
    // and the question stored for this channel must not leak into the model either.
    channel(1, "secret").access = std::vector<PrincipalId>{};
    channel(2, "dm", ChannelKind::kDirect, {kMe});
    channel(3, "helper", ChannelKind::kAgent, {ghost, bot});
    state.drafts[1] = "hidden";
    state.drafts[3] = "half";
    entry(10, 1, 5, "question");

    HubModel model = build(1);
    EXPECT_FALSE(model.has_selection);
    EXPECT_TRUE(model.entries.empty());
    EXPECT_FALSE(model.draft);
    EXPECT_TRUE(model.attention.empty());
    ASSERT_EQ(model.rows.size(), 2u);
    EXPECT_FALSE(model.rows[0].avatar_key);  // a direct channel of only me
    EXPECT_FALSE(model.rows[0].presence);

    activity = {{std::nullopt, 3, 1}, {ChoiceRequest{"q", "?", {}, std::nullopt, true}, 3, 2}};
    model = build(3);
    ASSERT_TRUE(model.has_selection);
    // The avatar is the agent's, although the ghost is listed first. Presence is false rather than
    // absent because there is someone to report on; the direct channel of only the viewer has no
    // value at all.
    EXPECT_EQ(model.rows[1].avatar_key, bot);
    EXPECT_EQ(model.rows[1].presence, false);
    EXPECT_EQ(model.rows[1].agents, 1u);
    EXPECT_EQ(model.draft, "half");
    EXPECT_EQ(model.activity, 1);  // only the first record of the channel is read
    EXPECT_FALSE(model.question);
    ASSERT_EQ(model.members.size(), 2u);
    // A member missing from the directory still gets a row: the id stands in for the name, and its
    // part before the @ becomes the handle.
    EXPECT_EQ(model.members[0], (MemberRow{ghost, std::nullopt, "ghost@x.io", "ghost", false, false}));
    EXPECT_TRUE(model.members[1].agent);
}

TEST(MemberHandle, PrefersHandleThenLocalPartThenName) {
    struct Case {
        HubMember member;
        std::string_view handle;
    };
    // Tried in order for a user: a handle that is not blank, then the id before its @. "@desk.io"
    // has nothing before the @, so the whole id is used. An agent goes by its name, or by its id
    // when the name is blank.
    const Case kCases[] = {
        {{PrincipalId::user("ana@desk.io"), "Ana", std::string("  "), false, false}, "ana"},
        {{PrincipalId::user("ana@desk.io"), "Ana", std::string("al"), false, false}, "al"},
        {{PrincipalId::user("@desk.io"), "Ana", std::nullopt, false, false}, "@desk.io"},
        {{PrincipalId::agent("bot"), " ", std::nullopt, false, false}, "bot"},
        {{PrincipalId::agent("bot"), "Router", std::nullopt, false, false}, "Router"},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.member.mention_handle(), c.handle) << c.member.key.id;
    EXPECT_EQ(channel_title(ChannelKind::kChannel, "general"), "#  general");
    EXPECT_EQ(channel_title(ChannelKind::kDirect, "Bo"), "Bo");
}

}  // namespace
}  // namespace velmar::hub
