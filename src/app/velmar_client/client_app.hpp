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

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/frame/loop_observer.hpp"
#include "app/velmar_client/shared/font_warmup.hpp"
#include "app/velmar_client/cards/client_input.hpp"
#include "app/velmar_client/dvtab/tab_work.hpp"
#include "app/velmar_client/frame/client_frames.hpp"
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

class App;
struct ServiceSlotStart;
class StageRender;
class DvHost;
class WindowCardHost;
class WindowCardHosts;
class RootViewer;
class Deck;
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
    std::optional<Instant> next_deadline() const override { return frames_->next_wake(); }
    std::vector<ui_shell_gfx::WindowCommand> take_window_commands() override;
    void set_window_flags(WindowId window, bool frame_in_flight, bool may_frame) override;
    void set_modifiers(std::uint32_t modifiers) override;

    std::uint64_t frames() const noexcept { return frames_->serial(); }
    const platform::FontSystem* fonts() const noexcept { return font_system_.get(); }
    const App& app() const noexcept { return *app_; }
    App& app() noexcept { return *app_; }
    RootInput* root_input() noexcept { return root_input_.get(); }
    // What a press at (x, y) in dashboard window `window` (not the root) does to the borderless
    // window: its top bar moves it, as the root's does; anywhere else is the stage's.
    platform::DragEdge window_drag_edge(WindowId window, float x, float y);
    // The tab kinds a dashboard's tabs are rebuilt from: the data views and, with a hub, "hub.v1".
    const tabpane::ComponentRegistry& kinds() const noexcept { return *kinds_; }
    // The card host at work in dashboard window `window` (not the root), once it was used.
    WindowCardHost* window_cards(WindowId window);

private:
    void quit();
    // The root window's handle and id in the App's first window, once both exist.
    void adopt_root_window();
    // The root window may have moved to a monitor of another refresh rate (or the rate changed):
    // the App and the renderer then pace at the new period.
    void follow_monitor_period();
    // The root window's viewer over the dashboards the mock store lets its user read: built,
    // given its shared cell, given the viewer switches, then housed in the root window's state.
    void build_root_viewer();
    void set_up_root_viewer(Deck* deck);
    void apply_root_viewer_switches();
    void house_root_viewer();
    // A cut or a data view's build landed for an opening dashboard window: the window's next
    // frame is asked for at once; false for any other window, whose wakes wait for the frame in
    // flight.
    bool redraw_opening_window(std::uint64_t window);
    // The persistence host on the mock store, restoring the workspace into the root viewer; its
    // first turns run once the root window's state holds the viewer.
    void start_persistence(ServiceSlotStart service);
    void first_persist_turns();
    void persist_turn();
    // What the root window's card host works with, as it stands now.
    CardHosting::Pieces card_pieces();
    // What a golden step plays on, an event reaches and a frame works with, as it stands now.
    GoldenPieces golden_pieces();
    InputPieces input_pieces();
    FramePieces frame_pieces();
    // A viewer made like the root's for a dashboard window of its own (the window factory's).
    std::unique_ptr<RootViewer> make_window_viewer() const;

    ui_shell_gfx::AppStart start_;
    std::shared_ptr<FontWarmup> warmup_;
    std::shared_ptr<ClientObserver> observer_;
    AppHolder app_;
    // Filled at init.
    std::shared_ptr<tabpane::ComponentRegistry> kinds_ = std::make_shared<tabpane::ComponentRegistry>();
    tabpane::NewTabFactory new_tab_;  // the tab strips' "+", from init on
    // Where the dashboards' data-view tabs note their work for the data exchange.
    std::shared_ptr<TabWork> tab_work_ = std::make_shared<TabWork>();
    std::unique_ptr<AppFrame> frame_loop_;  // from init on
    std::shared_ptr<platform::FontSystem> font_system_;
    std::shared_ptr<StageRender> renderer_;  // the viewers hold it too; it goes after the App
    RootViewer* root_viewer_ = nullptr;  // owned by the App's root window
    std::unique_ptr<RootViewer> built_root_viewer_;  // the root viewer until the root window's state holds it
    std::function<std::unique_ptr<DvHost>()> make_root_card_host_;  // the root window's card host, made with its state
    dashboard_view::ViewerSettings viewer_settings_;  // the root viewer's, for the other dashboard windows
    std::unique_ptr<RootBrowser> root_browser_;  // the in-scene dashboard browser, on the mock arm
    std::unique_ptr<RootInput> root_input_;      // the root window's keys, prompt and gallery
    std::unique_ptr<PersistDrive> persist_drive_;  // the persistence host at work, on the mock arm
    CardHosting cards_;  // the root window's card host at work and the other dashboard windows'
    std::unique_ptr<GoldenDriver> golden_;  // a golden run at work, when one was asked for
    std::shared_ptr<platform::Window> root_;
    std::vector<ui_shell_gfx::WindowCommand> commands_;
    Instant epoch_{};
    Modifiers modifiers_ = 0;
    std::unique_ptr<RequestPumpActions> pump_actions_;  // from init on
    bool initialised_ = false;
    bool quitting_ = false;
    std::unique_ptr<ClientInput> input_;    // every window's events, from the start
    std::unique_ptr<ClientFrames> frames_;  // every window's frames and the tick, from the start
    // Other dashboard windows whose system hit test asks this App; let go of before it goes.
    std::vector<std::weak_ptr<platform::Window>> hit_tested_;
};

}  // namespace velmar::velmar_client
