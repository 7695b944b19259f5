#include <gtest/gtest.h>

#include <thread>

#include "dashboard/dashboard/records/record_tone.hpp"
#include "dashboard/dashboard_view/records/panel_record.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

using fakes::FakeSurface;
using ui_paint::testing_fonts::fonts;

struct Recording : ::testing::Test {
    RetainedPool pool;
    std::uint32_t misses = 0;
    PanelKit state;
    FakeSurface surface;

    Recording() {
        surface.rects = {{0, 0, 400, 300}, {20, 20, 100, 40}};
        surface.surface_look.background = {0.5f, 0.25f, 0.125f};
    }
    double record(std::array<float, 2> size = {400, 300}) {
        return record_panel(state, surface, fonts(), size, 1.0f, 0, pool, misses);
    }
};

TEST_F(Recording, PlansACutThatFillsTheRecord) {
    record();
    DirectLayer& layer = state.layers[0];
    ASSERT_TRUE(layer.planned);
    EXPECT_EQ(layer.planned->job, 1u);
    EXPECT_EQ(state.vertex_count, 12u);
    EXPECT_EQ(surface.scale, 1.0f);

    EXPECT_TRUE(run_cut_job(*take_planned(layer)));
    std::optional<CutResult> result = layer.cut_mailbox->take();
    ASSERT_TRUE(result);
    const Retained& cut = *result->record;
    EXPECT_EQ(cut.generation, 1u);
    EXPECT_EQ(cut.width(), 400.0f);
    EXPECT_EQ(cut.background, surface.surface_look.background);
    // The opaque background becomes an interior fill; every vertex lands in one list or the other.
    EXPECT_FALSE(cut.opaque_rects.empty());
    EXPECT_EQ(cut.lane_ends.size(), ui_paint::kFillCutGroups);
    EXPECT_EQ(cut.lane_ends.back(), cut.opaque_rects.size());
    EXPECT_TRUE(cut.late_ops.empty());  // no highlights, no late ops

    EXPECT_FALSE(layer.cut_ready);
    install_cut(layer, std::move(*result));
    EXPECT_EQ(layer.cut_geometry->generation, 1u);
    EXPECT_TRUE(layer.cut_ready);
    EXPECT_EQ(layer.cut_pending, 0u);
    // The cut's buffers wait for the next one: its lanes, and its vertex buffer as the spare.
    EXPECT_TRUE(layer.spare_lanes);
    EXPECT_GT(layer.spare_vertices.capacity(), 0u);
    EXPECT_TRUE(layer.vertex_pool.empty());
}

TEST_F(Recording, RecordingAgainBeforeTheCutRecyclesTheFirstJob) {
    record();
    record();
    DirectLayer& layer = state.layers[0];
    ASSERT_TRUE(layer.planned);
    EXPECT_EQ(layer.planned->job, 2u);
    // The first job's geometry went to the layer's pool and was taken again by the second; its
    // vertex list was adopted by the painter again.
    EXPECT_EQ(misses, 1u);
    EXPECT_TRUE(layer.geometry_pool.empty());
}

TEST_F(Recording, ASecondUntakenResultReplacesTheFirst) {
    record();
    run_cut_job(*take_planned(state.layers[0]));
    record();
    EXPECT_FALSE(run_cut_job(*take_planned(state.layers[0])));
    EXPECT_EQ(state.layers[0].cut_mailbox->replaced(), 1u);
    EXPECT_EQ(state.layers[0].cut_mailbox->take()->job, 2u);
    EXPECT_FALSE(state.layers[0].cut_mailbox->take());
}

TEST_F(Recording, CutsLandFromAWorkerThread) {
    for (int round = 1; round <= 20; ++round) {
        record();
        std::thread worker([job = std::move(*take_planned(state.layers[0]))]() mutable { run_cut_job(std::move(job)); });
        worker.join();
        std::optional<CutResult> result = state.layers[0].cut_mailbox->take();
        ASSERT_TRUE(result);
        install_cut(state.layers[0], std::move(*result));
        EXPECT_EQ(state.layers[0].cut_geometry->generation, static_cast<std::uint64_t>(round));
    }
}

// A geometry the renderer still holds is never reused: whether it is replaced by a landing cut or
// arrives stale, it is counted as a box and left alone.
TEST_F(Recording, GeometriesTheRendererHoldsAreCountedAsBoxes) {
    DirectLayer& layer = state.layers[0];
    record();
    run_cut_job(*take_planned(layer));
    install_cut(layer, std::move(*layer.cut_mailbox->take()));
    const SharedRecord drawn = layer.cut_geometry;  // the renderer's reference

    record();
    run_cut_job(*take_planned(layer));
    install_cut(layer, std::move(*layer.cut_mailbox->take()));
    EXPECT_EQ(layer.cut_boxes, 1u);
    EXPECT_EQ(drawn->generation, 1u);

    record();
    run_cut_job(*take_planned(layer));
    CutResult stale = std::move(*layer.cut_mailbox->take());
    const SharedRecord held = stale.record;
    drop_cut(layer, std::move(stale));
    EXPECT_EQ(layer.cut_boxes, 2u);
    EXPECT_EQ(held->generation, 3u);
    EXPECT_EQ(layer.cut_geometry->generation, 2u);  // the current geometry is not touched
}

// A panel far from view keeps only what it shows at a few pixels: its cut's tone. The stand-in
// is the cut's size and generation with no pieces, so it draws as the whole cut does that small,
// and the cut and the buffers for the next one are let go (unless the renderer still draws it).
TEST_F(Recording, AStandInKeepsTheCutsToneSizeAndGenerationAndLetsTheRestGo) {
    DirectLayer& layer = state.layers[0];
    surface.rects.push_back({0, 0, 400, 150});  // half the panel in the fake's ink
    record();
    run_cut_job(*take_planned(layer));
    install_cut(layer, std::move(*layer.cut_mailbox->take()));
    const SharedRecord drawn = layer.cut_geometry;  // the renderer's reference
    const std::array<float, 3> tone = dashboard::record_tone(*drawn);
    ASSERT_NE(tone, drawn->background) << "the fixture's cut must show more than its ground";

    stand_in_cut(layer);
    const Retained& stand_in = *layer.cut_geometry;
    EXPECT_NE(layer.cut_geometry, drawn);
    EXPECT_EQ(dashboard::record_tone(stand_in), tone);
    EXPECT_EQ(stand_in.background, tone);
    EXPECT_EQ(stand_in.generation, drawn->generation);
    EXPECT_EQ(stand_in.width(), 400.0f);
    EXPECT_EQ(stand_in.height(), 300.0f);
    EXPECT_TRUE(stand_in.opaque_rects.empty() && stand_in.over_rects.empty() && stand_in.lane_ends.empty() &&
                stand_in.glyphs.empty() && stand_in.ops.empty() && stand_in.late_ops.empty());
    EXPECT_FALSE(drawn->opaque_rects.empty()) << "the cut the renderer still draws is left alone";
    EXPECT_EQ(layer.cut_boxes, 1u);
    EXPECT_TRUE(layer.geometry_pool.empty() && layer.spare_vertices.capacity() == 0 && layer.vertex_pool.empty() &&
                !layer.spare_lanes && layer.spare_glyphs.capacity() == 0);

    // Recorded again, the panel has its detail back, one generation on.
    record();
    run_cut_job(*take_planned(layer));
    install_cut(layer, std::move(*layer.cut_mailbox->take()));
    EXPECT_EQ(layer.cut_geometry->generation, drawn->generation + 1);
    EXPECT_EQ(dashboard::record_tone(*layer.cut_geometry), tone);
    EXPECT_FALSE(layer.cut_geometry->opaque_rects.empty());
}

TEST_F(Recording, AZeroSizeIsRecordedAsOneByOne) {
    record({0, 0});
    EXPECT_EQ(surface.outer.width, 1.0f);
    EXPECT_EQ(surface.outer.height, 1.0f);
    const CutResult result = build_cut(*take_planned(state.layers[0]));
    EXPECT_EQ(result.record->width(), 1.0f);
    EXPECT_EQ(result.record->height(), 1.0f);
}

TEST_F(Recording, HighlightsBecomeLateOpsInSrgbBytes) {
    surface.lit = {Highlight{{1, 2, 30, 40}, {1, 1, 1, 0.25f}, {4, 4, 4, 4}, 0.6f},
                   Highlight{{5, 6, 7, 8}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 0}, 1.0f}};
    record();
    const CutResult result = build_cut(*take_planned(state.layers[0]));
    const auto& late = result.record->late_ops;
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].tag, dashboard::OpTag::kRoundedRect);
    EXPECT_EQ((std::array{late[0].r, late[0].g, late[0].b}), (std::array<std::uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(late[0].alpha, 0.6f);
    EXPECT_EQ(late[0].clip.w, 30.0f);
    EXPECT_EQ((std::array{late[1].r, late[1].g, late[1].b}), (std::array<std::uint8_t, 3>{188, 188, 188}));
    EXPECT_EQ(late[1].alpha, 1.0f);
}

TEST_F(Recording, RecordAndCutWritesTheNextGeneration) {
    DirectLayer layer;
    layer.cut_geometry->generation = 6;
    ui_paint::Painter painter;
    record_and_cut(layer, surface, fonts(), painter, {400, 300}, 1.0f, 0, pool, misses);
    EXPECT_EQ(layer.cut_geometry->generation, 7u);
    EXPECT_FALSE(layer.cut_geometry->opaque_rects.empty());
    EXPECT_TRUE(painter.vertices.empty());
    EXPECT_GE(painter.vertices.capacity(), 12u);  // its storage kept for the next recording
}

}  // namespace
}  // namespace velmar::dashboard_view
