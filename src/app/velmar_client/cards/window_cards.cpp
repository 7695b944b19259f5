#include "app/velmar_client/cards/window_cards.hpp"

#include <fmt/format.h>

#include "app/velmar_client/dvtab/tab_swaps.hpp"
#include "app/velmar_client/persist/records.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "dataview/dataview_pane/view_csv.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

namespace ui = ui_shell_gfx;

bool pump_card_host(DvHost& host, std::span<dashboard_view::Panel> panels, ui_core::Point at,
                    const tabpane::TabStyle& style, tabpane::FontSystem& fonts, std::vector<std::string>& notices) {
    bool changed = host.route_verbs(panels, at);
    changed = host.reconcile_tabs(panels, style, fonts) || changed;
    for (std::string& line : host.take_notices()) notices.push_back(std::move(line));
    return changed;
}

std::optional<bool> card_host_input(DvHost& host, const ui::RunnerEvent& event, const ui_core::Rect& area) {
    // A configure sheet counts as the window's dialog room but is its tab's own: its input goes
    // through the pane like any other.
    const bool modal = host.menu().open || host.settings().shown() || host.share_view().is_open() ||
                       host.picker().is_open();
    if (!modal) return std::nullopt;
    const ui_core::Point at{event.x, event.y};
    switch (event.kind) {
        case ui::RunnerKind::kPointerMoved: return host.pointer_move(at, area);
        case ui::RunnerKind::kPressed: return host.pointer_down(at, area);
        case ui::RunnerKind::kReleased: return host.pointer_up(at, area);
        case ui::RunnerKind::kKey:
            if (event.flag && event.text == "Escape" && host.menu().open) {
                host.close_menu();
                return true;
            }
            return false;
        default: return false;
    }
}

void CardRoomPainter::paint(const DvHost& host, ui_paint::PaintSink& sink, const ui_paint::Theme& theme,
                            ui_paint::FontSystem& fonts, const ui_paint::Rect& area) {
    const ui_core::Menu& menu = host.menu();
    if (!menu.open) return;
    constexpr float kFontSize = 13.0f, kLineHeight = 18.0f;
    std::vector<const ui_paint::TextBuffer*> texts;
    for (std::size_t row = 0; row < menu.items.size(); ++row) {
        if (row == labels_.size()) labels_.push_back(std::make_unique<ui_paint::TextBuffer>(kFontSize, kLineHeight));
        ui_paint::TextBuffer& label = *labels_[row];
        if (label.text() != menu.items[row].label) label.set_text(menu.items[row].label, ui_paint::TextAttrs{});
        label.shape(fonts);
        texts.push_back(&label);
    }
    ui_paint::paint_menu(sink, theme, menu.view(DvHost::menu_metrics(), area), texts, 16.0f, DvHost::kInset, 1.0f,
                         host.marked_rows());
}

DashboardMenuFlags menu_flags(const MenuState& state) {
    return {.recorded = state.has_record,
            .mine = state.own,
            .has_changes = state.maybe_dirty,
            .stored = state.saved,
            .revertable = state.saved && state.dirty};
}

namespace {

using Kind = dataview_pane::PaneAction::Kind;

// The text a copy puts on the clipboard, or why there is none.
std::optional<std::string> copy_text(const DvTab& tab, Kind kind) {
    const std::shared_ptr<const dataview::BuiltView> built = tab.pane().current_build();
    if (!built) return std::nullopt;
    if (kind == Kind::kCopyCsv) return dataview_pane::view_csv(*built);
    return dataview_pane::DvtabConfig{built->spec}.to_json_text();
}

}  // namespace

void serve_tab_asks(std::span<DashboardTabAsk> asks, std::span<dashboard_view::Panel> panels,
                    const TabAskServices& services, std::vector<std::string>& notices) {
    const auto say = [&](const std::string& line) {
        if (services.say) services.say(line);
    };
    for (DashboardTabAsk& ask : asks) {
        const std::optional<dataview_pane::PaneAction>& action = ask.ask.action;
        if (!action) {
            say(fmt::format("[dvtab] '{}' asks the App to {}: not served in this window yet", ask.tab_id,
                            ask.ask.request.kind == configure::HostRequest::Kind::kPublish ? "publish" : "open a feed"));
            continue;
        }
        if (action->kind != Kind::kCopyCsv && action->kind != Kind::kCopySpec) {
            say(fmt::format("[dvtab] '{}' asks the App for {}: not served in this window yet", ask.tab_id,
                            dataview_pane::debug_text(*action)));
            continue;
        }
        const char* what = action->kind == Kind::kCopyCsv ? "the view as CSV" : "the view's specification";
        std::optional<std::string> text;
        visit_panel_dvtab(panels, ask.panel_id, ask.tab_id, [&](DvTab& tab) { text = copy_text(tab, action->kind); });
        std::string failure;
        if (!text) {
            failure = "the view has nothing to copy yet";
        } else if (!services.put_text) {
            failure = "this session has no clipboard";
        } else if (auto put = services.put_text(*text); !put) {
            failure = put.error().reason;
        }
        if (failure.empty()) {
            say(fmt::format("[dvtab] '{}': copied {} ({} bytes)", ask.tab_id, what, text->size()));
            continue;
        }
        // A copy that silently did nothing leaves the user pasting whatever was there before.
        say(fmt::format("[dvtab] '{}': copying {} failed: {}", ask.tab_id, what, failure));
        notices.push_back(fmt::format("Copying {} failed: {}.", what, failure));
    }
}

}  // namespace velmar::velmar_client
