/*
 * Checks how the records of a drawn frame become a render report, and what the viewer's stage does
 * with such records. `raster_report` sorts panel and preview records into separate lists and says
 * whether there was anything to report, while `render_report` does the same for a frame's flags
 * and missed images. The last test goes through `layout_for` on a real viewer and reads the
 * outcome back with the stage's `take_` calls, so there the order of calls matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include <sstream>

#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/stage_render.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

// The next size equals the present one unless a retarget is pending; then it doubles, from 640 by
// 400 to 1280 by 800.
dashboard_gfx::RecordSummary drawn(std::uint64_t id, bool picture, bool glass, bool retarget) {
    dashboard_gfx::RecordSummary record;
    record.panel_id = id;
    record.width = 640, record.height = 400;
    record.next_width = retarget ? 1280 : 640, record.next_height = retarget ? 800 : 400;
    record.raster_ms = 3.5f;
    record.picture = picture, record.glass = glass, record.retarget_pending = retarget;
    return record;
}

TEST(StageRenderReport, CarriesOnlyRasteredPanels) {
    dashboard_view::RenderReport report;
    // Panels drawn straight from their records have no raster: no report at all.
    EXPECT_FALSE(raster_report({drawn(1, false, false, false), drawn(2, false, false, true)}, {}, report));
    // Record 2 had a retarget pending but neither picture nor glass, so a pending retarget alone
    // does not make a panel rastered.
    EXPECT_TRUE(report.panels.empty());

    ASSERT_TRUE(raster_report({drawn(1, false, false, false), drawn(2, true, false, false), drawn(3, false, true, true)},
                              {}, report));
    // Record 1 is left out, so index 0 is panel 2 and index 1 is panel 3.
    ASSERT_EQ(report.panels.size(), 2u);
    const dashboard_view::RasterReport& picture = report.panels[0];
    EXPECT_EQ(picture.id, 2u);
    EXPECT_EQ(picture.raster, (std::array<std::uint32_t, 2>{640, 400}));
    EXPECT_EQ(picture.target, (std::array<std::uint32_t, 2>{640, 400}));
    EXPECT_FLOAT_EQ(picture.cost_ms, 3.5f);
    EXPECT_TRUE(picture.up_to_date);
    EXPECT_FALSE(picture.retarget);
    const dashboard_view::RasterReport& glass = report.panels[1];
    EXPECT_EQ(glass.id, 3u);
    EXPECT_EQ(glass.target, (std::array<std::uint32_t, 2>{1280, 800}));
    EXPECT_FALSE(glass.up_to_date);
    EXPECT_TRUE(glass.retarget);
    // Both rastered panels count as live, but just the one with a pending retarget counts as a
    // pending texture.
    EXPECT_EQ(report.live_kits, 2u);
    EXPECT_EQ(report.pending_textures, 1u);
    EXPECT_TRUE(report.ghosts.empty());
}

TEST(StageRenderReport, CarriesThePreviewsByDashboard) {
    dashboard_view::RenderReport report;
    // A browser preview is always rastered, also while every panel is drawn from its record.
    ASSERT_TRUE(raster_report({drawn(1, false, false, false)}, {drawn(7, false, true, false)}, report));
    EXPECT_TRUE(report.panels.empty());
    // The preview does not enter the panel counts; it is found in `ghosts` alone.
    EXPECT_EQ(report.live_kits, 0u);
    ASSERT_EQ(report.ghosts.size(), 1u);
    EXPECT_EQ(report.ghosts[0].id, 7u);
    EXPECT_FLOAT_EQ(report.ghosts[0].cost_ms, 3.5f);
    // Unlike a panel, a preview is not marked up to date even though its record has no retarget
    // pending.
    EXPECT_FALSE(report.ghosts[0].up_to_date);
}

TEST(StageRenderReport, AFrameWithWorkLeftAsksTheHostForAnother) {
    constexpr struct {
        const char* name;
        std::uint8_t flags;
        bool missed_image;
        bool reported, host_requests;
    } kCases[] = {
        {"nothing to say", 0, false, false, false},
        {"work left", dashboard::PerfFrameRecord::kPendingWork, false, true, true},
        {"a missed image only", 0, true, true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        dashboard::PerfFrameRecord frame;
        frame.flags = c.flags;
        if (c.missed_image) frame.larger.push_back({42, 96});
        dashboard_view::RenderReport report;
        EXPECT_EQ(render_report(frame, report), c.reported);
        // A missed image is worth a report but does not by itself ask the host for a frame, so the
        // two results differ in the last row.
        EXPECT_EQ(report.host_requests, c.host_requests);
        EXPECT_EQ(report.content_requests.size(), c.missed_image ? 1u : 0u);
    }
}

// Painted records reach the viewer's stage through the paint-records notice, one notice at a
// time: the images a frame missed are asked for, and a busy renderer keeps the stage drawing.
TEST(StageRenderReport, PaintRecordsReachTheStage) {
    std::ostringstream lines;
    RootViewer viewer(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()), dashboard_view::ViewerSettings{}, nullptr, lines);
    // The result is dropped on purpose: this clears any damage left from building the viewer, so
    // the checks below see what the notices cause.
    viewer.stage().take_damage();
    viewer.layout_for(nullptr, true);  // no records: nothing
    EXPECT_FALSE(viewer.stage().take_damage());

    StagePaintRecords missed;
    missed.frame.larger = {{42, 96}, {7, 40}};
    viewer.layout_for(&missed, false);
    StagePaintRecords again;
    again.frame.larger = {{42, 96}};
    viewer.layout_for(&again, false);
    EXPECT_FALSE(viewer.stage().take_damage());
    // Image 42 at 96 was missed in both notices yet is asked for once, and the requests come back
    // with 7 before 42 although they were noted the other way round.
    EXPECT_EQ(viewer.stage().take_content_requests(),
              (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{7, 40}, {42, 96}}));

    viewer.layout_for(&missed, true);  // the notice's busy flag alone asks for another frame
    EXPECT_TRUE(viewer.stage().take_damage());
}

}  // namespace
}  // namespace velmar::velmar_client
