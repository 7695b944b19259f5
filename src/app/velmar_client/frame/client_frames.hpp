#pragma once
// The client's frames as the window shell asks for them: the tick (the golden step, the gallery's
// and the Studio's lines, the frame loop's redraws and every window's own), the root window's
// frame over the ring with the layers painted over it, a dashboard window's own, a tool window's
// sheet sent only when it changed, the renderer's notices and each root frame's tail with its
// timing record. It numbers the frames it hands to the renderer. Frame thread only.
//
//   ClientFrames frames(app, cards, input, [this] { return frame_pieces(); });
//   answer = frames.frame(window, width, height, scale, dt);   // the shell's frame callback
//   frames.tail(window, mode);                                 // after the window's frame
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/velmar_client/frame/frame_tail.hpp"
#include "app/velmar_client/frame/studio_shown_line.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::platform {
class FontSystem;
class Window;
}  // namespace velmar::platform

namespace velmar::velmar_client {

class App;
class AppFrame;
class CardHosting;
class ClientInput;
class ClientObserver;
class GoldenDriver;
class PersistDrive;
class RootBrowser;
class RootInput;
class RootViewer;
class StageRender;
struct GoldenPieces;
struct HudFacts;
struct NoticeEffects;

// Linear-light background of the dark look, until the theme arrives with the widget kit.
struct ClearColour {
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 1.0;
};
ClearColour background_clear();

// The client's pieces a frame works with, as they stand at the call; absent ones are null.
struct FramePieces {
    StageRender* renderer = nullptr;
    RootViewer* viewer = nullptr;
    RootBrowser* browser = nullptr;
    PersistDrive* drive = nullptr;
    RootInput* input = nullptr;
    platform::Window* root = nullptr;
    platform::FontSystem* fonts = nullptr;
    GoldenDriver* golden = nullptr;
    AppFrame* loop = nullptr;
    ClientObserver* observer = nullptr;
};

class ClientFrames {
public:
    using Instant = ui_shell_gfx::Instant;
    using WindowId = ui_shell_gfx::WindowId;

    ClientFrames(App& app, CardHosting& cards, ClientInput& input, std::function<FramePieces()> pieces,
                 std::function<GoldenPieces()> golden_pieces);
    ~ClientFrames();

    // The windows to draw, with why; sets the next deadline.
    std::vector<std::pair<WindowId, std::string>> tick(Instant now, bool animation_requested);
    std::optional<Instant> next_wake() const noexcept { return next_wake_; }
    ui_shell_gfx::FrameAnswer frame(WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt);
    ui_shell_gfx::NoticeAnswer on_render_notice(WindowId window, const ui_shell_gfx::RenderNotice& notice);
    // A window's frame is done: a dashboard window's record settles and the HUD takes its
    // timing; a tool window's presentation is checked.
    void tail(WindowId window, std::uint8_t mode);
    // The window whose frame is being built, from its frame to its tail.
    std::optional<WindowId> framing() const noexcept { return framing_; }
    // The browser's search and the root prompts blink on the frame loop's clock.
    void install_caret_hosts();

    std::uint64_t serial() const noexcept { return serial_; }
    // Frames that reached the screen with a changed picture (those sent unchanged do not count).
    std::uint64_t activity() const noexcept { return serial_ - repeats_; }
    float root_scale() const noexcept { return root_scale_; }
    // The last root frame asked for another.
    bool root_owed() const noexcept { return root_owed_; }

private:
    // Adds a reason to the list of the window with this id; a window the App does not hold gets it
    // straight in `redraws`.
    void ask_window_redraw(std::uint64_t window, const char* reason, std::vector<std::pair<WindowId, std::string>>& redraws);
    // A dashboard window other than the root: its own viewer's frame.
    ui_shell_gfx::FrameAnswer dashboard_frame(const FramePieces& p, WindowId window, RootViewer& viewer,
                                              std::uint32_t width, std::uint32_t height, float scale, float dt);
    // A tool window's frame: its new sheet, or nothing when it did not change.
    ui_shell_gfx::FrameAnswer tool_frame(const FramePieces& p, WindowId window, std::uint32_t width,
                                         std::uint32_t height, float scale, float dt);
    // The renderer took the deck's snapshot (a deck-frame notice's value): the deck's switch goes on.
    void deck_frame(std::uint64_t value);
    // The held notices of dashboard window `window` merged and handed to its viewer; the newest
    // frame time among them.
    std::optional<float> absorb_held_notices(WindowId window, RootViewer& viewer);
    // What a notice does to a dashboard window (`index` in the App's windows) or a tool window
    // (`slot` of its satellites).
    void apply_dashboard_notice(const NoticeEffects& effects, const ui_shell_gfx::RenderNotice& notice,
                                WindowId window, std::size_t index);
    void apply_satellite_notice(const NoticeEffects& effects, const ui_shell_gfx::RenderNotice& notice, std::size_t slot);
    void dashboard_tail(const FramePieces& p, WindowId window, std::size_t index, std::uint8_t mode);
    void satellite_tail(std::size_t slot, std::uint8_t mode);
    // The avatar photos of every dashboard window, which all draw from the renderer's one image
    // table, after dashboard window `window` recorded: one the people let go of since the last
    // pass shows the initials again, and those any chrome or renderer asked for reach the renderer
    // now and show at the next frame; every other dashboard window is asked for that frame. True
    // when any photo moved.
    bool pass_avatar_photos(const FramePieces& p, WindowId window);
    // Hands the renderer the photos the Hub page painted that it does not hold yet.
    bool deliver_hub_photos(const FramePieces& p);
    // Hands the renderer each asked photo the App's people hold, telling `delivered`; true when any was.
    bool hand_asked_photos(const FramePieces& p, const std::vector<std::pair<std::uint64_t, std::uint32_t>>& asks,
                           const std::function<void(std::uint64_t, std::uint32_t)>& delivered);
    // The photos "Teams & people" asked for in its frame of `window`; the window draws again when any came.
    void deliver_teams_photos(const FramePieces& p, WindowId window);
    // DASH_HUD: what the root window's HUD strip says this frame.
    HudFacts root_hud_facts(const FramePieces& p);
    // Counts a root frame handed to the renderer; with the "[ui]" lines on, says the count at
    // most every 250 ms ("[ui] frames drawn=N"), from which a run reads the frame rate.
    void note_root_frame();

    App& app_;
    CardHosting& cards_;
    ClientInput& input_;
    std::function<FramePieces()> pieces_;
    std::function<GoldenPieces()> golden_pieces_;
    std::optional<Instant> next_wake_;
    std::set<std::pair<std::uint64_t, std::uint32_t>> photos_handed_;  // to the renderer (hash, side)
    std::optional<Instant> last_frame_end_;
    std::uint64_t root_frames_ = 0;
    std::optional<Instant> root_frames_logged_;
    float last_prepare_ms_ = 0.0f;
    std::string adapter_line_;  // the renderer's, asked once for the HUD
    float frame_between_ms_ = 0.0f;
    std::uint64_t sheet_identity_ = 0;        // the tool windows' published frames
    // Each dashboard window's frame record, opened when its frame is built, taken by its tail.
    std::map<WindowId, FrameRecord> records_;
    std::optional<WindowId> framing_;
    std::optional<float> root_drawn_ms_;  // the newest frame time the render thread reported
    // Notices that came between a window's frames (the render thread's reports), taken by that
    // window's next frame.
    std::vector<ui_shell_gfx::RenderNotice> held_notices_;
    float root_scale_ = 1.0f;
    std::uint64_t serial_ = 0;
    // Frames sent while a window kept drawing, their scene unchanged (no activity for a golden run).
    std::uint64_t repeats_ = 0;
    bool first_presented_ = false;
    bool root_owed_ = false;        // the last root frame asked for another
    bool preview_pending_ = false;  // at the last tick: the browser's preview waited for its record
    StudioShownLog studio_shown_;   // the Studio's last "[ui]" line, logged again only when it changes
    float browser_dialog_shown_ = 0.0f;  // how far the persistence question had faded in at the last tick
};

}  // namespace velmar::velmar_client
