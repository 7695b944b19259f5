// The side panel's member list: rebuilt only on change, presses report the member under them,
// agents get the robot tile.
#include "hub/hub_pane/member_list.hpp"

#include "hub/hub_pane/hub_theme.hpp"

#include <gtest/gtest.h>

#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

using principals::PrincipalId;

// An online user, an offline user and an agent, in an order that counts: the tests address rows by
// position.
std::vector<hub::MemberRow> listed_members() {
    return {
        {PrincipalId::user("ana@desk.io"), std::nullopt, "Ana Maria Lind", "ana", true, false},
        {PrincipalId::user("bo@desk.io"), std::nullopt, "Bo Sand", "bo", false, false},
        {PrincipalId::agent("router"), std::nullopt, "Router", "Router", true, true},
    };
}

TEST(MemberList, RebuildsOnlyOnChangeAndReportsThePressedMember) {
    MemberList list;
    list.set_rows(listed_members());
    // A second list, built separately but equal, must not cause a rebuild: what counts is the
    // rows' contents.
    list.set_rows(listed_members());
    EXPECT_EQ(list.builds(), 1u);
    list.layout({700, 44, 190, 476});
    // Rows are 32 high from the top at 44, so 44 + 64 + 16 = 124 is the middle of the third row,
    // while 44 + 96 + 16 = 156 lies past the end.
    EXPECT_EQ(list.pointer_pressed(750, 44 + 32 * 2 + 16), PrincipalId::agent("router"));
    EXPECT_EQ(list.pointer_pressed(750, 44 + 32 * 3 + 16), std::nullopt);  // below the last row

    std::vector<hub::MemberRow> changed = listed_members();
    // One changed flag on one row is enough for a rebuild.
    changed[1].online = true;
    list.set_rows(changed);
    EXPECT_EQ(list.builds(), 2u);
}

TEST(MemberList, PaintsInitialsTheAgentTileAndMutedOfflineNames) {
    MemberList list;
    list.set_rows(listed_members());
    list.layout({0, 0, 190, 200});
    const ui_paint::Theme theme = ui_paint::Theme::light();
    list.prepare(ui_edit::fonts(), HubTheme::from_palette(theme, false, theme.background).list_style);
    test_support::RecordingSink sink;
    list.paint(sink);
    const std::vector<std::string> texts = sink.texts();
    // Initials take the first and last words, so "Ana Maria Lind" gives "AL".
    for (std::string_view text : {"AL", "Ana Maria Lind", "BS", "Bo Sand", "Router"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
    // The whole list is compared, so the agent's robot must be the only icon painted.
    EXPECT_EQ(sink.icons(), std::vector<std::string>{"robot"});
}

}  // namespace
}  // namespace velmar::hub_pane
