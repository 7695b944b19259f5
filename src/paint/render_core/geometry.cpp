/*
 * Turns rectangles into six-vertex runs for the quad and rect shaders, appending to plain vectors
 * that a renderer can upload. The textured pushes work out a quad's visible part and uv, write its
 * vertices, then call extend_batch so that neighbouring quads with the same texture share one draw
 * range. The batches therefore follow push order, which is also the painting order. Cuts are made
 * on the CPU by moving corners, while centre and half extents keep describing the uncut rect, so
 * rounded corners stay where they were.
 */
#include "paint/render_core/geometry.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velmar::render_core {

namespace {

// Two triangles per quad, sharing the diagonal from (0, 0) to (1, 1). The values serve both as
// position factors and as uv, so 0 is the left or top side and 1 the right or bottom.
constexpr float kCorners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};

// Limits a radius to half the shorter side, so a 20 by 10 rect takes at most 5. A negative radius
// passes unchanged.
float clamp_radius(float radius, float width, float height) {
    const float limit = std::min(width, height) / 2.0f;
    // A NaN comparison is false: the given radius stands.
    return limit < radius ? limit : radius;
}

// Both helpers keep their first argument when the second is NaN, so a clip with an undefined side
// does not cut on that side.
float max_defined(float own, float other) { return other > own ? other : own; }
float min_defined(float own, float other) { return other < own ? other : own; }

}  // namespace

float quad_bleed_side(float position, float centre, float half_extent) noexcept {
    // The shader's tolerance: a cut closer than this to the rect's side is the side itself.
    const float offset = position - centre;
    // Written as a negated comparison so that NaN also gives 0. With centre 5 and half extent 5, a
    // vertex at 10 gives 1, while one cut at 8 has offset 3, below 4.99, and gives 0.
    if (!(std::abs(offset) >= half_extent - 0.01f)) return 0.0f;
    return offset < 0.0f ? -1.0f : offset > 0.0f ? 1.0f : 0.0f;
}

// Never shrinks. From capacity 0, six vertices give 8; from capacity 16 they leave 16.
std::uint32_t grown_capacity(std::uint32_t capacity, std::uint32_t vertices) noexcept {
    if (capacity >= vertices) return capacity;
    return vertices < 2 ? 1 : std::bit_ceil(vertices);
}

// Must run after the quad's vertices are appended, with before holding the count from ahead of
// them. Each batch then starts where the last one ended and no vertex falls between two ranges.
void QuadList::extend_batch(bool textured, std::uint32_t texture, std::size_t before) {
    const auto count = static_cast<std::uint32_t>(vertices_.size());
    if (!batches_.empty()) {
        QuadBatch& last = batches_.back();
        // Untextured quads merge whatever texture number they carry, since it is not used for
        // them.
        if (last.textured == textured && (!textured || last.texture == texture)) {
            last.end = count;
            return;
        }
    }
    batches_.push_back(QuadBatch{textured, textured ? texture : 0, static_cast<std::uint32_t>(before), count});
}

// The radii arrive by value, so clamping them leaves the caller's array alone.
void QuadList::push(RectF rect, Radii radii, Colour colour, bool textured, std::uint32_t texture) {
    for (float& radius : radii) radius = clamp_radius(radius, rect.width, rect.height);
    const std::size_t before = vertices_.size();
    const float cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
    for (const auto& corner : kCorners) {
        QuadVertex vertex{};
        vertex.position[0] = rect.x + corner[0] * rect.width;
        vertex.position[1] = rect.y + corner[1] * rect.height;
        vertex.uv[0] = corner[0];
        vertex.uv[1] = corner[1];
        std::copy(colour.begin(), colour.end(), vertex.colour);
        vertex.centre[0] = cx;
        vertex.centre[1] = cy;
        vertex.half_extents[0] = rect.width / 2;
        vertex.half_extents[1] = rect.height / 2;
        std::copy(radii.begin(), radii.end(), vertex.radii);
        vertices_.push_back(vertex);
    }
    extend_batch(textured, texture, before);
}

// Draws the part of rect inside clip and returns whether there was any. When it returns false,
// neither vertices nor batches have changed.
bool QuadList::push_cut(RectF rect, RectF uv, float radius, std::uint32_t texture, float opacity, RectF clip) {
    const float x0 = max_defined(rect.x, clip.x), y0 = max_defined(rect.y, clip.y);
    const float x1 = min_defined(rect.x + rect.width, clip.x + clip.width);
    const float y1 = min_defined(rect.y + rect.height, clip.y + clip.height);
    // The negated form also rejects NaN. Passing it means rect has a positive width and height,
    // which the uv divisions below depend on.
    if (!(x0 < x1) || !(y0 < y1)) return false;
    const float alpha = std::clamp(opacity, 0.0f, 1.0f);
    const float r = clamp_radius(radius, rect.width, rect.height);
    const std::size_t before = vertices_.size();
    for (const auto& corner : kCorners) {
        QuadVertex vertex{};
        vertex.position[0] = corner[0] == 0 ? x0 : x1;
        vertex.position[1] = corner[1] == 0 ? y0 : y1;
        // The uv follows the corner's place in the uncut rect, so a cut crops the image and does
        // not squeeze it. For a rect 100 wide at x 0 with uv 0..1, a cut at 25 gives u 0.25.
        vertex.uv[0] = uv.x + (vertex.position[0] - rect.x) / rect.width * uv.width;
        vertex.uv[1] = uv.y + (vertex.position[1] - rect.y) / rect.height * uv.height;
        if (pixel_scale_ > 0.0f) {
            // The shader adds bleed / size where the image wants bleed × extent / size.
            const float sx = quad_bleed_side(vertex.position[0], rect.x + rect.width / 2, rect.width / 2);
            // With scale 2, width 100 and uv width 0.5, the right side moves by -0.0025. The
            // shader's own 0.005 then leaves 0.0025, which is half, as the image needs. A uv width
            // of 1 needs no move.
            const float sy = quad_bleed_side(vertex.position[1], rect.y + rect.height / 2, rect.height / 2);
            vertex.uv[0] += sx * (uv.width - 1.0f) / (pixel_scale_ * rect.width);
            vertex.uv[1] += sy * (uv.height - 1.0f) / (pixel_scale_ * rect.height);
        }
        vertex.colour[0] = vertex.colour[1] = vertex.colour[2] = 1.0f;
        vertex.colour[3] = alpha;
        vertex.centre[0] = rect.x + rect.width / 2;
        vertex.centre[1] = rect.y + rect.height / 2;
        vertex.half_extents[0] = rect.width / 2;
        vertex.half_extents[1] = rect.height / 2;
        std::fill(std::begin(vertex.radii), std::end(vertex.radii), r);
        vertices_.push_back(vertex);
    }
    extend_batch(true, texture, before);
    return true;
}

void QuadList::push_image_clipped(RectF rect, float radius, std::uint32_t texture, float opacity, RectF clip) {
    const float x0 = max_defined(rect.x, clip.x), y0 = max_defined(rect.y, clip.y);
    const float x1 = min_defined(rect.x + rect.width, clip.x + clip.width);
    const float y1 = min_defined(rect.y + rect.height, clip.y + clip.height);
    if (!(x0 < x1) || !(y0 < y1)) return;
    // An uncut image goes through push, whose uv is exactly 0 or 1 at the corners. The exact
    // comparison is fine here because x1 and y1 come from the same sums when the clip does not
    // cut.
    if (x0 == rect.x && y0 == rect.y && x1 == rect.x + rect.width && y1 == rect.y + rect.height) {
        push(rect, {radius, radius, radius, radius}, {1, 1, 1, std::clamp(opacity, 0.0f, 1.0f)}, true, texture);
        return;
    }
    push_cut(rect, {0.0f, 0.0f, 1.0f, 1.0f}, radius, texture, opacity, clip);
}

bool QuadList::push_image_uv(RectF rect, float radius, std::uint32_t texture, float opacity, RectF clip, float used_u,
                             float used_v) {
    // A used_v of -0.75 starts at 1 and runs to 0.25. The sign stays in the extent, so push_cut
    // handles both directions with one formula.
    const RectF uv{used_u < 0.0f ? 1.0f : 0.0f, used_v < 0.0f ? 1.0f : 0.0f, used_u, used_v};
    return !push_cut(rect, uv, radius, texture, opacity, clip);
}

// The radii stay zero from the value initialisation, and the pixel scale correction is not applied
// here.
void QuadList::push_uv(RectF rect, RectF uv, Colour colour, std::uint32_t texture) {
    const std::size_t before = vertices_.size();
    for (const auto& corner : kCorners) {
        QuadVertex vertex{};
        vertex.position[0] = rect.x + corner[0] * rect.width;
        vertex.position[1] = rect.y + corner[1] * rect.height;
        vertex.uv[0] = uv.x + corner[0] * uv.width;
        vertex.uv[1] = uv.y + corner[1] * uv.height;
        std::copy(colour.begin(), colour.end(), vertex.colour);
        vertex.centre[0] = rect.x + rect.width / 2;
        vertex.centre[1] = rect.y + rect.height / 2;
        vertex.half_extents[0] = rect.width / 2;
        vertex.half_extents[1] = rect.height / 2;
        vertices_.push_back(vertex);
    }
    extend_batch(true, texture, before);
}

// Unlike QuadList::push this stores the radii unclamped. The local coordinates run from 0 to the
// rect's size, measured from its top-left corner.
void push_rect(std::vector<RectVertex>& out, RectF rect, Radii radii, Colour colour) {
    for (const auto& corner : kCorners) {
        RectVertex vertex{};
        vertex.position[0] = rect.x + corner[0] * rect.width;
        vertex.position[1] = rect.y + corner[1] * rect.height;
        vertex.local[0] = corner[0] * rect.width;
        vertex.local[1] = corner[1] * rect.height;
        vertex.size[0] = rect.width;
        vertex.size[1] = rect.height;
        std::copy(radii.begin(), radii.end(), vertex.radii);
        std::copy(colour.begin(), colour.end(), vertex.colour);
        out.push_back(vertex);
    }
}

}  // namespace velmar::render_core
