/*
 * Builds the stage camera and carries points between the world and the screen with it.
 * camera_from_rig derives the view matrix and its inverse rotation from the same yaw and pitch,
 * and the two must stay in step: place_label projects with the matrix but lays out the billboard
 * along the camera's axes, while pointer_ray uses the rotation alone. scene_decorations repackages
 * the world-space half of place_label's result, so a change to the placement moves the pixel
 * rectangle and the drawn pill together.
 */
#include "dashboard/dashboard/scene/camera.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::dashboard {
namespace {

constexpr float kNear = 0.1f;
constexpr float kFar = 100.0f;
constexpr float kFocal = 3.7320507f;      // 1 / tan 15°
constexpr float kTwoTan = 0.5358984f;     // 2 tan 15°
constexpr float kClearance = 0.016f;      // world units a label keeps in front of its panel

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }

// Unit vector, or zero when the length is 0, subnormal, infinite or NaN.
Vec3 unit_or_zero(Vec3 a) {
    const float len = length(a);
    if (!std::isnormal(len)) return {};
    return a * (1.0f / len);
}

Mat4 translation(float x, float y, float z) {
    Mat4 t = Mat4::identity();
    // Storage is column-major, so the fourth column is m[12] to m[14].
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

Mat4 rotation_x(float angle) {
    Mat4 r = Mat4::identity();
    const float c = std::cos(angle), s = std::sin(angle);
    r.m[5] = c;   // (1,1)
    r.m[6] = s;   // (2,1)
    r.m[9] = -s;  // (1,2)
    r.m[10] = c;  // (2,2)
    return r;
}

Mat4 rotation_y(float angle) {
    Mat4 r = Mat4::identity();
    const float c = std::cos(angle), s = std::sin(angle);
    r.m[0] = c;    // (0,0)
    r.m[2] = -s;   // (2,0)
    r.m[8] = s;    // (0,2)
    r.m[10] = c;   // (2,2)
    return r;
}

// Takes p as a point (w = 1) and leaves the result undivided; the caller must check and divide by
// element 3.
std::array<float, 4> transform(const Mat4& m, Vec3 p) {
    std::array<float, 4> out{};
    for (int row = 0; row < 4; ++row) {
        out[static_cast<std::size_t>(row)] =
            m.at(row, 0) * p.x + m.at(row, 1) * p.y + m.at(row, 2) * p.z + m.at(row, 3);
    }
    return out;
}

// The axis must have unit length, or the quaternion has not and rotate would distort what it
// turns.
Quat axis_angle(Vec3 axis, float angle) {
    const float s = std::sin(angle / 2.0f);
    return Quat{axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2.0f)};
}

}  // namespace

Mat4 Mat4::identity() {
    Mat4 out;
    out.m[0] = out.m[5] = out.m[10] = out.m[15] = 1.0f;
    return out;
}

// Applied to a point, the right-hand matrix acts first.
Mat4 Mat4::operator*(const Mat4& other) const {
    Mat4 out;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int inner = 0; inner < 4; ++inner) sum += at(row, inner) * other.at(inner, col);
            out.m[static_cast<std::size_t>(col * 4 + row)] = sum;
        }
    }
    return out;
}

// Turning by the product turns by b first, then by a; swapping them gives another rotation.
Quat quat_multiply(const Quat& a, const Quat& b) {
    return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 rotate(const Quat& q, const Vec3& v) {
    // v + 2w(u × v) + 2u × (u × v), u the vector part
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 uv{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const Vec3 uuv{u.y * uv.z - u.z * uv.y, u.z * uv.x - u.x * uv.z, u.x * uv.y - u.y * uv.x};
    return v + uv * (2.0f * q.w) + uuv * 2.0f;
}

Mat4 pose_matrix(const Pose& pose) {
    Mat4 out;
    // A rotation's columns are the turned axes. The bottom row's zeros come from Mat4's default
    // values.
    const Vec3 columns[3] = {rotate(pose.rotation, {1.0f, 0.0f, 0.0f}), rotate(pose.rotation, {0.0f, 1.0f, 0.0f}),
                             rotate(pose.rotation, {0.0f, 0.0f, 1.0f})};
    for (std::size_t col = 0; col < 3; ++col) {
        out.m[col * 4 + 0] = columns[col].x;
        out.m[col * 4 + 1] = columns[col].y;
        out.m[col * 4 + 2] = columns[col].z;
    }
    out.m[12] = pose.position.x;
    out.m[13] = pose.position.y;
    out.m[14] = pose.position.z;
    out.m[15] = 1.0f;
    return out;
}

namespace {

struct DepthPlanes {
    float near = kNear, far = kFar;
};

// 0.1 and 100 units while the ring reaches no further; past that the far plane stands beyond the
// ring's far side, and the near one halfway to its nearest point, keeping the depth buffer's
// precision over the ring.
DepthPlanes depth_planes(float distance, float reach) {
    const float d = std::fabs(distance), r = std::max(reach, 0.0f);
    // The 1% margin keeps the farthest point inside. Distance 150 and reach 50 give far = 202 and
    // near = 0.5 · 100 = 50; a camera inside the ring gets a negative half-gap and falls back to
    // kNear.
    const float far = (d + r) * 1.01f;
    if (!std::isfinite(far) || far <= kFar) return {};
    return {.near = std::max(kNear, 0.5f * (d - r)), .far = far};
}

}  // namespace

Camera camera_from_rig(const CameraRig& rig, float /*x*/, float /*y*/, float width, float height, float reach) {
    Camera camera;
    const float aspect = width / std::max(height, 1.0f);
    const auto [near, far] = depth_planes(rig.distance, reach);
    Mat4& p = camera.projection;
    p.m[0] = kFocal / aspect;
    p.m[5] = kFocal;
    // With m[14], this maps z = −near to depth 0 and z = −far to depth 1 after the division by w.
    p.m[10] = far / (near - far);
    p.m[11] = -1.0f;  // w takes −z
    p.m[14] = near * far / (near - far);
    // Read from the right: yaw about the world's vertical, then pitch, then back by the distance.
    // Pitching first would tilt the axis the ring turns about.
    camera.view = translation(0.0f, 0.0f, -rig.distance) * rotation_x(rig.pitch) * rotation_y(rig.yaw);
    // The inverse of the view: turn back by −yaw about y after −pitch about x, standing at distance.
    camera.orientation = quat_multiply(axis_angle({0, 1, 0}, -rig.yaw), axis_angle({1, 0, 0}, -rig.pitch));
    // The point the view matrix sends to the origin.
    camera.eye = rotate(camera.orientation, Vec3{0.0f, 0.0f, rig.distance});
    camera.right = rotate(camera.orientation, Vec3{1.0f, 0.0f, 0.0f});
    camera.up = rotate(camera.orientation, Vec3{0.0f, 1.0f, 0.0f});
    return camera;
}

Ray pointer_ray(const Camera& camera, const StageRect& viewport, float x, float y) {
    const float width = std::max(viewport.width, 1.0f), height = std::max(viewport.height, 1.0f);
    // Pixels become −1..1 across the viewport, so x = 600 in one 800 wide starting at 0 gives 0.5.
    // The vertical is flipped because pixel rows count downward.
    const float nx = (x - viewport.x) * 2.0f / width - 1.0f;
    const float ny = 1.0f - (y - viewport.y) * 2.0f / height;
    // In the camera's frame the ray leaves the eye through (nx·aspect/f, ny/f, −1); the camera's
    // orientation takes it to the world, with no matrix to invert.
    const Vec3 local{nx * (width / height) / kFocal, ny / kFocal, -1.0f};
    const Vec3 world = rotate(camera.orientation, local);
    // Local z is −1, so with a unit orientation this is at least 1 and the division below holds.
    const float length = std::sqrt(world.x * world.x + world.y * world.y + world.z * world.z);
    // The ray starts where the pointer's pixel lies on the near plane, as the projection sees it.
    return Ray{camera.eye + world * kNear, world * (1.0f / length)};
}

std::optional<Vec3> ray_on_plane(const Ray& ray, float depth) {
    // Negated comparisons here and below also turn NaN into no hit.
    if (!(std::fabs(ray.direction.z) >= 1e-6f)) return std::nullopt;
    // The direction has unit length, so t is the distance from the ray's origin.
    const float t = (depth - ray.origin.z) / ray.direction.z;
    if (!(t > 0.0f)) return std::nullopt;
    return ray.origin + ray.direction * t;
}

LabelPlacement place_label(const Camera& camera, const Pose& panel, const StageRect& stage, float scale_factor,
                           const LabelMetrics& metrics, float label_width) {
    LabelPlacement out;
    // k below is world units per stage pixel for a panel filling the stage: a width of 1600 at
    // scale factor 1 gives 0.001, so the 48-pixel caption band raises the anchor by 0.048.
    const float w = stage.width, h = stage.height, s = scale_factor;
    // std::fmax: a zero scale factor makes the snapped width NaN, which counts as one pixel.
    const float k = kPanelWidth / std::fmax(std::round(s * w) / s, 1.0f);
    // A panel keeps the proportions of the stage below the top bar, as the arrangement lays it out.
    const float panel_height = kPanelWidth * (h - kStageTopBar) / std::max(w, 1.0f);
    const Vec3 x_axis = rotate(panel.rotation, {1, 0, 0});
    const Vec3 y_axis = rotate(panel.rotation, {0, 1, 0});
    const Vec3 n = rotate(panel.rotation, {0, 0, 1});
    const Vec3 anchor = panel.position - x_axis * (kPanelWidth / 2.0f) +
                        y_axis * (std::max(panel_height, 0.05f) / 2.0f + kCaptionBand * k);

    const auto clip = transform(camera.projection * camera.view, anchor);
    // An anchor level with or behind the eye has no screen position; dividing by its w would
    // mirror it into view.
    if (!(clip[3] > 0.0f)) return out;
    const float qx = stage.x + w * (clip[0] / clip[3] + 1.0f) / 2.0f;
    const float qy = stage.y + h * (1.0f - clip[1] / clip[3]) / 2.0f;

    // World units one screen pixel covers at the anchor's distance: 4 units away on a 800-pixel
    // stage, 4 · 0.536 / 800 is about 0.0027. The floor of 0.01 keeps p above zero, since it
    // divides below.
    const float p = std::max(length(camera.eye - anchor), 0.01f) * kTwoTan / std::max(h, 1.0f);
    const float z = k * metrics.size_factor / p;
    // The divisor applies after the minimum, so the scale can end below min_scale: a minimum of
    // 0.6 with divisor 2 allows 0.3.
    const float r = std::max(z, metrics.min_scale) / std::max(1.0f, metrics.scale_divisor);
    // The box height in label pixels, which r turns into screen pixels and r · p into world units.
    const float b = 2.0f * metrics.inner_margin + metrics.line_height;

    out.visible = true;
    out.natural_scale = z;
    out.scale = r;
    out.left = qx;
    // The box's bottom edge stays lift · r pixels above the anchor.
    out.top = qy - (metrics.lift + b) * r;
    out.width = label_width * r;
    out.height = b * r;
    out.badge_side = metrics.badge_size * r;
    out.badge_left = qx + label_width * r - (metrics.badge_inset + metrics.badge_size) * r;
    out.badge_top = out.top + (b - metrics.badge_size) * r / 2.0f;
    out.orientation = camera.orientation;

    const float world_w = label_width * r * p;
    const float world_h = b * r * p;
    // Repeats the pixel layout in world units along the camera's axes, so the billboard covers the
    // rectangle computed above.
    Vec3 centre = anchor + camera.right * (world_w / 2.0f) + camera.up * ((b / 2.0f + metrics.lift) * r * p);
    // Taken before the push moves the centre, because the shrink compares the two distances.
    const float distance_before = std::max(length(camera.eye - centre), 0.01f);

    // How far the label's nearest corner stands in front of the panel's plane: the centre's height
    // along n less the half-extents projected on n.
    const float clearance = dot(centre - anchor, n) -
                            (std::fabs(dot(n, camera.right)) * world_w + std::fabs(dot(n, camera.up)) * world_h) / 2.0f;
    float push = 0.0f;
    if (clearance < kClearance) {
        const Vec3 toward_eye = unit_or_zero(camera.eye - centre);
        // Dividing by the cosine turns the missing height into a distance along the line of sight:
        // 0.01 short at cosine 0.5 needs a push of 0.02. The 0.25 floor and the size cap bound the
        // push at grazing angles, where the full clearance may not be reached.
        push = std::min((kClearance - clearance) / std::max(dot(n, toward_eye), 0.25f), 3.0f * std::max(world_w, world_h));
        centre = centre + toward_eye * push;
    }
    // Coming nearer would enlarge the label on screen, so its world size shrinks in proportion: a
    // push of 0.2 from distance 4 gives 0.95.
    const float shrink = std::max((distance_before - push) / distance_before, 0.1f);
    out.world_width = world_w * shrink;
    out.world_height = world_h * shrink;
    out.world_centre = {centre.x, centre.y, centre.z, 1.0f};
    out.caption_drop = kCaptionBand * k / p + metrics.lift * r + 2.0f;
    out.panel_screen_width = kPanelWidth / p;

    // The badge square is vertically centred in the label box, badge_inset from its right edge.
    const float badge_dx = (label_width / 2.0f - metrics.badge_inset - metrics.badge_size / 2.0f) * r * p * shrink;
    const Vec3 facing = unit_or_zero(camera.eye - panel.position);
    // scene_decorations reads these by index, so their order must match there.
    out.badge_world = {badge_dx, 0.0f, metrics.badge_size * r * p * shrink, dot(n, facing)};
    return out;
}

DecorationLayout scene_decorations(const Camera& camera, const Pose& panel, const StageRect& stage, float scale_factor,
                                   float label_width, const LabelMetrics& metrics) {
    const LabelPlacement at = place_label(camera, panel, stage, scale_factor, metrics, label_width);
    DecorationLayout out;
    if (!at.visible) return out;
    out.has_pill = true;
    out.orientation = at.orientation;
    out.pill_size = {at.world_width, at.world_height};
    out.pill_position = {at.world_centre[0], at.world_centre[1], at.world_centre[2]};
    // The offsets already include the shrink and follow the camera's axes, which keeps the cell on
    // the pill at any panel angle.
    out.label_position = out.pill_position + camera.right * at.badge_world[0] + camera.up * at.badge_world[1];
    out.label_width = at.badge_world[2];
    out.fade = at.badge_world[3];
    out.content_scale = at.scale;
    out.size_factor = at.natural_scale;
    return out;
}

}  // namespace velmar::dashboard
