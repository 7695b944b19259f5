#include "access/access_pane/choice_rows.hpp"

#include <gtest/gtest.h>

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
    const std::vector<AudienceTeam> rows = team_rows(picker_teams(teams));
    ASSERT_EQ(rows.size(), 3u);
    const std::pair<access::TeamId, const char*> expected[] = {{1, "0 members"}, {3, "1 member"}, {4, "2 members"}};
    for (std::size_t index = 0; index < rows.size(); ++index) {
        EXPECT_EQ(rows[index].team, expected[index].first);
        EXPECT_EQ(rows[index].members, expected[index].second);
    }
}

}  // namespace velmar::access_pane::choice_rows_tests
