#pragma once
// Which panel a pointer ray meets: the ray is taken into each quad's own space through the
// inverse of the quad's model matrix, where the quad lies in the z = 0 plane centred on 0.
#include <optional>

#include "dashboard/dashboard/scene/camera.hpp"

namespace velmar::dashboard_view {

// Distance along the ray to a panel's rectangle (half sizes in world units); none when the ray
// misses it, runs parallel to it, meets it behind the eye, or the pose has no inverse.
std::optional<float> ray_hits_quad(const dashboard::Ray& ray, const dashboard::Pose& pose, float half_width,
                                   float half_height);

}  // namespace velmar::dashboard_view
