// The rail driven by scripted content and pointer input: the NEEDS YOU strip, the section tree,
// clicks, toggles and drops turned into rail actions, and content held back during a press.
#include "hub/hub_pane/rail.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::hub_pane {
namespace {

using namespace rail_action;
// Row keys join their segments with this character, while section paths use '/'. A channel's key
// is its section's segments followed by the id in decimal, so beta in Projects ends in the
// separator and "4".
constexpr char kSep = '\x1f';

// Fields not set here keep their defaults; tests that need unread, muted or attention set them on
// the row afterwards.
hub::HubChannel rail_channel(std::uint64_t id, std::string name, std::string path,
                          hub::ChannelKind kind = hub::ChannelKind::kChannel) {
    hub::HubChannel row;
    row.id = id;
    row.name = std::move(name);
    row.section = std::move(path);
    row.kind = kind;
    return row;
}

// Rows 32 high from y = 0 with no strip: Channels(0) general(1) ops(2) Projects(3) Alpha(4)
// alpha-desk(5) beta(6).
RailContent rail_content() {
    RailContent content;
    content.channels = {rail_channel(1, "general", "Channels"), rail_channel(2, "ops", "Channels"),
                        rail_channel(3, "alpha-desk", "Projects/Alpha"), rail_channel(4, "beta", "Projects")};
    content.section_order = {"Channels", "Projects", "Projects/Alpha"};
    return content;
}

// The result is the middle of a row, for example 32 * 4 + 16 = 144 for Alpha. It holds only while
// no strip is shown; with a strip, its height has to be added.
float rail_row_y(int row) { return 32.0f * static_cast<float>(row) + 16.0f; }

// The seven rows take 224 of the 500 units of height, so every row can be reached without
// scrolling.
class RailFixture : public testing::Test {
protected:
    RailFixture() {
        rail_.layout({0, 0, 220, 500});
        rail_.set_content(rail_content());
    }
    // No move comes between press and click, so this never becomes a drag. Only the action
    // returned by the click is passed on; a section toggle has to be read from take_actions().
    std::optional<RailAction> tap(float x, float y) {
        rail_.press(x, y);
        return rail_.click(x, y);
    }
    // The pointer first moves 4 units towards the target, which starts the drag, and then jumps to
    // it. The click that ends a drag must return nothing, as its results are queued and drained
    // here.
    std::vector<RailAction> drag(float from, float to) {
        rail_.press(100, from);
        rail_.pointer_move(100, from + (to > from ? 4 : -4));
        rail_.pointer_move(100, to);
        EXPECT_EQ(rail_.click(100, to), std::nullopt);
        return rail_.take_actions();
    }
    HubRail rail_;
};

TEST_F(RailFixture, TreeKeepsSectionOrderThenChannelsAndNamesEverySection) {
    EXPECT_EQ(rail_.section_paths(), (std::vector<std::string>{"Channels", "Projects", "Projects/Alpha"}));
    const RailTreeRows& rows = *rail_.rows();
    // Only a key whose last segment is a number names a channel, so "Projects" alone gives none.
    EXPECT_EQ(channel_of_key(rows, std::string("Projects") + kSep + "Alpha" + kSep + "3"), 3u);
    EXPECT_EQ(channel_of_key(rows, "Projects"), std::nullopt);
    // Empty segments are dropped in both directions: "a//b/" has the segments a and b, and a
    // doubled separator does not produce "a//b".
    EXPECT_EQ(section_key("a//b/"), std::string("a") + kSep + "b");
    EXPECT_EQ(section_path_of(std::string("a") + kSep + kSep + "b"), "a/b");
}

TEST(RailModel, KeepsOnlyUsedOrDeclaredSectionsAndHidesQuietMutedChannels) {
    RailContent content;
    content.channels = {rail_channel(1, "a", "a//b/"), rail_channel(2, "m", "Muted"), rail_channel(3, "n", "Loud")};
    content.channels[1].muted = true;
    content.channels[2].muted = true;
    content.channels[2].attention = true;
    // Muted channel 2 is hidden, but channel 3 stays because it has attention.
    content.hide_muted = true;
    // Being listed in the order does not keep a section alive. Empty has no channels and Muted
    // loses its only one, so both go, while Declared stays without any. Sections missing from this
    // list follow the listed ones.
    content.section_order = {"Empty", "Declared", "Muted"};
    content.declared = {"Declared"};
    const auto rows = build_rail_model(content);
    EXPECT_EQ(section_paths(*rows), (std::vector<std::string>{"Declared", "a", "a/b", "Loud"}));
}

TEST(RailModel, TotalsTintsAndChannelKeys) {
    RailContent content;
    content.channels = {rail_channel(1, "a", "S/x"), rail_channel(2, "b", "S")};
    content.channels[0].unread = 3;
    content.channels[1].unread = 4;
    content.channels[1].attention = true;
    const auto rows = build_rail_model(content);
    // Totals include nested sections: 4 unread in S itself plus 3 in S/x make 7. One channel with
    // attention is enough to mark the whole section.
    const SectionTotals totals = section_totals(*rows, *rows->group_by_path("S"));
    EXPECT_EQ(totals.unread, 7);
    EXPECT_TRUE(totals.attention);
    EXPECT_EQ(name_tint(""), 85u);
    EXPECT_EQ(avatar_colour_index(rail_channel(5, "", "Direct", hub::ChannelKind::kDirect)), 5u);

    // A leading plus is accepted only when digits follow. The long number is 2^64, one above the
    // largest 64-bit id, and must be refused rather than wrap to 0.
    constexpr std::pair<std::string_view, std::optional<std::uint64_t>> kSegments[] = {
        {"42", 42}, {"+7", 7}, {"+", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt},
        {"18446744073709551616", std::nullopt}, {"Alpha", std::nullopt}};
    for (const auto& [segment, id] : kSegments) EXPECT_EQ(parse_channel_id(segment), id) << segment;
}

TEST(RailStrip, ShowsBetweenTwoAndFiveLinesByTheRailHeight) {
    struct Case {
        float height;
        std::size_t waiting, shown;
        bool more;
    };
    // A height of 500 leaves room for 5 lines and 100 for 2. When more are waiting than fit, the
    // last line is given up for the "more" line: 7 waiting show 4 rows, and 3 waiting in the low
    // rail show 1. An exact fit needs no such line.
    constexpr Case kCases[] = {
        {500, 7, 4, true}, {500, 5, 5, false}, {100, 2, 2, false}, {100, 3, 1, true}, {500, 0, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "height=" << c.height << " waiting=" << c.waiting);
        RailContent content;
        for (std::uint64_t id = 1; id <= c.waiting; ++id) {
            content.channels.push_back(rail_channel(id, "c" + std::to_string(id), "Channels"));
            content.needs.push_back({"answer", id, static_cast<std::int64_t>(id)});
        }
        content.needs.push_back({"answer", 99, 0});  // names no channel: left out
        HubRail rail;
        rail.layout({0, 0, 220, c.height});
        rail.set_content(content);
        EXPECT_EQ(rail.shown_strip_rows(), c.shown);
        EXPECT_EQ(rail.strip_has_more(), c.more);
        // The "more" line is as high as a row, so 4 rows and that line give 5 * 32 + 22 + 6 = 188.
        // With nobody waiting the strip takes no height at all, header included.
        const float lines = static_cast<float>(c.shown + (c.more ? 1 : 0));
        EXPECT_EQ(rail.strip_height(), c.waiting == 0 ? 0.0f : lines * 32 + 22 + 6);
    }
}

TEST(RailStrip, ClicksOnRowsSelectButTheHeaderAndMoreLineDoNothing) {
    RailContent content = rail_content();
    // The entries tie on their last field, and the strip then keeps the order given here, so
    // channel 4 gets the single visible row.
    for (std::uint64_t id : {4u, 3u, 2u, 1u}) content.needs.push_back({"mention", id, 0});
    HubRail rail;
    rail.layout({0, 0, 220, 200});  // room for 2 lines: one row and "+3 more"
    rail.set_content(content);
    ASSERT_EQ(rail.shown_strip_rows(), 1u);
    EXPECT_EQ(rail.click(50, 10), std::nullopt);       // header
    EXPECT_EQ(rail.click(50, 22 + 16), (std::optional<RailAction>{SelectChannel{4}}));
    EXPECT_EQ(rail.click(50, 22 + 32 + 16), std::nullopt);  // "+3 more"
    // Selecting from the strip also selects the channel's row in the tree, under its full key, and
    // the click on the "more" line leaves that selection alone.
    EXPECT_EQ(rail.table().state().selected(), std::string("Projects") + kSep + "4");
}

TEST(RailStrip, ARowDraggedOntoTheStripEndsItsDrag) {
    RailContent content = rail_content();
    content.needs.push_back({"mention", 4, 0});
    HubRail rail;
    rail.layout({0, 0, 220, 500});
    rail.set_content(content);
    const float strip = rail.strip_height();
    ASSERT_GT(strip, 0.0f);
    // The tree begins below the strip, so row positions shift down by the strip's height.
    const float general = strip + rail_row_y(1);
    rail.press(100, general);
    rail.pointer_move(100, general - 4);
    rail.pointer_move(100, 22 + 16);  // over the strip's row
    // Without the drag, a click at this point would select channel 4.
    EXPECT_EQ(rail.click(100, 22 + 16), std::nullopt);

    // The table no longer holds a press: new content lands at once.
    RailContent changed = content;
    // Content set during a press is held back, so seeing the new channel without a retry_pending()
    // call proves the press has ended.
    changed.channels.push_back(rail_channel(9, "late", "Channels"));
    rail.set_content(changed);
    EXPECT_TRUE(channel_of_key(*rail.rows(), std::string("Channels") + kSep + "9"));
}

TEST(RailStrip, ALongNameEndsInAnEllipsisInANarrowRail) {
    const std::string name = "quarterly-rebalancing-committee-and-risk-desk";
    RailContent content;
    content.channels = {rail_channel(1, name, "Channels")};
    content.needs.push_back({"answer", 1, 0});
    HubRail rail;
    rail.set_content(content);
    // Each call lays out the same rail again and prepares it before painting, so anything kept
    // from the previous width would show up in the texts.
    const auto painted = [&](float width) {
        rail.layout({0, 0, width, 500});
        rail.prepare(ui_paint::testing_fonts::fonts(), table::table_palette_for_theme(ui_paint::Theme::light()));
        test_support::RecordingSink sink;
        rail.paint(sink);
        return sink.texts();
    };
    // Going narrow, wide and narrow again checks that the full name returns when there is room and
    // is shortened again afterwards.
    for (const float width : {160.0f, 900.0f, 160.0f}) {
        SCOPED_TRACE(testing::Message() << "width=" << width);
        const auto texts = painted(width);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "NEEDS YOU   1"), texts.end());
        const auto shown = std::find_if(texts.begin(), texts.end(),
                                        [](const std::string& text) { return text.starts_with("quarterly"); });
        ASSERT_NE(shown, texts.end());
        if (width > 500.0f)
            EXPECT_EQ(*shown, name);
        else
            EXPECT_TRUE(shown->ends_with("…") && shown->size() < name.size()) << *shown;
    }
}

TEST_F(RailFixture, ChannelRowsSelectAndSectionRowsToggle) {
    EXPECT_EQ(tap(100, rail_row_y(1)), (std::optional<RailAction>{SelectChannel{1}}));
    EXPECT_EQ(tap(100, rail_row_y(4)), std::nullopt);
    // The earlier selection was returned by its click and not queued, so only the toggle is here.
    // Taking the actions empties the queue.
    EXPECT_EQ(rail_.take_actions(), (std::vector<RailAction>{SetCollapsed{"Projects/Alpha", true}}));
    EXPECT_TRUE(rail_.take_actions().empty());
}

// The drop at y = 40 falls in the upper half of general's row, which spans 32 to 64, so ops lands
// before it.
TEST_F(RailFixture, DraggingAChannelWithinItsSectionStoresTheOrder) {
    // ops above general: an order, an opened section, no move.
    EXPECT_EQ(drag(rail_row_y(2), rail_row_y(1) - 8),
              (std::vector<RailAction>{SetOrder{"Channels", {hub::SectionItem{2u}, hub::SectionItem{1u}}},
                                       SetCollapsed{"Channels", false}}));
}

TEST_F(RailFixture, DroppingAChannelIntoAnotherSectionMovesIt) {
    const std::vector<RailAction> actions = drag(rail_row_y(1), rail_row_y(4));  // general onto Alpha
    ASSERT_FALSE(actions.empty());
    // The move comes before the order that lists the channel in its new section, and opening that
    // section comes last.
    EXPECT_EQ(actions.front(), (RailAction{MoveChannel{"Projects/Alpha", 1}}));
    EXPECT_EQ(actions.back(), (RailAction{SetCollapsed{"Projects/Alpha", false}}));
    const auto* order = std::get_if<SetOrder>(&actions[1]);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->path, "Projects/Alpha");
    // Both the dropped channel and the one already in Alpha must be listed; which comes first is
    // left open.
    EXPECT_NE(std::find(order->order.begin(), order->order.end(), hub::SectionItem{1u}), order->order.end());
    EXPECT_NE(std::find(order->order.begin(), order->order.end(), hub::SectionItem{3u}), order->order.end());
}

TEST_F(RailFixture, ContentDuringAPressWaitsAndAMoveDiscardsIt) {
    RailContent changed = rail_content();
    changed.channels.push_back(rail_channel(9, "late", "Channels"));
    rail_.press(100, rail_row_y(1));
    rail_.set_content(changed);
    EXPECT_FALSE(channel_of_key(*rail_.rows(), std::string("Channels") + kSep + "9"));
    // The click acts on the rows that were there at the press, and the held content lands only
    // with the retry.
    EXPECT_EQ(rail_.click(100, rail_row_y(1)), (std::optional<RailAction>{SelectChannel{1}}));
    rail_.retry_pending();
    EXPECT_TRUE(channel_of_key(*rail_.rows(), std::string("Channels") + kSep + "9"));

    // No press is held now, so this applies at once and takes "late" out again for the second
    // half.
    rail_.set_content(rail_content());
    rail_.press(100, rail_row_y(2));
    rail_.set_content(changed);
    rail_.pointer_move(100, rail_row_y(2) - 4);
    rail_.pointer_move(100, rail_row_y(1) - 8);
    (void)rail_.click(100, rail_row_y(1) - 8);
    EXPECT_FALSE(rail_.take_actions().empty());
    rail_.retry_pending();
    // The held content dates from before the drop, so the drop discards it and the retry has
    // nothing to apply.
    EXPECT_FALSE(channel_of_key(*rail_.rows(), std::string("Channels") + kSep + "9"));
}

}  // namespace
}  // namespace velmar::hub_pane
