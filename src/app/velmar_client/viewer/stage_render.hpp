#pragma once
// The root's render executor as the window shell drives it: the dashboard renderer over the
// OpenGL host, one target per window, drawn on the "dashboard-render" thread (or inline on the
// frame thread under DASH_RENDER_INLINE). A stage frame carries the viewer's published frame; any
// other frame draws the window's background. Threaded, notices come back when the render thread
// wakes the frame thread; inline, and in a golden run (whose publish waits for its frame to be
// drawn), right after each publish. Called on the frame thread only.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dashboard/dashboard/scene/perf_ledger.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_gfx/exec/render_host.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::platform {
class FontSystem;
class Window;
}  // namespace velmar::platform
namespace velmar::dashboard_gfx {
class RenderHandle;
struct ImageBlob;
}
namespace velmar::dashboard_view {
struct RenderReport;
class Stage;
}

namespace velmar::velmar_client {

// A dashboard window's frame for the runner to publish.
struct StageFrame final : ui_shell_gfx::RenderFrame {
    dashboard_gfx::PublishedFrame frame;
    std::uint64_t serial = 0;
};

struct StageRenderOptions {
    bool vsync = true;
    std::optional<std::uint32_t> texture_limit;  // DASH_TEX_MAX
    bool legacy_fill = false;                    // DASH_FILL=legacy
    std::uint64_t rebuild_cap = 3;               // DASH_REBUILD_CAP
    std::uint64_t lod_k = 8, lod_glass = 3;
    float lod_ms = 6.0f;
    std::array<bool, 7> ab_skips{};              // DASH_AB, in the renderer's order
    std::uint32_t background = 0xff181a1f;       // ARGB of a window without a stage
    std::function<void()> wake;                  // wakes the frame thread for the render thread's notices
    bool wait_for_draw = false;                  // a golden run: each publish returns once drawn
};

// What a paint-records notice carries: the renderer's account of one drawn frame of the window
// (its panel and preview rasters, the images it missed, whether it has more to draw).
struct StagePaintRecords final : ui_shell_gfx::NoticeRecords {
    dashboard::PerfFrameRecord frame;
};

class StageRender final : public ui_shell_gfx::RenderHandle {
public:
    // Boots the device on the root window; the error names the failed step.
    static std::expected<std::unique_ptr<StageRender>, std::string> boot(std::shared_ptr<platform::Window> root,
                                                                         const platform::FontSystem* fonts,
                                                                         const StageRenderOptions& options);
    ~StageRender() override;

    void add_window(std::shared_ptr<platform::Window> window);
    void remove_window(ui_shell_gfx::WindowId window);
    // The next presented frame of the window is read back; take it after that publish.
    void request_readback(ui_shell_gfx::WindowId window);
    // Rows top first, width x height x 4 bytes in the channel order `bgra` names; empty pixels
    // when the executor read back nothing.
    struct Readback {
        std::string pixels;
        bool bgra = false;
    };
    std::optional<Readback> take_readback(ui_shell_gfx::WindowId window);
    std::shared_ptr<dashboard_gfx::RetainedPool> record_pool();
    std::string adapter_name();
    std::uint32_t max_texture_side();
    std::vector<dashboard_gfx::RecordSummary> target_records(ui_shell_gfx::WindowId window);
    // The window's render target refreshed, then its size in pixels; (1, 1) without a target.
    dashboard_gfx::PixelSize target_size(ui_shell_gfx::WindowId window);
    // Whether the window's last frame left something to draw again (glyphs still rasterising).
    bool work_pending(ui_shell_gfx::WindowId window) const;
    float last_draw_ms() const noexcept { return last_draw_ms_; }
    // The renderer's figures since the last take, for the viewer's periodic "direct" line.
    dashboard::RenderFigures take_figures();
    // The root window's newest GPU clock reading (DASH_PERF=1), for the frame report.
    std::optional<dashboard_gfx::GpuReading> take_gpu_reading();
    // An image the stage's frames draw by `id` (an avatar's hash), at the image's own side.
    void add_image(std::uint64_t id, std::shared_ptr<const dashboard_gfx::ImageBlob> image);
    // Every target's swap interval: on waits for the display, off presents at once.
    void set_vsync(bool on);
    // The period the renderer paces its frames at: the root monitor's refresh period.
    void set_frame_period(std::chrono::nanoseconds period);
    // The deck wants the Dashboard's picture: the main window's next stage frame is kept as its
    // snapshot, reported back as a deck-frame notice carrying the snapshot's size.
    void request_deck_snapshot();
    // The font choice changed: every target draws its text from the new faces from the next frame.
    void apply_fonts();

    // A run that waits for each frame's draw answers like the inline executor.
    bool is_threaded() const override { return threaded_ && !options_.wait_for_draw; }
    void mark_target(ui_shell_gfx::WindowId window, ui_shell_gfx::TargetState state) override;
    bool target_flag(ui_shell_gfx::WindowId window, bool animating) override;
    void resize_target(ui_shell_gfx::WindowId window, std::uint32_t width, std::uint32_t height) override;
    // Inline, when a target could not draw: the instant its frame is tried again (the runner folds
    // it into its wake). Threaded, the render thread retries on its own and this is empty.
    std::optional<ui_shell_gfx::Instant> target_frame_time(ui_shell_gfx::WindowId window) override;
    std::vector<ui_shell_gfx::RenderNotice> take_notices() override;
    void publish(ui_shell_gfx::WindowId window, std::unique_ptr<ui_shell_gfx::RenderFrame> frame) override;

private:
    StageRender(std::unique_ptr<dashboard_gfx::RenderHandle> handle, StageRenderOptions options);
    // Turns the renderer's events into the runner's notices and keeps the read-backs.
    void collect_events(std::optional<ui_shell_gfx::WindowId> published, std::uint64_t serial);

    std::unique_ptr<dashboard_gfx::RenderHandle> handle_;
    StageRenderOptions options_;
    std::map<ui_shell_gfx::WindowId, bool> parked_;
    std::map<ui_shell_gfx::WindowId, std::string> readbacks_;
    std::map<ui_shell_gfx::WindowId, bool> pending_;
    std::vector<ui_shell_gfx::RenderNotice> notices_;
    bool threaded_ = false;
    // Threaded: the runner's serial of each published frame, by the frame's identity, until the
    // frame's report (or a later one's) comes back.
    std::map<ui_shell_gfx::WindowId, std::map<std::uint64_t, std::uint64_t>> serials_;
    std::uint64_t background_identity_ = 0;
    std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    float last_draw_ms_ = 0.0f;
};

// The viewer's render report of the rastered panels among `records` and of the browser's
// `previews` (keyed by dashboard id); false when it has nothing to say.
bool raster_report(const std::vector<dashboard_gfx::RecordSummary>& records,
                   const std::vector<dashboard_gfx::RecordSummary>& previews, dashboard_view::RenderReport& out);
// The whole report of one drawn frame: its residency lists, the images it missed and whether the
// renderer asks for another frame; false when it has nothing to say.
bool render_report(const dashboard::PerfFrameRecord& frame, dashboard_view::RenderReport& out);

}  // namespace velmar::velmar_client
