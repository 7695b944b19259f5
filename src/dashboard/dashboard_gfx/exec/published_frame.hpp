#pragma once
// What the viewer hands the renderer once a frame per window: the published frame, which shares
// the panels' retained records instead of copying them, and the pool that takes back the records
// a replaced frame alone held, so the viewer can refill them without allocating.
//
//   auto counts = replace_frame(frames, window, std::move(frame));  // old records recycled
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dashboard/dashboard/records/retained.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_gfx/exec/render_types.hpp"

namespace velmar::dashboard_gfx {

// The record and its pool live with the viewer's core, which fills them; the renderer reads them.
using dashboard::Retained;
using dashboard::RetainedPool;

struct PanelEntry {
    std::uint64_t id = 0;
    float x = 0, y = 0, width = 0, height = 0;  // logical pixels on the stage
    std::uint32_t colour = 0xff000000;         // ARGB, sRGB-encoded
    std::shared_ptr<Retained> body;            // keyed by the panel id
};

enum class FrameKind : std::uint8_t { kStage, kSheet };

struct SheetContent;

// A frame carries no flag to skip the stage's clear or its picture: nothing but this renderer
// draws the stage, so every stage frame clears what it draws (the whole target, or only the box
// a still ring draws again, or it lays the kept backdrop over all of it).
//
// Where a stage frame's parts live: identity, size, `scale`, `raster_mode` (with the reserve),
// the legacy fill and the carry-over flag are fields here; the rest is the `scene`:
//   `focus`, the panel shown flat      `Scene::flat_panel_id` of a `SceneKind::kFlat` scene
//   `flat_index`, the zoomed panel     `SelMotion::sel_panel`, an index into `Scene::panels`
//   the zoom blend                     `SelMotion::blend` (absent: no zoom)
//   the hand-off: id, blend, marker    `FlipMotion::from_panel`, `FlipMotion::blend` (absent: none)
//   `flat_content`                     `Scene::surface.surface`; its `late_content` is the late
//                                        layer that record carries itself
//   pose progress, radius and curve    `SceneMotion::pose_blend`, `radius_from/to`,
//     pairs, the ghost's pose            `curve_scale_from/to`, `ghost_pose`
//   the curve blend                    `SceneMotion::curve`
//   the camera's animation             `SceneMotion::orbit` with `distance_from`, `yaw_from`, `pitch_from`
//   `viewer_rect`                      `StageLook::stage`, the top bar added to its height
//   `panels`                           `Scene::panels`: `extent`, `presence`, `id`, the body
//                                        `content_raster`, the band title `preview_raster`, the
//                                        pill and hover approaches `pill_a`/`pill_b`, the pill and
//                                        label records `band_rasters`, the plain colour `plain`
//   `previews`                         `Scene::item_rasters`
//   `deck`                             `Scene::deck` (`flight` its slide channel)
//   the ghost                          `Scene::ghost`
//   `layers`, `rounded_rects`          `Scene::label_rasters`, `Scene::rounded_rects`
//   `layer_image`                      `Scene::layer_image`
//   colours and pill metrics           `StageLook::colours`, `vignette_tint`, `panel_metrics`,
//                                        `pill_radius`, `pill_alpha_floor`, `name_labels`; the
//                                        stage tone and the dock ground are the target's clear colour
struct PublishedFrame {
    FrameKind kind = FrameKind::kStage;
    std::uint64_t identity = 0;  // equal identities: same content
    PixelSize size;
    float scale = 1.0f;
    bool carry_over = false;  // a stage frame wants a frame report once presented
    std::uint32_t raster_mode = 1;  // panel rasters on; 0 draws the panels' records directly
    // With rasters on, a pooled raster target no raster needs now is kept a while when it fits
    // within this size (texels): the size a raster of this window may come back at.
    PixelSize raster_reserve{0, 0};
    bool legacy_fill = false;       // the direct pass fills the legacy way
    std::uint32_t background = 0xff000000;
    std::vector<PanelEntry> panels;
    // A sheet frame's own layers (rects and records in window pixels); without them the host
    // draws the panels as plain rects.
    std::shared_ptr<const SheetContent> sheet;
    // A stage frame's scene: its panels stand on the ring under the orbit camera. Without it the
    // host lays the panels out flat as rects.
    std::shared_ptr<const dashboard::Scene> scene;
};

// A frame's record key: the entry's kind (0 for a panel body) and its id.
struct SceneKey {
    std::uint64_t kind = 0, id = 0;
    bool operator==(const SceneKey&) const = default;
};
// SipHash under keys drawn once per map, so keys a backend chooses cannot pile into one bucket.
class SceneKeyHash {
public:
    SceneKeyHash();
    std::size_t operator()(const SceneKey& key) const;

private:
    std::uint64_t key0_, key1_;
};
// The frame's records by key. The map holds no reference of its own: the records live while the
// frame that holds them does.
using SceneKeyMap = std::unordered_map<SceneKey, const Retained*, SceneKeyHash>;
SceneKeyMap scene_key_map(std::span<const PanelEntry> entries);

// What a replaced frame leaves behind: the records nobody else holds, and how many references
// were let go without a record to reuse.
struct Leftovers {
    std::vector<std::shared_ptr<Retained>> records;
    std::uint64_t released = 0;
    // The old scene's rasters: freed because only it held them, and let go while others hold them.
    std::uint64_t rasters_freed = 0, rasters_kept = 0;
};
// Walks `old_frame`'s records against `standing` (the frame that replaces it, if any): a record
// the standing frame holds under the same panel id is kept as is; then releases the old scene's
// rasters against the standing scene when nobody else holds the old scene.
Leftovers release_frame_records(PublishedFrame&& old_frame, const PublishedFrame* standing);

// Hands the leftovers to the pool: (kept, dropped), where dropped counts the released references.
RecycleCounts recycle(Leftovers leftovers, RetainedPool& pool);

// Each window's current frame, with the pool its replaced records go back to.
struct CurrentFrames {
    std::unordered_map<TargetId, PublishedFrame, TargetIdHash> frames;
    std::shared_ptr<RetainedPool> pool = std::make_shared<RetainedPool>();
};
// Stores `frame` as the window's current frame (or removes it) and recycles the old one's
// records; (0, 0) when the window had none.
RecycleCounts replace_frame(CurrentFrames& frames, TargetId window, std::optional<PublishedFrame> frame);

}  // namespace velmar::dashboard_gfx
