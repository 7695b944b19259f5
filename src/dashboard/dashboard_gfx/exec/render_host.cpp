#include "dashboard/dashboard_gfx/exec/render_host.hpp"

#include <fmt/format.h>

#include "base/panic.hpp"
#include "dashboard/dashboard/scene/motion.hpp"
#include "dashboard/dashboard/scene/scene.hpp"

namespace velmar::dashboard_gfx {

void note_live_channel(FrameResult& result, const PublishedFrame& frame, double pose_ms) {
    result.live_channel.reset();
    if (frame.kind != FrameKind::kStage || !frame.scene) return;
    if (const auto name = dashboard::scene_live_channel(*frame.scene, pose_ms))
        if (const auto index = dashboard::channel_index(*name)) result.live_channel = static_cast<std::uint8_t>(*index);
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
