/*
 * Builds the menu's rows from plain flags and converts them for display. `workspace_menu_rows`
 * makes the base groups, and the custody and home rows may then be put in front, in either order
 * with the same result. `to_menu_sections` and `marked_rows` must both be given the finished
 * groups, because an added row shifts the flat positions.
 */
#include "app/velmar_client/windows/workspace_rows.hpp"

#include <array>

namespace velmar::velmar_client {
namespace {

using A = WorkspaceAction;

// The ids stand in the order of `Value`, since `id` indexes by the enumerator and `from_id` casts
// the position back: "dash:save" is at 5, as is `kSave`. A new action needs its id at the same
// place and a new `kCount`.
constexpr std::array<std::string_view, WorkspaceAction::kCount> kIds = {
    "ws:new",    "ws:browse",   "ws:close-all",  "ws:home",         "dash:custody", "dash:save",  "dash:save-as",
    "dash:rename", "dash:share", "dash:revert", "dash:pop-out", "dash:bring-home", "dash:back", "dash:close",
};

std::vector<WorkspaceMenuRow> save_group(const DashboardMenuFlags& flags) {
    if (flags.recorded && flags.stored && !flags.mine) {
        // Someone else's stored dashboard: the user keeps changes on a copy of their own.
        std::vector<WorkspaceMenuRow> rows{{A::kSaveAs, "Make my copy\u2026", true}};
        // Here Revert is left out when there is nothing to revert, whereas the list below keeps it
        // as a disabled row.
        if (flags.revertable) rows.emplace_back(A::kRevert, "Revert changes", true);
        return rows;
    }
    const bool own_stored = flags.recorded && flags.mine && flags.stored;
    // An unrecorded dashboard can only be saved, by Save or Save As. The user's own stored one
    // without changes has Save disabled, but Save As, Rename and Share enabled.
    return {
        {A::kSave, "Save", !flags.recorded || flags.has_changes},
        {A::kSaveAs, "Save As\u2026", !flags.recorded || flags.stored},
        {A::kRename, "Rename\u2026", own_stored},
        {A::kShare, "Share\u2026", own_stored},
        {A::kRevert, "Revert changes", flags.recorded && flags.stored && flags.revertable},
    };
}

}  // namespace

std::string_view WorkspaceAction::id() const { return kIds[value_]; }

std::optional<WorkspaceAction> WorkspaceAction::from_id(std::string_view id) {
    for (std::size_t at = 0; at < kIds.size(); ++at)
        if (kIds[at] == id) return WorkspaceAction{static_cast<Value>(at)};
    return std::nullopt;
}

WorkspaceMenuRow::WorkspaceMenuRow(WorkspaceAction action_in, std::string_view label_in, bool enabled_in)
    : id(action_in.id()), label(label_in), enabled(enabled_in), action(action_in) {}

// Without dashboard flags the state means the overview, and `in_satellite` is not read. A visitor
// gets neither New nor Close all.
WorkspaceGroups workspace_menu_rows(const WorkspaceMenuState& state) {
    if (!state.dashboard) {
        if (state.visiting)
            return {{{A::kHome, "Back to my dashboards", true}, {A::kBrowse, "Browse dashboards\u2026", true}}};
        return {{{A::kNew, "New dashboard", true}, {A::kBrowse, "Browse dashboards\u2026", true}},
                {{A::kCloseAll, "Close all dashboards\u2026", state.open_count != 0}}};
    }
    WorkspaceGroups groups;
    if (state.in_satellite)
        groups.push_back({{A::kBringHome, "Bring home", true}});
    else
        groups.push_back({{A::kPopOut, "Pop out to a window", true}, {A::kBack, "Back to overview", true}});
    groups.push_back(save_group(*state.dashboard));
    groups.push_back({{A::kClose, "Close dashboard", true}});
    return groups;
}

// The row copies `text`, so the caller's buffer need not outlive the groups.
WorkspaceGroups with_custody_row(WorkspaceGroups groups, std::string_view text) {
    groups.insert(groups.begin(), {WorkspaceMenuRow{A::kCustody, text, false}});
    return groups;
}

WorkspaceGroups with_home_row(WorkspaceGroups groups) {
    // The emptiness tests come first because `front()` needs an element.
    const bool custody_first =
        !groups.empty() && !groups.front().empty() && groups.front().front().action == A::kCustody;
    groups.insert(groups.begin() + (custody_first ? 1 : 0), {WorkspaceMenuRow{A::kHome, "Back to my dashboards", true}});
    return groups;
}

std::vector<std::vector<ui_core::MenuItem>> to_menu_sections(const WorkspaceGroups& groups) {
    std::vector<std::vector<ui_core::MenuItem>> sections;
    sections.reserve(groups.size());
    for (const auto& group : groups) {
        auto& section = sections.emplace_back();
        for (const WorkspaceMenuRow& row : group) section.push_back({row.id, row.label, {}, row.enabled});
    }
    return sections;
}

std::vector<std::size_t> marked_rows(const WorkspaceGroups& groups) {
    std::vector<std::size_t> marked;
    // The count runs on across groups: in the user's own overview New is 0, Browse 1 and Close all
    // 2, giving {2}; a custody row in front makes it {3}.
    std::size_t flat = 0;
    for (const auto& group : groups)
        for (const WorkspaceMenuRow& row : group) {
            if (row.action == A::kCloseAll || row.action == A::kClose) marked.push_back(flat);
            ++flat;
        }
    return marked;
}

}  // namespace velmar::velmar_client
