// The pointer's pick: a ray taken into each quad's own space through the inverse of its model
// matrix meets the quad only in front of the eye, inside its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "dashboard/dashboard_view/viewer/quad_pick.hpp"

namespace velmar::dashboard_view {
namespace {

TEST(QuadPick, MeetsQuadsOnlyInFrontAndInside) {
    const dashboard::Camera camera = dashboard::camera_from_rig({6, 0, 0}, 0, 0, 1600, 900);
    constexpr dashboard::StageRect kStage{0, 0, 1600, 900};
    const dashboard::Ray centre = dashboard::pointer_ray(camera, kStage, 800, 450);
    const dashboard::Pose facing{};  // at the origin, facing the eye
    const dashboard::Pose edge_on{dashboard::Quat{0, std::sin(0.785398163f), 0, std::cos(0.785398163f)}, {}};  // turned a quarter
    const dashboard::Pose behind{{}, {0, 0, 7}};
    const float sixth = std::numbers::pi_v<float> / 6.0f;
    const dashboard::Pose turned{dashboard::Quat{0, std::sin(sixth / 2), 0, std::cos(sixth / 2)}, {0.5f, 0.2f, 0}};
    struct Case {
        const char* what;
        dashboard::Ray ray;
        dashboard::Pose pose;
        std::optional<float> distance;
    };
    const Case cases[] = {
        {"straight on: the pointer's ray starts on the near plane", centre, facing, 5.9f},
        {"edge on: the ray runs in its plane", centre, edge_on, std::nullopt},
        {"behind the eye", centre, behind, std::nullopt},
        {"beside it", dashboard::pointer_ray(camera, kStage, 5, 5), facing, std::nullopt},
        {"parallel", dashboard::Ray{{0, 0, 6}, {1, 0, 0}}, facing, std::nullopt},
        // Turned a sixth about the vertical and moved aside: the ray through its centre still
        // meets it, at the distance from the eye to its centre.
        {"turned and moved", dashboard::Ray{{0.5f, 0.2f, 6}, {0, 0, -1}}, turned, 6.0f},
        {"turned, past its edge", dashboard::Ray{{0.5f + 0.8f, 0.2f, 6}, {0, 0, -1}}, turned, std::nullopt},
        {"a collapsed rotation", centre, dashboard::Pose{dashboard::Quat{0, 0, 0, 0}, {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<float> got = ray_hits_quad(c.ray, c.pose, 0.8f, 0.45f);
        ASSERT_EQ(got.has_value(), c.distance.has_value());
        if (got) EXPECT_NEAR(*got, *c.distance, 1e-4f);
    }
}

}  // namespace
}  // namespace velmar::dashboard_view
