#include "dashboard/dashboard_gfx/exec/published_frame.hpp"

#include <array>
#include <random>

#include "base/hash.hpp"
#include "dashboard/dashboard/records/record_raster.hpp"

namespace velmar::dashboard_gfx {

SceneKeyHash::SceneKeyHash() {
    // Drawn once a thread; each map then steps the first key, so no two maps hash alike.
    thread_local std::array<std::uint64_t, 2> keys = [] {
        std::random_device source;
        return std::array<std::uint64_t, 2>{(std::uint64_t{source()} << 32) | source(),
                                            (std::uint64_t{source()} << 32) | source()};
    }();
    key0_ = keys[0]++;
    key1_ = keys[1];
}

std::size_t SceneKeyHash::operator()(const SceneKey& key) const {
    SipHasher13 hasher(key0_, key1_);
    hasher.write_u64(key.kind);
    hasher.write_u64(key.id);
    return static_cast<std::size_t>(hasher.finish());
}

SceneKeyMap scene_key_map(std::span<const PanelEntry> entries) {
    SceneKeyMap map(entries.size());
    for (const PanelEntry& entry : entries)
        if (entry.body) map.emplace(SceneKey{0, entry.id}, entry.body.get());
    return map;
}

Leftovers release_frame_records(PublishedFrame&& old_frame, const PublishedFrame* standing) {
    Leftovers out;
    const SceneKeyMap kept = standing ? scene_key_map(standing->panels) : SceneKeyMap{};
    for (PanelEntry& panel : old_frame.panels) {
        if (!panel.body) continue;
        const auto found = kept.find(SceneKey{0, panel.id});
        const bool still_held = found != kept.end() && found->second == panel.body.get();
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
        dashboard::ReleasedRasters rasters = dashboard::scene_release_rasters(std::move(outgoing), incoming);
        out.rasters_freed = rasters.released.size();
        out.rasters_kept = rasters.kept;
        // A record the old scene alone carried goes back to the pool with the panels' own.
        for (std::unique_ptr<dashboard::RasterContent>& content : rasters.released) {
            if (std::shared_ptr<Retained> record = dashboard::sole_record(std::move(content)))
                out.records.push_back(std::move(record));
        }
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
