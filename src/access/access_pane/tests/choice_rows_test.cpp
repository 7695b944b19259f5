#include "access/access_pane/choice_rows.hpp"

#include <gtest/gtest.h>

#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::access_pane::choice_rows_tests {

using access::AccessLevel;

TEST(ChoiceRows, LevelLabelsTakeTheItemsWordForTheMiddleLevel) {
    const std::vector<AccessLevel> levels{AccessLevel::kViewer, AccessLevel::kEditor, AccessLevel::kOwner};
    using Labels = std::vector<std::pair<std::string, AccessLevel>>;
    EXPECT_EQ(level_labels(levels, std::nullopt),
              (Labels{{"Viewer", AccessLevel::kViewer}, {"Editor", AccessLevel::kEditor}, {"Owner", AccessLevel::kOwner}}));
    EXPECT_EQ(level_labels(levels, "Operator"),
              (Labels{{"Viewer", AccessLevel::kViewer}, {"Operator", AccessLevel::kEditor}, {"Owner", AccessLevel::kOwner}}));
}

TEST(ChoiceRows, TeamRowsCountMembersAndThePickerNeverOffersAdministrators) {
    const PrincipalId a = PrincipalId::user("a"), b = PrincipalId::user("b");
    const std::vector<access::Team> teams{
        {"none", {}, {}, 1, false, false, false},
        {"Admins", {a}, {}, 2, true, false, false},
        {"one", {a}, {}, 3, false, false, false},
        {"two", {a, b}, {}, 4, false, false, false},
    };
    const std::vector<ChoiceRow> rows = team_rows(picker_teams(teams), ChoiceStyles{}, ui_edit::fonts());
    ASSERT_EQ(rows.size(), 3u);
    const std::pair<access::TeamId, const char*> expected[] = {{1, "0 members"}, {3, "1 member"}, {4, "2 members"}};
    for (std::size_t index = 0; index < rows.size(); ++index) {
        EXPECT_EQ(rows[index].value, expected[index].first);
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
        EXPECT_FALSE(row.value);
    }
}

}  // namespace velmar::access_pane::choice_rows_tests
