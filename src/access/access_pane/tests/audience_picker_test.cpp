#include "access/access_pane/audience_picker.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "access/access_pane/share_paint.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::access_pane::audience_tests {

using Kind = Audience::Kind;

access::AccessPane picker_world(std::vector<access::Team> teams) {
    access::AccessPane pane;
    pane.teams = std::move(teams);
    ++pane.rev_teams;
    return pane;
}

TEST(AudiencePicker, EachWayOutYieldsItsAudienceAndDismissingCancels) {
    const access::AccessPane pane = picker_world({{"Admins", {}, {}, 1, true}, {"quant", {{}}, {}, 3}});
    struct Case {
        const char* name;
        std::function<void(AudiencePicker&)> act;
        Audience expected;
    };
    const Case kCases[] = {
        {"just me", [](AudiencePicker& p) { p.press_choice(0), p.release_choice(0); }, {Kind::kJustMe}},
        {"everyone", [](AudiencePicker& p) { p.press_choice(2), p.release_choice(2); }, {Kind::kEveryone}},
        {"a team", [](AudiencePicker& p) { p.press_choice(1), p.release_choice(1), p.press_team(0), p.release_team(0); },
         {Kind::kTeam, 3}},
        {"escape", [](AudiencePicker& p) { p.dismiss(); }, {Kind::kJustMe}},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.name);
        AudiencePicker picker;
        picker.open("Rates desk");
        picker.sync(pane);
        test.act(picker);
        EXPECT_EQ(picker.take_result(), test.expected);
        EXPECT_FALSE(picker.is_open());
    }
}

TEST(AudiencePicker, ATeamNeverClosesAndAMovedReleaseDoesNothing) {
    access::AccessPane pane = picker_world({{"quant", {{}}, {}, 3}});
    AudiencePicker picker;
    picker.open("");
    EXPECT_TRUE(picker.item_line().empty());
    picker.sync(pane);
    EXPECT_EQ(picker.teams()[0].members, "1 member");
    picker.press_choice(0);
    picker.release_choice(2);  // released on another choice
    EXPECT_FALSE(picker.take_result());
    picker.press_choice(1);
    picker.release_choice(1);
    EXPECT_TRUE(picker.is_open());
    EXPECT_TRUE(picker.teams_shown());
    EXPECT_TRUE(picker.choices()[1].selected);

    // The teams go: the list hides and "Just me" is selected again; "A team…" takes no press.
    pane.teams.clear();
    ++pane.rev_teams;
    picker.sync(pane);
    EXPECT_FALSE(picker.teams_shown());
    EXPECT_TRUE(picker.choices()[0].selected);
    EXPECT_EQ(picker.choices()[1].subtitle, "There are no teams yet");
    picker.press_choice(1);
    picker.release_choice(1);
    EXPECT_FALSE(picker.teams_shown());

    // Opening again starts on "Just me" with the list hidden.
    picker.open("Board");
    EXPECT_EQ(picker.item_line(), "Who can see Board?");
    EXPECT_TRUE(picker.choices()[0].selected);
}

// The picker's backdrop alpha as painted: 0.45 at rest, scaled by the eased progress; 0 when nothing is drawn.
float picker_backdrop_alpha(const AudiencePicker& picker) {
    test_support::RecordingSink sink;
    AudiencePickerPainter painter;
    painter.layout(picker, {0, 0, 900, 700}, ui_paint::testing_fonts::fonts());
    painter.paint(sink, ui_paint::Theme::light(), ui_paint::testing_fonts::fonts(), picker, {0, 0, 900, 700});
    const auto fills = sink.of(test_support::PaintOp::Kind::kFillRect);
    return fills.empty() ? 0.0f : fills.front()->colour.a;
}

TEST(AudiencePicker, FadesInOnOpenAndOutAfterItsAnswer) {
    AudiencePicker picker;
    picker.open("Rates desk");
    EXPECT_EQ(picker_backdrop_alpha(picker), 0.0f);  // nothing has moved yet
    SheetMotion motion = picker.animate(0.075f);     // half of the 0.15 s opening
    EXPECT_TRUE(motion.animating && motion.repaint);
    EXPECT_NEAR(picker_backdrop_alpha(picker), 0.225f, 1e-4f);
    motion = picker.animate(1.0f);
    EXPECT_FALSE(motion.animating);
    EXPECT_NEAR(picker_backdrop_alpha(picker), 0.45f, 1e-4f);
    motion = picker.animate(0.016f);
    EXPECT_FALSE(motion.animating || motion.repaint) << "at rest nothing asks for a frame";

    // An answer closes it: it fades out over 0.1 s, still drawn meanwhile, then nothing at all.
    picker.press_choice(0);
    picker.release_choice(0);
    EXPECT_EQ(picker.take_result(), (Audience{Kind::kJustMe}));
    motion = picker.animate(0.05f);
    EXPECT_TRUE(motion.animating && picker.sheet_visible());
    EXPECT_GT(picker_backdrop_alpha(picker), 0.0f);
    picker.animate(0.05f);
    EXPECT_FALSE(picker.sheet_visible());
    EXPECT_EQ(picker_backdrop_alpha(picker), 0.0f);
}

// A new look builds the choices again from their table: what the user selected and which
// choices the teams enable stay as they were.
TEST(AudiencePicker, BuildingTheRowsAgainKeepsSelectionAndTeams) {
    const access::AccessPane pane = picker_world({{"Admins", {}, {}, 1, true}, {"quant", {{}}, {}, 3}});
    AudiencePicker picker;
    picker.open("Rates desk");
    picker.sync(pane);
    picker.press_choice(1);
    picker.release_choice(1);
    const std::uint64_t labels = picker.labels();
    picker.build_rows();
    EXPECT_GT(picker.labels(), labels) << "the painter shapes the texts again";
    ASSERT_EQ(picker.choices().size(), 3u);
    EXPECT_TRUE(picker.choices()[1].selected);
    EXPECT_TRUE(picker.choices()[1].enabled);
    EXPECT_EQ(picker.choices()[1].subtitle, "Pick a team");
    EXPECT_EQ(picker.item_line(), "Who can see Rates desk?");
    EXPECT_EQ(picker.title(), "Who can see this?");
}

}  // namespace velmar::access_pane::audience_tests
