/*
 * Records how long submissions took to finish and the highest number known to be done. on_submit
 * numbers the work and registers a callback, which stores the sample and raises the completed
 * mark. The device is polled either by a thread that receives the numbers over a locked channel,
 * or by the caller through poll_here when the device cannot be polled off its thread. Thread and
 * callbacks co-own the shared state, so a callback that runs after the poller is gone still has
 * somewhere to write.
 */
#include "dashboard/dashboard_gfx/diag/gpu_frame_poller.hpp"
#include "dashboard/dashboard_gfx/diag/terminal_line.hpp"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/thread_name.hpp"

namespace velmar::dashboard_gfx {

// The channel of submission numbers, the bounded sample list and the completed mark, shared by
// the poller, its thread and the completion callbacks.
struct GpuFramePoller::Shared {
    std::mutex samples_lock;
    std::vector<GpuFrameSample> samples;
    std::atomic<std::uint64_t> completed{0};

    std::mutex channel_lock;
    std::condition_variable channel_ready;
    std::deque<std::uint64_t> channel;
    bool sender_gone = false;    // the poller let go: the thread ends at its next wait
    bool receiver_gone = false;  // the thread ended
    std::thread thread;

    void add_sample(GpuFrameSample sample) {
        std::lock_guard guard(samples_lock);
        // The oldest samples go first, until kMaxSamples - 1 are left, so the push ends at the cap
        // at most.
        if (samples.size() >= kMaxSamples) samples.erase(samples.begin(), samples.end() - (kMaxSamples - 1));
        samples.push_back(sample);
    }
    void raise_completed(std::uint64_t number) {
        // A failed exchange reloads seen, so the mark only rises: callbacks for 9 and then 7 leave
        // it at 9.
        std::uint64_t seen = completed.load();
        while (number > seen && !completed.compare_exchange_weak(seen, number)) {
        }
    }
};

namespace {

// The poller thread: one target at a time, numbers that arrive meanwhile merged into it.
void run_poller(std::shared_ptr<GpuFramePoller::Shared> shared, std::shared_ptr<GpuCompletions> device);

}  // namespace

GpuFramePoller::GpuFramePoller() : shared_(std::make_shared<Shared>()) {}

GpuFramePoller::~GpuFramePoller() {
    {
        // Set under the lock so the thread cannot miss it between testing its condition and going
        // to sleep. The join must follow, since destroying a joinable std::thread ends the
        // program.
        std::lock_guard guard(shared_->channel_lock);
        shared_->sender_gone = true;
    }
    shared_->channel_ready.notify_all();
    if (shared_->thread.joinable()) shared_->thread.join();
}

std::uint64_t GpuFramePoller::completed() const noexcept { return shared_->completed.load(); }

// Stays true after the thread function has returned, until the join; on_submit learns of an ended
// thread from receiver_gone.
bool GpuFramePoller::threaded() const noexcept { return shared_->thread.joinable(); }

void GpuFramePoller::start(std::shared_ptr<GpuCompletions> device) {
    if (meter_ == MeterKind::kPoller || !device || device->noop()) return;
    if (!device->polls_off_thread()) {
        device_ = std::move(device);
        meter_ = MeterKind::kPoller;
        return;
    }
    try {
        // The thread gets its own copies of both pointers, so device can still be moved below. If
        // the spawn fails, meter_ is unchanged and on_submit only counts.
        shared_->thread = std::thread(run_poller, shared_, device);
    } catch (const std::system_error& error) {
        terminal_line(fmt::format("[gpuframe] the poller thread could not be spawned ({}); gpu.frame reads nothing",
                  error.what()));
        return;
    }
    device_ = std::move(device);
    meter_ = MeterKind::kPoller;
}

std::uint64_t GpuFramePoller::on_submit(std::chrono::steady_clock::time_point submitted) {
    const std::uint64_t number = ++count_;
    if (meter_ != MeterKind::kPoller || !device_) return number;
    device_->on_work_done([shared = shared_, number, submitted](std::optional<float> measured) {
        // Stands in when the device gives no time of its own; it runs up to this callback, so it
        // includes any delay in polling.
        const float elapsed =
            std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - submitted).count();
        // The sample goes in before the mark rises, so whoever sees this number completed cannot
        // be ahead of its sample.
        shared->add_sample({number, measured.value_or(elapsed)});
        shared->raise_completed(number);
    });
    if (!shared_->thread.joinable()) return number;
    bool gone = false;
    {
        std::lock_guard guard(shared_->channel_lock);
        if (shared_->receiver_gone) {
            // Setting sender_gone makes the message print once; later submits find it set and push
            // nothing.
            gone = !shared_->sender_gone;
            shared_->sender_gone = true;
        } else if (!shared_->sender_gone) {
            shared_->channel.push_back(number);
        }
    }
    if (gone)
        terminal_line("[gpuframe] the poller is gone; gpu.frame reads at the loop's own submits from here");
    shared_->channel_ready.notify_one();
    return number;
}

std::vector<GpuFrameSample> GpuFramePoller::take_samples() {
    local_.clear();
    {
        std::lock_guard guard(shared_->samples_lock);
        // The swap keeps the lock short and hands the emptied buffer back for new samples; the
        // caller's copy is made outside the lock.
        local_.swap(shared_->samples);
    }
    return local_;
}

void GpuFramePoller::poll_here() {
    // A refusal is dropped here; only the thread reports one.
    if (device_) (void)device_->poll();
}

namespace {

void run_poller(std::shared_ptr<GpuFramePoller::Shared> shared, std::shared_ptr<GpuCompletions> device) {
    set_current_thread_name("dashboard-gpu-poller");
    // Called with the channel locked.
    auto finish = [&] {
        shared->receiver_gone = true;
        shared->channel.clear();
    };
    for (;;) {
        std::uint64_t target = 0;
        {
            std::unique_lock guard(shared->channel_lock);
            shared->channel_ready.wait(guard, [&] { return !shared->channel.empty() || shared->sender_gone; });
            // Leaving wins over numbers still queued. finish runs before the guard lets go.
            if (shared->sender_gone) return finish();
            target = shared->channel.front();
            shared->channel.pop_front();
        }
        const auto began = std::chrono::steady_clock::now();
        for (;;) {
            {
                std::lock_guard guard(shared->channel_lock);
                if (shared->sender_gone) return finish();
                // While waiting on 5, arrivals 6 and 8 raise the target to 8, so one wait covers
                // all three. The give-up time still counts from the first target.
                for (std::uint64_t number : shared->channel) target = std::max(target, number);
                shared->channel.clear();
            }
            if (shared->completed.load() >= target) break;
            if (std::optional<std::string> refused = device->poll()) {
                terminal_line(fmt::format("[gpuframe] the device refused a poll ({}); gpu.frame reads at the loop's own "
                          "submits from here",
                          *refused));
                std::lock_guard guard(shared->channel_lock);
                return finish();
            }
            if (shared->completed.load() >= target) break;
            // Giving up only sends the thread back to wait for the next number; a late callback
            // still counts whenever it runs.
            if (std::chrono::steady_clock::now() - began > GpuFramePoller::kGiveUp) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

}  // namespace

}  // namespace velmar::dashboard_gfx
