#pragma once
// The stage's perspective camera, built from a rig, and the placement of a panel's preview label:
// a billboard caption over the panel's top-left corner, kept at a readable pixel size at any
// distance. The viewer hit-tests labels and the renderer draws them with the same placement.
#include <array>
#include <optional>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/scene/motion.hpp"

namespace velmar::dashboard {

// Column-major 4 × 4 matrix: element (row, col) at [col * 4 + row].
struct Mat4 {
    std::array<float, 16> m{};
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
    static Mat4 identity();
    Mat4 operator*(const Mat4& other) const;
};

struct Camera {
    Mat4 projection;  // right-handed, depth 0..1, vertical field of view 30°
    Mat4 view;
    Quat orientation;  // the camera in the world
    Vec3 eye;
    Vec3 right;
    Vec3 up;
};

// Label sizes the viewer supplies; the scene carries them first in its panel metrics.
struct LabelMetrics {
    float min_scale = 0.0f;
    float scale_divisor = 1.0f;
    float line_height = 0.0f;
    float inner_margin = 0.0f;
    float lift = 0.0f;
    float badge_inset = 0.0f;
    float badge_size = 0.0f;
    float size_factor = 1.0f;
    bool operator==(const LabelMetrics&) const = default;
};

struct LabelPlacement {
    bool visible = false;  // when false nothing else is set
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;  // logical pixels
    float badge_left = 0.0f, badge_top = 0.0f, badge_side = 0.0f;
    Quat orientation;
    float world_width = 0.0f, world_height = 0.0f;
    float caption_drop = 0.0f;
    float panel_screen_width = 0.0f;
    std::array<float, 4> world_centre{};
    // The badge centre's offset from the label centre along the camera's right and up (world
    // units, moving with the label), the badge's world size and the panel's facing cosine.
    std::array<float, 4> badge_world{};
    float natural_scale = 0.0f;
    float scale = 0.0f;
};

struct StageRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool operator==(const StageRect&) const = default;
};

inline constexpr float kPanelWidth = 1.6f;     // world units; every length is relative to it
inline constexpr float kCaptionBand = 48.0f;   // logical pixels above a panel
inline constexpr float kFovY = 0.52359877559829887f;  // π / 6
inline constexpr float kStageTopBar = 48.0f;   // logical pixels: the bar over the panels' stage

// The camera's viewport over the panels' stage: the top bar above it lies inside the view, so a
// panel landed flat shows its body below the bar and its own bar in the bar's place.
inline StageRect camera_viewport(const StageRect& panels) {
    return {panels.x, panels.y - kStageTopBar, panels.width, panels.height + kStageTopBar};
}

// `reach` is how far from the ring's centre the farthest point drawn lies (world units). The depth
// planes stand at 0.1 and 100 units while that is enough; a ring too big for them (hundreds of
// dashboards in a tall tower, seen from thousands of units away) moves them out around it, so no
// panel is clipped away.
Camera camera_from_rig(const CameraRig& rig, float x, float y, float width, float height, float reach = 0.0f);
// `stage` is the camera's viewport (the top bar inside it); `label_width` is in label pixels,
// already clamped by the caller.
LabelPlacement place_label(const Camera& camera, const Pose& panel, const StageRect& stage, float scale_factor,
                           const LabelMetrics& metrics, float label_width);

// What the renderer draws over one panel on the ring: the label's pill (a billboard of the
// label's world size at its centre), the close cell on it, and the values that fade and scale
// them. Worked out from the same placement the viewer hit-tests, so both agree.
struct DecorationLayout {
    bool has_pill = false;  // when false nothing else is set
    Quat orientation;       // the camera's: the pill always faces it
    std::array<float, 2> pill_size{};  // world units
    Vec3 pill_position;
    Vec3 label_position;    // the close cell's centre
    float label_width = 0.0f;  // the close cell's side, world units
    float fade = 0.0f;         // the panel's facing cosine; `ramp_fifth` of it fades the pill
    float content_scale = 0.0f;  // screen px per label px
    float size_factor = 0.0f;    // the placement's natural scale
};
DecorationLayout scene_decorations(const Camera& camera, const Pose& panel, const StageRect& stage, float scale_factor,
                                   float label_width, const LabelMetrics& metrics);

// The pointer's ray into the ring's space: from the eye through the point (x, y) of the viewport
// the camera was built for, its direction of unit length.
struct Ray {
    Vec3 origin;
    Vec3 direction;
};
Ray pointer_ray(const Camera& camera, const StageRect& viewport, float x, float y);
// Where the ray meets the world plane z = `depth`; none when parallel to it or behind the eye.
std::optional<Vec3> ray_on_plane(const Ray& ray, float depth);

// Small vector helpers shared with the arrangements and the tests.
Vec3 rotate(const Quat& q, const Vec3& v);
// The model matrix of a pose: its rotation, then its position.
Mat4 pose_matrix(const Pose& pose);
Quat quat_multiply(const Quat& a, const Quat& b);

}  // namespace velmar::dashboard
