#include "app/velmar_client/persist/asks.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velmar::velmar_client {

bool ExitIntent::covers(PanelId panel) const {
    if (const auto* close = std::get_if<Close>(&kind))
        return std::find(close->panels.begin(), close->panels.end(), panel) != close->panels.end();
    return true;
}

std::string ExitIntent::debug() const {
    struct Form {
        std::string operator()(const Switch& s) const { return fmt::format("Switch({:?})", s.user_id); }
        std::string operator()(const Quit&) const { return "Quit"; }
        std::string operator()(const Close& c) const { return fmt::format("Close([{}])", fmt::join(c.panels, ", ")); }
        std::string operator()(const View& v) const { return fmt::format("View({:?}, {:?})", v.user_id, v.display_name); }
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
    return "SaveAs";
}

std::string_view answer_name(DialogAnswer answer) {
    static constexpr std::string_view kNames[] = {
        "Retry", "SaveVersion", "NamePrompt", "Discard", "CancelFlow", "ProceedClose", "Acknowledge", "CommitName",
        "Reload", "Replace", "Rename", "CommitMeta", "ConfirmDelete", "ConfirmRestore", "GateUndo", "ConfirmView",
    };
    return kNames[static_cast<std::size_t>(answer)];
}

std::optional<PanelId> ask_panel(const Ask& ask) {
    return std::visit(
        [](const auto& a) -> std::optional<PanelId> {
            if constexpr (requires { a.panel; }) return a.panel;
            else return std::nullopt;
        },
        ask);
}

}  // namespace velmar::velmar_client
