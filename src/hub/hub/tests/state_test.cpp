/*
 * Drives HubState through its change records and checks both the returned flag and the layout,
 * drafts and read markers left behind. The first tests go through apply_change alone, while the
 * path test calls the two path functions directly. The removal tests seed a fixture's layout by
 * hand and then apply RemoveSection.
 */
#include "hub/hub/state.hpp"

#include <gtest/gtest.h>

namespace velmar::hub {
namespace {

using namespace change;

SectionItem section_item(std::string path) { return SectionRef{std::move(path)}; }

// The steps share one state and run in order, so an expected flag depends on the steps before it.
// Filing channel 7 under "/ a /  / b/" stores "a/b", which is why filing it under "a/b" next
// reports no change.
TEST(HubStateChange, EachRecordReportsWhetherItChangedTheState) {
    struct Step {
        const char* what;
        HubChange change;
        bool changed;
    };
    HubState state;
    // Read markers compare time first and entry second: after (100, 5), the marker (90, 9) is
    // refused although its entry is larger, while (100, 6) moves it on.
    const Step steps[] = {
        {"first marker", MarkRead{1, 100, 5}, true},
        {"older time, larger entry", MarkRead{1, 90, 9}, false},
        {"same time, larger entry", MarkRead{1, 100, 6}, true},
        {"same marker", MarkRead{1, 100, 6}, false},
        {"hide muted", SetHideMuted{true}, true},
        {"hide muted again", SetHideMuted{true}, false},
        {"add padded section", AddSection{" Ops / Desk /"}, true},
        {"add it normalised", AddSection{"Ops/Desk"}, false},
        {"add blank section", AddSection{" / "}, false},
        {"file under padded path", SetChannelSection{"/ a /  / b/", 7}, true},
        {"file under same path", SetChannelSection{"a/b", 7}, false},
        {"unfile by blank path", SetChannelSection{" / ", 7}, true},
        {"unfile again", SetChannelSection{"", 7}, false},
        {"order", SetSectionOrder{"Ops", {SectionItem{3u}, section_item(" Ops / Desk ")}}, true},
        {"equal order", SetSectionOrder{"Ops", {SectionItem{3u}, section_item("Ops/Desk")}}, false},
        {"drop order", SetSectionOrder{"Ops", {}}, true},
        {"drop missing order", SetSectionOrder{"Ops", {}}, false},
        {"collapse blank", SetSectionCollapsed{"  ", true}, false},
        {"collapse", SetSectionCollapsed{"Ops", true}, true},
        {"collapse again", SetSectionCollapsed{"Ops", true}, false},
        {"expand section", SetSectionCollapsed{"Ops", false}, true},
        {"expand item", SetItemExpanded{40, true}, true},
        {"collapse missing item", SetItemExpanded{41, false}, false},
        {"padded draft", SetDraft{"  hi  ", 2}, true},
        {"same draft", SetDraft{"  hi  ", 2}, false},
        {"blank draft drops it", SetDraft{" \t ", 2}, true},
        {"blank draft again", SetDraft{"", 2}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(state.apply_change(step.change), step.changed);
    }
    EXPECT_EQ(state.read_markers.at(1), (ReadMark{100, 6}));
    EXPECT_TRUE(state.layout.sections.contains("Ops/Desk"));
    EXPECT_TRUE(state.drafts.empty());
    EXPECT_EQ(state.expanded_items.count(40), 1u);
}

TEST(HubStateChange, DraftKeepsItsPaddingAndOrderPathsAreNormalised) {
    HubState state;
    state.apply_change(SetDraft{"  hi  ", 2});
    EXPECT_EQ(state.drafts.at(2), "  hi  ");
    // The key " / " normalises to the empty path, which holds the top-level order. A blank item
    // inside the list is kept as "" rather than dropped.
    state.apply_change(SetSectionOrder{" / ", {section_item(" a / b "), section_item(" / "), SectionItem{9u}}});
    const std::vector<SectionItem> expected{section_item("a/b"), section_item(""), SectionItem{9u}};
    EXPECT_EQ(state.layout.section_order.at(""), expected);
}

TEST(SectionPath, NormalisesSegmentsAndRebases) {
    // The literal before "c" is split in two because a hex escape takes every hex digit that
    // follows it, so the c would otherwise become part of the escape.
    constexpr std::pair<std::string_view, std::string_view> kPaths[] = {
        {"Trading Ops/Fixed Income", "Trading Ops/Fixed Income"},
        {"/ a /  / b/", "a/b"},
        {" / ", ""},
        {"a\x01 b\x7f/\xc2\x85" "c", "a b/c"},  // controls go; U+0085 is white space and is trimmed
        {"x \x01/y", "x /y"},                // removed after trimming: the shielded space stays
    };
    for (auto [text, normal] : kPaths) EXPECT_EQ(normalise_section_path(text), normal) << text;

    // The second path is the section being moved and the third its new place. An empty target
    // leaves no leading slash, and "ab" gives nullopt because "a" is not a whole segment of it.
    EXPECT_EQ(rewrite_section_path("a/b/c", "a/b", "a"), "a/c");
    EXPECT_EQ(rewrite_section_path("a/c", "a", ""), "c");
    EXPECT_EQ(rewrite_section_path("a", "a", ""), "");
    EXPECT_EQ(rewrite_section_path("ab", "a", ""), std::nullopt);
}

// The helpers file and order write straight into the layout without normalising, so their paths
// must be in normal form already. order uses operator[], so even reading a missing list through it
// creates an empty one.
struct RemovalFixture : ::testing::Test {
    HubState state;
    void file(std::uint64_t channel, const char* path) { state.layout.channel_sections[channel] = path; }
    std::vector<SectionItem>& order(const char* path) { return state.layout.section_order[path]; }
    bool remove(const char* path) { return state.apply_change(RemoveSection{path}); }
};

// A section moved elsewhere takes its filings, order lists, entries and flags along; a path that
// only shares its first letters stays.
TEST_F(RemovalFixture, ChannelsAndSubSectionsMoveUpOneLevel) {
    file(1, "Ops/Equity");
    file(2, "Ops/Equity/EU");
    file(3, "Ops");
    file(4, "Ops/Desk");
    state.layout.sections = {"Ops/Equity", "Ops/Equity/EU"};
    EXPECT_TRUE(remove("Ops/Equity"));
    EXPECT_EQ(state.layout.channel_sections.at(1), "Ops");
    EXPECT_EQ(state.layout.channel_sections.at(2), "Ops/EU");
    EXPECT_EQ(state.layout.sections, (std::set<std::string>{"Ops/EU"}));

    // By now channel 1 sits in "Ops" itself, so its path would become empty and the filing is
    // erased instead.
    EXPECT_TRUE(remove(" Ops "));
    EXPECT_FALSE(state.layout.channel_sections.contains(1));  // back to its kind's default section
    EXPECT_FALSE(state.layout.channel_sections.contains(3));
    EXPECT_EQ(state.layout.channel_sections.at(2), "EU");
    EXPECT_EQ(state.layout.channel_sections.at(4), "Desk");
}

// The removed section's items are spliced in at its own position: 7, Ops/Equity, 9 with a list of
// 3, 4 becomes 7, 3, 4, 9.
TEST_F(RemovalFixture, OrderListTakesThePlaceOfTheSectionInItsParent) {
    order("Ops") = {SectionItem{7u}, section_item("Ops/Equity"), SectionItem{9u}};
    order("Ops/Equity") = {SectionItem{3u}, SectionItem{4u}};
    EXPECT_TRUE(remove("Ops/Equity"));
    EXPECT_EQ(state.layout.section_order.at("Ops"),
              (std::vector<SectionItem>{SectionItem{7u}, SectionItem{3u}, SectionItem{4u}, SectionItem{9u}}));
    EXPECT_FALSE(state.layout.section_order.contains("Ops/Equity"));
}

// With no list for "Ops" there is no position to splice into, so item 3 goes with its list and no
// parent list is started.
TEST_F(RemovalFixture, OrderWithoutAParentListIsDropped) {
    order("Ops/Equity") = {SectionItem{3u}};
    remove("Ops/Equity");
    EXPECT_TRUE(state.layout.section_order.empty());
}

// The move turns "Ops/Equity/EU" into "Ops/EU", which already has a list. That list, 2, 5, keeps
// its order and comes first; from 1, 2 just the 1 is appended. Both parent entries then name the
// same section, so one is left.
TEST_F(RemovalFixture, SubSectionListsMergeWithoutDuplicates) {
    order("Ops/Equity/EU") = {SectionItem{1u}, SectionItem{2u}};
    order("Ops/EU") = {SectionItem{2u}, SectionItem{5u}};
    order("Ops") = {section_item("Ops/Equity/EU"), section_item("Ops/EU")};
    EXPECT_TRUE(remove("Ops/Equity"));
    EXPECT_EQ(state.layout.section_order.at("Ops/EU"),
              (std::vector<SectionItem>{SectionItem{2u}, SectionItem{5u}, SectionItem{1u}}));
    EXPECT_EQ(state.layout.section_order.at("Ops"), (std::vector<SectionItem>{section_item("Ops/EU")}));
}

TEST_F(RemovalFixture, CollapsedFlagsFollowTheMove) {
    state.layout.collapsed_sections = {"Ops/Equity", "Ops/Equity/EU"};
    EXPECT_TRUE(remove("Ops/Equity"));
    EXPECT_EQ(state.layout.collapsed_sections, (std::set<std::string>{"Ops/EU"}));
}

// Removal also tidies the order lists when the path is unknown: 1, 1 shrinks to 1, and that alone
// counts as a change.
TEST_F(RemovalFixture, UnknownSectionChangesNothingButDuplicatesAreCleared) {
    order("Ops") = {SectionItem{1u}, SectionItem{2u}};
    EXPECT_FALSE(remove("Nowhere"));
    order("Ops") = {SectionItem{1u}, SectionItem{1u}};
    EXPECT_TRUE(remove("Nowhere"));
    EXPECT_EQ(order("Ops"), (std::vector<SectionItem>{SectionItem{1u}}));
}

// A blank path normalises to the top level, which is not a removable section, so its order and the
// filings stay.
TEST_F(RemovalFixture, BlankPathLeavesTheTopLevelOrderAlone) {
    order("") = {SectionItem{1u}, section_item("Ops")};
    file(1, "Ops");
    EXPECT_FALSE(remove(" / "));
    EXPECT_EQ(order("").size(), 2u);
    EXPECT_EQ(state.layout.channel_sections.at(1), "Ops");
}

}  // namespace
}  // namespace velmar::hub
