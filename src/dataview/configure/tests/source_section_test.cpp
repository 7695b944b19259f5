// The Source section: its columns, the texts each source state shows, the topic details, and
// what a release asks of the dialog.
#include <gtest/gtest.h>

#include "dataview/configure/source_section.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::configure {
namespace {

using ui_paint::testing_fonts::fonts;

// Both topics sit under risk and none under sales, so a test can reach an empty channel by
// switching to sales. The desks entry has an empty owner and no qualifier, latest or ended text,
// while limits fills all of these; the detail tests depend on that contrast, so a field added to
// desks may add a row there.
FeedCatalogue source_catalogue() {
    FeedCatalogue catalogue;
    catalogue.channels = {{"risk", "Risk desk"}, {"sales", "Sales"}};
    catalogue.entries.push_back({.channel_id = "risk", .topic = "desks", .summary = "PnL by desk",
                                 .publishes = "PnL by desk, hourly", .owner = ""});
    catalogue.entries.push_back({.channel_id = "risk",
                                 .topic = "limits",
                                 .summary = "Limit use",
                                 .publishes = "Limit use",
                                 .owner = "ops",
                                 .qualifier = "EMEA",
                                 .latest = "10:02",
                                 .ended = "cancelled by ops"});
    return catalogue;
}

// The boxes come first, then the catalogue, the source and one layout, so every test starts from a
// section whose rows and columns have been placed. The layout runs once only: a test that changes
// the section or runs its animation has to call layout again before it reads positions.
SourceSection laid_out(const SourceInput& input, FeedCatalogue catalogue = source_catalogue(), float width = 900.0f) {
    SourceSection section(fonts());
    section.bounds = {20, 40, width, 500};
    section.dialog_bounds = {0, 0, 1060, 680};
    section.set_catalogue(std::move(catalogue));
    section.adopt_source(input);
    section.layout(fonts());
    return section;
}

// Wrapped lines are put back together with one space between them, so a search for a phrase
// succeeds wherever the fonts and the width happened to break it.
std::string joined(const std::vector<Label>& lines) {
    std::string text;
    for (const Label& line : lines) text += (text.empty() ? "" : " ") + line.text();
    return text;
}

TEST(SourceSectionColumns, SplitTheFeedAreaByWidth) {
    constexpr std::tuple<float, float, float> kCases[] = {
        // width  list  detail
        {300.0f, 240.0f, 44.0f},
        {1000.0f, 380.0f, 604.0f},
        {100.0f, 120.0f, 1.0f},  // the floor of 120 wins over width - 16
    };
    // The columns are 16 apart and the details take the rest: 1000 - 380 - 16 = 604 and 300 - 240
    // - 16 = 44. At width 100 the rest would be 100 - 120 - 16 = -36, and the expected 1 shows
    // that the width never reaches zero or below. Only the bounds are set here, as columns() needs
    // no layout.
    for (auto [width, list, detail] : kCases) {
        SCOPED_TRACE(width);
        SourceSection section(fonts());
        section.bounds = {0, 0, width, 400};
        const auto [left, right] = section.columns();
        EXPECT_FLOAT_EQ(left.width, list);
        EXPECT_FLOAT_EQ(right.width, detail);
        EXPECT_FLOAT_EQ(right.x, list + 16.0f);
    }
}

TEST(SourceSectionTexts, OwnDataWithoutAnyFeed) {
    SourceSection section = laid_out({}, FeedCatalogue{});
    // The literal is broken after \x9C because a hex escape swallows every hex digit that follows
    // it, and the A of "A feed" is one.
    EXPECT_EQ(section.hint_label()->text(),
              "This card asks for its own data. Choose \xE2\x80\x9C" "A feed\xE2\x80\x9D to show what a subscription "
              "publishes.");
    EXPECT_EQ(section.channel_value()->text(), "No channels are listed yet.");
    EXPECT_EQ(section.empty_label()->text(), "No channels are listed yet.");
    // With no feed listed and none followed, the mode switch gets no width and the section takes
    // no height at all.
    EXPECT_FLOAT_EQ(section.segments().rect.width, 0.0f);
    EXPECT_FLOAT_EQ(section.height(), 0.0f);

    // Nothing of the feed area is painted in this mode.
    test_support::RecordingSink sink;
    section.paint(sink, ConfigColours::light(), ui_paint::Theme::light(), 1.0f);
    EXPECT_TRUE(sink.ops.empty());
}

TEST(SourceSectionTexts, LeavingAFollowedFeedShowsThePrivateCopy) {
    // An empty draft beside a followed address is the state of a card about to leave its feed,
    // which is what brings up the private-copy notice.
    SourceSection section = laid_out({.draft = std::nullopt, .followed = FeedAddress{"risk", "desks"}});
    EXPECT_EQ(section.hint_label()->text(), "This card asks for its own data.");
    EXPECT_EQ(section.notice_kind(), NoticeKind::kPrivateCopy);
    EXPECT_NE(joined(section.private_lines()).find("private copy of Risk desk \xC2\xB7 desks."), std::string::npos);
    EXPECT_FLOAT_EQ(section.keep_button().rect.height, 0.0f) << "the keep button belongs to a notice text";
    // animate returns true while something still moves, so the loop ends when the notice is fully
    // open. The height is read only after another layout.
    while (section.animate(0.05f)) {
    }
    section.layout(fonts());
    EXPECT_GT(section.height(), 30.0f) << "the notice opened below the header";
}

TEST(SourceSectionTexts, ANoticeOpensBesideTheKeepButton) {
    SourceSection section = laid_out({.draft = FeedAddress{"risk", "desks"},
                                      .notice = "The feed could not be followed: gone",
                                      .feed_mode = true});
    // The kind and the text of the notice are settled by the first layout, while the keep button
    // has to wait for the opening to finish. That is why its height is checked twice, 0 before the
    // loop and 26 after it.
    EXPECT_EQ(section.notice_kind(), NoticeKind::kFollowing);
    EXPECT_FLOAT_EQ(section.keep_button().rect.height, 0.0f) << "no place while the notice opens";
    EXPECT_EQ(joined(section.publish_lines()),
              "Re-publishes the fields the card still holds \xE2\x80\x94 the quick way to bring the feed back under "
              "the same topic.");
    while (section.animate(0.05f)) {
    }
    section.layout(fonts());
    EXPECT_FLOAT_EQ(section.keep_button().rect.height, 26.0f);
}

TEST(SourceSectionDetails, LiveAndEndedFeeds) {
    SourceSection live = laid_out({.draft = FeedAddress{"risk", "desks"}, .feed_mode = true});
    EXPECT_EQ(live.detail_title()->text(), "desks");
    // Of the optional texts desks has none, so the one row left is what it publishes.
    ASSERT_EQ(live.detail_rows().size(), 1u);
    EXPECT_EQ(live.detail_rows()[0].key.text(), "Publishes");
    EXPECT_NE(joined(live.submit_lines()).find("shows the desks feed on Risk desk."), std::string::npos);
    EXPECT_GT(live.open_link().rect.width, 0.0f);
    // The link's top lies 90 - 12 - 14 = 64 below the top of the details column, which holds only
    // while the box has its height for a single row.
    EXPECT_EQ(live.open_link().rect.y, live.columns().second.y + 90.0f - 12.0f - 14.0f) << "a box 90 high";

    SourceSection ended = laid_out({.draft = FeedAddress{"risk", "limits"}, .feed_mode = true});
    EXPECT_EQ(ended.detail_title()->text(), "limits \xE2\x80\x94 ended");
    std::vector<std::string> keys;
    for (const DetailRow& row : ended.detail_rows()) keys.push_back(row.key.text());
    // An ended feed has its own set of rows in a fixed order. The owner "ops" is filled in for
    // limits and still gets no row, and the qualifier is joined to the first value by a middle
    // dot.
    EXPECT_EQ(keys, (std::vector<std::string>{"Was", "Last event", "Ended"}));
    EXPECT_EQ(ended.detail_rows()[0].value.text(), "Limit use \xC2\xB7 EMEA");
    EXPECT_TRUE(ended.submit_lines().empty());

    // The address names a listed channel but a topic without an entry, so the details fall back to
    // the placeholder and the link gets no width.
    SourceSection unknown = laid_out({.draft = FeedAddress{"risk", "gone"}, .feed_mode = true});
    EXPECT_FALSE(unknown.detail_title());
    EXPECT_EQ(unknown.detail_placeholder()->text(), "Choose a topic to see what it publishes.");
    EXPECT_FLOAT_EQ(unknown.open_link().rect.width, 0.0f);
}

TEST(SourceSectionInput, ReleasesAskTheDialog) {
    // Feed mode without a draft address leaves the choice of channel to the section, which takes
    // risk and lists its two topics.
    SourceSection section = laid_out({.feed_mode = true});
    ASSERT_EQ(section.rows().size(), 2u) << "the first listed channel is chosen";
    EXPECT_EQ(section.channel(), std::string("risk"));

    // The segment already in force asks nothing.
    const Rect feed_segment = section.segments().segment_rect(1);
    const Point on_feed{feed_segment.x + 4, feed_segment.y + 4};
    // The press is claimed although the release yields no action, so the two results have to be
    // checked apart.
    EXPECT_TRUE(section.pointer_down(on_feed, fonts()));
    EXPECT_FALSE(section.release(on_feed));
    const Rect own_segment = section.segments().segment_rect(0);
    const Point on_own{own_segment.x + 4, own_segment.y + 4};
    section.pointer_down(on_own, fonts());
    const auto set = section.release(on_own);
    ASSERT_TRUE(set);
    EXPECT_EQ(std::get<SourceAction::SetMode>(set->form).mode, SourceMode::kThisCard);

    // A topic row picks its feed; a release elsewhere picks nothing.
    const Rect row = section.rows()[1].button.rect;
    const Point on_row{row.x + 10, row.y + 10};
    ASSERT_TRUE(section.pointer_down(on_row, fonts()));
    // This release is 200 below the row's top and gives up the pick, so the row is pressed afresh
    // before the release that counts.
    EXPECT_FALSE(section.release({row.x + 10, row.y + 200}));
    section.pointer_down(on_row, fonts());
    const auto picked = section.release(on_row);
    ASSERT_TRUE(picked);
    EXPECT_EQ(std::get<SourceAction::PickTopic>(picked->form).address, (FeedAddress{"risk", "limits"}));

    // A press outside a list still closes it and belongs to the section.
    section.pointer_down({section.columns().first.x + 5, section.columns().first.y + 20}, fonts());
    ASSERT_TRUE(section.channel_list_open());
    EXPECT_TRUE(section.pointer_down({5000, 5000}, fonts()));
    EXPECT_FALSE(section.channel_list_open());
}

TEST(SourceSectionCatalogue, ChangesRelistTheChosenChannel) {
    SourceSection section = laid_out({.feed_mode = true});
    EXPECT_FALSE(section.set_catalogue(source_catalogue())) << "an equal catalogue changes nothing";
    // Only the channel is erased; the two risk entries stay in the catalogue. The empty rows below
    // therefore show that topics are listed by the chosen channel, which has moved on to sales.
    FeedCatalogue sales_only = source_catalogue();
    sales_only.channels.erase(sales_only.channels.begin());
    EXPECT_TRUE(section.set_catalogue(sales_only));
    EXPECT_EQ(section.channel(), std::string("sales"));
    section.layout(fonts());
    EXPECT_TRUE(section.rows().empty());
    EXPECT_EQ(section.empty_label()->text(), "Nothing publishes to this channel yet.");
}

}  // namespace
}  // namespace velmar::configure
