// The ring as the stage publishes it and the renderer draws it, on an offscreen GPU: a hovered
// panel with its halo and the caption labels, a panel being selected and one docked flat, the
// grid, a grid panel dragged toward another slot while the others make room, and a docked page's
// layout thumbnail. Compared with tests/golden/dashboard_*.png (VELMAR_UPDATE_GOLDEN=1 rewrites
// them).
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <chrono>
#include <sstream>

#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_gfx/cylinder/cylinder_pass.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/tests/stage_time.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/glyph_raster.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr int kRingWidth = 960, kRingHeight = 600;
constexpr SurfaceRect kRingWindow{0, 0, kRingWidth, kRingHeight};

class RingGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto screen = gl_test::OffscreenGpu::create("ring", kRingWidth, kRingHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
    }
    static void TearDownTestSuite() { screen_.reset(); }

    void SetUp() override {
        auto renderer = dashboard_gfx::StageRenderer::create(4);
        ASSERT_TRUE(renderer) << renderer.error();
        renderer_ = std::move(*renderer);
        stage_.flat_records = true;  // the renderer shows flat records, as the application reports
        for (std::size_t index = 0; index < panel_count_; ++index) add_tinted_panel(index);
        frame();
        // The ring as it stands once the panels have faded in.
        fakes::wait_for_presence_fades(stage_);
        frame();
    }

    // A page with a card and a coloured bar, one tint a panel, so the order shows.
    void add_tinted_panel(std::size_t index) {
        static constexpr ui_paint::Rgba kTints[] = {
            {230, 120, 40, 1.0f}, {60, 170, 110, 1.0f}, {90, 110, 230, 1.0f}, {200, 70, 160, 1.0f}, {220, 190, 50, 1.0f}};
        static constexpr const char* kNames[] = {"Risk", "Flows", "Alerts", "Desk P&L", "Liquidity"};
        fakes::FakeSurface* surface = nullptr;
        stage_.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel(kNames[index % 5], &surface));
        surface->rects = {{0, 0, 4000, 4000}};
        ui_paint::ShapeRecord bar;
        bar.tag = ui_paint::ShapeTag::RoundedRect;
        bar.rect = {40, 40, 500, 220};
        bar.clip = {0, 0, 4000, 4000};
        bar.colour = kTints[index % 5];
        bar.radii = {16, 16, 16, 16};
        surface->shapes = {bar};
    }

    // One frame of the stage: budget and records, the camera framing the ring, the scene.
    void frame() {
        out_ = stage_.frame(kRingWindow, 1.0f, lines_);
        if (!fitted_) {
            stage_.fit_camera(out_.stage);
            fitted_ = true;
        }
        scene_ = stage_.scene(out_, 1, {kRingWidth, kRingHeight}, 1.0f);
    }
    // Every label channel at its target, as some time later.
    void settle_labels() {
        for (std::size_t index = 0; index < stage_.preview_labels().size(); ++index) {
            PreviewLabel& label = stage_.preview_labels()[index];
            label.emphasis.from = label.emphasis.to;
            label.selection.from = label.selection.to;
        }
    }
    // What screen point slot `slot` of the arrangement shows at.
    std::array<float, 2> slot_point(std::size_t slot) const {
        const dashboard::ArrangementMetrics metrics = stage_.arrangement_metrics(out_.stage);
        const dashboard::Vec3 at = stage_.viewer().arrangement->slot_pose(slot, stage_.panels().size(), metrics).position;
        const dashboard::StageRect view =
            dashboard::camera_viewport({out_.stage.x, out_.stage.y, out_.stage.width, out_.stage.height});
        const dashboard::Camera camera =
            dashboard::camera_from_rig(dashboard::camera_rig_at(stage_.viewer().motion, stage_.viewer().now_ms()),
                                       view.x, view.y, view.width, view.height);
        const dashboard::Mat4 clip = camera.projection * camera.view;
        float v[4];
        for (int row = 0; row < 4; ++row)
            v[row] = clip.at(row, 0) * at.x + clip.at(row, 1) * at.y + clip.at(row, 2) * at.z + clip.at(row, 3);
        return {view.x + (v[0] / v[3] + 1.0f) / 2.0f * view.width, view.y + (1.0f - v[1] / v[3]) / 2.0f * view.height};
    }

    // Draws the scene at `t_ms` until its glyphs have landed and compares it with the golden.
    void expect_golden(double t_ms, const std::string& png) {
        const std::vector<std::uint8_t> pixels = drawn(t_ms);
        if (!pixels.empty()) gl_test::expect_matches_golden(pixels, kRingWidth, kRingHeight, png);
    }
    // The picture of the scene at `t_ms` once its glyphs have landed (empty when they never do).
    std::vector<std::uint8_t> drawn(double t_ms) {
        platform::FontSystem& fonts = ui_paint::testing_fonts::fonts();
        std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources;
        for (const platform::FontFace& face : fonts.faces()) sources.push_back(face.bytes);
        const auto rasterizer = [sources] { return render_core::make_freetype_rasterizer(sources); };
        const std::array<float, 4> clear = stage_.clear_colour();
        const dashboard_gfx::CylinderColours colours = dashboard_gfx::cylinder_colours({clear[0], clear[1], clear[2]}, scene_.look);
        bool pending = true;
        for (int attempt = 0; attempt < 50 && pending; ++attempt) {
            EXPECT_TRUE(screen_->begin_frame(clear[0], clear[1], clear[2]));
            EXPECT_TRUE(renderer_->set_fill(rasterizer, true, false).slot_live);
            pending = renderer_
                          ->draw_frame(ring_, scene_, *renderer_->direct_slot()->pass, {kRingWidth, kRingHeight}, 1.0f,
                                       t_ms, colours)
                          .pending;
            if (pending) renderer_->direct_slot()->ladder->wait_idle(std::chrono::milliseconds(2000));
        }
        EXPECT_FALSE(pending) << "the glyphs never landed";
        return pending ? std::vector<std::uint8_t>{} : screen_->read_pixels();
    }

    inline static std::unique_ptr<gl_test::OffscreenGpu> screen_;
    std::size_t panel_count_ = 3;
    std::ostringstream lines_;
    Stage stage_{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()};
    std::unique_ptr<dashboard_gfx::StageRenderer> renderer_;
    dashboard_gfx::VignetteSheet ring_;
    ViewerFrame out_;
    dashboard::Scene scene_;
    bool fitted_ = false;
};

TEST_F(RingGl, AHoveredPanelShowsItsHaloAndTheCaptionsTheirLabels) {
    stage_.captions_on = true;
    const std::optional<std::size_t> front = stage_.hit_panel(kRingWidth / 2.0f, 48.0f + (kRingHeight - 48.0f) / 2.0f);
    ASSERT_TRUE(front);
    stage_.pointer_moved(kRingWidth / 2.0f, 48.0f + (kRingHeight - 48.0f) / 2.0f, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(stage_.hovered_panel, front);
    stage_.advance(0.016f, kRingWindow);
    settle_labels();
    frame();
    ASSERT_GT(scene_.panels[*front].pill_b.to, 0.5f) << "the hovered panel's halo channel aims at 1";
    expect_golden(stage_.viewer().now_ms() + 5000.0, "dashboard_ring_hover.png");
}

TEST_F(RingGl, ASelectedPanelDrawsTheCameraIn) {
    stage_.select_panel(0);
    frame();
    const dashboard::Blend& zoom = stage_.viewer().zoom().blend;
    expect_golden(zoom.start_ms + zoom.duration_ms / 2.0, "dashboard_ring_selected.png");
}

TEST_F(RingGl, ASelectedPanelLandsFlatAsItsPageBelowTheTopBar) {
    stage_.select_panel(0);
    stage_.viewer().zoom().blend.duration_ms = 0.0;
    ASSERT_TRUE(stage_.is_flat());
    frame();
    frame();
    expect_golden(stage_.viewer().now_ms(), "dashboard_flat_view.png");
}

TEST_F(RingGl, ADockedPageShowsItsLayoutThumbnailWhileAPaneIsDragged) {
    fakes::FakeSurface* surface = nullptr;
    stage_.add_panel(ui_paint::testing_fonts::fonts(), fakes::fake_panel("Docked", &surface));
    surface->rects = {{0, 0, 4000, 4000}};
    stage_.select_panel(panel_count_);
    stage_.viewer().zoom().blend.duration_ms = 0.0;
    ASSERT_TRUE(stage_.is_flat());
    // Two panes side by side, a drop on the right half of the second one well under way.
    const docking::Rect area{out_.stage.x, out_.stage.y, out_.stage.width, out_.stage.height};
    const docking::Rect left{area.x, area.y, area.width / 2.0f, area.height};
    const docking::Rect right{area.x + area.width / 2.0f, area.y, area.width / 2.0f, area.height};
    surface->thumbnail = MinimapView{area, {{left, 1}, {right, 2}}, {{right, docking::Side::kRight, 0.8f}}};
    stage_.pointer_moved(300.0f, 200.0f, ui_paint::testing_fonts::fonts());
    stage_.advance(0.2f, kRingWindow);
    ASSERT_EQ(stage_.minimap_fade(), 1.0f);
    frame();
    frame();
    expect_golden(stage_.viewer().now_ms(), "dashboard_docked_minimap.png");
}

class GridGl : public RingGl {
protected:
    void SetUp() override {
        panel_count_ = 5;
        RingGl::SetUp();
        stage_.set_layout_mode(std::make_unique<dashboard::Grid>());
        fitted_ = false;
        frame();
        stage_.viewer().motion.pose_blend.duration_ms = 0.0;  // the switch has glided
        frame();
    }
};

TEST_F(GridGl, FivePanelsStandInTheGrid) { expect_golden(stage_.viewer().now_ms(), "dashboard_ring_grid.png"); }

// A press picks the panel the picture shows: just inside a panel's drawn border it is picked,
// just outside nothing is, on its left, right and bottom edges alike (its bar above the body
// takes no pick). Panels far from the view's centre show any drift between the two cameras most.
TEST_F(GridGl, APressPicksThePanelWithinItsDrawnBorder) {
    const std::vector<std::uint8_t> pixels = drawn(stage_.viewer().now_ms());
    ASSERT_FALSE(pixels.empty());
    // The border is the one dark tone: the stage and the bodies are light.
    const auto border = [&](int x, int y) { return pixels[(static_cast<std::size_t>(y) * kRingWidth + x) * 4 + 1] < 200; };
    for (const std::size_t slot : {std::size_t{0}, std::size_t{4}}) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        const auto [cx, cy] = slot_point(slot);
        const int x = static_cast<int>(cx), y = static_cast<int>(cy);
        const std::optional<std::size_t> centre = stage_.hit_panel(cx, cy);
        ASSERT_TRUE(centre);
        // Down the middle, then across the lower half, clear of the page's tinted card.
        int bottom = y;
        while (bottom < kRingHeight - 1 && !border(x, bottom)) ++bottom;
        while (bottom < kRingHeight - 1 && border(x, bottom + 1)) ++bottom;  // the border's outer row
        const int row = (y + bottom) / 2;
        int left = x, right = x;
        while (left > 0 && !border(left, row)) --left;
        while (left > 0 && border(left - 1, row)) --left;
        while (right < kRingWidth - 1 && !border(right, row)) ++right;
        while (right < kRingWidth - 1 && border(right + 1, row)) ++right;
        ASSERT_TRUE(left > 0 && right < kRingWidth - 1 && bottom < kRingHeight - 1) << "the panel's border is drawn";
        constexpr float kInside = 3.0f, kOutside = 3.0f;  // px, beyond the border's antialiased edge
        const auto at_row = static_cast<float>(row);
        EXPECT_EQ(stage_.hit_panel(left + kInside, at_row), centre);
        EXPECT_EQ(stage_.hit_panel(left - kOutside, at_row), std::nullopt);
        EXPECT_EQ(stage_.hit_panel(right - kInside, at_row), centre);
        EXPECT_EQ(stage_.hit_panel(right + kOutside, at_row), std::nullopt);
        EXPECT_EQ(stage_.hit_panel(cx, bottom - kInside), centre);
        EXPECT_EQ(stage_.hit_panel(cx, bottom + kOutside), std::nullopt);
    }
}

TEST_F(GridGl, ADraggedPanelFloatsWhileTheOthersMakeRoom) {
    const auto [x3, y3] = slot_point(3);
    const auto [x0, y0] = slot_point(0);
    stage_.press(x3, y3, stage_.advance_scale(), 0, ui_paint::testing_fonts::fonts());
    stage_.pointer_moved(x3 - 20.0f, y3, ui_paint::testing_fonts::fonts());
    stage_.pointer_moved(x0 + 0.3f * (x3 - x0), y0 + 0.3f * (y3 - y0), ui_paint::testing_fonts::fonts());
    ASSERT_TRUE(stage_.pressed_panel());
    ASSERT_EQ(stage_.pressed_panel()->drop_slot, 0u);
    frame();
    // Half way through the glide: the others on their way to the slots that make room.
    const dashboard::Blend& glide = stage_.viewer().motion.pose_blend;
    expect_golden(glide.start_ms + glide.duration_ms / 2.0, "dashboard_ring_drag.png");
}

}  // namespace
}  // namespace velmar::dashboard_view
