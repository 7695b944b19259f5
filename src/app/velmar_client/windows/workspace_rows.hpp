#pragma once
// The rows of the workspace menu a dashboard window opens: for a dashboard, moving it between
// windows, the save group and closing it; for the overview, a new dashboard, the browser and
// closing everything. Plain data: the window's card host shows the rows and hands back the id of
// the row picked, which `WorkspaceAction::from_id` reads again.
//
//   auto groups = workspace_menu_rows(WorkspaceMenuState::dashboard(flags, window != 0));
//   groups = with_custody_row(std::move(groups), custody_line);
//   host.open_workspace_menu(to_menu_sections(groups), marked_rows(groups), x, y);
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui_core/menu.hpp"

namespace velmar::velmar_client {

// A workspace-menu action, read and written by its row id; it converts to its enumerator, so a
// `switch` and `==` take it as they take an enum.
class WorkspaceAction {
public:
    enum Value : std::uint8_t {
        kNew, kBrowse, kCloseAll, kHome, kCustody, kSave, kSaveAs, kRename, kShare, kRevert, kPopOut, kBringHome,
        kBack, kClose
    };
    static constexpr std::size_t kCount = 14;

    constexpr WorkspaceAction(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    std::string_view id() const;
    // The action whose id is `id`; none for any other text.
    static std::optional<WorkspaceAction> from_id(std::string_view id);

private:
    Value value_;
};

struct WorkspaceMenuRow {
    std::string id;
    std::string label;
    bool enabled = true;
    WorkspaceAction action = WorkspaceAction::kNew;

    WorkspaceMenuRow(WorkspaceAction action, std::string_view label, bool enabled);
};
using WorkspaceGroups = std::vector<std::vector<WorkspaceMenuRow>>;

// What the persistence host knows of the dashboard; all false without one.
struct DashboardMenuFlags {
    bool recorded = false;     // the host has a record of it (or holds it as unavailable)
    bool mine = false;         // owned by the signed-in user
    bool has_changes = false;  // something to save
    bool stored = false;       // it exists in the dashboard store
    bool revertable = false;   // its working half differs from the stored one
};

struct WorkspaceMenuState {
    std::optional<DashboardMenuFlags> dashboard;  // none: the overview
    bool in_satellite = false;                    // dashboard: opened outside the main window
    bool visiting = false;                        // overview: showing another user's dashboards
    std::size_t open_count = 0;                   // overview: panels open in all windows

    static WorkspaceMenuState of_dashboard(DashboardMenuFlags flags, bool in_satellite) {
        return {flags, in_satellite, false, 0};
    }
    static WorkspaceMenuState of_workspace(bool visiting, std::size_t open_count) {
        return {std::nullopt, false, visiting, open_count};
    }
};

WorkspaceGroups workspace_menu_rows(const WorkspaceMenuState& state);
// A first group holding the custody line, disabled.
WorkspaceGroups with_custody_row(WorkspaceGroups groups, std::string_view text);
// "Back to my dashboards", after the custody line when there is one, else first.
WorkspaceGroups with_home_row(WorkspaceGroups groups);

// The groups as the menu's sections, and the flat positions of the close rows, which the menu
// paints in its alternate text colour.
std::vector<std::vector<ui_core::MenuItem>> to_menu_sections(const WorkspaceGroups& groups);
std::vector<std::size_t> marked_rows(const WorkspaceGroups& groups);

}  // namespace velmar::velmar_client
