#pragma once
// The pane over a workspace on the offline database, with the Data section's part played by the
// rig: it applies the pane's actions, pumps the workspace and keeps what the host would handle.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agentdata/agentdata/mock_seed.hpp"
#include "agentdata/data_seam/mock_backend.hpp"
#include "agentdata/sql_pane/actions.hpp"
#include "agentdata/sql_pane/csv_export.hpp"
#include "agentdata/sql_pane/pane.hpp"
#include "base/clock.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::sql_pane::testing_rig {

struct PaneRig {
    static constexpr float kWidth = 900.0f, kHeight = 560.0f;

    ManualClock clock;
    data_seam::MockBackend backend{agentdata::mock::seed(), clock};
    sql_workspace::SqlWorkspace workspace;
    SqlPane pane{ui_paint::testing_fonts::fonts()};
    ui_paint::Theme theme = ui_paint::Theme::light();
    std::vector<std::string> clipboard;
    std::optional<std::filesystem::path> export_folder;  // where ExportCsv writes; none: not handled
    std::vector<std::filesystem::path> exported;
    std::size_t retired = 0;  // pages and views handed back to be dropped off the frame thread

    // Pumps until the backend and the preparations are quiet, then runs one pane frame.
    void settle() {
        for (int round = 0; round < 8; ++round) {
            workspace.pump(backend, 0);
            workspace.prepare_pending();
        }
        frame();
    }
    // One frame, the table's motion run to its end first (a second of ticks).
    void frame() {
        pane.sync(workspace);
        retired += pane.take_retired().size() + workspace.take_retired().size();
        pane.layout({0.0f, 0.0f, kWidth, kHeight});
        pane.build(theme, 1.0f);
        // As the host does after the build; what they change shows at the next frame.
        if (std::vector<SqlPaneAction> queued = pane.take_actions(); !queued.empty()) {
            for (SqlPaneAction& action : queued) apply_to_workspace(workspace, action);
            for (int round = 0; round < 8; ++round) {
                workspace.pump(backend, 0);
                workspace.prepare_pending();
            }
            pane.sync(workspace);
        }
        for (int tick = 0; tick < 60 && pane.advance(1.0f / 60.0f); ++tick) {
        }
        pane.build(theme, 1.0f);
    }
    void apply(std::vector<SqlPaneAction> actions) {
        for (SqlPaneAction& action : actions) {
            if (apply_to_workspace(workspace, action)) continue;
            if (auto* copy = std::get_if<action::CopyText>(&action)) clipboard.push_back(copy->text);
            if (auto* csv = std::get_if<action::ExportCsv>(&action); csv && export_folder) {
                auto written = write_csv_export(csv->result->page, *export_folder);
                if (written) exported.push_back(written->path);
            }
        }
        settle();
    }
    // A click in the middle of a rectangle.
    void click(const Rect& rect) { click_at(rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f); }
    void click_at(float x, float y, PressMods mods = {}) {
        pane.pointer_move(x, y);
        if (auto pressed = pane.pointer_press(x, y, time_ms_ += 1000, mods))  // never a double click
            apply({std::move(*pressed)});
        apply(pane.pointer_release(x, y));
    }
    // Closes the tab shown at `index` as a person does: a click focuses it, the pointer rests on
    // its header until the close mark shows, and a click on the mark closes it.
    void close_tab(std::size_t index) {
        click(pane.tab_chips()[index].rect);
        rest_on(pane.tab_chips()[index].close);
        click(pane.tab_chips()[index].close);
    }
    // The pointer stays over the middle of `rect` for half a second of frames.
    void rest_on(const Rect& rect) {
        pane.pointer_move(rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f);
        for (int tick = 0; tick < 30; ++tick) pane.advance(1.0f / 60.0f);
    }
    void type(std::string_view text) { apply(pane.text_input(text)); }
    void press(Key key, bool ctrl = false, bool shift = false) { apply(pane.key({key, ctrl, shift})); }
    const sql_workspace::TabRun& current_run() const { return *workspace.tab_run(*workspace.current_tab()); }

private:
    std::uint64_t time_ms_ = 1000;
};

}  // namespace velmar::sql_pane::testing_rig
