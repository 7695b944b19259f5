#pragma once
// The client's application as the window shell drives it: it holds the App, runs its
// initialisation on the first resume, owns the dashboard renderer (the root's render executor)
// and the root viewer, draws the root window's ring of dashboards and every other window's
// background, plays a golden run when one is asked for, and ends the loop when the root window is
// closed.
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/frame/loop_observer.hpp"
#include "app/velmar_client/shared/font_warmup.hpp"
#include "app/velmar_client/frame/frame_tail.hpp"
#include "app/velmar_client/frame/studio_shown_line.hpp"
#include "app/velmar_client/windows/deck_update.hpp"
#include "app/velmar_client/windows/dialog_home.hpp"
#include "app/velmar_client/windows/tab_rename.hpp"
#include "dashboard/dashboard_view/viewer/viewer_settings.hpp"
#include "base/clock.hpp"
#include "platform/fonts.hpp"
#include "shell/ui_shell_gfx/gpu.hpp"
#include "shell/ui_shell_gfx/perf_hud.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "shell/ui_shell_gfx/wrapper.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"
#include "ui/tabpane/registry.hpp"

namespace velmar::velmar_client {

using ui_shell_gfx::Instant;
using ui_shell_gfx::WindowId;

// Linear-light background of the dark look, until the theme arrives with the widget kit.
struct ClearColour {
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 1.0;
};
ClearColour background_clear();

class StageRender;
class DvHost;
class CardRoomPainter;
class WindowCardHost;
class WindowCardHosts;
class RootViewer;
class RootBrowser;
class RootInput;
class PersistDrive;
class AppFrame;
class GoldenDriver;
struct GoldenPieces;
struct InputServices;
struct RequestPumpActions;

class ClientApp final : public ui_shell_gfx::ShellApp {
public:
    ClientApp(ui_shell_gfx::AppStart start, std::shared_ptr<FontWarmup> fonts, std::shared_ptr<ClientObserver> observer);
    ~ClientApp() override;

    ui_shell_gfx::RunnerSeed init(ui_shell_gfx::InitContext context) override;
    bool initialised() const override { return initialised_; }
    std::vector<std::pair<WindowId, std::string>> tick(Instant now, bool animation_requested) override;
    void input(WindowId window, const ui_shell_gfx::RunnerEvent& event) override;
    ui_shell_gfx::FrameAnswer frame(WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override;
    ui_shell_gfx::NoticeAnswer frame_main(WindowId window, const ui_shell_gfx::RenderNotice& notice) override;
    void frame_tail(WindowId window, std::uint8_t mode) override;
    ui_shell_gfx::WakeAnswer user_event(ui_shell_gfx::UserWake wake, std::uint64_t value) override;
    void pump() override;
    void close_window(WindowId window) override;
    void windows(std::uint64_t number, std::shared_ptr<platform::Window> window) override;
    std::optional<Instant> next_deadline() const override { return next_wake_; }
    std::vector<ui_shell_gfx::WindowCommand> take_window_commands() override;
    void set_window_flags(WindowId window, bool frame_in_flight, bool may_frame) override;
    void set_modifiers(std::uint32_t modifiers) override {
        modifiers_ = modifiers;
        if (app_->root_driver) app_->root_driver->modifiers = modifiers;  // the input flags read it there
    }

    std::uint64_t frames() const noexcept { return serial_; }
    const platform::FontSystem* fonts() const noexcept { return font_system_.get(); }
    const App& app() const noexcept { return *app_; }
    App& app() noexcept { return *app_; }
    RootInput* root_input() noexcept { return root_input_.get(); }
    // What a press at (x, y) in dashboard window `window` (not the root) does to the borderless
    // window: its top bar moves it, as the root's does; anywhere else is the stage's.
    platform::DragEdge window_drag_edge(WindowId window, float x, float y);
    // The tab kinds a dashboard's tabs are rebuilt from: the data views and, with a hub, "hub.v1".
    const tabpane::KindRegistry& kinds() const noexcept { return *kinds_; }
    // The card host at work in dashboard window `window` (not the root), once it was used.
    WindowCardHost* window_cards(WindowId window);

private:
    void quit();
    // The root window's handle and id in the App's first window, once both exist.
    void adopt_root_window();
    // The root window's text fields the frame loop blinks: the browser's search and the prompts.
    void install_caret_hosts();
    // The root window's viewer over the dashboards the mock store lets its user read.
    void open_root_viewer();
    // The persistence host on the mock store, restoring the workspace into the root viewer.
    void start_persistence();
    void persist_turn();
    // What the root window's card host works with, as it stands now.
    CardHosting::Pieces card_pieces();
    // What a golden step plays on, as it stands now.
    GoldenPieces golden_pieces();
    // The browser's own window while it shows; the window a persistence question stands in.
    std::optional<std::uint64_t> browser_window() const;
    std::uint64_t dialog_window();
    // The browser shows over the ring rather than in a window of its own.
    bool browser_in_scene() const;
    // DASH_HUD: what the root window's HUD strip says this frame.
    HudFacts root_hud_facts();
    // The renderer took the deck's snapshot (a deck-frame notice's value): the deck's switch goes on.
    void deck_frame(std::uint64_t value);
    void absorb_held_deck_frames(WindowId window);
    // A dashboard window other than the root: its own viewer's frame.
    // Hands the renderer the photos the Hub page painted that it does not hold yet.
    bool deliver_hub_photos();
    ui_shell_gfx::FrameAnswer frame_dashboard_window(WindowId window, RootViewer& viewer, std::uint32_t width,
                                                     std::uint32_t height, float scale, float dt);
    // An event of a dashboard window other than the root: its docked dashboard's views first,
    // then its stage.
    void dashboard_window_input(std::size_t index, const ui_shell_gfx::RunnerEvent& event);
    // A viewer made like the root's for a dashboard window of its own (the window factory's).
    std::unique_ptr<RootViewer> make_window_viewer() const;
    // A satellite window's frame: its new sheet, or nothing when it did not change.
    ui_shell_gfx::FrameAnswer frame_satellite(WindowId window, std::uint32_t width, std::uint32_t height, float scale,
                                              float dt);
    // The requests a dashboard window's event or frame left behind (a no-op for tool windows).
    void serve_dashboard_requests(WindowId window, bool after_input);

    ui_shell_gfx::AppStart start_;
    std::shared_ptr<FontWarmup> warmup_;
    std::shared_ptr<ClientObserver> observer_;
    std::unique_ptr<App> app_;
    std::shared_ptr<tabpane::KindRegistry> kinds_ = std::make_shared<tabpane::KindRegistry>();  // filled at init
    tabpane::NewTabFactory new_tab_;  // the tab strips' "+", from init on
    std::unique_ptr<AppFrame> frame_loop_;  // from init on
    std::set<std::pair<std::uint64_t, std::uint32_t>> hub_photos_;  // handed to the renderer (hash, side)
    std::optional<Instant> last_frame_end_;
    float last_prepare_ms_ = 0.0f;
    std::string adapter_line_;  // the renderer's, asked once for the HUD
    float frame_between_ms_ = 0.0f;
    std::shared_ptr<platform::FontSystem> font_system_;
    std::unique_ptr<StageRender> renderer_;
    RootViewer* root_viewer_ = nullptr;  // owned by the App's root window
    dashboard_view::ViewerSettings viewer_settings_;  // the root viewer's, for the other dashboard windows
    std::unique_ptr<RootBrowser> root_browser_;  // the in-scene dashboard browser, on the mock arm
    std::unique_ptr<RootInput> root_input_;      // the root window's keys, prompt and gallery
    TabRenames tab_renames_;                     // a tab's rename asked in the root window's prompt
    std::uint64_t sheet_identity_ = 0;           // the satellite windows' published frames
    std::unique_ptr<PersistDrive> persist_drive_;  // the persistence host at work, on the mock arm
    CardHosting cards_;  // the root window's card host at work and the other dashboard windows'
    std::unique_ptr<GoldenDriver> golden_;  // a golden run at work, when one was asked for
    std::optional<FrameRecord> root_record_;  // the root frame being built, until its tail
    // The root window's notices that came between its frames (the render thread's reports),
    // taken by the root's next frame tail.
    std::vector<ui_shell_gfx::RenderNotice> held_notices_;
    float root_scale_ = 1.0f;
    std::shared_ptr<platform::Window> root_;
    std::vector<ui_shell_gfx::WindowCommand> commands_;
    std::optional<Instant> next_wake_;
    Instant epoch_{};
    std::uint64_t serial_ = 0;
    // Frames sent while a window kept drawing, their scene unchanged (no activity for a golden run).
    std::uint64_t repeats_ = 0;
    std::uint32_t modifiers_ = 0;
    std::unique_ptr<InputServices> input_services_;  // built at the first event
    std::unique_ptr<RequestPumpActions> pump_actions_;  // from init on
    bool initialised_ = false;
    bool first_presented_ = false;
    bool quitting_ = false;
    bool root_owed_ = false;        // the last root frame asked for another
    bool preview_pending_ = false;  // at the last tick: the browser's preview waited for its record
    StudioShownLog studio_shown_;   // the Studio's last "[ui]" line, logged again only when it changes
    DialogHome dialog_home_;               // the window a persistence question stands in
    float browser_dialog_shown_ = 0.0f;    // how far that question had faded in at the last tick
    std::vector<std::uint64_t> closed_elsewhere_;  // closed by the host, in other dashboard windows
    // Other dashboard windows whose system hit test asks this App; let go of before it goes.
    std::vector<std::weak_ptr<platform::Window>> hit_tested_;
};

}  // namespace velmar::velmar_client
