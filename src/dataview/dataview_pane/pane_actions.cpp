/*
 * Lists the entries of the pane's menu and turns the id of a chosen one back into a typed action.
 * The two directions meet only in the id strings: an id written in actions_menu_groups must also
 * stand in kPlain or start with "view:", or pane_action_for yields nothing for it. No state is
 * kept here, so each call depends on its arguments alone.
 */
#include "dataview/dataview_pane/pane_actions.hpp"

#include <array>
#include <charconv>

#include <fmt/format.h>

#include "base/decimal.hpp"

namespace velmar::dataview_pane {
namespace {

using Kind = PaneAction::Kind;

// Indexed by the numeric value of Kind, so the order must follow the enum: kFitColumns is 3 and
// finds "FitColumns". A kind added or moved there needs the same change here, or debug_text prints
// a wrong name.
constexpr std::array<std::string_view, 10> kNames{"ShowChanges", "Configure",        "Refresh",    "FitColumns",
                                                  "SwitchView",  "RefreshDashboard", "RefreshAll", "CopyCsv",
                                                  "CopySpec",    "PasteSpec"};

struct Plain {
    std::string_view id;
    Kind kind;
};
// Kinds that need no payload. kSwitchView is missing because its index has to be parsed from the
// id.
constexpr std::array<Plain, 8> kPlain{{{"configure", Kind::kConfigure},
                                       {"refresh", Kind::kRefresh},
                                       {"refresh-dashboard", Kind::kRefreshDashboard},
                                       {"refresh-all", Kind::kRefreshAll},
                                       {"fit-columns", Kind::kFitColumns},
                                       {"copy-csv", Kind::kCopyCsv},
                                       {"copy-spec", Kind::kCopySpec},
                                       {"paste-spec", Kind::kPasteSpec}}};

// An unsigned decimal with at most one leading "+", within 64 bits.
std::optional<std::uint64_t> view_index(std::string_view digits) { return parse_decimal<std::uint64_t>(digits); }

}  // namespace

std::string debug_text(const PaneAction& action) {
    const std::string_view name = kNames[static_cast<std::size_t>(action.kind)];
    if (action.kind == Kind::kShowChanges) return fmt::format("{}({})", name, action.show_changes);
    if (action.kind == Kind::kSwitchView) return fmt::format("{}({})", name, action.view);
    return std::string(name);
}

MenuGroups actions_menu_groups(bool table_showing, const std::vector<std::string>& view_names, bool paste_ready) {
    MenuGroups groups{
        {{"configure", "Configure\xE2\x80\xA6", "gear", true}},
        {{"refresh", "Refresh", "arrow-clockwise", true},
         {"refresh-dashboard", "Refresh dashboard", "squares-four", true},
         {"refresh-all", "Refresh all dashboards", "arrows-clockwise", true},
         {"fit-columns", "Fit all columns", "arrows-out-line-horizontal", table_showing}},
        // The pane cannot see the clipboard: pasting stays off unless its host says there is one.
        {{"copy-csv", "Copy CSV", "copy-simple", table_showing},
         {"copy-spec", "Copy configuration", "copy-simple", true},
         paste_ready ? ui_core::MenuItem{"paste-spec", "Paste configuration", "clipboard-text", true}
                     : ui_core::MenuItem{"paste-spec", "Paste configuration (clipboard has none)", "clipboard-text", false}},
        {{"save-csv", "Save CSV\xE2\x80\xA6 (coming soon)", "arrow-square-out", false},
         {"save-json", "Save JSON\xE2\x80\xA6 (coming soon)", "arrow-square-out", false},
         {"open-file", "Open file\xE2\x80\xA6 (coming soon)", "arrow-square-in", false}},
    };
    std::vector<ui_core::MenuItem> views;
    // The id carries the position, not the name, so equal names stay distinct. For {"A", "B"} the
    // second entry is "view:1", labelled "Load: B".
    for (std::size_t index = 0; index < view_names.size(); ++index)
        views.push_back({fmt::format("view:{}", index), "Load: " + view_names[index], "rows", true});
    if (!views.empty()) groups.push_back(std::move(views));
    return groups;
}

// Plain ids must match whole. "view:3" gives kSwitchView with view 3, while "view:x" does not
// parse and gives nothing. The index is passed on as parsed, since no view list is at hand here.
std::optional<PaneAction> pane_action_for(std::string_view id) {
    for (const Plain& plain : kPlain)
        if (plain.id == id) return PaneAction{plain.kind};
    constexpr std::string_view kView = "view:";
    if (id.starts_with(kView)) {
        if (const auto index = view_index(id.substr(kView.size())))
            return PaneAction{Kind::kSwitchView, false, *index};
    }
    return std::nullopt;
}

}  // namespace velmar::dataview_pane
