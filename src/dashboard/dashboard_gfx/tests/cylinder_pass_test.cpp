// The cylinder pass: the pose and camera arithmetic it draws with, and a small ring drawn on an
// offscreen GPU: the front panel shows its record through its pose, a panel turned away shows
// its plain back, a scene docked flat shows its page 1:1, and a panel's pill stands over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard/viewer/viewer.hpp"
#include "dashboard/dashboard_gfx/cylinder/cylinder_pass.hpp"
#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/lib/cylinder_geometry.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_gfx/tests/gl_scene.hpp"

namespace velmar::dashboard_gfx {
namespace {

using namespace testing_gl;
using dashboard::Pose;

// A panel of the ring at angle `theta`, facing out from the axis.
Pose ring_pose(float theta, float radius) {
    return Pose{dashboard::Quat{0.0f, std::sin(theta / 2.0f), 0.0f, std::cos(theta / 2.0f)},
                dashboard::Vec3{radius * std::sin(theta), 0.0f, radius * std::cos(theta)}};
}

TEST(CylinderPose, ModelMovesAndTurnsThePanel) {
    const dashboard::Mat4 model = pose_model(ring_pose(std::numbers::pi_v<float> / 2.0f, 2.0f));
    // The origin lands on the position; the panel's x axis turns to -z, its normal to +x.
    EXPECT_NEAR(model.at(0, 3), 2.0f, 1e-5f);
    EXPECT_NEAR(model.at(2, 3), 0.0f, 1e-5f);
    EXPECT_NEAR(model.at(2, 0), -1.0f, 1e-5f);
    EXPECT_NEAR(model.at(0, 2), 1.0f, 1e-5f);
    EXPECT_NEAR(model.at(1, 1), 1.0f, 1e-5f);
}

TEST(CylinderPose, PanelsDrawFromTheFarthest) {
    dashboard::Mat4 view = dashboard::Mat4::identity();
    view.m[14] = -6.0f;  // the camera 6 units out on +z
    std::vector<Pose> poses;
    for (float theta : {0.0f, 1.5708f, 3.1416f, 4.7124f}) poses.push_back(ring_pose(theta, 1.5f));
    const std::vector<std::size_t> order = back_to_front(view, poses);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.front(), 2u) << "the far side first";
    EXPECT_EQ(order.back(), 0u) << "the front last";
    EXPECT_EQ((std::vector<std::size_t>{order[1], order[2]}), (std::vector<std::size_t>{1, 3})) << "ties keep ring order";
}

// A record of `width` x `height` content px filled with one opaque colour.
std::shared_ptr<dashboard::Retained> solid_record(float width, float height, std::array<float, 4> colour) {
    auto record = std::make_shared<dashboard::Retained>();
    push_rect(record->over_rects, {0, 0, width, height}, 0.0f, colour);
    record->content_width = width;
    record->content_height = height;
    record->background = {colour[0], colour[1], colour[2]};
    record->generation = 1;
    return record;
}

class CylinderGl : public StageGl {
protected:
    // Two panels on a ring of radius 1.9: red in front, the blue one behind it turned away.
    dashboard::Scene ring_scene() {
        dashboard::Scene scene;
        // The window is the camera's view: the top bar, then the panels' stage below it.
        scene.look.stage = {0.0f, 0.0f, kSceneWidth, kSceneHeight - kTopBar};
        const std::array<std::array<float, 4>, 2> colours{{{1, 0, 0, 1}, {0, 0, 1, 1}}};
        for (std::size_t index = 0; index < 2; ++index) {
            const Pose pose = ring_pose(index * std::numbers::pi_v<float>, 1.9f);
            scene.motion.poses.push_back({dashboard::PoseTransition::kAtRest, pose, pose});
            dashboard::ScenePanel panel;
            panel.id = index + 1;
            panel.presence = dashboard::Blend::at_rest(1.0f);
            panel.content_raster = handles_[index].of(solid_record(kSceneWidth, kSceneHeight, colours[index]));
            scene.panels.push_back(panel);
        }
        scene.motion.radius_from = scene.motion.radius_to = 1.9f;
        scene.motion.orbit.distance = 1.9f + fill_distance(static_cast<float>(kSceneWidth) / kSceneHeight) + 1.5f;
        return scene;
    }

    // The ring scene with one red panel at each angle, its record held by the handle of its index.
    dashboard::Scene ring_at(std::span<const float> angles, std::span<dashboard::RecordHandle> handles) {
        dashboard::Scene scene = ring_scene();
        scene.motion.poses.clear();
        scene.panels.clear();
        for (std::size_t index = 0; index < angles.size(); ++index) {
            const Pose pose = ring_pose(angles[index], 1.9f);
            scene.motion.poses.push_back({dashboard::PoseTransition::kAtRest, pose, pose});
            dashboard::ScenePanel panel;
            panel.id = index + 1;
            panel.presence = dashboard::Blend::at_rest(1.0f);
            panel.content_raster = handles[index].of(solid_record(kSceneWidth, kSceneHeight, {1, 0, 0, 1}));
            scene.panels.push_back(panel);
        }
        return scene;
    }

    StageReport draw(const dashboard::Scene& scene) {
        EXPECT_TRUE(screen_->begin_frame(0, 0, 0));
        return stage_->draw_frame(ring_, scene, *pass_, {kSceneWidth, kSceneHeight}, 1.0f, 0.0, CylinderColours{});
    }
    // Draws until `count` of the records drawn come from kept pictures (a kept texture is
    // rastered over several frames); the report of that frame, none within the bound.
    std::optional<StageReport> draw_until_pictures(const dashboard::Scene& scene, std::size_t count) {
        for (int frame = 0; frame < 200; ++frame) {
            StageReport report = draw(scene);
            const auto shown = std::count_if(report.records.begin(), report.records.end(),
                                             [](const RecordSummary& record) { return record.picture; });
            if (static_cast<std::size_t>(shown) >= count) return report;
        }
        return std::nullopt;
    }

    VignetteSheet ring_;
    std::array<dashboard::RecordHandle, 5> handles_;
};

TEST_F(CylinderGl, TheFrontPanelShowsItsRecordAndTheBackItsPlainSide) {
    dashboard::Scene scene = ring_scene();
    const StageReport report = draw(scene);
    EXPECT_EQ(report.drawn, 1u) << "the panel turned away draws no record";
    ASSERT_EQ(report.records.size(), 1u);
    EXPECT_EQ(report.records[0].panel_id, 1u);
    const auto pixels = screen_->read_pixels();
    const auto centre = pixel_at(pixels, kSceneWidth / 2, kSceneHeight / 2);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[2], 40);
    for (int channel = 0; channel < 3; ++channel) EXPECT_LT(pixel_at(pixels, 2, 2)[channel], 60) << "the stage";

    // Docked flat: the page 1:1, whatever the ring would show (here the top bar lies above the
    // window, so the page fills it).
    scene.look.stage = {0.0f, -kTopBar, kSceneWidth, kSceneHeight};
    scene.kind = dashboard::SceneKind::kFlat;
    scene.flat_panel_id = 2;
    dashboard::RecordHandle page;
    auto flat = solid_record(kSceneWidth, kSceneHeight, {0, 1, 0, 1});
    scene.surface.surface = page.of(flat);
    const StageReport docked = draw(scene);
    ASSERT_EQ(docked.records.size(), 1u);
    EXPECT_EQ(docked.records[0].panel_id, 2u);
    const auto flat_pixels = screen_->read_pixels();
    for (auto [x, y] : {std::pair{1, 1}, std::pair{kSceneWidth / 2, kSceneHeight / 2}, std::pair{kSceneWidth - 2, kSceneHeight - 2}})
        EXPECT_GT(pixel_at(flat_pixels, x, y)[1], 240) << x << "," << y;
}

// Far off, the front panel stands a few pixels tall: it is drawn in one batch with the others,
// in the tone of its whole record (here half red, half green), and nothing of it is encoded. A
// ring of hundreds of dashboards is seen from further than the usual far plane: it is drawn too.
TEST_F(CylinderGl, APanelAFewPixelsTallShowsTheToneOfItsRecord) {
    struct Case {
        float distance;
        int min_lit;
    };
    const float fill = fill_distance(static_cast<float>(kSceneWidth) / kSceneHeight);
    for (const Case c : {Case{1.9f + 20.0f * fill, 10}, Case{1.9f + 120.0f, 2}}) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance);
        dashboard::Scene scene = ring_scene();
        auto halves = solid_record(kSceneWidth, kSceneHeight, {1, 0, 0, 1});
        halves->over_rects.clear();
        push_rect(halves->over_rects, {0, 0, kSceneWidth / 2.0f, kSceneHeight}, 0.0f, {1, 0, 0, 1});
        push_rect(halves->over_rects, {kSceneWidth / 2.0f, 0, kSceneWidth / 2.0f, kSceneHeight}, 0.0f, {0, 1, 0, 1});
        scene.panels[0].content_raster = handles_[0].of(halves);
        scene.motion.orbit.distance = c.distance;
        const StageReport report = draw(scene);
        EXPECT_EQ(report.drawn, 1u);
        EXPECT_EQ(report.encoded, 0u) << "a panel drawn in its tone encodes nothing";
        const auto pixels = screen_->read_pixels();
        int lit = 0;
        for (int y = 0; y < kSceneHeight; ++y)
            for (int x = 0; x < kSceneWidth; ++x) {
                const auto pixel = pixel_at(pixels, x, y);
                if (std::max(pixel[0], pixel[1]) < 100) continue;
                ++lit;
                EXPECT_NEAR(pixel[0], pixel[1], 24) << x << "," << y << ": the body shows one tone, not its halves";
                EXPECT_LT(pixel[2], 60) << x << "," << y;
            }
        EXPECT_GT(lit, c.min_lit) << "the panel is drawn";
    }
}

// A ring of far more panels a few pixels tall than the batches first make room for: each is
// drawn, the nearest (the last of the batch) too, in its own ground, while the panels past the
// far plane are left out without a trace; drawn in runs (a device whose buffer textures hold
// fewer panels), the batch shows the same pixels.
TEST_F(CylinderGl, EveryPanelOfAManyPanelBatchIsDrawnInItsOwnGround) {
    dashboard::Scene scene = ring_scene();
    scene.panels.clear();
    scene.motion.poses.clear();
    constexpr std::size_t kPanels = 1500;
    const auto place = [&](const Pose& pose, std::array<float, 4> plain) {
        scene.motion.poses.push_back({dashboard::PoseTransition::kAtRest, pose, pose});
        dashboard::ScenePanel panel;
        panel.id = scene.panels.size() + 1;
        panel.presence = dashboard::Blend::at_rest(1.0f);
        panel.plain = plain;
        scene.panels.push_back(panel);
    };
    // The red one stands a unit in front of the ring's front, the green ones round the ring.
    place(ring_pose(0.0f, 2.9f), {1, 0, 0, 1});
    for (std::size_t index = 1; index < kPanels; ++index)
        place(ring_pose(2.0f * std::numbers::pi_v<float> * index / kPanels, 1.9f), {0, 1, 0, 1});
    // And a blue one far past the far plane, straight behind the red one.
    place(ring_pose(0.0f, -400.0f), {0, 0, 1, 1});
    scene.motion.orbit.distance = 1.9f + 20.0f * fill_distance(static_cast<float>(kSceneWidth) / kSceneHeight);
    const StageReport report = draw(scene);
    EXPECT_EQ(report.encoded, 0u) << "every panel is a few pixels tall";
    const auto pixels = screen_->read_pixels();
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < kSceneHeight; ++y)
        for (int x = 0; x < kSceneWidth; ++x) {
            const auto pixel = pixel_at(pixels, x, y);
            red += pixel[0] > 200 && pixel[1] < 60;
            green += pixel[1] > 200 && pixel[0] < 60;
            blue += pixel[2] > 200;
        }
    EXPECT_GT(red, 10) << "the nearest panel, drawn last";
    EXPECT_GT(green, 100) << "the ring";
    EXPECT_EQ(blue, 0) << "nothing past the far plane";

    const std::size_t whole = stage_->batch_run;
    stage_->batch_run = 100;
    draw(scene);
    EXPECT_EQ(screen_->read_pixels(), pixels) << "drawn in runs of 100";
    stage_->batch_run = whole;
}

// The backdrop is kept from the second frame that draws it alike (a first frame pays for no copy
// it may never use), and a frame over the kept backdrop shows what the drawn one showed.
TEST_F(CylinderGl, TheBackdropIsKeptOnceDrawnTwiceAlikeAndCopiesBackTheSamePixels) {
    const dashboard::Scene scene = ring_scene();
    const CylinderColours colours{};
    const auto frame = [&] {
        EXPECT_TRUE(screen_->begin_frame(0, 0, 0));
        const bool copied = ring_.copy_backdrop(*stage_, {kSceneWidth, kSceneHeight}, colours, scene, 0.0);
        stage_->draw_frame(ring_, scene, *pass_, {kSceneWidth, kSceneHeight}, 1.0f, 0.0, colours);
        return std::pair{copied, screen_->read_pixels()};
    };
    const auto [first_copied, drawn] = frame();
    EXPECT_FALSE(first_copied);
    const auto [second_copied, again] = frame();
    EXPECT_FALSE(second_copied) << "the first frame kept nothing";
    EXPECT_EQ(again, drawn);
    const auto [third_copied, copied] = frame();
    EXPECT_TRUE(third_copied) << "the second frame drawn alike kept its backdrop";
    EXPECT_EQ(copied, drawn);
}

// A docked page's highlight (a flashed pane) lies over the page as a rounded rect, stays while
// it is unchanged, follows it when it moves, and leaves with it.
TEST_F(CylinderGl, AFlatPagesHighlightLiesOverItAsARoundedRect) {
    dashboard::Scene scene = ring_scene();
    scene.look.stage = {0.0f, -kTopBar, kSceneWidth, kSceneHeight};  // the page fills the window
    scene.kind = dashboard::SceneKind::kFlat;
    scene.flat_panel_id = 2;
    dashboard::RecordHandle page;
    scene.surface.surface = page.of(solid_record(kSceneWidth, kSceneHeight, {0, 1, 0, 1}));
    scene.rounded_rects.push_back({40, 40, 100, 60, 1, 0, 0, 1, 8, 8, 8, 8});
    const std::array<int, 3> red{255, 0, 0};
    draw(scene);
    auto pixels = screen_->read_pixels();
    EXPECT_EQ(pixel_at(pixels, 90, 70), red);
    EXPECT_GT(pixel_at(pixels, 40, 40)[1], 200) << "the rounded corner leaves the page";
    EXPECT_GT(pixel_at(pixels, 200, 150)[1], 200);
    draw(scene);
    EXPECT_EQ(pixel_at(screen_->read_pixels(), 90, 70), red) << "an unchanged highlight is still drawn";
    scene.rounded_rects[0][0] = 160;
    draw(scene);
    pixels = screen_->read_pixels();
    EXPECT_EQ(pixel_at(pixels, 210, 70), red) << "a moved highlight is drawn where it went";
    EXPECT_GT(pixel_at(pixels, 90, 70)[1], 200) << "and not where it was";
    scene.rounded_rects.clear();
    draw(scene);
    EXPECT_GT(pixel_at(screen_->read_pixels(), 210, 70)[1], 200);
}

TEST_F(CylinderGl, TurningTheRingBringsTheOtherPanelToTheFront) {
    dashboard::Scene scene = ring_scene();
    scene.motion.orbit.angle = std::numbers::pi_v<float>;  // half a turn
    const StageReport report = draw(scene);
    ASSERT_EQ(report.records.size(), 1u);
    EXPECT_EQ(report.records[0].panel_id, 2u);
    const auto centre = pixel_at(screen_->read_pixels(), kSceneWidth / 2, kSceneHeight / 2);
    EXPECT_GT(centre[2], 200);
    EXPECT_LT(centre[0], 40);
}

TEST_F(CylinderGl, AHoveredPanelWearsAHaloJustOutsideItsEdge) {
    dashboard::Scene scene = ring_scene();
    // The outermost blue on the middle row left of the red body, if any.
    const auto halo_column = [&](const std::vector<std::uint8_t>& pixels, int& edge) {
        const int y = kSceneHeight / 2;
        edge = 0;
        while (edge < kSceneWidth / 2 && pixel_at(pixels, edge, y)[0] < 128) ++edge;
        int found = -1;
        for (int x = std::max(edge - 20, 0); x < edge; ++x)
            if (pixel_at(pixels, x, y)[2] > 80) found = x;
        return found;
    };
    int edge = 0;
    EXPECT_EQ(halo_column((draw(scene), screen_->read_pixels()), edge), -1)
        << "no hover, no halo";
    scene.panels[0].pill_b = dashboard::Approach{.from = 1.0f, .to = 1.0f, .rate = 12.0f, .epsilon = 0.003f};
    draw(scene);
    int hovered_edge = 0;
    const int halo = halo_column(screen_->read_pixels(), hovered_edge);
    EXPECT_EQ(hovered_edge, edge) << "the halo leaves the body as it was";
    ASSERT_GE(halo, 0) << "a hovered panel shows its halo";
    EXPECT_GE(edge - halo, 2) << "outside the body, with a gap";

    stage_->ab_skips.nopills = true;
    draw(scene);
    EXPECT_EQ(halo_column(screen_->read_pixels(), hovered_edge), halo) << "nopills leaves the halo";
    stage_->ab_skips.nopills = false;
}

// The ring keeps a panel's facts while its chunk of the scene is unchanged and its fade has
// ended: a fade first drawn halfway must still end whole in the same scene.
TEST_F(CylinderGl, AFadeDrawnHalfwayEndsWholeInTheSameScene) {
    const auto centre_at = [&](const dashboard::Scene& scene, double t_ms) {
        EXPECT_TRUE(screen_->begin_frame(0, 0, 0));
        stage_->draw_frame(ring_, scene, *pass_, {kSceneWidth, kSceneHeight}, 1.0f, t_ms, CylinderColours{});
        return pixel_at(screen_->read_pixels(), kSceneWidth / 2, kSceneHeight / 2);
    };
    const auto whole = centre_at(ring_scene(), 200.0);
    dashboard::Scene fading = ring_scene();
    fading.panels.edit(0).presence = dashboard::Blend{.start_ms = 0.0, .duration_ms = 100.0, .from = 0.0f, .to = 1.0f};
    EXPECT_NE(centre_at(fading, 50.0), whole) << "halfway through its fade the panel is not whole";
    EXPECT_EQ(centre_at(fading, 200.0), whole) << "once the fade has ended";
    EXPECT_EQ(centre_at(fading, 300.0), whole) << "and in the frames after it";
}

TEST_F(CylinderGl, APillStandsOverTheFrontPanelsCornerAndItsCloseCellWithTheHover) {
    dashboard::Scene scene = ring_scene();
    const dashboard::ViewerMetrics metrics;
    scene.look.panel_metrics = dashboard::label_metrics(metrics);
    scene.look.pill_alpha_floor = 1.0f;
    const float width = 120.0f, height = 2.0f * metrics.caption_pad_y + metrics.caption_line;
    const float side = metrics.caption_icon_size;
    dashboard::ScenePanel& front = scene.panels[0];
    front.label_width = width;
    front.band_rasters = std::array<dashboard::RasterHandle, 3>{
        handles_[2].of(solid_record(width, height, {0, 1, 0, 1})), handles_[3].of(solid_record(1, 1, {0, 0, 0, 0})),
        handles_[4].of(solid_record(side, side, {1, 1, 1, 1}))};
    // Where the viewer's placement puts the label, seen through the pass's camera.
    const dashboard::Camera camera = dashboard::camera_from_rig(dashboard::camera_rig_at(scene.motion, 0.0), 0.0f, 0.0f,
                                                                kSceneWidth, kSceneHeight);
    const dashboard::LabelPlacement at =
        dashboard::place_label(camera, scene.motion.poses[0].to, {0, 0, kSceneWidth, kSceneHeight}, 1.0f,
                               scene.look.panel_metrics, width);
    ASSERT_TRUE(at.visible);
    const int plate_x = static_cast<int>(at.left + 0.3f * at.width), plate_y = static_cast<int>(at.top + at.height / 2.0f);
    const int cell_x = static_cast<int>(at.badge_left + at.badge_side / 2.0f);
    const int cell_y = static_cast<int>(at.badge_top + at.badge_side / 2.0f);
    const auto green = [&](int x, int y) {
        const auto pixel = pixel_at(screen_->read_pixels(), x, y);
        return pixel[1] > 200 && pixel[0] < 60 && pixel[2] < 60;
    };

    draw(scene);
    EXPECT_FALSE(green(plate_x, plate_y)) << "a pill whose channel is down is not drawn";
    // Written through edit() each time: a write through a reference kept from before a draw
    // leaves the chunk's serial as the draw saw it.
    scene.panels.edit(0).pill_a = dashboard::Approach{.from = 1.0f, .to = 1.0f, .rate = 12.0f, .epsilon = 0.003f};
    draw(scene);
    EXPECT_TRUE(green(plate_x, plate_y)) << "the plate stands where the label was placed";
    EXPECT_TRUE(green(cell_x, cell_y)) << "no close cell while the panel is not hovered";
    scene.panels.edit(0).pill_b = scene.panels[0].pill_a;
    draw(scene);
    const auto cell = pixel_at(screen_->read_pixels(), cell_x, cell_y);
    EXPECT_GT(cell[0], 200) << "the hovered panel's close cell over its plate";
    EXPECT_TRUE(green(plate_x, plate_y));
    scene.look.name_labels = false;
    draw(scene);
    EXPECT_TRUE(green(cell_x, cell_y)) << "with name labels off the hovered panel shows no label cell";
    EXPECT_TRUE(green(plate_x, plate_y)) << "the pill itself stays";
    scene.look.name_labels = true;
    stage_->ab_skips.nopills = true;
    draw(scene);
    EXPECT_FALSE(green(plate_x, plate_y)) << "nopills leaves the pills out";
    stage_->ab_skips.nopills = false;
}

TEST_F(CylinderGl, ThePicturePathShowsRastersServedWithinTheBudget) {
    ASSERT_TRUE(stage_->set_fill(no_fonts, false, false).slot_live);
    stage_->lod_k = 1;
    stage_->lod_glass = 1;
    ring_.picture_path = true;
    dashboard::Scene scene = ring_scene();
    // The front page red above and green below, rastered smaller than it is (its mip levels
    // show it on screen) into a texture it fills only partly.
    auto split = solid_record(1512, 852, {0, 1, 0, 1});
    push_rect(split->over_rects, {0, 0, 1512, 426}, 0.0f, {1, 0, 0, 1});
    scene.panels[0].content_raster = handles_[0].of(split);
    for (dashboard::ScenePanel& panel : scene.panels) panel.extent = dashboard::ExtentRequest{1, 512, 512, 1.0f};
    // One raster a frame: the nearest panel first, the one behind it next frame.
    EXPECT_TRUE(draw(scene).pending) << "the back panel still waits for its picture";
    const auto pixels = screen_->read_pixels();
    const auto upper = pixel_at(pixels, kSceneWidth / 2, kSceneHeight / 2 - 20);
    const auto lower = pixel_at(pixels, kSceneWidth / 2, kSceneHeight / 2 + 20);
    EXPECT_GT(upper[0], 200) << "the picture stands upright: red above";
    EXPECT_LT(upper[1], 40);
    EXPECT_GT(lower[1], 200) << "and green below";
    EXPECT_LT(lower[0], 40);
    EXPECT_FALSE(draw(scene).pending) << "both pictures are rastered";
    EXPECT_FALSE(draw(scene).pending) << "an unchanged record is not rastered again";

    // A new extent: the old picture shows until the new texture is rastered, then the new one,
    // upright as well.
    for (dashboard::ScenePanel& panel : scene.panels) panel.extent = dashboard::ExtentRequest{1, 1536, 1024, 1.0f};
    for (int frame = 0; frame < 4; ++frame) draw(scene);
    const auto again = screen_->read_pixels();
    EXPECT_GT(pixel_at(again, kSceneWidth / 2, kSceneHeight / 2 - 20)[0], 200);
    EXPECT_GT(pixel_at(again, kSceneWidth / 2, kSceneHeight / 2 + 20)[1], 200);
    ring_.picture_path = false;
}

// While the ring only turns, a facing panel's body comes from a kept texture of its record: the
// same picture as the record drawn through the pose, upright, never a stale one.
TEST_F(CylinderGl, ATurningRingDrawsItsFacingPanelsFromKeptTexturesOfTheirRecords) {
    dashboard::Scene scene = ring_scene();
    const auto split = [&](std::uint64_t generation, std::array<float, 4> above, std::array<float, 4> below) {
        auto record = solid_record(kSceneWidth, kSceneHeight, below);
        push_rect(record->over_rects, {0, 0, kSceneWidth, kSceneHeight / 2.0f}, 0.0f, above);
        record->generation = generation;
        scene.panels[0].content_raster = handles_[0].of(record);
    };
    split(1, {1, 0, 0, 1}, {0, 1, 0, 1});
    const StageReport still = draw(scene);
    ASSERT_EQ(still.records.size(), 1u);
    EXPECT_FALSE(still.records[0].picture) << "a still ring draws the record";
    const auto drawn = screen_->read_pixels();

    scene.motion.orbit.steady = 1e-6f;  // turning, still at the same pose at t = 0
    // The texture is rastered a band of rows a frame; the record is drawn until it is whole.
    const StageReport first = draw(scene);
    ASSERT_EQ(first.records.size(), 1u) << "the panel turned away keeps its plain back";
    EXPECT_FALSE(first.records[0].picture) << "the record, while its texture is rastered";
    EXPECT_TRUE(first.rasters_in_flight) << "the frames to come raster the rest";
    const auto turning = draw_until_pictures(scene, 1);
    ASSERT_TRUE(turning) << "the texture is whole within a bounded number of frames";
    EXPECT_EQ(turning->records[0].generation, 1u);
    const auto kept = screen_->read_pixels();
    int differing = 0;
    for (int y = 0; y < kSceneHeight; ++y)
        for (int x = 0; x < kSceneWidth; ++x) {
            const auto a = pixel_at(drawn, x, y), b = pixel_at(kept, x, y);
            for (int channel = 0; channel < 3; ++channel)
                if (std::abs(static_cast<int>(a[channel]) - static_cast<int>(b[channel])) > 24) {
                    ++differing;
                    break;
                }
        }
    // The texture's texels blur the panel's edges and the line between its halves by a pixel or
    // two; a picture upside down, shifted or at another scale differs over a whole half.
    EXPECT_LT(differing, kSceneWidth * kSceneHeight * 3 / 100) << "as the record drew it, but for its edges";
    EXPECT_GT(pixel_at(kept, kSceneWidth / 2, kSceneHeight / 2 - 20)[0], 200) << "upright: red above";
    EXPECT_GT(pixel_at(kept, kSceneWidth / 2, kSceneHeight / 2 + 20)[1], 200) << "and green below";

    // A record that changes while the ring turns shows at once, never its old texture: the
    // record is drawn while its new texture is rastered, and that texture shows it too.
    split(2, {0, 1, 0, 1}, {1, 0, 0, 1});
    const StageReport changed = draw(scene);
    ASSERT_EQ(changed.records.size(), 1u);
    EXPECT_EQ(changed.records[0].generation, 2u);
    EXPECT_FALSE(changed.records[0].picture);
    const auto now = screen_->read_pixels();
    EXPECT_GT(pixel_at(now, kSceneWidth / 2, kSceneHeight / 2 - 20)[1], 200);
    EXPECT_GT(pixel_at(now, kSceneWidth / 2, kSceneHeight / 2 + 20)[0], 200);
    ASSERT_TRUE(draw_until_pictures(scene, 1));
    const auto rastered = screen_->read_pixels();
    EXPECT_GT(pixel_at(rastered, kSceneWidth / 2, kSceneHeight / 2 - 20)[1], 200) << "the new texture: green above";
    EXPECT_GT(pixel_at(rastered, kSceneWidth / 2, kSceneHeight / 2 + 20)[0], 200) << "and red below";

    // A frame that is read back finishes the raster in it: its picture is the kept texture of
    // the record it shows, whatever frames came before, texel for texel the one the bands make.
    split(3, {0, 1, 0, 1}, {1, 0, 0, 1});
    ring_.finish_rasters = true;
    const StageReport read_back = draw(scene);
    ring_.finish_rasters = false;
    ASSERT_EQ(read_back.records.size(), 1u);
    EXPECT_TRUE(read_back.records[0].picture);
    EXPECT_EQ(read_back.records[0].generation, 3u);
    EXPECT_FALSE(read_back.rasters_in_flight);
    EXPECT_TRUE(screen_->read_pixels() == rastered) << "the whole raster draws what the bands drew";

    scene.motion.orbit.steady = 0.0f;
    const StageReport stopped = draw(scene);
    ASSERT_EQ(stopped.records.size(), 1u);
    EXPECT_FALSE(stopped.records[0].picture) << "the ring stands still: the record again";
}

// A panel that turns away keeps its texture: coming back into view with the same record, it
// shows its kept picture at once, and one turned away without a picture gets it rastered before
// it comes round. Two panels come back together here, more than one back raster, so a texture
// dropped on the way would show as a record drawn in its place.
// A panel drawn in its tone shows nothing of a picture: a turning ring seen from afar rasters
// none, and its front panel takes one once the camera is near enough for it to show.
TEST_F(CylinderGl, ATurningRingRastersNoPicturesForPanelsDrawnInTheirTone) {
    dashboard::Scene scene = ring_scene();
    const float near = scene.motion.orbit.distance;
    scene.motion.orbit.steady = 1e-6f;  // turning, still at the same pose at t = 0
    scene.motion.orbit.distance = 1.9f + 20.0f * fill_distance(static_cast<float>(kSceneWidth) / kSceneHeight);
    for (int frame = 0; frame < 3; ++frame) {
        const StageReport far = draw(scene);
        EXPECT_FALSE(far.rasters_in_flight) << "frame " << frame << ": the front panel is a few pixels tall";
        EXPECT_EQ(far.encoded, 0u);
    }
    scene.motion.orbit.distance = near;
    EXPECT_TRUE(draw(scene).rasters_in_flight) << "near, the front panel's picture is rastered";
    EXPECT_TRUE(draw_until_pictures(scene, 1)) << "and shown once whole";
}

TEST_F(CylinderGl, PanelsComingBackIntoViewShowTheirKeptTexturesAtOnce) {
    const std::array<float, 4> angles{-0.25f, 0.25f, std::numbers::pi_v<float> - 0.25f, std::numbers::pi_v<float> + 0.25f};
    dashboard::Scene scene = ring_at(angles, handles_);
    scene.motion.orbit.steady = 1e-6f;  // turning, still at the pose each frame is given
    const auto pictures = [&](float angle) {
        scene.motion.orbit.angle = angle;
        const StageReport report = draw(scene);
        EXPECT_EQ(report.records.size(), 2u) << "two panels face the eye";
        return std::count_if(report.records.begin(), report.records.end(),
                             [](const RecordSummary& record) { return record.picture; });
    };
    // One texture is rastered at a time, a band of rows a frame, the nearest first: the front
    // pair's, then the pair turned away gets theirs before it comes round.
    EXPECT_EQ(pictures(0.0f), 0);
    int frames = 1;
    while (pictures(0.0f) < 2 && frames < 200) ++frames;
    ASSERT_LT(frames, 200) << "the front pair has both textures";
    for (int more = 0; more < 2 * frames; ++more) pictures(0.0f);
    EXPECT_EQ(pictures(std::numbers::pi_v<float>), 2) << "the back pair came round with its textures";
    EXPECT_EQ(pictures(0.0f), 2) << "the front pair came back with its textures";
}

// A turning ring keeps textures for its nearest few panels only: the ones a half turn takes to
// the back let go of theirs, so turned to the front again they are rastered anew, not shown from
// a texture kept meanwhile.
TEST_F(CylinderGl, PanelsLeavingTheNearestFewLetGoOfTheirKeptTextures) {
    constexpr std::size_t kPanels = 24, kNearest = 8;
    std::vector<dashboard::RecordHandle> handles(kPanels);
    std::vector<float> angles(kPanels);
    for (std::size_t index = 0; index < kPanels; ++index) angles[index] = 2.0f * std::numbers::pi_v<float> * index / kPanels;
    dashboard::Scene scene = ring_at(angles, handles);
    scene.motion.orbit.steady = 1e-6f;  // turning, still at the pose each frame is given
    const auto pictures = [&](float angle) {
        scene.motion.orbit.angle = angle;
        const StageReport report = draw(scene);
        return static_cast<std::size_t>(std::count_if(report.records.begin(), report.records.end(),
                                                      [](const RecordSummary& record) { return record.picture; }));
    };
    int frames = 0;
    while (pictures(0.0f) < kNearest && ++frames < 600) {}
    ASSERT_LT(frames, 600) << "the nearest panels have their textures";
    EXPECT_EQ(pictures(0.0f), kNearest) << "the facing panels beyond the nearest draw their records";
    pictures(std::numbers::pi_v<float>);
    EXPECT_EQ(pictures(0.0f), 0u) << "the textures went while the panels stood at the back";
}

// A kept texture rastered while an image of its record was missing is rastered again once the
// stage has the image: the turning panel never keeps showing it without, and shows the whole
// picture without it until the one with it is whole, never a part of either.
TEST_F(CylinderGl, AKeptTextureTakesTheImageItMissedOnceItComes) {
    dashboard::Scene scene = ring_scene();
    auto record = solid_record(kSceneWidth, kSceneHeight, {1, 0, 0, 1});
    DirectOp image;
    image.tag = OpTag::kImage;
    image.image_id = 78;
    image.rect = {0, 0, static_cast<float>(kSceneWidth), static_cast<float>(kSceneHeight)};
    image.clip = image.rect;
    image.opacity = 1.0f;
    record->ops.push_back(image);
    record->rebuild();
    scene.panels[0].content_raster = handles_[0].of(record);
    scene.motion.orbit.steady = 1e-6f;
    stage_->image_misses().clear();
    ASSERT_TRUE(draw_until_pictures(scene, 1));
    const auto centre = [&] { return pixel_at(screen_->read_pixels(), kSceneWidth / 2, kSceneHeight / 2); };
    EXPECT_GT(centre()[0], 200) << "no image yet: the red under it";
    const auto without = screen_->read_pixels();
    ASSERT_FALSE(stage_->image_misses().empty());
    const ImageMiss missed = stage_->image_misses().front();
    EXPECT_EQ(missed.key, 78u);
    std::vector<std::uint8_t> blue(std::size_t{missed.side} * missed.side * 4);
    for (std::size_t texel = 0; texel < blue.size() / 4; ++texel) blue[texel * 4 + 2] = blue[texel * 4 + 3] = 255;
    stage_->apply({kUpdateAddImage, 78, std::make_shared<ImageBlob>(ImageBlob{blue, missed.side})});
    stage_->upload_images();
    stage_->image_misses().clear();
    int frames = 0;
    for (; frames < 200; ++frames) {
        ASSERT_TRUE(draw(scene).records.at(0).picture) << "the old picture stands while the new one is rastered";
        if (centre()[2] > 200) break;
        EXPECT_TRUE(screen_->read_pixels() == without) << "frame " << frames << ": the old picture, whole";
    }
    ASSERT_LT(frames, 200) << "the texture with the image is whole within a bounded number of frames";
    EXPECT_GT(frames, 0) << "rastered over frames, not in the one the image came in";
    EXPECT_GT(centre()[2], 200) << "the image, rastered into the kept texture";
    EXPECT_LT(centre()[0], 60);
}

// The clock's stamps bracket the ring's draws alone: the frame's panel rasters come before the
// ring's first stamp, and the overlay's pair follows the ring's.
TEST_F(CylinderGl, TheRingsStampsLeaveTheRastersOut) {
    stage_->lod_k = 1;
    ring_.picture_path = true;
    dashboard::Scene scene = ring_scene();
    for (dashboard::ScenePanel& panel : scene.panels) panel.extent = dashboard::ExtentRequest{1, 512, 512, 1.0f};
    using Mark = VignetteSheet::PassMark;
    std::vector<std::pair<Mark, std::uint64_t>> marks;  // each with the rasters made by then
    ring_.pass_stamp = [&](Mark mark) { marks.emplace_back(mark, stage_->lod_rasters); };
    draw(scene);
    ring_.pass_stamp = nullptr;
    ring_.picture_path = false;
    ASSERT_GT(stage_->lod_rasters, 0u) << "the frame rastered a picture";
    const std::vector<std::pair<Mark, std::uint64_t>> expected{{Mark::kCylinderBegins, stage_->lod_rasters},
                                                               {Mark::kCylinderEnds, stage_->lod_rasters},
                                                               {Mark::kOverlayBegins, stage_->lod_rasters},
                                                               {Mark::kOverlayEnds, stage_->lod_rasters}};
    EXPECT_EQ(marks, expected);
}

TEST_F(CylinderGl, DeckPagesSlideInCutToWhereTheyRest) {
    // A green page resting on the right half; card 5 has no record and card 6 is not in the switch.
    dashboard::Scene scene = ring_scene();
    constexpr float kHalf = kSceneWidth / 2.0f;
    dashboard::RecordHandle page, stray;
    dashboard::Deck deck;
    deck.cards.push_back({{kHalf, 0.0f, kHalf, kSceneHeight}, 1, page.of(solid_record(kHalf, kSceneHeight, {0, 1, 0, 1}))});
    deck.cards.push_back({{0.0f, 0.0f, kHalf, kSceneHeight}, 5, {}});
    scene.deck = deck;
    const auto green = [](const std::array<int, 3>& pixel) { return pixel[1] > 200 && pixel[0] < 60; };
    draw(scene);
    auto pixels = screen_->read_pixels();
    EXPECT_TRUE(green(pixel_at(pixels, kSceneWidth * 5 / 8, kSceneHeight / 2))) << "a page at rest fills its place";
    EXPECT_TRUE(green(pixel_at(pixels, kSceneWidth - 2, 2)));
    EXPECT_FALSE(green(pixel_at(pixels, kSceneWidth / 4, kSceneHeight / 2))) << "a card without a record draws nothing";

    // A quarter of the way in: the page's left part is still the ring, and nothing spills past its edge.
    dashboard::Flight flight;
    flight.entries = {{0, 0.0f, 1.0f}, {1, kSceneWidth / 4.0f, 1.0f}};
    flight.blend = dashboard::Blend{.start_ms = 0.0, .duration_ms = 100.0, .from = 0.0f, .to = 1.0f};
    flight.target = 1;
    flight.span = kHalf;
    scene.deck->flight = flight;
    scene.deck->cards.push_back({{kHalf, 0.0f, kHalf, kSceneHeight}, 6, stray.of(solid_record(kHalf, kSceneHeight, {0, 1, 0, 1}))});
    draw(scene);
    pixels = screen_->read_pixels();
    EXPECT_FALSE(green(pixel_at(pixels, kSceneWidth * 5 / 8, kSceneHeight / 2))) << "not there yet";
    EXPECT_TRUE(green(pixel_at(pixels, kSceneWidth * 7 / 8, kSceneHeight / 2)));
    EXPECT_FALSE(green(pixel_at(pixels, kSceneWidth * 3 / 8, kSceneHeight / 2))) << "card 6 is not in the switch";
}

// Four facing panels whose records all change under a rebuild cap of two.
TEST_F(CylinderGl, TheRebuildCapNeverDefersChangedRecords) {
    dashboard::Scene scene = ring_scene();
    scene.panels.resize(4, scene.panels[0]);
    scene.motion.poses.clear();
    std::vector<dashboard::RecordHandle> handles(4);
    const auto repaint = [&](std::uint64_t generation) {
        for (std::size_t index = 0; index < 4; ++index) {
            auto record = solid_record(kSceneWidth, kSceneHeight, {1, 0, 0, 1});
            record->generation = generation;
            scene.panels[index].content_raster = handles[index].of(record);
        }
    };
    for (std::size_t index = 0; index < 4; ++index) {
        const Pose pose = ring_pose(-0.3f + 0.2f * static_cast<float>(index), 1.9f);
        scene.motion.poses.push_back({dashboard::PoseTransition::kAtRest, pose, pose});
        scene.panels[index].id = index + 1;
    }
    const auto drawn_generations = [](const StageReport& report) {
        std::vector<std::uint64_t> generations;
        for (const RecordSummary& record : report.records) generations.push_back(record.generation);
        std::sort(generations.begin(), generations.end());
        return generations;
    };
    stage_->rebuild_cap = 2;
    repaint(1);
    EXPECT_EQ(draw(scene).encoded, 4u);

    // The cap holds back rung changes only: a changed record is encoded at once however many
    // panels changed, so no panel shows its previous content.
    repaint(2);
    const std::uint32_t deferred = stage_->deferred;
    const StageReport changed = draw(scene);
    EXPECT_EQ(changed.encoded, 4u);
    EXPECT_EQ(stage_->deferred, deferred);
    EXPECT_EQ(drawn_generations(changed), (std::vector<std::uint64_t>{2, 2, 2, 2}));
    EXPECT_EQ(draw(scene).encoded, 0u);
}

// A display scale change moves every panel's rungs: under a cap of two the four re-encodes
// spread over two frames, the held-back panels keep their last encoding meanwhile.
TEST_F(CylinderGl, RungChangesWaitForTheRebuildCap) {
    dashboard::Scene scene = ring_scene();
    scene.panels.resize(4, scene.panels[0]);
    scene.motion.poses.clear();
    std::vector<dashboard::RecordHandle> handles(4);
    for (std::size_t index = 0; index < 4; ++index) {
        auto record = solid_record(kSceneWidth, kSceneHeight, {1, 0, 0, 1});
        record->rung_sizes = {14.0f};
        scene.panels[index].content_raster = handles[index].of(record);
        scene.panels[index].id = index + 1;
        const Pose pose = ring_pose(-0.3f + 0.2f * static_cast<float>(index), 1.9f);
        scene.motion.poses.push_back({dashboard::PoseTransition::kAtRest, pose, pose});
    }
    const auto draw_at = [&](float display_scale) {
        EXPECT_TRUE(screen_->begin_frame(0, 0, 0));
        return stage_->draw_frame(ring_, scene, *pass_, {kSceneWidth, kSceneHeight}, display_scale, 0.0,
                                  CylinderColours{});
    };
    stage_->rebuild_cap = 2;
    EXPECT_EQ(draw_at(1.0f).encoded, 4u);
    EXPECT_EQ(draw_at(1.0f).encoded, 0u) << "the same rungs encode nothing";

    const std::uint32_t deferred = stage_->deferred;
    const StageReport first = draw_at(2.0f);
    EXPECT_EQ(first.encoded, 2u);
    EXPECT_EQ(stage_->deferred - deferred, 2u);
    EXPECT_TRUE(first.pending) << "the held-back panels ask for another frame";
    EXPECT_EQ(draw_at(2.0f).encoded, 2u) << "the next frame takes the rest";
    EXPECT_EQ(draw_at(2.0f).encoded, 0u);
}

// The overlay kinds draw in kind order, each once: a list of 9 then 4 puts 9 on top, and a kind
// listed twice shows only its later record.
TEST_F(CylinderGl, OverlayKindsDrawOnceInKindOrder) {
    std::vector<dashboard::RecordHandle> handles(4);
    const auto layer = [&](std::size_t slot, std::uint8_t key, std::array<float, 4> colour) {
        return dashboard::LayerRaster{key, handles[slot].of(solid_record(kSceneWidth, kSceneHeight, colour))};
    };
    dashboard::Scene scene = ring_scene();
    scene.label_rasters = {layer(0, 9, {1, 0, 0, 1}), layer(1, 4, {0, 0, 1, 1})};
    draw(scene);
    EXPECT_EQ(pixel_at(screen_->read_pixels(), 4, 4), (std::array<int, 3>{255, 0, 0}));

    scene.label_rasters = {layer(2, 5, {0, 1, 0, 1}), layer(3, 5, {1, 1, 1, 0.5f})};
    draw(scene);
    const auto corner = pixel_at(screen_->read_pixels(), 4, 4);
    EXPECT_LT(std::abs(corner[1] - corner[0]), 24) << "the earlier green layer of kind 5 is not drawn";
    EXPECT_GT(corner[1], 100) << "the later, half-white one is";

    // The chrome base (kind 0) is the overlay's first kind: over the ring's front panel.
    scene.label_rasters = {layer(0, 0, {0, 1, 0, 1})};
    draw(scene);
    EXPECT_EQ(pixel_at(screen_->read_pixels(), kSceneWidth / 2, kSceneHeight / 2), (std::array<int, 3>{0, 255, 0}));
}

// The chrome base's picture comes from the stage's image table, uploaded before the frame from
// the images the stage holds: drawn only while its slot says present, over the layer's rects,
// and no longer once the image is removed.
TEST_F(CylinderGl, TheChromeBaseDrawsItsPictureFromTheImageTable) {
    dashboard::RecordHandle base;
    dashboard::Scene scene = ring_scene();
    scene.label_rasters = {dashboard::LayerRaster{0, base.of(solid_record(kSceneWidth, kSceneHeight, {1, 0, 0, 1}))}};
    std::vector<std::uint8_t> blue(20 * 20 * 4);
    for (std::size_t texel = 0; texel < 20 * 20; ++texel) blue[texel * 4 + 2] = blue[texel * 4 + 3] = 255;
    stage_->apply({kUpdateAddImage, 77, std::make_shared<ImageBlob>(ImageBlob{blue, 20})});
    stage_->upload_images();
    const auto centre = [&] { return pixel_at(screen_->read_pixels(), 50, 40); };

    constexpr std::tuple<std::uint8_t, std::array<int, 3>> kModes[] = {
        {1, {0, 0, 255}},  // present
        {0, {255, 0, 0}},  // asked for
        {2, {255, 0, 0}},  // none
    };
    for (auto [mode, expected] : kModes) {
        SCOPED_TRACE(testing::Message() << "mode " << int{mode});
        scene.layer_image = dashboard::LayerImage{77, {40.0f, 30.0f, 20.0f, 20.0f}, 0.0f, mode};
        draw(scene);
        EXPECT_EQ(centre(), expected);
    }
    scene.layer_image.mode = 1;
    scene.layer_image.rect = {40.0f, 30.0f, 30.0f, 30.0f};
    draw(scene);
    EXPECT_EQ(centre(), (std::array<int, 3>{255, 0, 0})) << "no image at the size the slot covers";
    scene.layer_image.rect = {40.0f, 30.0f, 20.0f, 20.0f};
    stage_->apply({kUpdateRemoveImage, 77, nullptr});
    stage_->upload_images();
    draw(scene);
    EXPECT_EQ(centre(), (std::array<int, 3>{255, 0, 0})) << "a removed image is not drawn";

    // A stage without the direct pass (single-sampled) cannot draw the layer's record, yet its
    // picture still shows.
    auto single = StageRenderer::create(1);
    ASSERT_TRUE(single) << single.error();
    (*single)->apply({kUpdateAddImage, 77, std::make_shared<ImageBlob>(ImageBlob{blue, 20})});
    (*single)->upload_images();
    ASSERT_EQ((*single)->direct_slot(), nullptr);
    VignetteSheet sheet;
    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    (*single)->draw_frame(sheet, scene, *pass_, {kSceneWidth, kSceneHeight}, 1.0f, 0.0, CylinderColours{});
    EXPECT_EQ(centre(), (std::array<int, 3>{0, 0, 255}));
}

// The deck's picture of the Dashboard is taken where the deck stands: it holds the layers under
// the deck (kind 0) and not those drawn over it (kind 5), which stay live through the switch.
TEST_F(CylinderGl, TheDeckSnapshotLeavesOutTheLayersOverTheDeck) {
    std::vector<dashboard::RecordHandle> handles(2);
    dashboard::Scene scene = ring_scene();
    scene.label_rasters = {
        dashboard::LayerRaster{0, handles[0].of(solid_record(kSceneWidth, kSceneHeight, {0, 0, 1, 1}))},
        dashboard::LayerRaster{5, handles[1].of(solid_record(kSceneWidth, 20, {1, 0, 0, 1}))}};
    ring_.deck_snapshot_asked = true;
    draw(scene);
    EXPECT_EQ(pixel_at(screen_->read_pixels(), 4, 4), (std::array<int, 3>{255, 0, 0})) << "the frame shows the top layer";
    EXPECT_EQ(ring_.deck_snapshot_taken(), (std::optional<PixelSize>{PixelSize{kSceneWidth, kSceneHeight}}));
    EXPECT_FALSE(ring_.deck_snapshot_taken()) << "reported once";

    // The Dashboard's card at the start of a switch, with nothing over it: the snapshot's corner.
    scene.label_rasters.clear();
    dashboard::Deck deck;
    deck.cards.push_back({{0.0f, 0.0f, kSceneWidth, kSceneHeight}, 0, {}});
    dashboard::Flight flight;
    flight.entries = {{0, 0.0f, 1.0f}};
    flight.blend = dashboard::Blend{.start_ms = 0.0, .duration_ms = 100.0, .from = 0.0f, .to = 1.0f};
    flight.target = 1;
    flight.span = kSceneWidth;
    deck.flight = flight;
    scene.deck = deck;
    draw(scene);
    EXPECT_EQ(pixel_at(screen_->read_pixels(), 4, 4), (std::array<int, 3>{0, 0, 255}));
}

// The ghost pane in the slot after the front panel: its faint glass with the accent plus sign,
// a ring round it while the pointer is on it, and no ghost while the viewer offers none.
TEST_F(CylinderGl, TheGhostPaneStandsBesideThePanelsAndRingsWhenHovered) {
    dashboard::Scene scene = ring_scene();
    const Pose slot = ring_pose(0.95f, 1.9f);
    scene.motion.ghost_pose = {dashboard::PoseTransition::kAtRest, slot, slot};
    scene.motion.orbit.distance = 8.0f;
    scene.look.colours[2] = {0.6f, 0.6f, 0.6f, 1.0f};
    const auto blue_pixels = [](const std::vector<std::uint8_t>& pixels) {
        int count = 0;
        for (int y = 0; y < kSceneHeight; ++y)
            for (int x = kSceneWidth / 2; x < kSceneWidth; ++x)
                if (const auto pixel = pixel_at(pixels, x, y); pixel[2] > 100 && pixel[2] > pixel[0] + 60) ++count;
        return count;
    };
    draw(scene);
    const std::vector<std::uint8_t> bare = screen_->read_pixels();
    EXPECT_EQ(blue_pixels(bare), 0) << "the pose alone shows nothing: the viewer offers no ghost";

    scene.ghost = dashboard::Ghost{.blend = dashboard::Blend::at_rest(0.0f)};
    draw(scene);
    const std::vector<std::uint8_t> shown = screen_->read_pixels();
    const int plus = blue_pixels(shown);
    EXPECT_GT(plus, 40) << "the plus sign in the accent";
    int changed = 0;
    for (std::size_t at = 0; at < shown.size(); at += 4) changed += shown[at + 1] != bare[at + 1];
    EXPECT_GT(changed, 2000) << "the glass over the stage";

    scene.ghost->blend = dashboard::Blend::at_rest(1.0f);
    draw(scene);
    const std::vector<std::uint8_t> hovered = screen_->read_pixels();
    EXPECT_GT(blue_pixels(hovered), plus + 100) << "the ring round the glass";
    gl_test::expect_matches_golden(hovered, kSceneWidth, kSceneHeight, "dashboard_ghost_pane.png");

    // Its label under it: shown while the ghost is lit; unlit, with the ring standing still, gone.
    ASSERT_TRUE(stage_->set_fill(no_fonts, false, false).slot_live);
    dashboard::RecordHandle label;
    scene.ghost->raster = label.of(solid_record(240, 60, {0, 1, 0, 1}));
    scene.ghost->width = 240.0f;
    const auto green_pixels = [](const std::vector<std::uint8_t>& pixels) {
        int count = 0;
        for (int y = 0; y < kSceneHeight; ++y)
            for (int x = kSceneWidth / 2; x < kSceneWidth; ++x)
                if (const auto pixel = pixel_at(pixels, x, y); pixel[1] > 150 && pixel[1] > pixel[0] + 60 && pixel[1] > pixel[2] + 60)
                    ++count;
        return count;
    };
    EXPECT_EQ(green_pixels(hovered), 0);
    draw(scene);
    EXPECT_GT(green_pixels(screen_->read_pixels()), 200) << "the label of a lit ghost";
    scene.ghost->blend = dashboard::Blend::at_rest(0.0f);
    draw(scene);
    EXPECT_EQ(green_pixels(screen_->read_pixels()), 0) << "no label on an unlit ghost while the ring stands still";
}

// Half way through a push from the Dashboard to a page: the ring, as the snapshot taken of its
// frame before the switch, leaves to the left, cut at the viewer's edge by the rail, while the
// page (a header band over two blocks) comes in from the right.
TEST_F(CylinderGl, DeckSlideHalfWayMatchesGolden) {
    constexpr float kRail = 40.0f, kPageW = kSceneWidth - kRail;
    dashboard::Scene scene = ring_scene();
    scene.look.stage.x = kRail;  // the viewer stands right of the rail
    scene.look.stage.width = kPageW;
    EXPECT_TRUE(screen_->begin_frame(0, 0, 0));
    stage_->draw_frame(ring_, scene, *pass_, {kSceneWidth, kSceneHeight}, 1.0f, 50.0, CylinderColours{});
    EXPECT_EQ(ring_.take_deck_snapshot(*stage_, {kSceneWidth, kSceneHeight}), (PixelSize{kSceneWidth, kSceneHeight}));
    auto page = solid_record(kPageW, kSceneHeight, {0.93f, 0.94f, 0.96f, 1.0f});
    push_rect(page->over_rects, {0, 0, kPageW, 28}, 0.0f, {0.2f, 0.35f, 0.8f, 1.0f});
    push_rect(page->over_rects, {12, 40, kPageW / 2 - 18, 70}, 6.0f, {0.95f, 0.6f, 0.2f, 1.0f});
    push_rect(page->over_rects, {kPageW / 2 + 6, 40, kPageW / 2 - 18, 140}, 6.0f, {0.3f, 0.7f, 0.4f, 1.0f});
    dashboard::RecordHandle handle;
    dashboard::Deck deck;
    deck.cards.push_back({{0.0f, 0.0f, kSceneWidth, kSceneHeight}, 0, {}});
    deck.cards.push_back({{kRail, 0.0f, kPageW, kSceneHeight}, 1, handle.of(page)});
    dashboard::Flight flight;
    flight.entries = {{0, 0.0f, 1.0f}, {1, kPageW, 1.0f}};
    flight.blend = dashboard::Blend{.start_ms = 0.0, .duration_ms = 100.0, .from = 0.0f, .to = 1.0f};
    flight.target = 1;
    flight.span = kPageW;
    deck.flight = flight;
    scene.deck = deck;
    EXPECT_TRUE(screen_->begin_frame(0, 0, 0));
    stage_->draw_frame(ring_, scene, *pass_, {kSceneWidth, kSceneHeight}, 1.0f, 50.0, CylinderColours{});
    gl_test::expect_matches_golden(screen_->read_pixels(), kSceneWidth, kSceneHeight, "dashboard_deck_slide.png");
}

}  // namespace
}  // namespace velmar::dashboard_gfx
