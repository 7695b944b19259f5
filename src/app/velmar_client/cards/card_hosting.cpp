#include "app/velmar_client/cards/card_hosting.hpp"

#include <any>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <utility>

#include <fmt/core.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/viewer/drive.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "base/log.hpp"
#include "base/log_line.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::velmar_client {

namespace {
void say_cards(std::string_view line) { log::line("velmar_client", line); }
}  // namespace

WindowCardServices window_card_services(App& app, PersistDrive* drive) {
    const docking::DockStyle dock;
    return {.persist = drive ? &drive->host() : nullptr,
            .style = tabpane::TabStyle::derive(dock, tab_strip_style(*look_of(app))),
            .say = [](std::string_view line) { say_cards(line); }};
}

DvHost* CardHosting::root(const App& app) {
    if (windows_of(app).empty() || !windows_of(app).front().hosted) return nullptr;
    // The host names its own type; another host of the window's is not the card host.
    const std::any self = windows_of(app).front().hosted->as_any();
    DvHost* const* host = std::any_cast<DvHost*>(&self);
    return host ? *host : nullptr;
}

ShareRoom* share_room_of(const App& app) {
    DvHost* host = CardHosting::root(app);
    return host ? &host->share_room() : nullptr;
}

std::unique_ptr<DvHost> new_app_card_host(App& app, std::shared_ptr<const tabpane::ComponentRegistry> kinds,
                                          RoomRoutes routes, std::shared_ptr<const ui_paint::IconSource> icons,
                                          ui_paint::FontSystem* fonts) {
    std::unique_ptr<DvHost> host = new_card_host(std::move(kinds), std::move(routes), std::move(icons), fonts);
    host->with_people(team_of(app) ? team_of(app)->handle() : nullptr, share_people_of(app));
    return host;
}

void CardHosting::start(std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons) {
    windows_ = std::make_unique<WindowCardHosts>(std::move(fonts), std::move(icons));
}

bool CardHosting::serve(App& app, const Pieces& pieces) {
    DvHost* cards = root(app);
    if (!cards || !pieces.viewer || !pieces.fonts) return false;
    bool changed = pump_card_host(*cards, pieces.viewer->stage(), press_, notices_);
    if (const std::optional<ui_core::Point> asked = cards->take_workspace_ask())
        changed = open_workspace_menu(app, pieces, *asked) || changed;
    return show_notices(pieces) || changed;
}

namespace {

tabpane::TabStyle hosted_tab_style(const App& app) {
    const docking::DockStyle dock;
    return tabpane::TabStyle::derive(dock, tab_strip_style(*look_of(app)));
}

bool reconcile_hosted(DashboardWindow& window, const tabpane::TabStyle& style, ui_paint::FontSystem& fonts) {
    // Only the data-view host itself reconciles; another hosted component keeps its own tabs.
    if (!window.hosted || typeid(*window.hosted) != typeid(DvHost)) return false;
    auto* viewer = dynamic_cast<RootViewer*>(window.viewer.get());
    if (!viewer) return false;
    auto& host = static_cast<DvHost&>(*window.hosted);
    dashboard_view::Stage& stage = viewer->stage();
    const bool changed = host.reconcile_tabs(stage.panels(), input_dashboard(stage), style, fonts);
    // The configure dialog takes the pointer from here: a drag or press under way on the dashboard ends now.
    if (host.take_opened_dialog()) (void)viewer->route_input();
    return changed;
}

}  // namespace

void CardHosting::reconcile(App& app, ui_paint::FontSystem& fonts) {
    const tabpane::TabStyle style = hosted_tab_style(app);
    for (DashboardWindow& window : windows_of(app))
        if (reconcile_hosted(window, style, fonts)) window.redraw.emplace_back("damage");
}

bool CardHosting::reconcile_window(App& app, std::size_t index, ui_paint::FontSystem& fonts) {
    if (index >= windows_of(app).size()) return false;
    return reconcile_hosted(windows_of(app)[index], hosted_tab_style(app), fonts);
}

bool CardHosting::open_workspace_menu(App& app, const Pieces& pieces, ui_paint::Point at) {
    DvHost* cards = root(app);
    if (!cards || !pieces.viewer) return false;
    return velmar_client::open_workspace_menu(app, 0, *cards, pieces.drive ? &pieces.drive->host() : nullptr, at,
                                                     [](std::string_view line) { say_cards(line); });
}

bool CardHosting::show_notices(const Pieces& pieces) {
    if (notices_.empty()) return false;
    for (const std::string& line : notices_) say_cards(fmt::format("[cards] {}", line));
    // The prompt shows one notice at a time and only while nothing else asks through it.
    const bool prompt_free = pieces.input && !pieces.input->prompt().open() &&
                             !(pieces.drive && pieces.drive->dialog_visible());
    if (!prompt_free) {
        notices_.clear();
        return false;
    }
    ui_frames::PromptSpec spec;
    spec.title = "Dashboard";
    spec.message = notices_.back();
    spec.buttons.push_back(ui_frames::DialogButton::primary("OK"));
    pieces.input->prompt().open_dialog(std::move(spec));
    notices_.clear();
    return true;
}

}  // namespace velmar::velmar_client
