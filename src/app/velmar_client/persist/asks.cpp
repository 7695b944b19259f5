/*
 * Gives the persistence flows their log text and tells which panels a flow or a question concerns.
 * The enum names feed the debug forms, while the panel lookups let the host tie an answer back to
 * a record.
 */
#include "app/velmar_client/persist/asks.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velmar::velmar_client {

// Close({3, 4}) covers 4 but not 5, and a close with an empty list covers no panel.
bool ExitIntent::covers(PanelId panel) const {
    if (const auto* close = std::get_if<Close>(&kind))
        return std::find(close->panels.begin(), close->panels.end(), panel) != close->panels.end();
    return true;
}

// The {:?} format quotes and escapes the ids and names. Form has one overload per alternative, so
// a new kind of flow does not compile until it gets its text here.
std::string ExitIntent::debug() const {
    struct Form {
        std::string operator()(const Switch& s) const { return fmt::format("Switch({:?})", s.user_id); }
        std::string operator()(const Quit&) const { return "Quit"; }
        std::string operator()(const Close& c) const { return fmt::format("Close([{}])", fmt::join(c.panels, ", ")); }
        std::string operator()(const View& v) const { return fmt::format("View(UserId({:?}), {:?})", v.user_id, v.display_name); }
        std::string operator()(const Home&) const { return "Home"; }
    };
    return std::visit(Form{}, kind);
}

std::string_view name_flow_name(NameFlow flow) {
    switch (flow) {
        case NameFlow::kFork: return "Fork";
        case NameFlow::kScratchCreate: return "ScratchCreate";
        case NameFlow::kSaveAs: return "SaveAs";
    }
    // Reached just for a value outside the enumerators, since the cases above return for each of
    // them.
    return "SaveAs";
}

std::string_view answer_name(DialogAnswer answer) {
    using A = DialogAnswer;
    switch (answer) {
        case A::kNamePrompt: return "NamePrompt";
        case A::kRetry: return "Retry";
        case A::kSaveVersion: return "SaveVersion";
        case A::kDiscard: return "Discard";
        case A::kCancelFlow: return "CancelFlow";
        case A::kProceedClose: return "ProceedClose";
        case A::kAcknowledge: return "Acknowledge";
        case A::kCommitName: return "CommitName";
        case A::kReload: return "Reload";
        case A::kReplace: return "Replace";
        case A::kRename: return "Rename";
        case A::kCommitMeta: return "CommitMeta";
        case A::kConfirmDelete: return "ConfirmDelete";
        case A::kConfirmRestore: return "ConfirmRestore";
        case A::kGateUndo: return "GateUndo";
        case A::kConfirmView: return "ConfirmView";
    }
    return "CancelFlow";
}

std::string ButtonMeaning::debug() const {
    if (answer == DialogAnswer::kNamePrompt) return fmt::format("NamePrompt({})", name_flow_name(flow));
    return std::string(answer_name(answer));
}

// The test for a member called `panel` is made at compile time for each ask type, so a new ask
// with such a member is covered without a change here, and renaming the member would quietly turn
// the result into nullopt. A panel id of 0 is returned as a value, not as none.
std::optional<PanelId> ask_panel(const PersistAsk& ask) {
    return std::visit(
        [](const auto& a) -> std::optional<PanelId> {
            if constexpr (requires { a.panel; }) return a.panel;
            else return std::nullopt;
        },
        ask);
}

}  // namespace velmar::velmar_client
