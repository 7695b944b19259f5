#pragma once
// What the SQL pane asks for. The pane never changes the workspace itself: its input handlers
// return these records and the Data section applies them after the call, in order. Most go to
// the workspace (`apply_to_workspace`); copying to the clipboard and the CSV export are the host's.
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "agentdata/sql_workspace/sql_workspace.hpp"

namespace velmar::sql_pane {

using sql_workspace::TabId;

namespace action {
// The text of the tab already browsing the relation, when there is one: it runs as it stands.
struct BrowseRelation { std::string schema; std::string relation; std::optional<std::string> text; };
struct Run { std::string text; TabId tab = 0; };
struct Explain { std::string text; TabId tab = 0; };
struct SetTabText { std::string text; TabId tab = 0; };
struct LoadMore { TabId tab = 0; };
struct ConfirmWrite { TabId tab = 0; };
struct CancelConfirm { TabId tab = 0; };
struct FocusTab { TabId tab = 0; };
struct CloseTab { TabId tab = 0; };
struct MoveTab { TabId tab = 0; std::size_t index = 0; };  // a tab dragged to another place
struct NewTab { std::string schema; };
struct SetTabView { std::optional<sql_workspace::ResultSort> sort; table::FilterSpec filter; TabId tab = 0; };
struct RefreshCatalogue {};
struct CopyText { std::string text; };
struct ExportCsv { sql_workspace::SharedPage result; };
struct DismissNotice { std::size_t index = 0; };
struct OpenRowDock { TabId tab = 0; std::optional<std::size_t> row; };  // no row: close the dock
// A statement the row dock wrote, opened in a new tab for the user to review; it never runs by itself.
struct OpenAuthoredTab { std::string schema; std::string title; std::string text; };
struct ShareSchema { std::string schema; };  // the host's: an Owner shares the schema
struct DropSchema { std::string schema; };   // the host's: an Owner drops the schema
struct OpenInDefine { std::string schema; };  // the host's: the schema's asset in the Define section
struct HostMenuEntry { std::string id; };     // the host's: one of its own "More…" entries was chosen
}  // namespace action

// Variants in tag order; MoveTab, the tab strip's reordering, follows the others.
using SqlPaneAction =
    std::variant<action::BrowseRelation, action::Run, action::Explain, action::SetTabText, action::LoadMore,
                 action::ConfirmWrite, action::CancelConfirm, action::FocusTab, action::CloseTab, action::NewTab,
                 action::OpenRowDock, action::OpenAuthoredTab, action::SetTabView, action::RefreshCatalogue,
                 action::OpenInDefine, action::ShareSchema, action::DropSchema, action::HostMenuEntry,
                 action::CopyText, action::ExportCsv, action::DismissNotice, action::MoveTab>;

// Applies a workspace action; false for the host's own (CopyText, ExportCsv, ShareSchema,
// DropSchema, OpenInDefine, HostMenuEntry), left untouched.
bool apply_to_workspace(sql_workspace::SqlWorkspace& workspace, const SqlPaneAction& action);

}  // namespace velmar::sql_pane
