/*
 * Forwards the frame thread's calls to the executor, one at a time. Every forwarding method wraps
 * its executor call in a lambda and hands it to call, which holds the shared mutex until the
 * lambda returns. Copies of a handle share that mutex and executor, so they exclude one another
 * too. A sequence of calls is not atomic: another thread may get in between target_blocked and
 * publish.
 */
#include "dashboard/dashboard_gfx/exec/executor.hpp"

#include <algorithm>
#include <cctype>

#include "base/env.hpp"
#include "base/unicode.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"

namespace velmar::dashboard_gfx {

double gfx_clock_now_ms() { return dashboard::clock_now_ms(); }

// Takes over the executor, which must not be null because call dereferences it without a check. It
// lives until the last copy of the handle is gone.
RenderHandle::RenderHandle(std::unique_ptr<RenderExecutor> executor) : shared_(std::make_shared<Shared>()) {
    shared_->executor = std::move(executor);
}

// clang-format off
void RenderHandle::add_target(TargetId w, std::shared_ptr<platform::Window> h) { call([&](RenderExecutor& e) { e.add_target(w, std::move(h)); }); }
// The mutex is not recursive, so an executor must not call back into a handle that shares it from
// within one of these calls.
void RenderHandle::remove_target(TargetId w) { call([&](RenderExecutor& e) { e.remove_target(w); }); }
void RenderHandle::resize_target(TargetId w, std::uint32_t width, std::uint32_t height) { call([&](RenderExecutor& e) { e.resize_target(w, width, height); }); }
void RenderHandle::refresh_target(TargetId w) { call([&](RenderExecutor& e) { e.refresh_target(w); }); }
void RenderHandle::set_vsync(bool on) { call([&](RenderExecutor& e) { e.set_vsync(on); }); }
void RenderHandle::set_occluded(TargetId w, bool occluded) { call([&](RenderExecutor& e) { e.set_occluded(w, occluded); }); }
// The lambda returns by value, so the answer is a copy taken under the lock and may be out of date
// by the time the caller acts on it.
bool RenderHandle::target_blocked(TargetId w) { return call([&](RenderExecutor& e) { return e.target_blocked(w); }); }
bool RenderHandle::target_live(TargetId w, bool request) { return call([&](RenderExecutor& e) { return e.target_live(w, request); }); }
std::optional<Instant> RenderHandle::target_retry_at(TargetId w) { return call([&](RenderExecutor& e) { return e.target_retry_at(w); }); }
void RenderHandle::set_frame_period(Duration period) { call([&](RenderExecutor& e) { e.set_frame_period(period); }); }
void RenderHandle::set_lead_override(std::optional<Duration> lead) { call([&](RenderExecutor& e) { e.set_lead_override(lead); }); }
std::string RenderHandle::adapter_name() { return call([&](RenderExecutor& e) { return e.adapter_name(); }); }
PixelSize RenderHandle::target_size(TargetId w) { return call([&](RenderExecutor& e) { return e.target_size(w); }); }
std::vector<RecordSummary> RenderHandle::target_records(TargetId w) { return call([&](RenderExecutor& e) { return e.target_records(w); }); }
std::vector<RecordSummary> RenderHandle::target_previews(TargetId w) { return call([&](RenderExecutor& e) { return e.target_previews(w); }); }
ExecutorStatus RenderHandle::status() { return call([&](RenderExecutor& e) { return e.status(); }); }
// Capturing by reference and moving the frame out works because call runs the lambda exactly once,
// before it returns. An inline executor draws inside this call, so other threads using the handle
// wait until the drawing is done.
void RenderHandle::publish(TargetId w, PublishedFrame frame) { call([&](RenderExecutor& e) { e.publish(w, std::move(frame)); }); }
void RenderHandle::post_stage_update(StageUpdate update) { call([&](RenderExecutor& e) { e.post_stage_update(update); }); }
std::vector<RenderEvent> RenderHandle::take_pending_events() { return call([&](RenderExecutor& e) { return e.take_pending_events(); }); }
// Only the pointer is fetched under the lock; whatever the caller then does with the pool happens
// outside it.
std::shared_ptr<RetainedPool> RenderHandle::record_pool() { return call([&](RenderExecutor& e) { return e.record_pool(); }); }
bool RenderHandle::is_threaded() { return call([&](RenderExecutor& e) { return e.is_threaded(); }); }
std::uint64_t RenderHandle::superseded_frames() { return call([&](RenderExecutor& e) { return e.superseded_frames(); }); }
RecycleCounts RenderHandle::recycle_counts() { return call([&](RenderExecutor& e) { return e.recycle_counts(); }); }
bool RenderHandle::work_pending(TargetId window) { return call([&](RenderExecutor& e) { return e.work_pending(window); }); }
RenderFigures RenderHandle::take_figures() { return call([](RenderExecutor& e) { return e.take_figures(); }); }
std::optional<GpuReading> RenderHandle::take_gpu_reading() { return call([](RenderExecutor& e) { return e.take_gpu_reading(); }); }
// clang-format on

bool env_flag(const char* name) {
    auto value = env::get(name);
    if (!value) return false;
    const std::string text = unicode::ascii_lower(unicode::trim_ascii(*value));
    // Any text not listed here switches the flag on: " Off " becomes "off" and gives false, blanks
    // alone trim to empty and give false, while "1" and "disabled" both give true.
    return !(text.empty() || text == "0" || text == "no" || text == "off" || text == "false");
}

}  // namespace velmar::dashboard_gfx
