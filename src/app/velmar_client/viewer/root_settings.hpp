#pragma once
// The settings pop-over on the root window as the window paints it: the window's card host holds
// the pop-over (opened by the rail's gear, taking the pointer and keys while shown) and lends it
// here, where it paints into the stage's modal overlay, beside the rail and under the top bar.
// The choices go to the App (`apply_settings_choices`), which mirrors what it applied back into
// the rows. Frame thread only.
//
//   popover.show(host.settings());                  // once, with the window's host
//   popover.paint(sink, theme, host_area, fonts);   // nothing while it is hidden or lent none
#include <cassert>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/velmar_client/deck/settings.hpp"
#include "dashboard/dashboard/records/retained.hpp"
#include "paint/ui_paint/painter.hpp"

namespace velmar::ui_shell_gfx {
struct RunnerEvent;
}

namespace velmar::velmar_client {

class RootSettings {
public:
    RootSettings();

    // The pop-over this window paints, its host's; it outlives the viewer's use of it.
    void show(Settings& settings) noexcept { settings_ = &settings; }
    Settings* held() noexcept { return settings_; }
    Settings& settings() {
        assert(settings_ && "the window's host lends its settings pop-over before anything reads it");
        return *settings_;
    }
    bool shown() const noexcept { return settings_ && settings_->shown(); }
    bool moving() const noexcept {
        return settings_ && settings_->frame().progress != settings_->frame().target;
    }
    // Lays the sheet out over `host` and paints it; nothing while it is hidden.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::Rect& host, FontSystem& fonts);
    // An event of the root window while the sheet is shown: none when it is not the sheet's
    // (the sheet is hidden); else whether something shown changed. Modal: nothing passes it.
    std::optional<bool> input(const ui_shell_gfx::RunnerEvent& event, const ui_paint::Rect& host);

private:
    Settings* settings_ = nullptr;
};

class App;
class RootViewer;

// The App's side after the root window's input: what the user chose in the pop-over is applied;
// `show_teams` opens the Teams & people window (false when this session has none).
void serve_root_settings(App& app, RootViewer& viewer, const std::function<bool()>& show_teams = {});
// Opens it through the window's host as the gear does, seeded with the viewer's theme and the
// App's look; false while it or another room of the host is open.
bool open_root_settings(App& app, RootViewer& viewer);

}  // namespace velmar::velmar_client
