#pragma once
// The pane's actions menu as data, and what a chosen entry asks of the host. The pane carries
// out none of these itself except a column fit; copying, refreshing and switching views are the
// host's. The groups are built each time the menu opens, so their enabled state follows the mode.
//   menu.open_at(point, actions_menu_groups(pane.table_visible(), view_names));
//   if (auto action = pane_action_for(chosen_id)) host.route(*action);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/ui_core/menu.hpp"

namespace velmar::dataview_pane {

struct PaneAction {
    enum class Kind : std::uint8_t {
        kShowChanges, kConfigure, kRefresh, kFitColumns, kSwitchView, kRefreshDashboard, kRefreshAll,
        kCopyCsv, kCopySpec, kPasteSpec,
    };
    Kind kind = Kind::kConfigure;
    bool show_changes = false;  // kShowChanges
    std::uint64_t view = 0;     // kSwitchView: an index into the host's view names
    friend bool operator==(const PaneAction&, const PaneAction&) = default;
};

// "SwitchView(3)", "ShowChanges(true)", "Refresh": how hosts log an action.
std::string debug_text(const PaneAction& action);

using MenuGroups = std::vector<std::vector<ui_core::MenuItem>>;
// The five groups; the table's commands are disabled while the table area is hidden (chart mode).
// `paste_ready`: the host found a configuration on the clipboard, so "Paste configuration" is offered.
MenuGroups actions_menu_groups(bool table_showing, const std::vector<std::string>& view_names,
                               bool paste_ready = false);
// None for the entries that do nothing yet and for ids the menu never lists.
std::optional<PaneAction> pane_action_for(std::string_view id);

}  // namespace velmar::dataview_pane
