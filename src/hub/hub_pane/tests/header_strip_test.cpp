// The header strip's labels, member chips and hit areas.
#include "hub/hub_pane/header_strip.hpp"

#include <gtest/gtest.h>

#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

using ui_edit::fonts;

// People come first and agents follow on the same running index, so no id repeats: 8 people and 2
// agents give user0 to user7, then bot8 and bot9.
std::vector<hub::MemberRow> strip_members(int people, int agents) {
    std::vector<hub::MemberRow> rows;
    for (int index = 0; index < people + agents; ++index) {
        const bool agent = index >= people;
        const std::string id = (agent ? "bot" : "user") + std::to_string(index);
        rows.push_back(hub::MemberRow{agent ? principals::PrincipalId::agent(id) : principals::PrincipalId::user(id),
                                      std::nullopt, "Name " + id, id, false, agent});
    }
    return rows;
}

// The defaults give the strip a 220 rail, a 480 middle and a 190 side. The tests call this after a
// setter and before they read a label or an area.
void lay_out_strip(HeaderStrip& strip, float rail = 220, float middle = 480, float side = 190) {
    strip.layout(fonts(), StripColours{}, hub::HubMetrics::preset(hub::HubTextSize::kMedium), rail, middle, side);
}

TEST(HeaderStrip, NineChipsThenAnOverflowCountAndAnAgentCount) {
    struct Case {
        int people, agents;
        std::size_t faces;
        std::optional<std::string> overflow, agent_count;
    };
    // Exactly nine members fill the stack with no count after it. With 8 people and 2 agents there
    // are ten, so nine faces show, the tenth becomes "+1", and both agents are counted even though
    // one has no face.
    const Case cases[] = {
        {9, 0, 9, std::nullopt, std::nullopt},
        {8, 2, 9, "+1", "2"},
        {0, 0, 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.people << " people, " << c.agents << " agents");
        HeaderStrip strip;
        strip.set_members(strip_members(c.people, c.agents));
        lay_out_strip(strip);
        EXPECT_EQ(strip.chip_faces(), c.faces);
        // Both sides are optionals, so one comparison covers a missing label as well as a wrong
        // text.
        EXPECT_EQ(strip.overflow() ? std::optional(strip.overflow()->text()) : std::nullopt, c.overflow);
        EXPECT_EQ(strip.agent_count() ? std::optional(strip.agent_count()->text()) : std::nullopt, c.agent_count);
    }
    HeaderStrip strip;
    strip.set_members(strip_members(3, 1));
    lay_out_strip(strip);
    // This list is built afresh but equal to the one already laid out, so the check below holds
    // only if members are compared by value.
    strip.set_members(strip_members(3, 1));
    EXPECT_FALSE(strip.chips_dirty());  // the same members change nothing
}

TEST(HeaderStrip, TitlesByKindAndAreasThatFollowTheColumns) {
    HeaderStrip strip;
    strip.set_title(std::pair{hub::ChannelKind::kChannel, std::string("general")});
    lay_out_strip(strip);
    ASSERT_TRUE(strip.title());
    EXPECT_EQ(strip.title()->text(), "#  general");
    strip.set_title(std::pair{hub::ChannelKind::kDirect, std::string("Bo Sand")});
    lay_out_strip(strip);
    EXPECT_EQ(strip.title()->text(), "Bo Sand");

    // The middle column starts at 221, after the 220 rail and its 1 px divider.
    const ui_paint::Rect header{221, 0, 480, 44};
    const auto shown = strip.title_rect(header, true);
    const auto collapsed = strip.title_rect(header, false);
    ASSERT_TRUE(shown && collapsed);
    EXPECT_GT(collapsed->width, shown->width + 10);  // "Channels" moves in before the title
    strip.set_title(std::nullopt);
    lay_out_strip(strip);
    EXPECT_FALSE(strip.title());

    // A header too narrow for the stack keeps the agent chip alone.
    strip.set_members(strip_members(9, 1));
    lay_out_strip(strip);
    // Ten members need room for nine faces, "+1" and the agent chip; 480 px holds them, 120 px
    // does not.
    const auto wide = strip.people_rect(header);
    const auto narrow = strip.people_rect({0, 0, 120, 44});
    ASSERT_TRUE(wide && narrow);
    EXPECT_LT(narrow->width, wide->width);
    EXPECT_GT(narrow->width, 14.0f);

    // The close button needs room: a 190 px side header has one, a 30 px header gives no rectangle
    // at all.
    EXPECT_TRUE(strip.close_rect({700, 0, 190, 44}));
    EXPECT_FALSE(strip.close_rect({700, 0, 30, 44}));
}

}  // namespace
}  // namespace velmar::hub_pane
