/*
 * Hands an action record to the workspace call that carries it out, or reports that the host has
 * to act. The variant's current alternative selects the handler by type, so the order of the
 * alternatives and of the handlers does not matter. For example, LoadMore for tab 3 calls
 * `load_more(3)` and gives true, while CopyText touches nothing and gives false.
 */
#include "agentdata/sql_pane/actions.hpp"

#include "base/overloaded.hpp"

namespace velmar::sql_pane {
// True means that the workspace was called, not that the operation succeeded: nothing the
// workspace reports is passed on. On false the caller still holds the action and must carry it out
// itself.
bool apply_to_workspace(sql_workspace::SqlWorkspace& workspace, const SqlPaneAction& action) {
    // There is no catch-all handler, so a new alternative in SqlPaneAction fails to compile until
    // it gets a line here. Each handler must return bool, because std::visit needs one result
    // type.
    return std::visit(Overloaded{
                          [&](const action::BrowseRelation& a) { workspace.open_relation(a.schema, a.relation, a.text); return true; },
                          [&](const action::Run& a) { workspace.run(a.tab, a.text); return true; },
                          [&](const action::Explain& a) { workspace.explain(a.tab, a.text); return true; },
                          [&](const action::SetTabText& a) { workspace.text_edited(a.tab, a.text); return true; },
                          [&](const action::LoadMore& a) { workspace.load_more(a.tab); return true; },
                          [&](const action::ConfirmWrite& a) { workspace.confirm_write(a.tab); return true; },
                          [&](const action::CancelConfirm& a) { workspace.dismiss_confirm(a.tab); return true; },
                          [&](const action::FocusTab& a) { workspace.focus_tab(a.tab); return true; },
                          [&](const action::CloseTab& a) { workspace.close_tab(a.tab); return true; },
                          [&](const action::MoveTab& a) { workspace.move_tab(a.tab, a.index); return true; },
                          [&](const action::NewTab& a) { workspace.new_tab(a.schema); return true; },
                          [&](const action::SetTabView& a) { workspace.set_projection(a.tab, a.filter, a.sort); return true; },
                          [&](const action::RefreshCatalogue&) { workspace.refresh_catalogue(); return true; },
                          [&](const action::DismissNotice& a) { workspace.dismiss_notice(a.index); return true; },
                          [&](const action::OpenRowDock& a) { workspace.open_row_dock(a.tab, a.row); return true; },
                          [&](const action::OpenAuthoredTab& a) { workspace.open_tab(a.schema, a.title, a.text); return true; },
                          [](const action::CopyText&) { return false; },
                          [](const action::ExportCsv&) { return false; },
                          [](const action::ShareSchema&) { return false; },
                          [](const action::DropSchema&) { return false; },
                          [](const action::OpenInDefine&) { return false; },
                          [](const action::HostMenuEntry&) { return false; },
                      },
                      action);
}

}  // namespace velmar::sql_pane
