#pragma once
// What the sharing dialog is opened on, one builder a kind of shareable thing: hub channels,
// dashboards, agents, data schemas and assets the caller describes. They only assemble data; the
// levels, words and notes they set are what the dialog offers and shows.
//
//   view.set_item(agent_audience_choices(id, "Rates watcher"));
#include <string>
#include <string_view>
#include <vector>

#include "access/access_pane/share_view.hpp"

namespace velmar::access_pane {

// The two general-access choices: "Only people and teams added here" first, then `everyone`.
std::vector<GeneralAccessChoice> general_access_choices(std::string_view everyone);

ShareItem channel_audience_choices(std::string_view channel_id, std::string_view channel_name);
ShareItem dashboard_audience_choices(std::string_view dashboard_id, std::string_view name);
ShareItem agent_audience_choices(std::string_view agent_id, std::string_view name);
// An asset of any kind: the tag ("SKILL", "PROMPT", ...), its kind's word and icon name.
ShareItem view_audience_choices(std::string_view tag, std::string_view asset_id, std::string_view name,
                          std::string_view kind_label, std::string_view icon);
// A schema's key carries its body, so its data channel is shared with it.
ShareItem schema_audience_choices(std::string_view schema_id, std::string_view name);

// The icon to draw for an item's icon name: one of the known names, else "folder".
std::string_view share_icon_name(std::string_view name);

}  // namespace velmar::access_pane
