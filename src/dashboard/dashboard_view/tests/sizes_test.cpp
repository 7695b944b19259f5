/*
 * Checks the sizing and per-frame budget arithmetic for panels with plain numbers. The first two
 * tests call free functions: one turns a panel's size into raster texels, the other projects its
 * corners to a screen footprint. The rest share a fixture that feeds one panel, its kit state and
 * the frame inputs through budget_entries and reads back the resulting entry. Each of them changes
 * the state or inputs first, then asks for a new entry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard_view/budget/budget_entries.hpp"
#include "dashboard/dashboard_view/records/footprint.hpp"
#include "dashboard/dashboard_view/records/panel_record.hpp"

namespace velmar::dashboard_view {
namespace {

TEST(RasterTexels, RoundsUpToWholeTilesWithinTheLimit) {
    constexpr std::tuple<float, float, float, std::uint32_t, std::uint32_t, std::uint32_t> kCases[] = {
        // width height scale limit   texels
        {300, 100, 1.0f, 4096, 512, 256},
        {0, 0, 2.0f, 4096, 256, 256},  // raised to 1 texel, then a whole tile
        {300, 100, 1.0f, 300, 300, 256},
        {256, 257, 1.0f, 4096, 256, 512},
        {-5, 1e12f, 1.0f, 8192, 256, 8192},  // saturates before the limit
    };
    for (auto [width, height, scale, limit, w, h] : kCases) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        EXPECT_EQ(raster_texels(width, height, scale, limit), (std::array<std::uint32_t, 2>{w, h}));
    }
}

TEST(PanelFootprint, NoneWhenACornerIsBehindTheEye) {
    dashboard::Camera camera = dashboard::camera_from_rig(dashboard::CameraRig{6.0f, 0.0f, 0.0f}, 0, 0, 1280, 800);
    auto mvp_at = [&](float z) {
        dashboard::Mat4 model = dashboard::Mat4::identity();
        // Elements 12 to 14 hold the translation, so the panel sits straight along z from the eye;
        // negative z is in front of it.
        model.m[12] = camera.eye.x;
        model.m[13] = camera.eye.y;
        model.m[14] = camera.eye.z + z;
        return (camera.projection * camera.view * model).m;
    };
    const auto far = panel_footprint(mvp_at(-4.0f), kPanelHalfWidth, 0.5f, 1280, 800);
    const auto near = panel_footprint(mvp_at(-2.0f), kPanelHalfWidth, 0.5f, 1280, 800);
    // Stops the test here if either footprint is missing, since both are dereferenced below.
    ASSERT_TRUE(far && near);
    EXPECT_GT((*far)[0], 0.0f);
    EXPECT_GT((*near)[0], (*far)[0]);
    EXPECT_FALSE(panel_footprint(mvp_at(0.3f), kPanelHalfWidth, 0.5f, 1280, 800));
}

// GoogleTest builds a new fixture for each test, so state and inputs start from these defaults
// every time, but changes carry over between entry() calls within one test.
struct Budget : ::testing::Test {
    PanelKit state;
    BudgetInputs inputs{.eye = {0, 0, 5}, .now_ms = 1000.0, .gpu_ms_per_megatexel = 2.0f};
    dashboard::BudgetEntry entry(dashboard::Pose pose, bool dirty = true) {
        const BudgetPanel panels[] = {{pose, dirty, &state}};
        return budget_entries(panels, inputs).front();
    }
};

TEST_F(Budget, APanelAtTheEyeScoresAThousandAndFaces) {
    const dashboard::BudgetEntry at_eye = entry({{}, {0, 0, 5}});
    EXPECT_FLOAT_EQ(at_eye.score, 1000.0f);
    EXPECT_TRUE(at_eye.facing);  // no direction to the eye: a zero dot product faces
    // Four units from the eye scores 1/4; at zero distance the score stays finite at 1000.
    EXPECT_FLOAT_EQ(entry({{}, {0, 0, 1}}).score, 0.25f);
}

TEST_F(Budget, FacingTakesTheFrontTheSelectionAndTheForcedFlag) {
    const dashboard::Quat half_turn{0, 1, 0, 0};   // a half turn about y: the front points away
    // These are the sine and cosine of 40 degrees, with w last. The front's dot product with the
    // direction to the eye is cos 80, about 0.17, so still positive.
    const dashboard::Quat steep{0, 0.64278761f, 0, 0.76604444f};  // 80 degrees about y: still towards the eye
    struct Case {
        const char* name;
        dashboard::Quat rotation;
        // entry() passes a single panel, so index 0 is the panel under test and 3 is some other
        // one.
        std::optional<std::size_t> selected;
        bool forced;
        bool facing;
    } const cases[] = {
        {"front to the eye", {}, std::nullopt, false, true},
        {"turned steeply", steep, std::nullopt, false, true},
        {"turned away", half_turn, std::nullopt, false, false},
        {"turned away, another panel selected", half_turn, 3u, false, false},
        {"turned away but selected", half_turn, 0u, false, true},
        {"turned away but forced", half_turn, std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inputs.selected = c.selected;
        state.forced = c.forced;
        EXPECT_EQ(entry({c.rotation, {0, 0, 1}}).facing, c.facing);
    }
}

TEST_F(Budget, CostScalesTheLastRasterToTheNextSize) {
    // No report yet: the GPU estimate of a 256 x 256 target.
    EXPECT_FLOAT_EQ(entry({{}, {0, 0, 1}}).cost_ms, 2.0f * 65536.0f / 1e6f);
    state.raster_cost_ms = 3.0f;
    state.measured_texels = {256, 256};
    state.target_texels = {512, 512};
    // Four times the texels of the measured raster, so 3 ms becomes 12 ms.
    EXPECT_FLOAT_EQ(entry({{}, {0, 0, 1}}).cost_ms, 12.0f);
}

TEST_F(Budget, FlagsFollowTheBookkeeping) {
    state.content_changed = true;
    state.has_records = true;
    state.pending = true;
    // The panel is passed as not dirty, so the dirty flag below has to come from content_changed.
    const dashboard::BudgetEntry e = entry({{}, {0, 0, 1}}, false);
    EXPECT_TRUE(e.dirty);
    EXPECT_FALSE(e.glass);
    EXPECT_TRUE(e.retarget);
    EXPECT_TRUE(e.shown);

    // A presence fade from 0: hidden before its start, shown once it has moved.
    state.presence = dashboard::Blend{.start_ms = 1000.0, .duration_ms = 200.0, .from = 0.0f, .to = 1.0f};
    EXPECT_FALSE(entry({{}, {0, 0, 1}}).shown);
    inputs.now_ms = 1010.0;
    EXPECT_TRUE(entry({{}, {0, 0, 1}}).shown);
    // Overrides a presence that would otherwise show the panel.
    inputs.hide_all = true;
    EXPECT_FALSE(entry({{}, {0, 0, 1}}).shown);
}

}  // namespace
}  // namespace velmar::dashboard_view
