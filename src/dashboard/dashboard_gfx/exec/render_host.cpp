/*
 * Helpers for render hosts and the loop that drives them: they ready a target for a frame, hash
 * its record list and name the scene channel that ran. The loop calls prepare_frame before it
 * draws and note_live_channel once a result is back; a changed records_signature tells it to copy
 * the list again. A missing target ends the program through no_target.
 */
#include "dashboard/dashboard_gfx/exec/render_host.hpp"

#include <fmt/format.h>

#include <bit>

#include "base/panic.hpp"
#include "dashboard/dashboard/scene/motion.hpp"
#include "dashboard/dashboard/scene/scene.hpp"

namespace velmar::dashboard_gfx {

void note_live_channel(FrameResult& result, const PublishedFrame& frame, double pose_ms) {
    // Cleared before the early return, so a result that came in with a channel does not keep it
    // for a sheet or a still scene.
    result.live_channel.reset();
    if (frame.kind != FrameKind::kStage || !frame.scene) return;
    if (const auto name = dashboard::scene_live_channel(*frame.scene, pose_ms))
        if (const auto index = dashboard::channel_index(*name)) result.live_channel = static_cast<std::uint8_t>(*index);
}

std::uint64_t records_signature(std::span<const RecordSummary> records) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto step = [&hash](std::uint64_t value) { hash = (hash ^ value) * 0x100000001b3ull; };
    for (const RecordSummary& record : records) {
        step(record.panel_id);
        step(record.width);
        step(record.height);
        step(std::bit_cast<std::uint32_t>(record.density));
        // Two flags share one step: bit 1 is the pending resize and bit 0 the picture, so a
        // pending entry with a picture feeds in 3.
        step((record.retarget_pending ? 2u : 0u) | (record.picture ? 1u : 0u));
        // What else the frame thread reads of a record: a list differing only there still moves.
        step(record.generation);
        step(record.glass ? 1u : 0u);
        step(record.next_width);
        step(record.next_height);
        step(std::bit_cast<std::uint32_t>(record.raster_ms));
    }
    step(1);
    return hash;
}

void prepare_frame(RenderHost& host, TargetId window, PixelSize size, const PublishedFrame& frame) {
    if (frame.scene)
        host.prepare_stage(window, size, frame.raster_mode == 0, frame.legacy_fill);
    else
        host.prepare_sheet(window, size);
}

std::string debug_form(TargetId id) { return fmt::format("TargetId({})", id.value); }

void no_target(TargetId window) { panic(fmt::format("no target {} on this host", debug_form(window))); }

}  // namespace velmar::dashboard_gfx

#include <algorithm>

#include "platform/window.hpp"

namespace velmar::dashboard_gfx {
PixelSize client_size(const platform::Window& window) {
    const platform::Size size = window.inner_size();
    return {std::max<std::uint32_t>(size.width, 1), std::max<std::uint32_t>(size.height, 1)};
}
}  // namespace velmar::dashboard_gfx
