#include "app/velmar_client/satellite/satellite_windows.hpp"

#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/satellite/view_editor_window.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/windows/input_dispatch.hpp"

namespace velmar::velmar_client {

void install_satellite_contents(App& app, std::shared_ptr<ui_paint::FontSystem> fonts,
                                std::shared_ptr<const ui_paint::IconSource> icons) {
    if (!fonts || !icons) return;
    if (app.hub) app.tool_panes[kEventSlot] = std::make_unique<EventWindow>(*app.hub, fonts, icons);
    app.tool_panes[kEditorSlot] = std::make_unique<ViewEditorWindow>(fonts, icons);
    app.tool_panes[kTeamsWindowSlot] = std::make_unique<TeamsWindow>(std::move(fonts), std::move(icons));
}

SatelliteContent* satellite_content(App& app, std::size_t slot) {
    return slot < app.tool_panes.size() ? dynamic_cast<SatelliteContent*>(app.tool_panes[slot].get()) : nullptr;
}

std::vector<std::pair<std::uint64_t, std::string>> step_satellite_windows(App& app) {
    std::vector<std::pair<std::uint64_t, std::string>> redraws;
    for (std::size_t slot = 1; slot < app.satellites.size(); ++slot) {
        auto& record = app.satellites[slot];
        SatelliteContent* content = satellite_content(app, slot);
        if (!record || !content) continue;
        if (content->take_show_request() && !record->shown) show_tool_window(app, slot);
        if (content->take_hide_request()) hide_tool_window(app, slot);
        if (!record->shown) {
            record->redraw.clear();
            continue;
        }
        for (std::string& reason : record->redraw) redraws.emplace_back(record->window_id, std::move(reason));
        record->redraw.clear();
    }
    return redraws;
}

bool close_satellite_window(App& app, std::size_t slot) {
    SatelliteContent* content = satellite_content(app, slot);
    if (content && !content->close_window()) {
        if (app.satellites[slot]) app.satellites[slot]->redraw.emplace_back("input");
        return false;
    }
    hide_tool_window(app, slot);
    return true;
}

bool open_teams_window(App& app) {
    auto* teams = dynamic_cast<TeamsWindow*>(app.tool_panes[kTeamsWindowSlot].get());
    if (!teams || !app.satellites[kTeamsWindowSlot]) return false;
    teams->open();
    return true;
}

}  // namespace velmar::velmar_client
