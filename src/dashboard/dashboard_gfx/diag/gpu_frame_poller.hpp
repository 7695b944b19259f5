#pragma once
// gpu.frame: for every submission of a host frame, the time from the submit until the GPU has
// finished the submitted work. Completions are only noticed while someone polls the device, and
// the render loop polls only when it submits again, which would date every completion a frame
// late; so a thread, "dashboard-gpu-poller", polls right after each submission until that
// submission has completed. The render loop starts the poller, the host frame reports each
// submission, and the loop takes the samples once a cycle.
//
//   poller.start(device);                          // loop start
//   const auto number = poller.on_submit(now);      // right after each queue submission
//   for (GpuFrameSample s : poller.take_samples()) ...   // each cycle, oldest first
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmar::dashboard_gfx {

struct GpuFrameSample {
    std::uint64_t submission = 0;
    float gpu_ms = 0.0f;
    bool operator==(const GpuFrameSample&) const = default;
};

// What the poller needs of the GPU: a callback once the work submitted so far has finished, and
// a poll that runs the callbacks that are due. `completion` is called on the thread that polls;
// a device that measures the completion itself passes the GPU time, otherwise nothing and the
// poller counts from the submit instant to the call.
class GpuCompletions {
public:
    using Completion = std::function<void(std::optional<float> gpu_ms)>;
    virtual ~GpuCompletions() = default;
    virtual std::string backend_name() const = 0;  // "Gl", "Noop", ...
    virtual bool noop() const { return false; }
    // Whether `poll` may run on a thread other than the one that submits (false for a device
    // whose context is bound to the render thread: the loop then polls it each cycle itself).
    virtual bool polls_off_thread() const = 0;
    virtual void on_work_done(Completion completion) = 0;
    // Runs the due callbacks without waiting; the error's text ("Timeout", ...) when refused.
    virtual std::optional<std::string> poll() = 0;
};

class GpuFramePoller {
public:
    static constexpr std::size_t kMaxSamples = 64;
    static constexpr std::chrono::milliseconds kGiveUp{500};

    // "Off": nothing is measured (before start, the no-op backend, no thread to be had).
    // "Poller": every submission is measured. A device polled only on its own thread (GL, whose
    // context the render thread holds) runs no thread and still reads "Poller": its completions
    // land at the loop's `poll_here` each cycle, as they do after the thread has gone.
    enum class MeterKind : std::uint8_t { kOff, kPoller };

    GpuFramePoller();
    ~GpuFramePoller();  // lets the thread end at its next wait and joins it
    GpuFramePoller(const GpuFramePoller&) = delete;
    GpuFramePoller& operator=(const GpuFramePoller&) = delete;

    // Once; nothing for the no-op backend. A device that is polled on its own thread only gets
    // no thread: its callbacks run at the loop's `poll_here`.
    void start(std::shared_ptr<GpuCompletions> device);
    std::uint64_t on_submit(std::chrono::steady_clock::time_point submitted);
    // The samples completed since the last call, oldest first.
    std::vector<GpuFrameSample> take_samples();
    // The loop's own poll, each cycle: runs due callbacks on the calling thread.
    void poll_here();

    MeterKind meter_kind() const noexcept { return meter_; }
    const char* meter_name() const noexcept { return meter_ == MeterKind::kPoller ? "Poller" : "Off"; }
    std::uint64_t submissions() const noexcept { return count_; }
    std::uint64_t completed() const noexcept;
    bool threaded() const noexcept;

    struct Shared;  // the channel, samples and completed mark the thread and callbacks share

private:
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<GpuCompletions> device_;
    std::vector<GpuFrameSample> local_;
    std::uint64_t count_ = 0;
    MeterKind meter_ = MeterKind::kOff;
};

}  // namespace velmar::dashboard_gfx
