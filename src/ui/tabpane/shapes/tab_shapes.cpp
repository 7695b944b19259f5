/*
 * Builds the header's shapes as point outlines, turns them into triangles and hands those to a
 * painter. An outline is one end of a tab or bar in local coordinates, with x = 0 on its side, y =
 * 0 at the top and y growing down to the baseline at y = height. It can be clipped or mirrored
 * before fill_profile() closes it down to the baseline. TabShapes keeps the finished ends for one
 * set of sizes, and both paint methods call ensure() before they draw from them.
 */
#include "ui/tabpane/shapes/tab_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmar::tabpane {
namespace {

constexpr int kSegments = 12;  // a quarter turn
constexpr float kStep = std::numbers::pi_v<float> / 24.0f;

// Runs from (0, radius) on the side up to (radius, 0) on the top edge. A zero radius gives 13
// equal points, which fill_profile() skips because they span no width.
std::vector<MeshPoint> corner_arc(float radius) {
    std::vector<MeshPoint> points;
    points.push_back({0.0f, radius});
    for (int step = 1; step <= kSegments; ++step) {
        const float angle = kStep * static_cast<float>(step);
        points.push_back({radius - radius * std::cos(angle), radius - radius * std::sin(angle)});
    }
    return points;
}

// The bar's ends are plain top-corner arcs reaching down to the baseline.
Mesh bar_end(float height, float radius, bool left) {
    std::vector<MeshPoint> profile{{0.0f, height}};
    // A bar 4 high with radius 10 gets an arc of 4. Mirrored, its x runs from -4 to 0, so the
    // right end is placed at the bar's right edge.
    const std::vector<MeshPoint> arc = corner_arc(std::min(radius, height));
    profile.insert(profile.end(), arc.begin(), arc.end());
    return fill_profile(left ? profile : mirror_profile(profile), height);
}

void push_mesh(ui_paint::Painter& painter, const Mesh& mesh, float x, float y, const ui_paint::Linear& colour) {
    if (!mesh.empty()) painter.mesh(mesh, x, y, colour);
}

}  // namespace

Mesh quarter_fan(float radius, float sx, float sy) {
    Mesh mesh;
    mesh.reserve(kSegments * 3);
    for (int step = 0; step < kSegments; ++step) {
        const float from = kStep * static_cast<float>(step), to = kStep * static_cast<float>(step + 1);
        mesh.push_back({0.0f, 0.0f});
        mesh.push_back({radius * sx * std::cos(from), radius * sy * std::sin(from)});
        mesh.push_back({radius * sx * std::cos(to), radius * sy * std::sin(to)});
    }
    return mesh;
}

std::vector<MeshPoint> end_profile(float height, float flare, float corner) {
    const float r1 = std::clamp(flare, 0.0f, std::max(height, 0.0f));
    std::vector<MeshPoint> profile;
    if (r1 > 0.0f) {
        for (int step = 0; step <= kSegments; ++step) {
            const float s = static_cast<float>(step) / kSegments;
            // A quadratic curve with its control point at (0, height), so it leaves the baseline
            // flat and meets the side upright. With height 26 and r1 = 12 it runs from (-12, 26)
            // through (-3, 23) to (0, 14).
            profile.push_back({-r1 * (1.0f - s) * (1.0f - s), height - r1 * s * s});
        }
    } else {
        profile.push_back({0.0f, height});
    }
    // The corner gets only the height the flare leaves over: with flare 12 and corner 10, height
    // 26 gives r2 = 10, but height 20 gives 8.
    const float r2 = std::min(std::max(corner, 0.0f), std::max(height - r1, 0.0f));
    const std::vector<MeshPoint> arc = corner_arc(r2);
    profile.insert(profile.end(), arc.begin(), arc.end());
    return profile;
}

Mesh fill_profile(const std::vector<MeshPoint>& profile, float height) {
    Mesh mesh;
    for (std::size_t index = 1; index < profile.size(); ++index) {
        MeshPoint from = profile[index - 1], to = profile[index];
        // A vertical segment, such as the side between flare and corner, or a repeated point has
        // no area to fill.
        if (to.x == from.x) continue;
        if (to.x < from.x) std::swap(from, to);
        // Trapezoid between the segment and the baseline; a corner on the baseline adds nothing.
        if (from.y < height) mesh.insert(mesh.end(), {from, to, MeshPoint{from.x, height}});
        if (to.y < height) mesh.insert(mesh.end(), {to, MeshPoint{to.x, height}, MeshPoint{from.x, height}});
    }
    return mesh;
}

std::vector<MeshPoint> clip_profile(const std::vector<MeshPoint>& profile, float x) {
    std::vector<MeshPoint> kept;
    for (std::size_t index = 0; index < profile.size(); ++index) {
        const MeshPoint at = profile[index];
        if (index > 0) {
            const MeshPoint before = profile[index - 1];
            // True when exactly one of the two points lies left of x. Clipping (-6.75, 25.25) to
            // (-5.33, 24.67) at x = -6 gives t = 0.53 and a new point near (-6, 24.94).
            if ((before.x < x) != (at.x < x) && before.x != at.x) {
                const float t = (x - before.x) / (at.x - before.x);
                kept.push_back({x, before.y + t * (at.y - before.y)});
            }
        }
        if (at.x >= x) kept.push_back(at);
    }
    return kept;
}

std::vector<MeshPoint> mirror_profile(const std::vector<MeshPoint>& profile) {
    // Negating x alone would make the points run right to left; reading them backwards restores
    // the left-to-right order.
    std::vector<MeshPoint> mirrored(profile.rbegin(), profile.rend());
    for (MeshPoint& point : mirrored) point.x = -point.x;
    return mirrored;
}

void paint_rounded_mesh(ui_paint::Painter& painter, const ui_paint::Rect& rect, float radius,
                        const ui_paint::Linear& colour) {
    // Limited to half the shorter side so that the corners cannot overlap: 40 by 16 with radius 10
    // gives r = 8.
    const float r = std::max(std::min({radius, rect.width / 2.0f, rect.height / 2.0f}), 0.0f);
    if (r == 0.0f) {
        painter.rect(rect, colour);
        return;
    }
    const float inner_w = std::max(rect.width - 2.0f * r, 0.0f);
    // The three rects and four fans meet at their edges without overlapping, so a translucent
    // colour is not laid down twice.
    painter.rect({rect.x, rect.y + r, rect.width, std::max(rect.height - 2.0f * r, 0.0f)}, colour);
    painter.rect({rect.x + r, rect.y, inner_w, r}, colour);
    painter.rect({rect.x + r, rect.y + rect.height - r, inner_w, r}, colour);
    const float right = rect.x + rect.width - r, bottom = rect.y + rect.height - r;
    painter.mesh(quarter_fan(r, -1, -1), rect.x + r, rect.y + r, colour);
    painter.mesh(quarter_fan(r, 1, -1), right, rect.y + r, colour);
    painter.mesh(quarter_fan(r, 1, 1), right, bottom, colour);
    painter.mesh(quarter_fan(r, -1, 1), rect.x + r, bottom, colour);
}

void TabShapes::ensure(float height, float flare, float corner) {
    const std::array<float, 3> key{height, flare, corner};
    // One set of sizes is held at a time, so a call with other sizes replaces the meshes. valid_
    // forces the first build even if the sizes asked for equal the zeroed key_.
    if (valid_ && key == key_) return;
    key_ = key;
    valid_ = true;
    ++builds_;
    const std::vector<MeshPoint> flared = end_profile(height, flare, corner);
    left_flared_ = fill_profile(flared, height);
    left_plain_ = fill_profile(end_profile(height, 0.0f, corner), height);
    right_flared_ = fill_profile(mirror_profile(flared), height);
    bar_left_ = bar_end(height, corner, true);
    bar_right_ = bar_end(height, corner, false);
    constexpr std::array<std::array<float, 2>, 4> kQuadrants{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    for (std::size_t quadrant = 0; quadrant < 4; ++quadrant)
        fans_[quadrant] = quarter_fan(corner, kQuadrants[quadrant][0], kQuadrants[quadrant][1]);
}

void TabShapes::paint_tab(ui_paint::Painter& painter, float left, float right, float top, float height, float flare,
                          float corner, const ui_paint::Linear& colour, bool no_flare, float corner_limit,
                          float clip_x) {
    ensure(height, flare, corner);
    const float t = std::min((right - left) / 2.0f, std::max(corner, 0.0f));
    painter.rect({left + t, top, std::max(right - left - 2.0f * t, 0.0f), height}, colour);
    // Both paths in this branch return before clip_x is looked at, so clipping applies to flared
    // tabs only.
    if (no_flare) {
        const bool squeezed = corner > t || corner > corner_limit;
        if (!squeezed) {
            push_mesh(painter, left_plain_, left, top, colour);
            push_mesh(painter, fill_profile(mirror_profile(end_profile(height, 0.0f, corner)), height), right, top,
                      colour);
            return;
        }
        const float r = std::min(t, std::max(corner_limit, 0.0f));
        const std::vector<MeshPoint> profile = end_profile(height, 0.0f, r);
        push_mesh(painter, fill_profile(profile, height), left, top, colour);
        push_mesh(painter, fill_profile(mirror_profile(profile), height), right, top, colour);
        return;
    }
    // The foot starts left of the tab's side by the clamped flare, the same clamp as in
    // end_profile(). With left 100, height 26 and flare 12 it starts at 88; a clip_x of 94 then
    // clips the profile at -6, since profiles are measured from left.
    if (clip_x > left - std::clamp(flare, 0.0f, std::max(height, 0.0f))) {
        const std::vector<MeshPoint> clipped = clip_profile(end_profile(height, flare, corner), clip_x - left);
        push_mesh(painter, fill_profile(clipped, height), left, top, colour);
    } else {
        push_mesh(painter, left_flared_, left, top, colour);
    }
    push_mesh(painter, right_flared_, right, top, colour);
}

void TabShapes::paint_bar(ui_paint::Painter& painter, const ui_paint::Rect& rect, float flare, float corner,
                          const ui_paint::Linear& colour, float corner_limit) {
    // The flare does not shape the bar. It is part of the key, so passing the tabs' value lets a
    // bar of the same height and corner reuse their build.
    ensure(rect.height, flare, corner);
    const float e = std::min(corner, rect.height);
    // Two ends need 2e of width and would overlap below that, so with e = 10 a bar narrower than
    // 20 is a plain rect.
    if (rect.width < 2.0f * e) {
        painter.rect(rect, colour);
        return;
    }
    // Ends limited below e are narrower, so the middle reaches out to meet them.
    float end = e;
    if (corner_limit < e) {
        end = std::max(corner_limit, 0.0f);
        push_mesh(painter, bar_end(rect.height, end, true), rect.x, rect.y, colour);
        push_mesh(painter, bar_end(rect.height, end, false), rect.x + rect.width, rect.y, colour);
    } else {
        push_mesh(painter, bar_left_, rect.x, rect.y, colour);
        push_mesh(painter, bar_right_, rect.x + rect.width, rect.y, colour);
    }
    painter.rect({rect.x + end, rect.y, std::max(rect.width - 2.0f * end, 0.0f), rect.height}, colour);
}

}  // namespace velmar::tabpane
