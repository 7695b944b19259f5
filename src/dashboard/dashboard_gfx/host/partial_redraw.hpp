#pragma once
// What a still ring's next frame must draw again. A settled ring whose only change is in the
// window's layers (the clock in the top bar turning a minute, a status word) draws again only
// the box where those layers' records differ; the window's multisampled target keeps the rest
// of the frame before it, which is what this frame would draw there. Anything else (a moving or
// changed ring, a new size or target, images or glyphs landing elsewhere) draws the whole target.
//
//   const auto region = partial.region(frame, drawn, now_ms);  // nullopt: the whole target
//   if (region) { glEnable(GL_SCISSOR_TEST); glScissor(region->x, region->y, region->width, region->height); }
//   ... draw the frame ...
//   partial.drawn(frame, drawn, now_ms, region, pending);
#include <cstdint>
#include <memory>
#include <optional>

#include "dashboard/dashboard/records/retained.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_gfx/exec/render_types.hpp"

namespace velmar::dashboard_gfx {

// The state of the target a frame is drawn into: a frame drawn after any of these changed is
// drawn in full.
struct DrawnTarget {
    std::uint64_t generation = 0;  // of the window's targets, bumped when they are made again
    std::uint32_t width = 0, height = 0;
    std::uint64_t stage_changes = 0;  // image and stage updates applied so far
};

// The box (window logical px) where two records of a window layer draw differently, grown into
// `box`; false when they differ where no box says it (their content size or opaque lanes).
struct LogicalBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const noexcept { return right <= left || bottom <= top; }
};
bool layer_difference(const dashboard::Retained& before, const dashboard::Retained& after, LogicalBox& box);

class PartialRedraw {
public:
    // The part of the target `frame` must draw again, given the frame drawn last; nullopt: all of it.
    std::optional<PixelRect> region(const PublishedFrame& frame, const DrawnTarget& target, double now_ms) const;
    // After `frame` was drawn into `region` (nullopt: in full); `pending` when it waits for glyphs
    // or pictures still on their way.
    void drawn(const PublishedFrame& frame, const DrawnTarget& target, double now_ms, std::optional<PixelRect> region,
               bool pending);
    // Whether a frame after `frame` may be drawn in part: its picture is worth keeping.
    static bool may_follow(const PublishedFrame& frame, double now_ms);
    // Whether `frame` shows the ring only turning: its panels come from kept textures, and the
    // eye does not hold the picture still; never one a frame drawn in part follows. A zoom or a
    // flip draws records straight onto the stage, whose hairlines need the samples.
    static bool turning(const PublishedFrame& frame, double now_ms);
    // Whether the last frame drawn stood still (it is held for the next one's comparison).
    bool holds_still() const { return scene_ != nullptr; }
    // The target no longer holds the last frame whole (a cover left its samples undrawn): the
    // next frame is drawn in full.
    void forget();

private:
    // The last frame drawn, held only while it is still: its records are compared with the next.
    std::shared_ptr<const dashboard::Scene> scene_;
    PixelSize size_;
    float scale_ = 1.0f;
    std::uint32_t background_ = 0;
    std::uint32_t raster_mode_ = 1;
    DrawnTarget target_;
    double drawn_ms_ = 0.0;  // the scene time it was drawn at
    bool pending_ = false;
    std::optional<PixelRect> owed_;  // where the last frame, drawn in part, still waits for glyphs
    // The held frame's ring signature, and the one `region` made for the frame being drawn (whose
    // scene is `signed_for_` until `drawn` takes it): a scene is signed once, not once for each
    // side of each comparison. Signing reads every panel of the ring.
    std::optional<dashboard::SceneSignature> held_signature_;
    mutable std::optional<dashboard::SceneSignature> signed_;
    mutable const dashboard::Scene* signed_for_ = nullptr;
};

}  // namespace velmar::dashboard_gfx
