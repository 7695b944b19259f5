/*
 * Checks the rows from which the access pane lets a user choose a level, a team or a visibility.
 * Teams pass through picker_teams first and then team_rows, while visibility options and plain
 * triples of title, note and icon become rows directly. All three builders take the styles and
 * fonts, since a row holds measured text and not just strings. The tests read back that text, the
 * icon, the metrics and the value that tells which choice a row stands for.
 */
#include "access/access_pane/choice_rows.hpp"

#include <gtest/gtest.h>

#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::access_pane::choice_rows_tests {

using access::AccessLevel;

// The item's own word replaces only the label: "Operator" still maps to kEditor, and the labels on
// either side and the order stay as they were.
TEST(ChoiceRows, LevelLabelsTakeTheItemsWordForTheMiddleLevel) {
    const std::vector<AccessLevel> levels{AccessLevel::kViewer, AccessLevel::kEditor, AccessLevel::kOwner};
    using Labels = std::vector<std::pair<std::string, AccessLevel>>;
    EXPECT_EQ(level_labels(levels, std::nullopt),
              (Labels{{"Viewer", AccessLevel::kViewer}, {"Editor", AccessLevel::kEditor}, {"Owner", AccessLevel::kOwner}}));
    EXPECT_EQ(level_labels(levels, "Operator"),
              (Labels{{"Viewer", AccessLevel::kViewer}, {"Operator", AccessLevel::kEditor}, {"Owner", AccessLevel::kOwner}}));
}

// Team 2 is the one left out, and the others keep their order, giving ids 1, 3 and 4. Member
// counts of zero, one and two cover both the singular and the plural note.
TEST(ChoiceRows, TeamRowsCountMembersAndThePickerNeverOffersAdministrators) {
    const PrincipalId a = PrincipalId::user("a"), b = PrincipalId::user("b");
    const std::vector<access::Team> teams{
        {"none", {}, {}, 1, false, false, false},
        {"Admins", {a}, {}, 2, true, false, false},
        {"one", {a}, {}, 3, false, false, false},
        {"two", {a, b}, {}, 4, false, false, false},
    };
    const std::vector<ChoiceRow> rows = team_rows(picker_teams(teams), ChoiceStyles{}, ui_edit::fonts());
    // Stops here on a wrong count, since the loop below uses the row index on an array of three.
    ASSERT_EQ(rows.size(), 3u);
    const std::pair<access::TeamId, const char*> expected[] = {{1, "0 members"}, {3, "1 member"}, {4, "2 members"}};
    for (std::size_t index = 0; index < rows.size(); ++index) {
        EXPECT_EQ(rows[index].value, ChoiceValue{expected[index].first});
        EXPECT_EQ(rows[index].note.text(), expected[index].second);
        EXPECT_EQ(rows[index].icon, "users");
    }
}

TEST(ChoiceRows, ChoiceRowsCarryTheirTripleAndTheFixedMetrics) {
    const std::vector<ChoiceRow> rows =
        choice_rows({{"Just me", "Only you", "lock"}, {"Everyone", "Anyone signed in", "buildings"}}, ChoiceStyles{},
                    ui_edit::fonts());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title.text(), "Just me");
    EXPECT_EQ(rows[0].title.weight(), 500);
    EXPECT_EQ(rows[1].note.text(), "Anyone signed in");
    EXPECT_EQ(rows[1].icon, "buildings");
    for (const ChoiceRow& row : rows) {
        EXPECT_EQ(row.icon_size, 16.0f);
        EXPECT_EQ(row.gap, 6.0f);
        EXPECT_TRUE(row.enabled);
        EXPECT_FALSE(row.chosen || row.hovered || row.pressed);
        // Rows made from bare triples hold no value, unlike team and visibility rows, so a caller
        // has to tell them apart by position.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(row.value));
    }
}

TEST(ChoiceRows, VisibilityRowsShowEachOptionFittedToItsWidth) {
    using access::GeneralAccess;
    // The two escapes are the UTF-8 bytes of a middle dot. The space after them matters: a hex
    // escape takes every hex digit that follows, so the "e" of "editing" would otherwise join it.
    const std::string long_title = "Everyone in the organisation can view \xC2\xB7 editing stays with those added here";
    const std::vector<ChoiceRow> rows = visibility_rows(
        {{{"Only people and teams added here", "", "lock"}, GeneralAccess::kPrivate},
         {{long_title, "Anyone signed in", "globe"}, GeneralAccess::kOrganisation}},
        ChoiceStyles{}, 150.0f, ui_edit::fonts());
    ASSERT_EQ(rows.size(), 2u);
    const struct {
        const char* icon;
        GeneralAccess value;
    } expected[] = {{"lock", GeneralAccess::kPrivate}, {"globe", GeneralAccess::kOrganisation}};
    for (std::size_t index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(rows[index].title.weight(), 500);
        EXPECT_EQ(rows[index].icon, expected[index].icon);
        EXPECT_EQ(rows[index].value, ChoiceValue{expected[index].value});
        // The limit applies to the width as drawn. The row still keeps the whole string, so text()
        // returns the long title uncut although is_cut() is true.
        EXPECT_LE(rows[index].title.shown_width(), 150.0f);
        EXPECT_LE(rows[index].note.shown_width(), 150.0f);
        EXPECT_EQ(rows[index].icon_size, 16.0f);
    }
    EXPECT_EQ(rows[0].title.text(), "Only people and teams added here");
    EXPECT_EQ(rows[1].title.text(), long_title);
    EXPECT_TRUE(rows[1].title.is_cut()) << "a title wider than its room ends in an ellipsis";
    EXPECT_EQ(rows[1].note.text(), "Anyone signed in");
}

}  // namespace velmar::access_pane::choice_rows_tests
