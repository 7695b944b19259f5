#include "dashboard/dashboard_view/viewer/quad_pick.hpp"

#include <cmath>

#include "ui/docking/mat4.hpp"

namespace velmar::dashboard_view {
namespace {

// The matrix's columns are at [4 * column + row]; `w` is 1 for a point, 0 for a direction.
dashboard::Vec3 transform(const docking::Mat4& m, const dashboard::Vec3& v, float w) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * w};
}

bool finite(const dashboard::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

std::optional<float> ray_hits_quad(const dashboard::Ray& ray, const dashboard::Pose& pose, float half_width,
                                   float half_height) {
    // A rotation that collapsed to nothing turns nothing: no pick, rather than taking the quad as
    // unturned. A singular model matrix has no inverse: no pick either.
    const dashboard::Quat& q = pose.rotation;
    const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(norm > 1e-6f) || !std::isfinite(norm)) return std::nullopt;
    const docking::Mat4 model = dashboard::pose_matrix(pose).m;
    if (!(std::fabs(docking::mat4_determinant(model)) > 1e-12f)) return std::nullopt;
    const docking::Mat4 inverse = docking::mat4_inverse(model);
    const dashboard::Vec3 origin = transform(inverse, ray.origin, 1.0f);
    const dashboard::Vec3 direction = transform(inverse, ray.direction, 0.0f);
    if (!finite(origin) || !finite(direction)) return std::nullopt;
    if (std::fabs(direction.z) < 1e-6f) return std::nullopt;
    const float distance = -origin.z / direction.z;
    if (!(distance > 0.0f)) return std::nullopt;
    const float x = origin.x + direction.x * distance, y = origin.y + direction.y * distance;
    if (std::fabs(x) > half_width || std::fabs(y) > half_height) return std::nullopt;
    return distance;
}

}  // namespace velmar::dashboard_view
