#include "access/access_pane/choice_rows.hpp"

#include <fmt/core.h>

namespace velmar::access_pane {

std::vector<std::pair<std::string, access::AccessLevel>> level_labels(const std::vector<access::AccessLevel>& levels,
                                                                      const std::optional<std::string>& item_word) {
    std::vector<std::pair<std::string, access::AccessLevel>> labels;
    for (const access::AccessLevel level : levels) {
        switch (level) {
            case access::AccessLevel::kViewer: labels.emplace_back("Viewer", level); break;
            case access::AccessLevel::kEditor: labels.emplace_back(item_word.value_or("Editor"), level); break;
            case access::AccessLevel::kOwner: labels.emplace_back("Owner", level); break;
            default: labels.emplace_back("", level); break;
        }
    }
    return labels;
}

std::vector<AudienceChoice> choice_rows(const std::vector<ChoiceTriple>& triples) {
    std::vector<AudienceChoice> rows;
    for (const ChoiceTriple& triple : triples)
        rows.push_back({std::string(triple.title), std::string(triple.note), std::string(triple.icon)});
    return rows;
}

std::vector<AudienceTeam> team_rows(const std::vector<access::Team>& teams) {
    std::vector<AudienceTeam> rows;
    for (const access::Team& team : teams) {
        const std::size_t count = team.members.size();
        rows.push_back({team.id, team.name, fmt::format("{} member{}", count, count == 1 ? "" : "s")});
    }
    return rows;
}

std::vector<access::Team> picker_teams(const std::vector<access::Team>& teams) {
    std::vector<access::Team> offered;
    for (const access::Team& team : teams)
        if (!team.admin) offered.push_back(team);
    return offered;
}

}  // namespace velmar::access_pane
