#include "app/velmar_client/satellite/satellite_windows.hpp"

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/satellite/view_editor_window.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "dashboard/dashboard_view/chrome/palettes.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "explorer/velmar_explorer/vocabulary.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "app/velmar_client/app/window_handle.hpp"
#include "app/velmar_client/app/window_request.hpp"

#include <fmt/core.h>

namespace velmar::velmar_client {

std::function<ui_paint::Palette()> app_palette_source(const App& app) {
    return [&app] {
        ui_paint::Palette palette;
        const bool viewer = !windows_of(app).empty() && windows_of(app).front().viewer;
        dashboard_view::theme_palette_into(palette, viewer ? windows_of(app).front().viewer->theme() : 0);
        return palette;
    };
}

void install_inspector(App& app, std::shared_ptr<ui_paint::FontSystem> fonts,
                       std::shared_ptr<const ui_paint::IconSource> icons) {
    if (!fonts || !icons || !hub_of(app)) return;
    auto event = std::make_unique<InspectorWindow>(*hub_of(app), std::move(fonts), std::move(icons));
    // The inspector's jobs are the user's own clicks: they queue on the control pool, not
    // behind the data views' builds.
    if (ctl_pool_of(app)) event->attach_pool(ctl_pool_of(app));
    event->set_look_source(look_of(app));
    event->set_palette_source(app_palette_source(app));
    tool_panes_of(app)[kEventSlot] = std::move(event);
}

void install_editor(App& app, std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons) {
    if (!fonts || !icons) return;
    auto editor = std::make_unique<EditorWindow>(std::move(fonts), std::move(icons));
    editor->set_look_source(app_palette_source(app), look_of(app));
    tool_panes_of(app)[kEditorSlot] = std::move(editor);
}

void install_teams_window(App& app, std::shared_ptr<ui_paint::FontSystem> fonts,
                          std::shared_ptr<const ui_paint::IconSource> icons) {
    if (!fonts || !icons) return;
    auto teams = std::make_unique<TeamsWindow>(std::move(fonts), std::move(icons));
    teams->set_look_source(look_of(app));
    teams->set_palette_source(app_palette_source(app));
    // Offline its people are the access world's own; those the App's people hold a photo of show it.
    if (users_of(app)) teams->take_photo_states(users_of(app)->directory);
    tool_panes_of(app)[kTeamsWindowSlot] = std::move(teams);
}

SatelliteContent* satellite_content(App& app, std::size_t slot) {
    return slot < tool_panes_of(app).size() ? dynamic_cast<SatelliteContent*>(tool_panes_of(app)[slot].get()) : nullptr;
}

void step_satellite_windows(App& app) {
    for (std::size_t slot = 1; slot < satellites_of(app).size(); ++slot) {
        auto& record = satellites_of(app)[slot];
        SatelliteContent* content = satellite_content(app, slot);
        // The inspector's window was refused: an event picked in a hub is dropped with a line.
        if (!record && slot == kEventSlot && content && content->take_show_request() && hub_of(app))
            if (const auto& asked = hub_of(app)->shell().inspector_target)
                say_line(app, fmt::format("[hub] inspect event #{} asked; no inspector window this session (refused at boot)",
                                          asked->target.entry));
        if (!record || !content) continue;
        // The contents' own asks are taken for what they carry (the inspector follows the hub's new
        // event in its ask); whether the window shows is the one rule over what the content has open.
        const bool asked = content->take_show_request();
        (void)content->take_hide_request();
        const bool was_shown = record->shown;
        if (slot == kEventSlot) show_inspector_window(app, false);
        else if (slot == kTeamsWindowSlot) show_teams_window(app, false);
        else if (slot == kEditorSlot) sync_satellite(app, slot, false);
        else show_satellite(app, slot - 1);
        if (asked && record->shown) {
            // A shown window that asks again has something new to show (an ask's result landed).
            if (was_shown) record->redraw.emplace_back("show");
            // The OS window is named for the event it shows.
            if (auto* inspector = dynamic_cast<InspectorWindow*>(content); inspector && record->window)
                record->window->set_title(inspector->window_title());
        }
        if (!record->shown) {
            record->redraw.clear();
            continue;
        }
        if (record->window_id == 0) continue;  // its redraws wait for the window
        // A result with data asks the inspector's window for room for its table again, even after
        // the user resized it; the window only ever grows to it.
        if (auto* event = dynamic_cast<InspectorWindow*>(content); event && record->window)
            if (const auto size = event->take_size_request()) {
                grow_window_to(*record->window, (*size)[0], (*size)[1]);
                record->redraw.emplace_back("damage");
            }
    }
}

bool close_satellite_window(App& app, std::size_t slot) {
    SatelliteContent* content = satellite_content(app, slot);
    if (content && !content->close_window()) {
        if (satellites_of(app)[slot]) satellites_of(app)[slot]->redraw.emplace_back("input");
        return false;
    }
    hide_tool_window(app, slot);
    return true;
}

namespace {

}  // namespace

bool drain_asset_editor_asks(App& app) {
    if (!asset_of(app)) return false;
    auto* editor = dynamic_cast<EditorWindow*>(tool_panes_of(app)[kEditorSlot].get());
    std::vector<EditorAsk> asks = asset_of(app)->take_editor_asks();
    if (!editor) {
        if (!asks.empty()) {
            say_line(app, fmt::format("[asset] {} editor ask(s) with no editor window this session; dropped", asks.size()));
            asset_of(app)->clear_under_edit();
        }
        return false;
    }
    const std::string asset = asset_of(app)->handle()->read("asset editor asks")->under_edit.value_or(std::string());
    for (const EditorAsk& ask : asks) editor->apply_ask(ask, asset);
    bool answered = false;
    // Every outcome the editor has waiting lands, in order.
    for (asset_editor::EditorOutcome outcome = editor->take_outcome();
         !std::holds_alternative<asset_editor::NoOutcome>(outcome); outcome = editor->take_outcome()) {
        if (const auto* commit = std::get_if<asset_editor::CommitOutcome>(&outcome)) asset_of(app)->submit_commit(commit->text);
        else asset_of(app)->submit_commit(std::nullopt);
        answered = true;
    }
    // An editor that closed without saying so leaves nothing under edit.
    if (!editor->editor().is_open() && asset_of(app)->handle()->read("asset editor open")->under_edit)
        asset_of(app)->clear_under_edit();
    const bool changed = !asks.empty() || answered;
    // The OS window is named for what it edits, and shows with the focus when it was handed
    // something to open.
    if (auto& record = satellites_of(app)[kEditorSlot]; record && !asks.empty() && record->window)
        record->window->set_title(editor->editor().title());
    // The window shows while the editor is open; handed something to open, it comes forward with
    // the focus (shown first, so that a window only now showing takes it as it appears).
    const bool wanted = editor->editor().is_open();
    sync_tool_window(app, kEditorSlot, wanted, false);
    if (!asks.empty()) sync_tool_window(app, kEditorSlot, wanted, true);
    if (changed && satellites_of(app)[kEditorSlot]) satellites_of(app)[kEditorSlot]->redraw.emplace_back("input");
    return changed;
}

bool open_teams_window(App& app) {
    auto* teams = dynamic_cast<TeamsWindow*>(tool_panes_of(app)[kTeamsWindowSlot].get());
    if (!teams || !satellites_of(app)[kTeamsWindowSlot]) return false;
    teams->open();
    return true;
}

}  // namespace velmar::velmar_client
