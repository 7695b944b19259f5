#pragma once
// A golden run at work: the plan's steps played on the running client, the settle samples taken
// from its pieces, the picture read back from the window the scene names and written out, and the
// program ended when the picture is written or a step cannot be played.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/velmar_client/golden/golden_run.hpp"
#include "base/clock.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::platform {
class FontSystem;
class Window;
}  // namespace velmar::platform

namespace velmar::velmar_client {

class App;
class RootViewer;
class PersistDrive;
class RootBrowser;
class RootInput;
class StageRender;
struct InputServices;

// The pieces of the client a step plays on, as they stand at the call; absent ones are null.
struct GoldenPieces {
    RootViewer* root_viewer = nullptr;
    PersistDrive* persist_drive = nullptr;
    RootBrowser* root_browser = nullptr;
    RootInput* root_input = nullptr;
    InputServices* input_services = nullptr;
    StageRender* renderer = nullptr;
    platform::Window* root = nullptr;
    platform::FontSystem* fonts = nullptr;
    float root_scale = 1.0f;
    // Frames that reached the screen with a changed picture (those sent unchanged do not count).
    std::uint64_t activity = 0;
    // An event into the root window with the given modifiers held, as a user types and clicks.
    std::function<void(const ui_shell_gfx::RunnerEvent&, std::uint32_t modifiers)> send;
    // The close flow: the program ends once the picture is written.
    std::function<void()> quit;
};

class GoldenDriver {
public:
    // `run` is the one plan, shared with the root driver (init gives it the root's frame period).
    GoldenDriver(App& app, std::shared_ptr<GoldenRun> run);

    GoldenRun& run() noexcept { return *run_; }
    const GoldenRun& run() const noexcept { return *run_; }
    const std::shared_ptr<GoldenRun>& plan() const noexcept { return run_; }
    // A golden run's calendar stands still; deadlines keep the real steady clock.
    Clock& clock() noexcept { return *clock_; }

    // The run's tick: a settle sample in, an action out; ends the program when it is done.
    void tick(ui_shell_gfx::Instant now, const GoldenPieces& pieces);
    // The step a root frame plays before it is built.
    void frame_step(const GoldenPieces& pieces);
    // The next frame of `window` is to be read back.
    bool capture() const noexcept { return capture_; }
    // "browser-win": the picture comes from the browser's own window.
    bool browser_window() const noexcept { return run_->scene == GoldenScene::kBrowserWin; }
    // The picture comes from a window other than the root ("browser-win", "pop-out", "teams").
    bool elsewhere() const noexcept {
        return browser_window() || run_->scene == GoldenScene::kPopOut || run_->scene == GoldenScene::kTeams;
    }
    // "pop-out": the dashboard window pictured, 0 until it came; "teams": the teams window.
    ui_shell_gfx::WindowId window() const noexcept { return window_; }
    // A window came: the popped-out dashboard's, when one was asked for and none came yet.
    void window_came();
    // Reads the frame of `window` back and writes the picture.
    void readback(ui_shell_gfx::WindowId window, const GoldenPieces& pieces);

    // One "[golden] FAILED" line and the end of the program.
    [[noreturn]] static void fail(const std::string& text);

private:
    // Performs one action of the plan on the App and its root viewer.
    void golden_apply(const GoldenStep& step, const GoldenPieces& pieces);
    // Answers the persistence question on screen with the step's keys or click.
    void answer(const GoldenStep& step, const GoldenPieces& pieces);
    void latch(const GoldenPieces& pieces);
    void open_pane_menu(const GoldenStep& step, const GoldenPieces& pieces);
    // "teams": true while its window is still coming, listing or fetching the picked person's photo.
    bool teams_pending();

    App& app_;
    std::shared_ptr<GoldenRun> run_;  // never empty
    std::unique_ptr<Clock> clock_;
    bool capture_ = false;     // the next frame is read back
    bool popped_ = false;      // "pop-out" asked for its window
    bool menu_asked_ = false;  // "pop-out": its window's workspace menu was asked for
    bool teams_ = false;       // "teams" opened its window
    bool person_picked_ = false;
    bool closing_ = false;
    ui_shell_gfx::WindowId window_ = 0;
};

}  // namespace velmar::velmar_client
