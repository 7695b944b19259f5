#pragma once
// The executor chosen with DASH_RENDER_INLINE: it owns the host and draws each published frame
// on the frame thread before `publish` returns; the frame thread's own loop paces frames and
// reads `target_retry_at` to retry a target that could not draw.
#include <memory>
#include <set>
#include <utility>
#include <unordered_map>

#include "dashboard/dashboard_gfx/exec/executor.hpp"
#include "dashboard/dashboard_gfx/exec/frame_summary.hpp"

namespace velmar::dashboard_gfx {

class InlineExecutor final : public RenderExecutor {
public:
    InlineExecutor(std::unique_ptr<RenderHost> host, std::vector<std::pair<TargetId, std::shared_ptr<platform::Window>>> windows);

    // DASH_PERF=1: a "[perf] render" line every 120 frames drawn here.
    void set_summary(bool on);

    void add_target(TargetId window, std::shared_ptr<platform::Window> handle) override;
    void remove_target(TargetId window) override;
    void resize_target(TargetId window, std::uint32_t width, std::uint32_t height) override;
    void refresh_target(TargetId window) override;
    void set_vsync(bool on) override;
    void set_occluded(TargetId window, bool occluded) override;
    bool target_blocked(TargetId window) override;
    bool target_live(TargetId window, bool request) override;
    std::optional<Instant> target_retry_at(TargetId window) override;
    void set_frame_period(Duration period) override;
    void set_lead_override(std::optional<Duration>) override {}
    std::string adapter_name() override;
    std::uint32_t max_texture_side() override;
    std::uint32_t sample_count() override;
    PixelSize target_size(TargetId window) override;
    std::vector<RecordSummary> target_records(TargetId window) override;
    std::vector<RecordSummary> target_previews(TargetId window) override;
    ExecutorStatus status() override;
    void publish(TargetId window, PublishedFrame frame) override;
    void post_stage_update(StageUpdate update) override;
    std::vector<RenderEvent> take_pending_events() override { return take_events(ledger_); }
    std::shared_ptr<RetainedPool> record_pool() override { return frames_.pool; }
    void shutdown() override;
    bool is_threaded() override { return false; }
    std::uint64_t superseded_frames() override { return 0; }
    RecycleCounts recycle_counts() override { return {}; }
    // Whether the window's last drawn frame left work for another (glyphs still on their way).
    bool work_pending(TargetId window) override { return pending_.contains(window); }
    RenderFigures take_figures() override { return host_ ? host_->take_figures() : RenderFigures{}; }
    std::optional<GpuReading> take_gpu_reading() override { return std::exchange(gpu_reading_, std::nullopt); }

private:
    RenderHost& host();  // stops once shut down
    static dashboard::RenderFrameStats frame_stats(const FrameResult& result);

    std::unique_ptr<RenderHost> host_;
    EventLedger ledger_;
    std::set<TargetId> presented_;
    std::set<TargetId> readback_requested_;
    std::set<TargetId> pending_;
    CurrentFrames frames_;
    std::unordered_map<TargetId, std::shared_ptr<platform::Window>, TargetIdHash> windows_;
    std::unique_ptr<FrameSummary> summary_;
    std::optional<GpuReading> gpu_reading_;
};

}  // namespace velmar::dashboard_gfx
