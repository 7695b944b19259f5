/*
 * Draws frames synchronously on the calling thread: publish prepares a frame, has the host draw it
 * and queues what happened as events in ledger_ for the caller to collect. The frame last
 * published for a target stays in frames_, so the next one can be compared with it. Readback
 * requests and first-presentation marks live in per-target sets that publish reads and updates,
 * while the acquire state stays in the host. Drawing and target calls reach the host through
 * host(), which panics once shutdown has released it.
 */
#include "dashboard/dashboard_gfx/exec/inline_executor.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "dashboard/dashboard_gfx/diag/terminal_line.hpp"
#include "base/panic.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "platform/window.hpp"

namespace velmar::dashboard_gfx {

InlineExecutor::InlineExecutor(std::unique_ptr<RenderHost> host,
                               std::vector<std::pair<TargetId, std::shared_ptr<platform::Window>>> windows)
    : host_(std::move(host)) {
    // Only the handles are recorded here; nothing is added to the host. A target listed twice
    // keeps its last handle.
    for (auto& [window, handle] : windows) windows_[window] = std::move(handle);
}

void InlineExecutor::set_summary(bool on) {
    if (!on) {
        summary_.reset();
        return;
    }
    // An existing summary is kept, so switching on twice does not lose the frames already
    // gathered.
    if (!summary_)
        summary_ = std::make_unique<FrameSummary>(host().gpu_clock_present(), false, dashboard::clock_is_fixed());
}

// The phase record of one frame drawn here: what it cost and what it recycled. There is no
// render thread, so no wake reason, late marks or phase misses to report.
dashboard::RenderFrameStats InlineExecutor::frame_stats(const FrameResult& result) {
    dashboard::RenderFrameStats stats;
    stats.frames = 1;
    stats.presented = result.presented ? 1 : 0;
    stats.encode_ms = result.encode_ms;
    stats.present_ms = result.present_ms;
    stats.acquire_ms = result.acquire_ms;
    // The 64-bit counts are held at the 32-bit maximum: 5,000,000,000 is reported as
    // 4,294,967,295, where a plain cast would wrap to 705,032,704.
    stats.bodies_returned = static_cast<std::uint32_t>(std::min<std::uint64_t>(result.recycled.returned, UINT32_MAX));
    stats.bodies_dropped = static_cast<std::uint32_t>(std::min<std::uint64_t>(result.recycled.dropped, UINT32_MAX));
    if (result.live_channel && *result.live_channel < stats.live_channels.size()) stats.live_channels[*result.live_channel] = 1;
    return stats;
}

RenderHost& InlineExecutor::host() {
    if (!host_) panic("the inline executor is shut down");
    return *host_;
}

void InlineExecutor::add_target(TargetId window, std::shared_ptr<platform::Window> handle) {
    host().add_target(window, handle);
    windows_[window] = std::move(handle);
}

void InlineExecutor::remove_target(TargetId window) {
    host().remove_target(window);
    windows_.erase(window);
    presented_.erase(window);
    readback_requested_.erase(window);
    replace_frame(frames_, window, std::nullopt);
}

void InlineExecutor::resize_target(TargetId window, std::uint32_t width, std::uint32_t height) {
    host().resize_target(window, {width, height});
}

void InlineExecutor::refresh_target(TargetId window) {
    auto entry = windows_.find(window);
    // An unknown target or a null handle is ignored here, as there is no window to read a size
    // from.
    if (entry == windows_.end() || !entry->second) return;
    host().ensure_size(window, client_size(*entry->second));
}

void InlineExecutor::set_vsync(bool on) { host().set_vsync(on); }

// Occlusion is kept as the host's Withdrawn state. Uncovering acts only on a withdrawn target and
// makes it due for a retry at once; a Settled target, or one already waiting on a RetryAt, keeps
// its state, so a repeated "not occluded" does not shorten a pending wait.
void InlineExecutor::set_occluded(TargetId window, bool occluded) {
    RenderHost& h = host();
    const AcquireState state = h.acquire_state(window);
    if (occluded) {
        h.set_acquire_state(window, Withdrawn{});
    } else if (std::holds_alternative<Withdrawn>(state)) {
        h.set_acquire_state(window, RetryAt{std::chrono::steady_clock::now()});
    }
}

bool InlineExecutor::target_blocked(TargetId window) {
    // A RetryAt target counts as blocked even after its instant has passed; only a return to
    // Settled clears it.
    return !std::holds_alternative<Settled>(host().acquire_state(window));
}

bool InlineExecutor::target_live(TargetId window, bool request) {
    return request && !std::holds_alternative<Withdrawn>(host().acquire_state(window));
}

std::optional<Instant> InlineExecutor::target_retry_at(TargetId window) {
    const AcquireState state = host().acquire_state(window);
    if (const auto* retry = std::get_if<RetryAt>(&state)) return retry->at;
    return std::nullopt;
}

void InlineExecutor::set_frame_period(Duration period) { host().set_frame_period(period); }
std::string InlineExecutor::adapter_name() { return host().adapter_name(); }
std::uint32_t InlineExecutor::max_texture_side() { return host().max_texture_side(); }
std::uint32_t InlineExecutor::sample_count() {
    // Called just for its panic after shutdown; the count is fixed and has to agree with the 4 in
    // status().
    host();
    return 4;
}

PixelSize InlineExecutor::target_size(TargetId window) { return host().target_size(window).value_or(PixelSize{}); }

std::vector<RecordSummary> InlineExecutor::target_records(TargetId window) { return host().target_records(window); }
std::vector<RecordSummary> InlineExecutor::target_previews(TargetId window) { return host().target_previews(window); }

ExecutorStatus InlineExecutor::status() {
    RenderHost& h = host();
    return {4, h.max_texture_side(), true, h.gpu_clock_present()};
}

void InlineExecutor::publish(TargetId window, PublishedFrame frame) {
    RenderHost& h = host();
    // Copied now because the frame is moved into frames_ before the report that needs its identity
    // is built.
    const std::uint64_t identity = frame.identity;
    const bool first_report = !presented_.contains(window);
    const bool readback = readback_requested_.contains(window);
    if (!h.has_target(window)) no_target(window);
    prepare_frame(h, window, frame.size, frame);
    const AcquireState before = h.acquire_state(window);
    auto current = frames_.frames.find(window);
    // Has to be worked out before replace_frame below, after which the stored identity would be
    // this frame's own.
    const bool changed = current == frames_.frames.end() || current->second.identity != identity;

    const double pose_ms = dashboard::clock_now_ms();
    std::optional<FrameResult> result = h.frame(window, frame, pose_ms);
    if (result) note_live_channel(*result, frame, pose_ms);
    if (result && result->gpu) gpu_reading_ = result->gpu;  // only the primary window is timed
    if (summary_ && result) {
        // Only the host's first target feeds the summary; frames of several windows mixed together
        // would make the intervals between them meaningless.
        const std::vector<TargetId> order = h.targets();
        if (!order.empty() && order.front() == window)
            if (auto line = frame_summary_feed(*summary_, *result, std::chrono::steady_clock::now(), {})) terminal_line(*line);
    }

    const AcquireState after = h.acquire_state(window);
    std::optional<bool> state_event;
    // A withdrawn target is reported once per new frame, not on each redraw of the same one.
    // Otherwise only leaving Settled is reported: Settled to RetryAt gives false, Settled to
    // Withdrawn gives true, and RetryAt to RetryAt gives no event.
    if (changed && std::holds_alternative<Withdrawn>(after)) {
        state_event = true;
    } else if (std::holds_alternative<Settled>(before) && !std::holds_alternative<Settled>(after)) {
        state_event = std::holds_alternative<Withdrawn>(after);
    }
    const bool presented = result && result->presented;
    // Without a result nothing was learned about outstanding work, so the earlier mark stays.
    if (result && result->pending_work) pending_.insert(window);
    else if (result) pending_.erase(window);
    std::optional<std::string> pixels;
    if (readback && presented) pixels = h.take_readback(window);

    const double end_ms = dashboard::clock_now_ms();
    const RecycleCounts counts = replace_frame(frames_, window, std::move(frame));
    std::vector<RenderEvent> events;
    if (result) {
        // The counts exist only once the old frame has been replaced, and frame_stats reads them
        // from the result, so they are filled in before it runs.
        result->recycled = counts;
        if (presented) events.push_back(frame_report(window, pose_ms, end_ms, identity, first_report));
        if (readback) events.push_back(readback_event(window, pixels.value_or(std::string{})));
        for (RenderEvent& carried : frame_result_events(*result, window, frame_stats(*result)))
            events.push_back(std::move(carried));
    }
    if (state_event) events.push_back(surface_state_event(window, *state_event));
    ledger_.extend(std::move(events));
    if (presented) presented_.insert(window);
    // A request outlives a publish that gave no result and is answered by a later one. Any result
    // uses it up, even an unpresented one, whose event then carries no pixels.
    if (result) readback_requested_.erase(window);
}

void InlineExecutor::post_stage_update(StageUpdate update) {
    // Updates other than readbacks go straight to the host. A readback is only noted here and
    // answered by the next publish that yields a result.
    if (update.kind != kUpdateReadback) {
        host().apply_stage_update(update);
        return;
    }
    const TargetId window{update.id};
    // Answered at once with an empty event, since no publish would come to answer it for an
    // unknown window.
    if (!windows_.contains(window)) {
        ledger_.extend(readback_event(window, {}));
        return;
    }
    RenderHost& h = host();
    if (!h.has_target(window)) no_target(window);
    h.request_readback(window);
    readback_requested_.insert(window);
}

void InlineExecutor::shutdown() {
    // The host is destroyed while windows_ still holds the window handles. Events not yet
    // collected are taken out and discarded.
    host_.reset();
    take_events(ledger_);
    frames_.frames.clear();
    windows_.clear();
}

}  // namespace velmar::dashboard_gfx
