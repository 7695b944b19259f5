#include "dashboard/dashboard_gfx/exec/published_frame.hpp"

#include <algorithm>

namespace velmar::dashboard_gfx {

Leftovers release_frame_records(PublishedFrame&& old_frame, const PublishedFrame* standing) {
    Leftovers out;
    for (PanelEntry& panel : old_frame.panels) {
        if (!panel.body) continue;
        const bool still_held =
            standing && std::any_of(standing->panels.begin(), standing->panels.end(), [&](const PanelEntry& other) {
                return other.id == panel.id && other.body == panel.body;
            });
        std::shared_ptr<Retained> record = std::move(panel.body);
        if (still_held) continue;
        if (record.use_count() == 1) {
            out.records.push_back(std::move(record));
        } else {
            ++out.released;
        }
    }
    // The old scene's rasters go the same way: those the standing scene shares stay, those only
    // the old scene held come back here (the handles' own sole-owner test), and the rest are
    // references let go while the viewer still holds the raster.
    if (old_frame.scene && old_frame.scene.use_count() == 1) {
        dashboard::Scene outgoing = *old_frame.scene;
        old_frame.scene.reset();
        const dashboard::Scene* incoming = standing && standing->scene ? standing->scene.get() : nullptr;
        const dashboard::ReleasedRasters rasters = dashboard::scene_release_rasters(std::move(outgoing), incoming);
        out.rasters_freed = rasters.released.size();
        out.rasters_kept = rasters.kept;
    }
    return out;
}

RecycleCounts recycle(Leftovers leftovers, RetainedPool& pool) {
    RecycleCounts counts{0, leftovers.released};
    for (auto& record : leftovers.records) {
        if (pool.give_back(std::move(*record))) {
            ++counts.returned;
        } else {
            ++counts.dropped;
        }
    }
    return counts;
}

RecycleCounts replace_frame(CurrentFrames& frames, TargetId window, std::optional<PublishedFrame> frame) {
    std::optional<PublishedFrame> old;
    auto entry = frames.frames.find(window);
    if (entry != frames.frames.end()) old = std::move(entry->second);
    const PublishedFrame* standing = nullptr;
    if (frame) {
        standing = &(frames.frames[window] = std::move(*frame));
    } else if (entry != frames.frames.end()) {
        frames.frames.erase(entry);
    }
    if (!old) return {};
    return recycle(release_frame_records(std::move(*old), standing), *frames.pool);
}

}  // namespace velmar::dashboard_gfx
