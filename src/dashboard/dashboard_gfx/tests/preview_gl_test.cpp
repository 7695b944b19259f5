// The browser's preview pictures on an offscreen GPU: a dashboard the viewer recorded at
// 1536 x 960 is rastered once per record into the stage's preview set, and a sheet's image op
// naming its preview key shows that raster, upright, inside the op's rectangle.
#include <gtest/gtest.h>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_gfx/cylinder/cylinder_pass.hpp"
#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/lib/cylinder_geometry.hpp"
#include "dashboard/dashboard_gfx/lib/panel_textures.hpp"
#include "dashboard/dashboard_gfx/lib/preview_pictures.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"
#include "dashboard/dashboard_gfx/tests/gl_scene.hpp"

namespace velmar::dashboard_gfx {
namespace {

using namespace testing_gl;

constexpr std::uint64_t kPreviewKey = 0x5eed;

class PreviewGl : public StageGl {
protected:
    void SetUp() override {
        StageGl::SetUp();
        ASSERT_TRUE(stage_->set_fill(no_fonts, false, false).slot_live);
    }

    // A dashboard page red above and green below, as the viewer records a preview.
    std::shared_ptr<dashboard::Retained> split_page(std::uint64_t generation) {
        auto record = std::make_shared<dashboard::Retained>();
        push_rect(record->over_rects, {0, 0, kPreviewLogicalWidth, kPreviewLogicalHeight / 2}, 0.0f, {1, 0, 0, 1});
        push_rect(record->over_rects, {0, kPreviewLogicalHeight / 2, kPreviewLogicalWidth, kPreviewLogicalHeight / 2},
                  0.0f, {0, 1, 0, 1});
        record->content_width = kPreviewLogicalWidth;
        record->content_height = kPreviewLogicalHeight;
        record->generation = generation;
        return record;
    }

    // A ring frame (no panels) whose scene lists the preview, or none.
    // Answers the ids the draw reports as rastered.
    std::vector<std::uint64_t> draw_ring(const std::shared_ptr<dashboard::Retained>& record) {
        dashboard::Scene scene;
        scene.look.stage = {0.0f, -kTopBar, kSceneWidth, kSceneHeight};
        if (record) scene.item_rasters.push_back({handle_.of(record), kPreviewKey, 768, 480, 1});
        EXPECT_TRUE(screen_->begin_frame(0, 0, 0));
        return stage_->draw_frame(ring_, scene, *pass_, {kSceneWidth, kSceneHeight}, 1.0f, 0.0, CylinderColours{})
            .preview_ids;
    }

    VignetteSheet ring_;
    dashboard::RecordHandle handle_;
};

TEST_F(PreviewGl, APreviewKeyOnASheetShowsTheRecordedDashboardUpright) {
    EXPECT_EQ(draw_ring(split_page(1)), std::vector<std::uint64_t>{kPreviewKey});
    const PanelTextures* set = stage_->preview_picture(kPreviewKey);
    ASSERT_NE(set, nullptr) << "the listed preview is rastered";
    EXPECT_EQ(set->width(), 768u) << "at the texture size the viewer asked for";
    const std::uint64_t rasters = set->raster_generation();
    EXPECT_TRUE(draw_ring(split_page(1)).empty()) << "nothing rastered, no ids";
    EXPECT_EQ(stage_->preview_picture(kPreviewKey)->raster_generation(), rasters) << "an unchanged record is kept";
    EXPECT_EQ(draw_ring(split_page(2)), std::vector<std::uint64_t>{kPreviewKey});
    EXPECT_EQ(stage_->preview_picture(kPreviewKey)->raster_generation(), rasters + 1) << "a new one is rastered again";

    SheetContent content;
    content.clear = {0.0f, 0.0f, 0.0f};
    content.generation = 1;
    DirectOp image;
    image.tag = OpTag::kImage;
    image.image_id = kPreviewKey;
    image.rect = {40, 20, 240, 150};
    image.clip = {40, 20, 240, 120};  // the sheet cuts the picture's lower part
    image.corner_radius = 8.0f;
    content.ops_above.ops.push_back(image);
    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    const StageReport report = ring_.draw_sheet(*stage_, content, {kSceneWidth, kSceneHeight}, 1.0f);
    // The picture comes from the stage's raster: no image is missed or waited for, so the sheet
    // does not ask for frame after frame.
    EXPECT_TRUE(report.image_misses.empty());
    EXPECT_FALSE(report.pending);
    const auto pixels = screen_->read_pixels();
    const auto upper = pixel_at(pixels, 160, 50), lower = pixel_at(pixels, 160, 120);
    EXPECT_GT(upper[0], 200) << "red above";
    EXPECT_LT(upper[1], 40);
    EXPECT_GT(lower[1], 200) << "green below";
    EXPECT_LT(lower[0], 40);
    for (auto [x, y] : {std::pair{20, 50}, std::pair{160, 150}, std::pair{41, 21}})
        EXPECT_LT(pixel_at(pixels, x, y)[0] + pixel_at(pixels, x, y)[1], 40) << x << "," << y << ": outside, cut or a corner";

    // A preview the scene no longer lists is dropped with its raster, and its image shows nothing.
    draw_ring(nullptr);
    EXPECT_EQ(stage_->preview_picture(kPreviewKey), nullptr);
    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    ring_.draw_sheet(*stage_, content, {kSceneWidth, kSceneHeight}, 1.0f);
    EXPECT_LT(pixel_at(screen_->read_pixels(), 160, 50)[0], 40);
}

// A layer's picture lies on its rects and under its ops: a badge drawn after it shows over it.
TEST_F(PreviewGl, ALayersOpsShowOverItsPictures) {
    draw_ring(split_page(1));
    ASSERT_NE(stage_->preview_picture(kPreviewKey), nullptr);
    auto layer = std::make_shared<dashboard::Retained>();
    DirectOp image;
    image.tag = OpTag::kImage;
    image.image_id = kPreviewKey;
    image.rect = {40, 20, 240, 150};
    image.clip = {0, 0, 10000, 10000};
    layer->ops = {image, solid_op({140, 30, 40, 40}, 0, 0, 255, 0.0f)};
    layer->content_width = kSceneWidth;
    layer->content_height = kSceneHeight;
    layer->generation = 1;
    layer->rebuild();
    dashboard::RecordHandle layer_handle;
    dashboard::Scene scene;
    scene.look.stage = {0.0f, -kTopBar, kSceneWidth, kSceneHeight};
    scene.item_rasters.push_back({handle_.of(split_page(1)), kPreviewKey, 768, 480, 1});
    scene.label_rasters = {dashboard::LayerRaster{6, layer_handle.of(layer)}};
    ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
    stage_->draw_frame(ring_, scene, *pass_, {kSceneWidth, kSceneHeight}, 1.0f, 0.0, CylinderColours{});
    const auto pixels = screen_->read_pixels();
    EXPECT_EQ(pixel_at(pixels, 160, 50), (std::array<int, 3>{0, 0, 255})) << "the badge over the picture";
    EXPECT_GT(pixel_at(pixels, 100, 50)[0], 200) << "the picture's red beside it";

    // A sheet's layers the same, below and above.
    for (const bool above : {false, true}) {
        SCOPED_TRACE(above ? "above" : "below");
        SheetContent content;
        content.generation = above ? 2 : 1;
        dashboard::Retained& ops = above ? content.ops_above : content.ops_below;
        ops.ops = layer->ops;
        ops.rebuild();
        ASSERT_TRUE(screen_->begin_frame(0, 0, 0));
        ring_.draw_sheet(*stage_, content, {kSceneWidth, kSceneHeight}, 1.0f);
        const auto sheet = screen_->read_pixels();
        EXPECT_EQ(pixel_at(sheet, 160, 50), (std::array<int, 3>{0, 0, 255})) << "the badge over the picture";
        EXPECT_GT(pixel_at(sheet, 100, 50)[0], 200) << "the picture's red beside it";
    }
}

}  // namespace
}  // namespace velmar::dashboard_gfx
