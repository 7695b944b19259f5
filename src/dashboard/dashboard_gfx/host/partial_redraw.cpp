/*
 * Finds the rectangle a still ring's next frame must repaint by comparing the records of the last
 * drawn frame with the new frame's. `region` runs first: it passes a chain of checks, some of
 * which give up with nullopt, then gathers the differing records into a logical box and turns that
 * into target pixels. `drawn` must follow for the same frame, because it stores what the next
 * `region` compares against and takes over the signature `region` made. The held scene is the
 * switch for all of this: while it is null, the next frame is drawn whole.
 */
#include "dashboard/dashboard_gfx/host/partial_redraw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard_gfx/cylinder/cylinder_pass.hpp"

namespace velmar::dashboard_gfx {
namespace {

using dashboard::Box;
using dashboard::DirectOp;
using dashboard::GlyphOp;
using dashboard::RectVertex;

// Antialiased edges, borders and glyph pixels reach a little past what a record says.
constexpr float kMargin = 3.0f;

// Floats are compared exactly here and in the overloads below, so the smallest change counts as a
// difference. A field left out of one of them would let a change to it stay unpainted.
bool same(const Box& a, const Box& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

bool same(const RectVertex& a, const RectVertex& b) {
    return std::equal(std::begin(a.pos), std::end(a.pos), std::begin(b.pos)) &&
           std::equal(std::begin(a.local), std::end(a.local), std::begin(b.local)) &&
           std::equal(std::begin(a.size), std::end(a.size), std::begin(b.size)) &&
           std::equal(std::begin(a.radii), std::end(a.radii), std::begin(b.radii)) &&
           std::equal(std::begin(a.colour), std::end(a.colour), std::begin(b.colour));
}

bool same(const DirectOp& a, const DirectOp& b) {
    return a.tag == b.tag && a.corner_radius == b.corner_radius && a.opacity == b.opacity && a.image_id == b.image_id &&
           a.alpha == b.alpha && a.r == b.r && a.g == b.g && a.b == b.b && a.border_width == b.border_width &&
           a.border_alpha == b.border_alpha && a.border_r == b.border_r && a.border_g == b.border_g &&
           a.border_b == b.border_b && same(a.rect, b.rect) && std::equal(std::begin(a.radii), std::end(a.radii), std::begin(b.radii)) &&
           same(a.clip, b.clip);
}

bool same(const GlyphOp& a, const GlyphOp& b) {
    return a.font_id == b.font_id && a.glyph_id == b.glyph_id && a.flags == b.flags && a.word_a == b.word_a &&
           a.word_b == b.word_b && a.pen_x == b.pen_x && a.pen_y == b.pen_y && a.size == b.size &&
           a.size_factor == b.size_factor && a.x_offset == b.x_offset && a.y_offset == b.y_offset &&
           a.baseline_shift == b.baseline_shift && a.colour == b.colour && same(a.clip, b.clip);
}

void grow(LogicalBox& box, float left, float top, float right, float bottom) {
    // Written as a negation so that a NaN edge is turned away along with an inverted or zero-sized
    // box.
    if (!(right > left && bottom > top)) return;
    // An empty box is replaced, not united: a default box sits at 0,0, so uniting it with {100,
    // 10, 140, 30} would stretch the result back to the window's corner.
    if (box.empty()) {
        box = {left, top, right, bottom};
        return;
    }
    box.left = std::min(box.left, left);
    box.top = std::min(box.top, top);
    box.right = std::max(box.right, right);
    box.bottom = std::max(box.bottom, bottom);
}

// A rect's vertex stands for the whole rect it belongs to (its top-left is pos less local).
void grow(LogicalBox& box, const RectVertex& vertex) {
    // With pos (120, 50), local (20, 10) and size (200, 40) the rect starts at (100, 40), and the
    // box grows to 97..303 by 37..83. The vertex itself is also taken in, in case it lies outside
    // its rect.
    const float left = vertex.pos[0] - vertex.local[0], top = vertex.pos[1] - vertex.local[1];
    grow(box, std::min(left, vertex.pos[0]) - kMargin, std::min(top, vertex.pos[1]) - kMargin,
         std::max(left + vertex.size[0], vertex.pos[0]) + kMargin, std::max(top + vertex.size[1], vertex.pos[1]) + kMargin);
}

void grow(LogicalBox& box, const DirectOp& op) {
    // A negative border width counts as none. The op's clip is not applied, so the box can be
    // larger than what shows, which costs pixels but misses nothing.
    const float reach = kMargin + std::max(op.border_width, 0.0f);
    grow(box, op.rect.x - reach, op.rect.y - reach, op.rect.x + op.rect.w + reach, op.rect.y + op.rect.h + reach);
}

// Where a glyph can put ink: an em and more round its pen, whatever its shape.
void grow(LogicalBox& box, const GlyphOp& glyph) {
    // A factor below 1 is raised to 1, so the reach never falls under the glyph's plain size.
    const float size = std::abs(glyph.size) * std::max(glyph.size_factor, 1.0f);
    const float x = glyph.pen_x + glyph.x_offset * glyph.size;
    const float y = glyph.pen_y + (glyph.y_offset + glyph.baseline_shift) * glyph.size;
    // y grows downward, so the reach is two sizes above the pen and one below. Size 16 with factor
    // 1 and no offsets at pen (100, 50) gives 81..135 by 15..69.
    grow(box, x - size - kMargin, y - 2.0f * size - kMargin, x + 2.0f * size + kMargin, y + size + kMargin);
}

// From the first entry where the lists part, every entry of both is drawn again.
template <typename T>
void grow_list(LogicalBox& box, std::span<const T> before, std::span<const T> after) {
    // Entries are matched by position, not searched for: A B C against A X B C parts at index 1,
    // so B and C grow the box from both lists although they are unchanged.
    std::size_t first = 0;
    const std::size_t common = std::min(before.size(), after.size());
    while (first < common && same(before[first], after[first])) ++first;
    // The old entries count too, since the pixels they covered must be painted over even when
    // nothing new lands there.
    for (std::size_t index = first; index < before.size(); ++index) grow(box, before[index]);
    for (std::size_t index = first; index < after.size(); ++index) grow(box, after[index]);
}

// The ring, still and drawn straight from its records, with nothing rastered into textures of
// its own this frame: the only frames drawn in part.
bool still_ring(const PublishedFrame& frame, double now_ms) {
    // A true result also promises that `frame.scene` is not null, which `region` and `drawn` rely
    // on when they dereference it.
    if (frame.kind != FrameKind::kStage || !frame.scene || frame.sheet || frame.raster_mode != 0) return false;
    const dashboard::Scene& scene = *frame.scene;
    if (scene.kind != dashboard::SceneKind::kStaged || scene.ghost || !scene.item_rasters.empty()) return false;
    if (scene.deck && !scene.deck->cards.empty()) return false;
    return !dashboard::scene_live_channel(scene, now_ms);
}

// The window layers the ring draws, by kind; a kind listed twice draws its later record.
std::array<std::shared_ptr<const dashboard::Retained>, kOverlayKinds> layers_of(const dashboard::Scene& scene) {
    // A kind with no record stays null, and `region` treats that as an empty layer.
    std::array<std::shared_ptr<const dashboard::Retained>, kOverlayKinds> out;
    for (const dashboard::LayerRaster& layer : scene.label_rasters)
        if (layer.key < kOverlayKinds)
            if (auto record = dashboard::record_of(layer.raster)) out[layer.key] = std::move(record);
    return out;
}

// The signature without the window layers' rasters, which are compared by their records.
dashboard::SceneSignature ring_signature(const dashboard::Scene& scene) {
    dashboard::SceneSignature signature = dashboard::scene_signature(scene);
    // Were these keys kept, a new layer raster could make two signatures differ and send `region`
    // to a full redraw before it compared any records.
    std::erase_if(signature.rasters, [](const dashboard::RasterKey& key) { return key.kind == dashboard::RasterSlot::kLayer; });
    return signature;
}

PixelRect pixels_of(const LogicalBox& box, float scale, PixelSize size) {
    if (box.empty()) return {};
    const auto width = static_cast<std::int32_t>(size.width), height = static_cast<std::int32_t>(size.height);
    // Clamping happens while the value is still a float, because casting one outside the integer's
    // range is undefined.
    auto clamp = [](float value, std::int32_t high) {
        return static_cast<std::int32_t>(std::clamp(value, 0.0f, static_cast<float>(high)));
    };
    // Edges are rounded outward and then widened by a pixel, so a partly covered pixel is always
    // inside.
    const std::int32_t left = clamp(std::floor(box.left * scale) - 1.0f, width);
    const std::int32_t right = clamp(std::ceil(box.right * scale) + 1.0f, width);
    const std::int32_t top = clamp(std::floor(box.top * scale) - 1.0f, height);
    const std::int32_t bottom = clamp(std::ceil(box.bottom * scale) + 1.0f, height);
    if (right <= left || bottom <= top) return {};
    // The box counts y from the top but the scissor counts from the bottom. At scale 1.5 on a
    // target 200 high, 10..20 by 4..8 becomes columns 14..31 and rows 5..13, returned as {14, 187,
    // 17, 8}.
    return {left, height - bottom, right - left, bottom - top};
}

PixelRect joined(const PixelRect& a, const PixelRect& b) {
    // An empty rect must not take part in the union, or its zero origin would pull the result to
    // the target's corner.
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    const std::int32_t left = std::min(a.x, b.x), bottom = std::min(a.y, b.y);
    const std::int32_t right = std::max(a.x + a.width, b.x + b.width), top = std::max(a.y + a.height, b.y + b.height);
    return {left, bottom, right - left, top - bottom};
}

}  // namespace

bool layer_difference(const dashboard::Retained& before, const dashboard::Retained& after, LogicalBox& box) {
    // Both refusals come before anything grows, so a false result leaves `box` as it was.
    if (before.content_width != after.content_width || before.content_height != after.content_height) return false;
    if (before.lane_ends != after.lane_ends) return false;
    grow_list<RectVertex>(box, before.opaque_rects, after.opaque_rects);
    grow_list<RectVertex>(box, before.over_rects, after.over_rects);
    grow_list<DirectOp>(box, before.ops, after.ops);
    grow_list<GlyphOp>(box, before.glyphs, after.glyphs);
    grow_list<DirectOp>(box, before.late_ops, after.late_ops);
    return true;
}

std::optional<PixelRect> PartialRedraw::region(const PublishedFrame& frame, const DrawnTarget& target,
                                               double now_ms) const {
    // Cleared before the early returns, so `drawn` cannot take a signature made in an earlier call
    // for another scene.
    signed_for_ = nullptr;
    if (!scene_ || !still_ring(frame, now_ms)) return std::nullopt;
    // Pixels outside the region are kept from the last frame, so they must still be in the same
    // target, unchanged since.
    if (target.generation != target_.generation || target.width != target_.width || target.height != target_.height ||
        target.stage_changes != target_.stage_changes)
        return std::nullopt;
    if (frame.size != size_ || frame.scale != scale_ || frame.background != background_ ||
        frame.raster_mode != raster_mode_)
        return std::nullopt;
    // A whole frame that waited for glyphs may show stand-ins anywhere.
    if (pending_ && !owed_) return std::nullopt;
    // The same scene pointer means the same ring, so signing is skipped. A signature made here is
    // kept even when the comparison fails, for `drawn` to reuse.
    if (frame.scene != scene_) {
        signed_ = ring_signature(*frame.scene);
        signed_for_ = frame.scene.get();
        if (!held_signature_ || !dashboard::scene_part_eq(*signed_, *held_signature_)) return std::nullopt;
    }
    // Still now and when the last frame was drawn, but a blend may have run in between.
    if (dashboard::scene_moved_between(*frame.scene, drawn_ms_, now_ms)) return std::nullopt;
    const auto before = layers_of(*scene_), after = layers_of(*frame.scene);
    // Stands in for a layer that appears or goes away, so every entry of the other side counts as
    // changed.
    const dashboard::Retained none;
    LogicalBox box;
    for (std::uint8_t key = 0; key < kOverlayKinds; ++key) {
        if (before[key] == after[key]) continue;
        // The deck's and the flat page's kinds are not window layers of the ring.
        if (key == 1 || key == 2) return std::nullopt;
        if (!layer_difference(before[key] ? *before[key] : none, after[key] ? *after[key] : none, box)) return std::nullopt;
    }
    const float scale = frame.scale > 0.0f ? frame.scale : 1.0f;
    PixelRect rect = pixels_of(box, scale, {target.width, target.height});
    // Places still waiting for glyphs are painted again even if no record there changed.
    if (pending_ && owed_) rect = joined(rect, *owed_);
    // An empty rect is a real answer, meaning nothing needs repainting; only nullopt asks for the
    // whole target.
    return rect;
}

bool PartialRedraw::may_follow(const PublishedFrame& frame, double now_ms) { return still_ring(frame, now_ms); }

bool PartialRedraw::turning(const PublishedFrame& frame, double now_ms) {
    if (frame.kind != FrameKind::kStage || !frame.scene || frame.sheet) return false;
    const dashboard::Scene& scene = *frame.scene;
    if (scene.kind != dashboard::SceneKind::kStaged || scene.ghost || scene.motion.sel.present() ||
        scene.motion.flip.present())
        return false;
    // With no live channel the optional is empty and the comparison is false, so a still ring is
    // not a turning one.
    return dashboard::scene_live_channel(scene, now_ms) == std::optional<std::string_view>("spin");
}

void PartialRedraw::forget() {
    // The other fields may stay stale: `region` tests `scene_` before it reads them, and `drawn`
    // sets them again along with it.
    scene_.reset();
    held_signature_.reset();
    signed_.reset();
    signed_for_ = nullptr;
}

void PartialRedraw::drawn(const PublishedFrame& frame, const DrawnTarget& target, double now_ms,
                          std::optional<PixelRect> region, bool pending) {
    if (!still_ring(frame, now_ms)) {
        forget();
        return;
    }
    // The signature `region` made for this frame, else one made now; a frame drawn again over
    // the same scene keeps the one held.
    if (frame.scene != scene_ || !held_signature_) {
        // The pointer proves the signature belongs to this scene; it is compared here, not
        // dereferenced.
        if (signed_ && signed_for_ == frame.scene.get()) held_signature_ = std::move(signed_);
        else held_signature_ = ring_signature(*frame.scene);
    }
    // Moving out of an optional leaves it engaged, so it is reset explicitly.
    signed_.reset();
    signed_for_ = nullptr;
    // Holding the scene alive also keeps its address from being reused, which the pointer
    // comparisons depend on.
    scene_ = frame.scene;
    size_ = frame.size;
    scale_ = frame.scale;
    background_ = frame.background;
    raster_mode_ = frame.raster_mode;
    target_ = target;
    drawn_ms_ = now_ms;
    pending_ = pending;
    // A whole frame that is pending stores nullopt, which `region` reads as waiting anywhere. A
    // partial one stores its region, which already includes what was owed before.
    owed_ = pending ? region : std::nullopt;
}

}  // namespace velmar::dashboard_gfx
