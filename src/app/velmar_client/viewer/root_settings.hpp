#pragma once
// The settings pop-over on the root window: the rail's gear opens it over the stage and the deck,
// it takes the pointer and keys while shown, and it paints into the stage's modal overlay. The
// choices go to the App (`apply_settings_choices`), which mirrors what it applied back into the
// rows. Frame thread only.
//
//   settings.begin_edit(theme, size, font, reduced);
//   settings.tick(dt);  settings.paint(sink, theme, host, fonts);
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

    Settings& settings() noexcept { return settings_; }
    bool shown() const noexcept { return settings_.shown(); }
    // True while it fades in or out.
    bool tick(float dt);
    bool moving() const noexcept { return settings_.frame().progress != settings_.frame().target; }
    // Lays the sheet out over `host` and paints it; nothing while it is hidden.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const ui_paint::Rect& host, FontSystem& fonts);
    // An event of the root window while the sheet is shown: none when it is not the sheet's
    // (the sheet is hidden); else whether something shown changed. Modal: nothing passes it.
    std::optional<bool> input(const ui_shell_gfx::RunnerEvent& event, const ui_paint::Rect& host);

private:
    Settings settings_;
};

class App;
class RootViewer;

// The App's side after the root window's input: the rail's gear opens the pop-over seeded with
// the viewer's theme and the App's look, and what the user chose is applied; `show_teams` opens
// the Teams & people window (false when this session has none).
void serve_root_settings(App& app, RootViewer& viewer, const std::function<bool()>& show_teams = {});
// Opens it as the gear would; false while it is open already.
bool open_root_settings(App& app, RootViewer& viewer);

}  // namespace velmar::velmar_client
