/*
 * Cuts a triangle list at evenly spaced vertical lines so that no output triangle crosses one.
 * `split_into_strips` tests the next six vertices with `is_axis_rect` and slices a rectangle
 * directly; otherwise it takes three vertices and peels strips off the triangle from left to right
 * with `cut_polygon_at_x`. Output keeps the input's drawing order.
 */
#include "paint/ui_paint/retained.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmar::ui_paint {

namespace {

// Compares bits, not values, so 0.0 and -0.0 count as different; such a rectangle is merely cut as
// two triangles.
bool same_style(const RectVertex& a, const RectVertex& b) noexcept {
    return std::memcmp(a.size, b.size, sizeof a.size) == 0 && std::memcmp(a.radii, b.radii, sizeof a.radii) == 0 &&
           std::memcmp(a.colour, b.colour, sizeof a.colour) == 0;
}

bool equal_floats(const float (&a)[2], const float (&b)[2]) noexcept { return a[0] == b[0] && a[1] == b[1]; }

RectVertex at(const RectVertex& style, float x, float y, float origin_x, float origin_y) {
    RectVertex v = style;
    v.position[0] = x;
    v.position[1] = y;
    v.local[0] = x - origin_x;
    v.local[1] = y - origin_y;
    return v;
}

void emit_fan(const std::vector<RectVertex>& polygon, std::vector<RectVertex>& out) {
    for (std::size_t corner = 1; corner + 1 < polygon.size(); ++corner) {
        out.push_back(polygon[0]);
        out.push_back(polygon[corner]);
        out.push_back(polygon[corner + 1]);
    }
}

}  // namespace

// Expects top left, top right, bottom right, top left, bottom right, bottom left, as in (0,0),
// (10,0), (10,5), (0,0), (10,5), (0,5). Equality is exact, and empty or mirrored rectangles are
// refused because slicing needs x to rise from first to third vertex.
bool is_axis_rect(std::span<const RectVertex> v) noexcept {
    if (v.size() < 6) return false;
    const bool shape = v[1].position[0] == v[2].position[0] && v[0].position[1] == v[1].position[1] &&
                       equal_floats(v[3].position, v[0].position) && equal_floats(v[4].position, v[2].position) &&
                       v[5].position[0] == v[0].position[0] && v[5].position[1] == v[2].position[1];
    if (!shape) return false;
    for (int index = 1; index < 6; ++index)
        if (!same_style(v[0], v[index])) return false;
    return v[0].position[0] < v[2].position[0] && v[0].position[1] < v[2].position[1];
}

std::vector<RectVertex> cut_polygon_at_x(std::span<const RectVertex> polygon, float x, bool keep_left) {
    std::vector<RectVertex> out;
    // Cutting a convex polygon adds at most two points and loses at least one corner, hence one
    // extra place.
    out.reserve(polygon.size() + 1);
    const auto inside = [&](const RectVertex& v) { return keep_left ? v.position[0] <= x : v.position[0] >= x; };
    for (std::size_t index = 0; index < polygon.size(); ++index) {
        const RectVertex& p = polygon[index];
        const RectVertex& q = polygon[(index + 1) % polygon.size()];
        if (inside(p)) out.push_back(p);
        if (inside(p) != inside(q)) {
            // The ends lie on opposite sides, so the divisor is not zero. Cutting the same polygon
            // for left and right walks this edge in the same direction, so both halves meet at
            // identical points.
            const float t = (x - p.position[0]) / (q.position[0] - p.position[0]);
            RectVertex cut = p;
            cut.position[0] = x;
            cut.position[1] = p.position[1] + t * (q.position[1] - p.position[1]);
            for (int axis = 0; axis < 2; ++axis) cut.local[axis] = p.local[axis] + t * (q.local[axis] - p.local[axis]);
            for (int channel = 0; channel < 4; ++channel)
                cut.colour[channel] = p.colour[channel] + t * (q.colour[channel] - p.colour[channel]);
            out.push_back(cut);
        }
    }
    return out;
}

// `vertices` must not point into `out`, which may reallocate as it grows. One or two trailing
// vertices are dropped.
void split_into_strips(std::span<const RectVertex> vertices, float width, std::uint32_t strips,
                       std::vector<RectVertex>& out) {
    const float g = std::max(width, 1.0f) / static_cast<float>(std::max(strips, 1u));
    std::size_t next = 0;
    while (vertices.size() - next >= 3) {
        if (vertices.size() - next >= 6 && is_axis_rect(vertices.subspan(next, 6))) {
            const RectVertex& first = vertices[next];
            const float x0 = first.position[0], y0 = first.position[1];
            const float x1 = vertices[next + 2].position[0], y1 = vertices[next + 2].position[1];
            // The origin is recovered from the local coordinates because a clipped rectangle need
            // not start at local 0: x0 = 30 with local 20 gives origin 10, and a cut at 50 gets
            // local 40.
            const float origin_x = x0 - first.local[0], origin_y = y0 - first.local[1];
            std::vector<float> edges{x0};
            // Only lines strictly inside count. Width 100 in 4 strips gives g = 25, so a rectangle
            // from 10 to 60 is cut at 25 and 50, and one from 25 to 50 not at all.
            for (auto k = static_cast<long>(std::floor(x0 / g)) + 1; k <= static_cast<long>(std::ceil(x1 / g)) - 1; ++k)
                edges.push_back(static_cast<float>(k) * g);
            edges.push_back(x1);
            out.reserve(out.size() + 6 * (edges.size() - 1));
            for (std::size_t piece = 0; piece + 1 < edges.size(); ++piece) {
                const float a = edges[piece], b = edges[piece + 1];
                // Rounding in k * g can put a line on a neighbouring edge; the empty piece is left
                // out.
                if (!(b > a)) continue;
                out.push_back(at(first, a, y0, origin_x, origin_y));
                out.push_back(at(first, b, y0, origin_x, origin_y));
                out.push_back(at(first, b, y1, origin_x, origin_y));
                out.push_back(at(first, a, y0, origin_x, origin_y));
                out.push_back(at(first, b, y1, origin_x, origin_y));
                out.push_back(at(first, a, y1, origin_x, origin_y));
            }
            next += 6;
            continue;
        }
        const auto triangle = vertices.subspan(next, 3);
        next += 3;
        const float xmin = std::min({triangle[0].position[0], triangle[1].position[0], triangle[2].position[0]});
        const float xmax = std::max({triangle[0].position[0], triangle[1].position[0], triangle[2].position[0]});
        const auto first_k = static_cast<long>(std::floor(xmin / g)) + 1, last_k = static_cast<long>(std::ceil(xmax / g)) - 1;
        if (first_k > last_k) {
            out.insert(out.end(), triangle.begin(), triangle.end());
            continue;
        }
        std::vector<RectVertex> rest(triangle.begin(), triangle.end());
        for (long k = first_k; k <= last_k; ++k) {
            const float boundary = static_cast<float>(k) * g;
            if (!(xmin < boundary && boundary < xmax)) continue;
            // The part left of the line is finished and the rest moves on, so the lines must be
            // taken in rising order.
            emit_fan(cut_polygon_at_x(rest, boundary, true), out);
            rest = cut_polygon_at_x(rest, boundary, false);
            if (rest.size() < 3) break;
        }
        emit_fan(rest, out);
    }
}

}  // namespace velmar::ui_paint
