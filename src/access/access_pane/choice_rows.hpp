#pragma once
// The fixed mappings behind the access views' pick lists: the labels of the access levels, the
// rows of the sharing dialog's general access, of the audience picker's choices and of its teams,
// and the teams the picker may offer.
//
//   for (auto [label, level] : level_labels(item.levels, item.editor_label)) menu.add(label, level);
//   rows = team_rows(picker_teams(pane.teams), styles, fonts);   // shaped once, painted every frame
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "access/access/pane.hpp"
#include "paint/ui_paint/label.hpp"

namespace velmar::access_pane {

// "Viewer", "Editor", "Owner" in the order given; an item's own word replaces "Editor".
std::vector<std::pair<std::string, access::AccessLevel>> level_labels(const std::vector<access::AccessLevel>& levels,
                                                                      const std::optional<std::string>& item_word);

// A choice's (title, note, icon).
struct ChoiceTriple {
    std::string_view title, note, icon;
};

// The title and note sizes of one choice list.
struct ChoiceStyles {
    float title_size = 13.0f, title_line = 18.0f;
    float note_size = 11.0f, note_line = 14.0f;
};

// The two metrics every choice row carries: its icon's size and a gap.
inline constexpr float kChoiceIconSize = 16.0f, kChoiceGap = 6.0f;

// What choosing a row yields: nothing (a fixed choice), a general access, or a team.
using ChoiceValue = std::variant<std::monostate, access::GeneralAccess, access::TeamId>;

// One row of a choice list: its two labels and icon, the two metrics every row carries (the
// lists that paint the rows decide their use), its state, and what choosing it yields.
struct ChoiceRow {
    ui_paint::Label title;  // weight 500, no width limit
    ui_paint::Label note;
    std::string icon;
    float icon_size = kChoiceIconSize, gap = kChoiceGap;
    bool hovered = false, pressed = false, chosen = false, enabled = true;
    ChoiceValue value;
};

// "1 member", "0 members", "3 members".
std::string member_note(std::size_t count);

// One row per general-access option: its icon, its title over its subtitle, both fitted to
// `text_width`; the value is the option's general access.
std::vector<ChoiceRow> visibility_rows(const std::vector<std::pair<ChoiceTriple, access::GeneralAccess>>& options,
                                       const ChoiceStyles& styles, float text_width, ui_paint::FontSystem& fonts);
std::vector<ChoiceRow> choice_rows(const std::vector<ChoiceTriple>& triples, const ChoiceStyles& styles,
                                   ui_paint::FontSystem& fonts);
// One row per team: its name, its member note, the icon "users" and its id as the value.
std::vector<ChoiceRow> team_rows(const std::vector<access::Team>& teams, const ChoiceStyles& styles,
                                 ui_paint::FontSystem& fonts);

// The teams in order without the administrators team, which the audience picker never offers.
std::vector<access::Team> picker_teams(const std::vector<access::Team>& teams);

}  // namespace velmar::access_pane
