#pragma once
// The default executor: the host lives on "dashboard-render", where the render loop owns it.
// Operations post to the shared state and wake the loop, or read what the loop last published;
// only `shutdown` waits for the render thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <unordered_map>

#include "dashboard/dashboard_gfx/exec/executor.hpp"

namespace velmar::dashboard_gfx {

// One window's single-slot frame cell: a newer frame replaces an untaken one.
struct FrameMailbox {
    std::mutex lock;
    std::optional<PublishedFrame> pending;
    std::atomic<std::uint64_t> superseded{0};
};

struct RenderCommand {
    enum class Kind : std::uint8_t { kAdd, kRemove, kResize, kVsync, kOccluded, kFramePeriod, kLeadOverride, kShutdown };
    Kind kind = Kind::kShutdown;
    TargetId window;
    PixelSize size;
    bool flag = false;
    std::optional<Duration> duration;
    std::shared_ptr<platform::Window> handle;  // kAdd: the surface is made on the render thread
    std::uint64_t serial = 0;                  // given by `post`, in posting order
};

struct TargetStatus {
    bool blocked = false;
    bool published_blocked = false;
    bool occluded_mark = false;
};

struct RenderShared {
    std::mutex lock;
    std::condition_variable wakeup;
    std::deque<RenderCommand> commands;
    std::deque<StageUpdate> updates;
    EventLedger ledger;
    std::unordered_map<TargetId, std::shared_ptr<FrameMailbox>, TargetIdHash> mailboxes;
    std::unordered_map<TargetId, TargetStatus, TargetIdHash> status;
    // A target's records as last published, with their signature.
    std::unordered_map<TargetId, std::pair<std::uint64_t, std::vector<RecordSummary>>, TargetIdHash> records;
    std::unordered_map<TargetId, std::vector<RecordSummary>, TargetIdHash> previews;
    std::uint32_t frames_posted = 0, updates_posted = 0, wakes = 0, commands_posted = 0;
    bool kick = false;
    bool wake_pending = false;

    // What the loop publishes for the frame thread after each cycle: the commands it has carried
    // out (by serial), the frames it has taken and drawn per window, whether a window's last frame
    // left work for another, and the host's figures and GPU reading since the last take. The
    // frame thread waits on `settled` only for a window it gives up or, in a run that waits for
    // its frames, for the frame it just published.
    std::condition_variable settled;
    std::uint64_t command_serial = 0, commands_run = 0;
    std::unordered_map<TargetId, std::uint64_t, TargetIdHash> frames_done;
    std::unordered_map<TargetId, bool, TargetIdHash> pending_work;
    RenderFigures figures;
    std::optional<GpuReading> gpu_reading;
    bool ended = false;  // the render thread has left its loop

    void wake();  // for background work that has landed for the loop
};

using WakeCallback = std::function<void()>;

class ThreadedExecutor final : public RenderExecutor {
public:
    static std::unique_ptr<ThreadedExecutor> spawn(std::unique_ptr<RenderHost> host,
                                                   std::vector<std::pair<TargetId, std::shared_ptr<platform::Window>>> windows,
                                                   WakeCallback wake, bool summary, bool wait_for_draw = false);
    ~ThreadedExecutor() override;

    void add_target(TargetId window, std::shared_ptr<platform::Window> handle) override;
    void remove_target(TargetId window) override;
    void resize_target(TargetId window, std::uint32_t width, std::uint32_t height) override;
    void refresh_target(TargetId) override {}
    void set_vsync(bool on) override;
    void set_occluded(TargetId window, bool occluded) override;
    bool target_blocked(TargetId window) override;
    bool target_live(TargetId window, bool request) override { return request && !target_blocked(window); }
    std::optional<Instant> target_retry_at(TargetId) override { return std::nullopt; }
    void set_frame_period(Duration period) override;
    void set_lead_override(std::optional<Duration> lead) override;
    std::string adapter_name() override { return adapter_; }
    std::uint32_t max_texture_side() override { return status_.max_texture_side; }
    std::uint32_t sample_count() override { return status_.sample_count; }
    PixelSize target_size(TargetId window) override;
    std::vector<RecordSummary> target_records(TargetId window) override;
    std::vector<RecordSummary> target_previews(TargetId window) override;
    ExecutorStatus status() override { return status_; }
    void publish(TargetId window, PublishedFrame frame) override;
    void post_stage_update(StageUpdate update) override;
    std::vector<RenderEvent> take_pending_events() override;
    std::shared_ptr<RetainedPool> record_pool() override { return pool_; }
    void shutdown() override;
    bool is_threaded() override { return true; }
    std::uint64_t superseded_frames() override;
    RecycleCounts recycle_counts() override { return counts_; }
    bool work_pending(TargetId window) override;
    RenderFigures take_figures() override;
    std::optional<GpuReading> take_gpu_reading() override;

    // Appends a command, folding a resize or a visible-again notice into a pending one of the
    // same window, and wakes the loop.
    void post(RenderCommand command);
    const std::shared_ptr<RenderShared>& shared() const { return shared_; }

private:
    ThreadedExecutor() = default;
    // Blocks until the loop has carried out every command posted so far (or has ended).
    void wait_for_commands();

    std::string adapter_;
    std::shared_ptr<PublishAsks> first_glyphs_;  // the host's, asked at each publish until it closes
    std::shared_ptr<RenderShared> shared_ = std::make_shared<RenderShared>();
    std::unordered_map<TargetId, std::shared_ptr<platform::Window>, TargetIdHash> windows_;
    std::unordered_map<TargetId, PixelSize, TargetIdHash> last_sent_;
    std::shared_ptr<RetainedPool> pool_ = std::make_shared<RetainedPool>();
    RecycleCounts counts_;
    ExecutorStatus status_;
    // A golden run's publish returns only once its frame is drawn, so what the run reads back and
    // settles on is that frame's, whatever the two threads' timing.
    bool wait_for_draw_ = false;
    std::thread thread_;  // last: joined before the rest goes
};

}  // namespace velmar::dashboard_gfx
