/*
 * Puts the host's settings pop-over on the root window: paints it, feeds it events, opens it and
 * hands its choices to the App. Until `show` lends the pop-over, painting and input do nothing.
 * While it is shown, `input` answers with a value for every event, so `RootViewer::handle_input`
 * stops there and the deck never gets the event.
 */
#include "app/velmar_client/viewer/root_settings.hpp"

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

RootSettings::RootSettings() = default;

void RootSettings::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::Rect& host,
                         FontSystem& fonts) {
    if (!shown()) return;
    settings_->draw(host, fonts);
    settings_->paint(sink, theme, host);
}

std::optional<bool> RootSettings::input(const ui_shell_gfx::RunnerEvent& event, const ui_paint::Rect& host) {
    using ui_shell_gfx::RunnerKind;
    if (!shown()) return std::nullopt;
    const ui_paint::Point at{event.x, event.y};
    bool changed = false;
    switch (event.kind) {
    case RunnerKind::kPointerMoved: changed = settings_->hover(at, host); break;
    case RunnerKind::kPressed:
        // Another button gives false, not nullopt: the press is swallowed with nothing changed
        // instead of reaching the stage.
        if (event.button != 0) return false;
        settings_->press(at, host);
        changed = true;
        break;
    case RunnerKind::kReleased:
        settings_->release(at);
        changed = true;
        break;
    case RunnerKind::kKey:
        if (event.flag) changed = settings_->key(event.text);
        break;
    default: break;
    }
    return changed;
}

bool open_root_settings(App& app, RootViewer& viewer) {
    if (windows_of(app).empty() || !windows_of(app).front().hosted || viewer.settings_popover().shown()) return false;
    const LookCell* held = app_look(app);
    const LookCell look = held ? *held : LookCell{};
    windows_of(app).front().hosted->open_settings(viewer.theme(), look.ui_size, look.font, look.reduced_motion);
    // Read back rather than assumed, since the host does not open it while another of its rooms is
    // open.
    return viewer.settings_popover().shown();
}

void serve_root_settings(App& app, RootViewer& viewer, const std::function<bool()>& show_teams) {
    // `shown()` is true only with a pop-over lent, which keeps the assert in `settings()`
    // satisfied.
    if (viewer.settings_popover().shown())
        apply_settings_choices(app, viewer.settings_popover().settings(), show_teams);
}

}  // namespace velmar::velmar_client
