#pragma once
// What the sharing dialog is opened on: one builder a kind of shareable thing (hub channels,
// dashboards, agents, data schemas, other assets). Each fixes the levels the dialog may grant,
// the words of the two general-access choices and the note under them; the builders copy their
// texts and check nothing.
//
//   ShareCard card = dashboard_audience_choices("1001", "Rates desk");
//   share_view.set_item(std::move(card.item));
#include <string>
#include <string_view>
#include <vector>

#include "access/access_pane/share_view.hpp"

namespace velmar::velmar_client {

// The dialog's item and the word naming its kind ("Agent", "Channel"), which the item lacks.
struct ShareCard {
    access_pane::ShareItem item;
    std::string kind_label;
};

inline constexpr std::string_view kRestrictedChoice = "Only people and teams added here";

// The restricted choice first, then the one that opens the item to the whole organisation.
std::vector<access_pane::GeneralOption> general_access_choices(std::string_view everyone_text);

ShareCard channel_audience_choices(std::string_view channel_id, std::string_view channel_name);
ShareCard dashboard_audience_choices(std::string_view dashboard_id, std::string_view dashboard_name);
ShareCard agent_audience_choices(std::string_view agent_id, std::string_view agent_name);
ShareCard view_audience_choices(std::string_view asset_tag, std::string_view asset_id, std::string_view name,
                                std::string_view kind_label, std::string_view icon);
ShareCard schema_audience_choices(std::string_view schema_id, std::string_view schema_name);

}  // namespace velmar::velmar_client
