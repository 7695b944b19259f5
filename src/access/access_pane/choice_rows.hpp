#pragma once
// The fixed mappings behind the access views' pick lists: the labels of the access levels, the
// rows of the audience picker's choices and of its teams, and the teams the picker may offer.
//
//   for (auto [label, level] : level_labels(item.levels, item.editor_label)) menu.add(label, level);
//   picker_rows = team_rows(picker_teams(pane.teams));
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access/access/pane.hpp"
#include "access/access_pane/audience_picker.hpp"

namespace velmar::access_pane {

// "Viewer", "Editor", "Owner" in the order given; an item's own word replaces "Editor".
std::vector<std::pair<std::string, access::AccessLevel>> level_labels(const std::vector<access::AccessLevel>& levels,
                                                                      const std::optional<std::string>& item_word);

// A choice row of a (title, note, icon) triple, not chosen and enabled.
struct ChoiceTriple {
    std::string_view title, note, icon;
};
std::vector<AudienceChoice> choice_rows(const std::vector<ChoiceTriple>& triples);

// One row per team: its name, "N member" with "s" unless N is 1, and its id as the value.
std::vector<AudienceTeam> team_rows(const std::vector<access::Team>& teams);

// The teams in order without the administrators team, which the audience picker never offers.
std::vector<access::Team> picker_teams(const std::vector<access::Team>& teams);

}  // namespace velmar::access_pane
