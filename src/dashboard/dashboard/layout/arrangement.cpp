/*
 * Places panels on a ring of one to three rows or on a flat grid, and works out how far the camera
 * must stand to fit them. Fit distances come from the field of view, after fractions of the view's
 * height and width are taken off. Poses and distances derive from the count and metrics passed to
 * each call, so they agree only when both are the same. A separate helper builds the stacked
 * rectangles of a soft shadow.
 */
#include "dashboard/dashboard/layout/arrangement.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmar::dashboard {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kFarthestClosest = 3.0f;  // without deep zoom the camera stays at least this far

// Half the height visible at distance 1, so something of half-height h fills the view at distance
// h / half_tan.
float half_tan(const ArrangementMetrics& m) { return std::tan(m.fov_y / 2.0f); }

// Rounds up, as 7 over 3 gives 9 / 3 = 3; `b` must not be 0.
std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

// Both counts must be at least 1, or the division fails or `columns - 1` wraps.
float grid_distance(std::size_t rows, std::size_t count, const ArrangementMetrics& m) {
    const std::size_t columns = ceil_div(count, rows);
    const float tv = half_tan(m);
    const float k = static_cast<float>(rows);
    const float width = static_cast<float>(columns) * m.panel_width + static_cast<float>(columns - 1) * m.gap;
    const float height = k * m.panel_height + (k - 1.0f) * m.gap;
    // Each row also gives up one band: with a top fraction of 0.1, bands of 0.05 and 2 rows, 0.8
    // of the height remains. The floor of 0.05 keeps the divisor from reaching zero when many rows
    // use up the view.
    const float dv = (height / 2.0f) / (std::max(1.0f - m.top_fraction - k * m.band_fraction, 0.05f) * tv);
    const float dh = (width / 2.0f) / (std::max(1.0f - m.side_fraction, 0.01f) * std::max(m.aspect, 0.01f) * tv);
    const float farther = std::max(dv, dh);
    return std::isnan(farther) ? dv : farther;
}

}  // namespace

std::size_t Cylinder::rows(std::size_t count) const {
    // The larger threshold is tested first; the other way round, a count reaching both would get
    // two rows.
    if (count >= three_rows_from) return 3;
    if (count >= two_rows_from) return 2;
    return 1;
}

// Seven panels in two rows need 4 columns; one or two panels still get 3, which keeps the ring
// from shrinking further.
std::size_t Cylinder::columns(std::size_t count) const { return std::max<std::size_t>(ceil_div(count, rows(count)), 3); }

float Cylinder::ring_radius(std::size_t count, const ArrangementMetrics& m) const {
    // The columns with their gaps make up the circumference: 6 columns of 2.0 + 0.2 are 13.2
    // around, a radius of about 2.1.
    return (m.panel_width + m.gap) * static_cast<float>(columns(count)) / kTwoPi;
}

Pose Cylinder::slot_pose(std::size_t index, std::size_t count, const ArrangementMetrics& m) const {
    const std::size_t cols = columns(count);
    const auto row_count = static_cast<float>(rows(count));
    const float radius = ring_radius(count, m);
    const auto row = static_cast<float>(index / cols);
    const float theta = kTwoPi * static_cast<float>(index % cols) / static_cast<float>(cols);
    const float total = row_count * m.panel_height + (row_count - 1.0f) * m.gap;
    // Rows are centred on y = 0 with row 0 at the smallest y: two rows of height 1 and gap 0.2 sit
    // at -0.6 and 0.6.
    const float y = row * (m.panel_height + m.gap) + m.panel_height / 2.0f - total / 2.0f;
    // A turn by theta about the y axis takes +z to (sin theta, 0, cos theta), the direction the
    // panel is moved in; the quaternion needs half the angle.
    return Pose{Quat{0.0f, std::sin(theta / 2.0f), 0.0f, std::cos(theta / 2.0f)},
                Vec3{radius * std::sin(theta), y, radius * std::cos(theta)}};
}

std::optional<float> Cylinder::radius(std::size_t count, const ArrangementMetrics& m) const {
    return ring_radius(count, m);
}

float Cylinder::fit_distance(std::size_t count, const ArrangementMetrics& m) const {
    const float tv = half_tan(m);
    const float radius = ring_radius(count, m);
    // A panel's side edge lies sqrt(radius² + (width / 2)²) from the axis, which is never more
    // than this sum.
    const float horizontal = (m.panel_width / 2.0f + radius) /
                             (std::max(1.0f - m.side_fraction, 0.01f) * std::max(m.aspect, 0.01f) * tv);
    const auto row_count = static_cast<float>(rows(count));
    const float half = (row_count * m.panel_height + (row_count - 1.0f) * m.gap) / 2.0f;
    const float s = std::sin(m.pitch), c = std::cos(m.pitch);
    const float f = std::max(1.0f - m.top_fraction - 2.0f * m.band_fraction, 0.05f) * tv;
    float vertical = -std::numeric_limits<float>::infinity();
    for (const float y : {half, -half}) {
        for (const float z : {radius, -radius}) {
            // Tests the top and bottom edges at front and back after tilting by the pitch: the
            // offset from the view axis over `f`, plus the depth towards the camera. With pitch 0,
            // half 1, radius 2 and f 0.5 the front edge needs 1 / 0.5 + 2 = 4.
            vertical = std::max(vertical, std::fabs(y * c - z * s) / f + (y * s + z * c));
        }
    }
    return std::max(horizontal, vertical);
}

float Cylinder::closest_distance(std::size_t count, const ArrangementMetrics& m, bool deep_zoom) const {
    if (!deep_zoom) return kFarthestClosest;
    // The first term is the distance at which 0.3 of a panel's width fills the view; the radius is
    // added because the panel stands that far out from the centre.
    return std::min(0.3f * m.panel_width / 2.0f / (std::max(m.aspect, 0.01f) * half_tan(m)) + ring_radius(count, m),
                    kFarthestClosest);
}

std::size_t Grid::rows(std::size_t count, const ArrangementMetrics& m) const {
    const std::size_t panels = std::max<std::size_t>(count, 1);
    if (count < 2) return 1;
    std::size_t best = 1;
    float best_distance = grid_distance(1, panels, m);
    for (std::size_t candidate = 2; candidate <= panels; ++candidate) {
        const float distance = grid_distance(candidate, panels, m);
        // The strict < keeps the fewer rows on a tie. The search tries up to one row per panel and
        // slot_pose repeats it on each call, so placing n panels takes about n² steps.
        if (distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best;
}

float Grid::fit_distance(std::size_t count, const ArrangementMetrics& m) const {
    const std::size_t panels = std::max<std::size_t>(count, 1);
    return grid_distance(rows(count, m), panels, m);
}

Pose Grid::slot_pose(std::size_t index, std::size_t count, const ArrangementMetrics& m) const {
    const std::size_t panels = std::max<std::size_t>(count, 1);
    const std::size_t row_count = rows(count, m);
    const std::size_t cols = ceil_div(panels, row_count);
    // The view is 2 * half_tan * distance high there: at distance 4 with half_tan 0.5, a band
    // fraction of 0.05 adds 0.2 to each row's pitch.
    const float distance = grid_distance(row_count, panels, m);
    // Each row leaves room for its caption band at the fitted distance.
    const float pitch = m.panel_height + m.gap + 2.0f * half_tan(m) * distance * m.band_fraction;
    const auto row = static_cast<float>(index / cols);
    const auto column = static_cast<float>(index % cols);
    // Columns are centred on x = 0; a last row that is not full still starts at the left.
    const float x = (m.panel_width + m.gap) * (column - static_cast<float>(cols - 1) / 2.0f);
    // Row 0 has the largest y, and each row's band lies above its panel.
    const float y = (static_cast<float>(row_count) * pitch - m.gap) / 2.0f - (pitch - m.panel_height - m.gap) -
                    m.panel_height / 2.0f - row * pitch;
    return Pose{Quat{}, Vec3{x, y, 0.0f}};
}

// The grid lies in the plane z = 0, so no radius is added and the count does not matter.
float Grid::closest_distance(std::size_t, const ArrangementMetrics& m, bool deep_zoom) const {
    if (!deep_zoom) return kFarthestClosest;
    return std::min(0.3f * m.panel_width / 2.0f / (std::max(m.aspect, 0.01f) * half_tan(m)), kFarthestClosest);
}

}  // namespace velmar::dashboard

namespace velmar::dashboard {

std::array<ShadowLayer, 4> soft_shadow_layers(float x, float y, float width, float height, float corner_radius) {
    struct Step {
        float grow, drop, alpha;
    };
    constexpr std::array<Step, 4> kSteps = {{{2, 1, 0.10f}, {5, 3, 0.07f}, {9, 6, 0.045f}, {14, 10, 0.025f}}};
    std::array<ShadowLayer, 4> layers{};
    for (std::size_t layer = 0; layer < kSteps.size(); ++layer) {
        const Step& s = kSteps[layer];
        // Width and height grow on both sides, but y moves only by `drop`: the last layer starts
        // 10 before y and ends 28 - 10 = 18 past the far edge.
        layers[layer] = ShadowLayer{x - s.grow, y - s.drop, width + 2 * s.grow, height + 2 * s.grow,
                                    corner_radius + s.grow, s.alpha};
    }
    return layers;
}

}  // namespace velmar::dashboard
