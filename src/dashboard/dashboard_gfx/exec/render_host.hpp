#pragma once
// The GPU side of the dashboard renderer: one render target per dashboard window and the host
// frame that draws a published frame into it and presents. Only the thread that owns the host
// (the frame thread inline, "dashboard-render" threaded) calls it; `bind_thread` hands it the GPU
// context first. The executors and the render loop see only this interface, so they run against
// a fake host in tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard/records/render_figures.hpp"
#include "dashboard/dashboard_gfx/exec/render_types.hpp"
#include "dashboard/dashboard_gfx/diag/gpu_clock.hpp"
#include "dashboard/dashboard_gfx/diag/gpu_frame_poller.hpp"

namespace velmar::platform {
class Window;
}

namespace velmar::dashboard_gfx {

// What the target last drew of a panel, for the viewer's hit tests and previews, and the extent it
// was drawn at: its size in pixels and density, and whether it came from a picture, from a texture
// that holds no picture yet (the glass), or straight from the record (neither).
struct RecordSummary {
    std::uint64_t panel_id = 0;
    std::uint64_t generation = 0;
    std::uint32_t width = 0, height = 0;
    float density = 0.0f;
    bool glass = false;
    bool picture = false;
    bool retarget_pending = false;
    // A rastered panel's: the size its next raster fills (the pending texture's, else the
    // texture's) and what its last raster took on the render thread, in ms.
    std::uint32_t next_width = 0, next_height = 0;
    float raster_ms = 0.0f;
    bool operator==(const RecordSummary&) const = default;
};

// An acquire of the next drawable: the call's own cost (a cost of 1 ms or more means it waited
// for a display refresh) and the process clock when it returned.
struct AcquireSample {
    float cost_ms = 0.0f;
    double clock_ms = 0.0;
};

// What one host frame answers.
using dashboard::RenderFigures;

struct FrameResult {
    bool presented = false;
    bool pending_work = false;  // presented, but something still has to be drawn again
    bool deferred_work = false;
    // encode_ms: the frame's drawing, up to its last stretch; present_ms: that stretch, the golden
    // read-back (when one was asked for) and the present.
    float encode_ms = 0.0f, present_ms = 0.0f;
    // The time the frame waited for its drawable. A GL swap acquires nothing ahead of the frame,
    // so the GL host reports 0; the loop takes it off the frame's CPU cost.
    float acquire_ms = 0.0f;
    RecycleCounts recycled;
    // The primary window's GPU clock (DASH_PERF=1): a reading a frame or two old, and its
    // cumulative counters.
    std::optional<GpuReading> gpu;
    std::uint32_t gpu_frames_skipped = 0, gpu_invalid_readings = 0, gpu_overlong_passes = 0;
    std::optional<std::uint64_t> submission;  // the frame's submission number
    std::optional<std::pair<Instant, Instant>> present_span;
    // The scene channel that ran in the frame at its scene time, by its index ("spin" 0 ...);
    // none for a still scene and for sheets.
    std::optional<std::uint8_t> live_channel;
    // The root target's deck snapshot, when this frame took one (the stage asked), and its size.
    std::optional<PixelSize> deck_snapshot;
    // What the target holds after the frame: its panel rasters and the previews it showed, and
    // the images (id, pixel side) its draws looked for and did not find.
    std::vector<RecordSummary> panels, previews;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> image_misses;
    // The ids of all current previews when the frame rastered one of them; empty otherwise.
    std::vector<std::uint64_t> preview_ids;
};

// A signature of a record list, FNV-1a over each entry's panel id, size, density and (pending
// resize, picture) byte, then the fields only this renderer reports; the empty list gives
// 0xaf63bc4c8601b62c. The render loop republishes a target's list only when it moves.
std::uint64_t records_signature(std::span<const RecordSummary> records);

// Notes in the result which channel of the frame's scene runs at the frame's scene time.
void note_live_channel(FrameResult& result, const PublishedFrame& frame, double pose_ms);

struct StagePrepared {
    bool direct_draw_on = false;
    bool slot_live = false;
};

class RenderHost;

// What the frame thread asks of the host as it publishes a frame (the glyphs of a window's
// first frame); false once the host wants no more asks.
class PublishAsks {
public:
    virtual ~PublishAsks() = default;
    virtual bool ask(const PublishedFrame& frame) = 0;
};

// The preparation a frame's kind asks for: a frame with a scene is a stage frame, drawn directly
// when its raster mode is off; any other is drawn as a sheet.
void prepare_frame(RenderHost& host, TargetId window, PixelSize size, const PublishedFrame& frame);

class RenderHost {
public:
    virtual ~RenderHost() = default;

    // Makes the GPU context usable on the calling thread; the previous owner must have let go.
    virtual void bind_thread() = 0;
    virtual void release_thread() = 0;
    // Runs one piece of the work put off until the drawing thread has nothing to draw (a
    // window's targets made after its first frames); false when none is left.
    virtual bool idle_work() { return false; }

    virtual std::string adapter_name() const = 0;
    virtual std::uint32_t max_texture_side() const = 0;
    virtual bool gpu_clock_present() const = 0;
    // gpu.frame: the host's poller, which the render loop starts and drains (null: none), and
    // the device it polls.
    virtual GpuFramePoller* frame_poller() { return nullptr; }
    virtual std::shared_ptr<GpuCompletions> gpu_completions() { return nullptr; }
    virtual std::string backend_name() const { return "Noop"; }
    // The pacing trace's spans this device cannot time apart (they stay blank), space-separated.
    virtual std::string untimed_spans() const { return {}; }
    // Called from any thread when background work (glyphs rasterised off the GPU thread) has
    // landed for the host's next frame.
    virtual void set_ladder_waker(std::function<void()> /*waker*/) {}
    // Where the frame thread asks, as it publishes, for the glyphs of a window's first frame
    // (null: the host rasters them as it encodes).
    virtual std::shared_ptr<PublishAsks> first_glyphs() { return nullptr; }
    // The figures since the last call; taking them clears them.
    virtual RenderFigures take_figures() { return {}; }
    virtual std::vector<TargetId> targets() const = 0;  // boot order first

    // Stops with "target <id> already exists" for a window the host holds.
    virtual void add_target(TargetId window, std::shared_ptr<platform::Window> handle) = 0;
    virtual void remove_target(TargetId window) = 0;  // nothing for an unknown window
    virtual bool has_target(TargetId window) const = 0;
    // Zero sides count as 1; true when the size changed.
    virtual bool resize_target(TargetId window, PixelSize size) = 0;
    // The resize for callers that only need the target at the size.
    void ensure_size(TargetId window, PixelSize size) { resize_target(window, size); }
    virtual std::optional<PixelSize> target_size(TargetId window) const = 0;
    virtual std::vector<RecordSummary> target_records(TargetId window) const = 0;
    // The signature of `target_records` (0 for an unknown window).
    virtual std::uint64_t records_signature(TargetId window) const {
        return has_target(window) ? dashboard_gfx::records_signature(target_records(window)) : 0;
    }
    // The browser previews the target's last frame showed, keyed by dashboard id (none: no preview).
    virtual std::vector<RecordSummary> target_previews(TargetId /*window*/) const { return {}; }

    // Phase-held presentation: after each present the host takes the next drawable at once and
    // holds it for the target's next frame. Nothing without the phase flag.
    virtual void set_phase(bool /*on*/) {}
    virtual std::optional<AcquireSample> acquire_next(TargetId /*window*/) { return std::nullopt; }

    virtual bool vsync() const = 0;
    virtual void set_vsync(bool on) = 0;
    virtual void set_frame_period(Duration period) = 0;

    // Stops with "no target <id> on this host" for an unknown window.
    virtual AcquireState acquire_state(TargetId window) const = 0;
    virtual void set_acquire_state(TargetId window, AcquireState state) = 0;

    // Asks for the next presented frame's pixels; `take_readback` hands them over once.
    virtual void request_readback(TargetId window) = 0;
    virtual std::optional<std::string> take_readback(TargetId window) = 0;

    // Stage messages (images, deck snapshots); the generation moves when images change.
    virtual void apply_stage_update(const StageUpdate& update) = 0;
    virtual std::uint64_t image_generation() const = 0;

    // Readies the target at `size` (sides of 0 count as 1) for the next `frame`: a sheet keeps
    // the stage's fill; a stage frame asks for the direct draw and the fill it names, and the
    // answer says whether the direct draw is on and its slot live. `prepare_frame` picks one.
    virtual void prepare_sheet(TargetId window, PixelSize size) { ensure_size(window, size); }
    virtual StagePrepared prepare_stage(TargetId window, PixelSize size, bool /*direct_wanted*/, bool /*legacy_wanted*/) {
        ensure_size(window, size);
        return {};
    }

    // Draws the frame into the window's target and presents. Nothing when the target cannot be
    // drawn now (occluded, or an acquire failed: the target is then RetryAt one period ahead).
    virtual std::optional<FrameResult> frame(TargetId window, const PublishedFrame& frame, double now_ms) = 0;
};

// Stops the program: the window has no target on this host.
[[noreturn]] void no_target(TargetId window);

}  // namespace velmar::dashboard_gfx

namespace velmar::dashboard_gfx {
// The window's drawable size in pixels, each side at least 1 (a minimised window reads 0 x 0).
PixelSize client_size(const platform::Window& window);
}  // namespace velmar::dashboard_gfx
