#pragma once
// The frame thread reaches the dashboard renderer through one `RenderHandle`: a shared, locked
// `RenderExecutor`, inline (draws inside `publish`) or threaded (posts to "dashboard-render").
//
//   handle.publish(window, std::move(frame));
//   for (RenderEvent& event : handle.take_pending_events()) viewer.apply(event);
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dashboard/dashboard_gfx/exec/event_ledger.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_gfx/exec/render_host.hpp"

namespace velmar::dashboard_gfx {

// The process clock as the renderer reads it, for stamps set beside the renderer's own.
double gfx_clock_now_ms();

class RenderExecutor {
public:
    virtual ~RenderExecutor() = default;
    virtual void add_target(TargetId window, std::shared_ptr<platform::Window> handle) = 0;
    virtual void remove_target(TargetId window) = 0;
    virtual void resize_target(TargetId window, std::uint32_t width, std::uint32_t height) = 0;
    virtual void refresh_target(TargetId window) = 0;
    virtual void set_vsync(bool on) = 0;
    virtual void set_occluded(TargetId window, bool occluded) = 0;
    virtual bool target_blocked(TargetId window) = 0;
    virtual bool target_live(TargetId window, bool request) = 0;
    virtual std::optional<Instant> target_retry_at(TargetId window) = 0;
    virtual void set_frame_period(Duration period) = 0;
    virtual void set_lead_override(std::optional<Duration> lead) = 0;
    virtual std::string adapter_name() = 0;
    virtual std::uint32_t max_texture_side() = 0;
    virtual std::uint32_t sample_count() = 0;
    virtual PixelSize target_size(TargetId window) = 0;
    virtual std::vector<RecordSummary> target_records(TargetId window) = 0;
    virtual std::vector<RecordSummary> target_previews(TargetId /*window*/) { return {}; }
    virtual ExecutorStatus status() = 0;
    virtual void publish(TargetId window, PublishedFrame frame) = 0;
    virtual void post_stage_update(StageUpdate update) = 0;
    virtual std::vector<RenderEvent> take_pending_events() = 0;
    virtual std::shared_ptr<RetainedPool> record_pool() = 0;
    virtual void shutdown() = 0;
    virtual bool is_threaded() = 0;
    virtual std::uint64_t superseded_frames() = 0;
    virtual RecycleCounts recycle_counts() = 0;
    // Whether the window's last drawn frame left work for another; an executor that cannot tell
    // answers false.
    virtual bool work_pending(TargetId) { return false; }
    virtual RenderFigures take_figures() { return {}; }
    // The primary window's newest GPU clock reading since the last take (DASH_PERF=1 only).
    virtual std::optional<GpuReading> take_gpu_reading() { return std::nullopt; }
};

// Cloned to every frame-thread component that drives the renderer; each call locks.
class RenderHandle {
public:
    explicit RenderHandle(std::unique_ptr<RenderExecutor> executor);

    void add_target(TargetId window, std::shared_ptr<platform::Window> handle);
    void remove_target(TargetId window);
    void resize_target(TargetId window, std::uint32_t width, std::uint32_t height);
    void refresh_target(TargetId window);
    void set_vsync(bool on);
    void set_occluded(TargetId window, bool occluded);
    bool target_blocked(TargetId window);
    bool target_live(TargetId window, bool request);
    std::optional<Instant> target_retry_at(TargetId window);
    void set_frame_period(Duration period);
    void set_lead_override(std::optional<Duration> lead);
    std::string adapter_name();
    PixelSize target_size(TargetId window);
    std::vector<RecordSummary> target_records(TargetId window);
    std::vector<RecordSummary> target_previews(TargetId window);
    ExecutorStatus status();
    void publish(TargetId window, PublishedFrame frame);
    void post_stage_update(StageUpdate update);
    std::vector<RenderEvent> take_pending_events();
    std::shared_ptr<RetainedPool> record_pool();
    bool is_threaded();
    std::uint64_t superseded_frames();
    RecycleCounts recycle_counts();
    bool work_pending(TargetId window);
    RenderFigures take_figures();
    std::optional<GpuReading> take_gpu_reading();

private:
    struct Shared {
        std::mutex lock;
        std::unique_ptr<RenderExecutor> executor;
    };
    template <class F>
    decltype(auto) call(F&& f) {
        std::lock_guard guard(shared_->lock);
        return f(*shared_->executor);
    }
    std::shared_ptr<Shared> shared_;
};

// A renderer switch: false when unset, empty, "0", "no", "off" or "false" (trimmed, any case).
bool env_flag(const char* name);

}  // namespace velmar::dashboard_gfx
