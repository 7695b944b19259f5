/*
 * Turns polylines into a flat triangle list that covers their stroke. Repeated points are dropped
 * first, because the later steps need a direction between neighbours. Then each segment becomes
 * its own rectangle, corners get a join on their outer side, and open ends get caps. These pieces
 * overlap at the inside of corners. Triangles are appended, so what the caller's list already
 * holds stays.
 */
#include "paint/ui_icons/stroker.hpp"

#include <cmath>
#include <numbers>

namespace velmar::ui_icons {
namespace {

struct Vec {
    float x = 0, y = 0;
};
Vec operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator+(Point a, Vec v) { return {a.x + v.x, a.y + v.y}; }
Vec operator*(Vec v, float s) { return {v.x * s, v.y * s}; }
Vec operator-(Vec v) { return {-v.x, -v.y}; }
float cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
// A zero vector stays zero, which avoids a division by zero.
Vec unit(Vec v) {
    const float length = std::hypot(v.x, v.y);
    return length > 0 ? Vec{v.x / length, v.y / length} : Vec{};
}
// Left as seen on a screen whose y runs down: travelling right, (1, 0), gives (0, -1), which is
// up.
Vec left_normal(Vec direction) { return {direction.y, -direction.x}; }

// Writes the triangles of one stroke style. It keeps references to the style and the output list,
// so both must outlive it.
class Emitter {
public:
    Emitter(const StrokeStyle& style, std::vector<Point>& out) : style_(style), half_(style.width / 2), out_(out) {}

    void triangle(Point a, Point b, Point c) {
        out_.push_back(a);
        out_.push_back(b);
        out_.push_back(c);
    }
    // Corners go round the outline in order, since the split runs along the diagonal from a to c.
    void quad(Point a, Point b, Point c, Point d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A rectangle with flat ends: width 2 from (0, 0) to (10, 0) covers y from -1 to 1.
    void segment(Point a, Point b) {
        const Vec n = left_normal(unit(b - a)) * half_;
        quad(a + n, b + n, b + (-n), a + (-n));
    }
    // A fan around the centre from angle `from` through `sweep` radians.
    void fan(Point centre, float from, float sweep) {
        // The largest step whose chord stays within the tolerance of the circle. A radius no
        // larger than the tolerance takes quarter turns, which also keeps the acos argument in
        // range.
        const float step = half_ > style_.tolerance ? 2 * std::acos(1 - style_.tolerance / half_)
                                                    : std::numbers::pi_v<float> / 2;
        const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / step)));
        Point previous = centre + Vec{std::cos(from), std::sin(from)} * half_;
        for (int index = 1; index <= steps; ++index) {
            const float angle = from + sweep * index / steps;
            const Point next = centre + Vec{std::cos(angle), std::sin(angle)} * half_;
            triangle(centre, previous, next);
            previous = next;
        }
    }
    void disc(Point centre) { fan(centre, 0, 2 * std::numbers::pi_v<float>); }

    // The corner at `at` between the segment arriving along `in` and the one leaving along `out`.
    void join(Point at, Vec in, Vec out) {
        const float turn = cross(in, out);
        // The dot product matters here: a path doubling straight back has no turn either, but
        // still needs its join.
        if (std::abs(turn) < 1e-6f && dot(in, out) > 0) return;  // straight on
        // The outer side is left of the path when it turns right, and the other way round.
        const float side = turn > 0 ? 1.0f : -1.0f;
        // Going right and then down gives turn = 1 and normals (0, -1) and (1, 0), so the wedge
        // fills the upper right, where the two rectangles leave a gap.
        const Vec n_in = left_normal(in) * (half_ * side);
        const Vec n_out = left_normal(out) * (half_ * side);
        const Point a = at + n_in, b = at + n_out;
        switch (style_.join) {
            case LineJoin::kRound: {
                const float from = std::atan2(n_in.y, n_in.x);
                float sweep = std::atan2(n_out.y, n_out.x) - from;
                while (sweep > std::numbers::pi_v<float>) sweep -= 2 * std::numbers::pi_v<float>;
                while (sweep < -std::numbers::pi_v<float>) sweep += 2 * std::numbers::pi_v<float>;
                // The sweep was brought within half a turn above, so the fan takes the short way
                // across the gap even where the angles wrap at pi.
                fan(at, from, sweep);
                return;
            }
            case LineJoin::kBevel:
                triangle(at, a, b);
                return;
            case LineJoin::kMiter:
            case LineJoin::kMiterClip: {
                // The bevel is painted in any case; the tip or its cut form is added on top.
                triangle(at, a, b);
                // Half the angle between the normals; the miter tip lies 1 / cos of it away.
                const float cos_half = std::sqrt(std::max((1 + dot(unit(n_in), unit(n_out))) / 2, 0.0f));
                const Vec bisector = unit(Vec{n_in.x + n_out.x, n_in.y + n_out.y});
                // A right angle has cos_half of about 0.707 and a ratio of 1.414, so a limit of 4
                // keeps the tip. On a full reversal cos_half is 0 and the bevel alone remains.
                if (cos_half > 1e-6f && 1 / cos_half <= style_.miter_limit) {
                    triangle(a, at + bisector * (half_ / cos_half), b);
                } else if (style_.join == LineJoin::kMiterClip && cos_half > 1e-6f) {
                    // The miter cut square to the bisector at the limit's distance.
                    const float base = half_ * cos_half, tip = half_ / cos_half;
                    const float limit = style_.miter_limit * half_;
                    // The limit lies no farther out than the bevel's edge, so there is nothing to
                    // add.
                    if (limit <= base) return;
                    // How far along the sides towards the tip the cut falls. With half width 1,
                    // cos_half 0.5 and limit 1.5, base is 0.5 and tip is 2, so t = 1 / 1.5, about
                    // 0.67.
                    const float t = (limit - base) / (tip - base);
                    const Point apex = at + bisector * tip;
                    quad(a, a + (apex - a) * t, b + (apex - b) * t, b);
                }
                return;
            }
        }
    }

    // The outward direction is a unit vector pointing away from the line.
    void cap(Point end, Vec outward) {
        switch (style_.cap) {
            case LineCap::kButt:
                return;
            case LineCap::kRound: {
                const Vec n = left_normal(outward);
                // Half a turn from the left normal passes through outward and ends at the right
                // normal.
                fan(end, std::atan2(n.y, n.x), std::numbers::pi_v<float>);
                return;
            }
            case LineCap::kSquare: {
                const Vec n = left_normal(outward) * half_;
                const Vec ahead = outward * half_;
                quad(end + n, end + n + ahead, end + (-n) + ahead, end + (-n));
                return;
            }
        }
    }

    // A single point has no direction, so the square is aligned to the axes; a butt cap paints
    // nothing.
    void lone_point(Point at) {
        if (style_.cap == LineCap::kRound) disc(at);
        if (style_.cap == LineCap::kSquare) {
            const float h = half_;
            quad({at.x - h, at.y - h}, {at.x + h, at.y - h}, {at.x + h, at.y + h}, {at.x - h, at.y + h});
        }
    }

private:
    const StrokeStyle& style_;
    float half_;
    std::vector<Point>& out_;
};

// Consecutive repeats removed; a closed subpath loses a last point equal to its first.
std::vector<Point> distinct_points(const Subpath& subpath) {
    std::vector<Point> points;
    points.reserve(subpath.points.size());
    for (const Point& point : subpath.points)
        if (points.empty() || std::hypot(point.x - points.back().x, point.y - points.back().y) > 1e-5f) points.push_back(point);
    // Otherwise the closing segment would have no length and its joins no direction.
    if (subpath.closed && points.size() > 1 &&
        std::hypot(points.front().x - points.back().x, points.front().y - points.back().y) <= 1e-5f)
        points.pop_back();
    return points;
}

}  // namespace

void stroke_subpaths(std::span<const Subpath> subpaths, const StrokeStyle& style, std::vector<Point>& triangles) {
    // Written as a negation so that a NaN width is rejected along with zero and negative ones.
    if (!(style.width > 0)) return;
    Emitter emit(style, triangles);
    for (const Subpath& subpath : subpaths) {
        const std::vector<Point> points = distinct_points(subpath);
        if (points.empty()) continue;
        if (points.size() == 1) {
            emit.lone_point(points.front());
            continue;
        }
        // Two points enclose nothing, so a closed pair is stroked as an open line with caps.
        const bool closed = subpath.closed && points.size() > 2;
        const std::size_t count = points.size();
        const std::size_t segments = closed ? count : count - 1;
        // The modulo leads the extra segment of a closed subpath from the last point back to the
        // first.
        for (std::size_t index = 0; index < segments; ++index) emit.segment(points[index], points[(index + 1) % count]);
        const auto direction = [&](std::size_t from) { return unit(points[(from + 1) % count] - points[from]); };
        // Inner corners only. At least two points are left here, so count - 1 cannot wrap around.
        for (std::size_t index = 1; index < count - 1; ++index) emit.join(points[index], direction(index - 1), direction(index));
        if (closed) {
            // These two corners touch the closing segment and exist only on a closed subpath.
            emit.join(points[count - 1], direction(count - 2), direction(count - 1));
            emit.join(points[0], direction(count - 1), direction(0));
        } else {
            // The first cap faces against the direction of travel, hence the negation.
            emit.cap(points.front(), -direction(0));
            emit.cap(points.back(), direction(count - 2));
        }
    }
}

}  // namespace velmar::ui_icons
