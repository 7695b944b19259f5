/*
 * Drives a Stage frame by frame to check how ghost slots, cuts, the preview scale and the record
 * budget work together. Ghosts enter through install_ghost and leave through retain_ghosts, frame
 * decides what is recorded, and scene publishes the pages. With cuts_inline set a cut lands within
 * the frame; otherwise take_cut_jobs hands it out, run_cut_job fills a mailbox and wake_cuts lands
 * the result. Waits and counters carry over between frames, so the number and order of frame calls
 * matter. The tests of periodic lines read the text written every 120 frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

using fakes::FakeSurface;
using ui_paint::testing_fonts::fonts;

// Builds a ghost that owns a new FakeSurface. Its planned and stale flags keep their defaults, so
// a test that needs a recorded preview must run frames or set them.
GhostRecord ghost(std::uint64_t dashboard) {
    return GhostRecord{.dashboard = dashboard, .surface = std::make_unique<FakeSurface>()};
}

// Maps each slot to its dashboard id, with nullopt for a free one, so that comparisons cover the
// position of a slot as well as its content.
std::vector<std::optional<std::uint64_t>> slots(const Stage& stage) {
    std::vector<std::optional<std::uint64_t>> out;
    for (const GhostPanel& panel : stage.ghost_panels())
        out.push_back(panel.record ? std::optional(panel.record->dashboard) : std::nullopt);
    return out;
}

// Cuts are inline here, so a cut made for this stage needs no pool step. Tests that follow cuts
// through the pool build a stage of their own.
struct Ghosts : ::testing::Test {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), fonts()};
};

TEST_F(Ghosts, AtMostTwoSlotsAndTheOldestPreviewMakesRoom) {
    using Slots = std::vector<std::optional<std::uint64_t>>;
    stage.install_ghost(fonts(), ghost(1));
    stage.install_ghost(fonts(), ghost(2));
    stage.install_ghost(fonts(), ghost(3));
    // Ghost 3 takes the slot of ghost 1, the oldest, in place; ghost 2 stays at index 1. Slots are
    // replaced where they stand, not shifted.
    EXPECT_EQ(slots(stage), (Slots{3, 2}));
    EXPECT_EQ(stage.ghost_panels()[0].kit.caption, "preview");

    // The same dashboard twice keeps the first record.
    const std::uint64_t job = stage.ghost_panels()[1].record->job;
    stage.install_ghost(fonts(), ghost(2));
    // An unchanged job number shows that the second install left the existing record alone and did
    // not swap in the new one.
    EXPECT_EQ(stage.ghost_panels()[1].record->job, job);

    const std::uint64_t keep[] = {2};
    stage.retain_ghosts(keep);
    // The dropped ghost leaves a free slot behind it, so ghost 2 keeps its index. The next install
    // fills that hole and the list does not grow.
    EXPECT_EQ(slots(stage), (Slots{std::nullopt, 2}));
    stage.install_ghost(fonts(), ghost(4));  // into the free slot
    EXPECT_EQ(slots(stage), (Slots{4, 2}));
    stage.install_ghost(fonts(), std::nullopt);
    // Installing nullopt empties both slots but keeps them in the list; retaining nothing, below,
    // then removes the slots themselves.
    EXPECT_EQ(slots(stage), (Slots{std::nullopt, std::nullopt}));
    stage.retain_ghosts({});
    EXPECT_TRUE(stage.ghost_panels().empty());
}

TEST_F(Ghosts, SurfacesArePanelsInOrderThenEverySlotAFreeOneWithout) {
    std::vector<std::uint64_t> panel_ids;
    for (int count = 0; count < 2; ++count) {
        Panel panel = fakes::fake_panel();
        // The id is read before the move, since the panel must not be relied on afterwards.
        panel_ids.push_back(panel.id);
        stage.add_panel(fonts(), std::move(panel));
    }
    stage.install_ghost(fonts(), ghost(7));
    stage.install_ghost(fonts(), ghost(8));
    const std::uint64_t keep[] = {7};
    stage.retain_ghosts(keep);  // 8's slot, the second, is free now

    const std::vector<StageSurface> surfaces = stage.surfaces();
    // Two panels and two slots: the free slot is counted as well, so a surface's position here
    // matches panel order followed by slot order.
    ASSERT_EQ(surfaces.size(), 4u);
    for (std::size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(surfaces[index].id, panel_ids[index]);
        EXPECT_EQ(surfaces[index].panel, &stage.panels()[index]);
        EXPECT_EQ(surfaces[index].surface(), stage.panels()[index].surface.get());
    }
    EXPECT_EQ(surfaces[2].id, 7u);
    EXPECT_EQ(surfaces[2].slot, &stage.ghost_panels()[0]);
    EXPECT_EQ(surfaces[2].surface(), stage.ghost_panels()[0].record->surface.get());
    EXPECT_NE(surfaces[2].surface(), nullptr);
    // A free slot has no dashboard to name, so its id is 0 and its surface is null. Code that
    // walks this list must allow for the null.
    EXPECT_EQ(surfaces[3].id, 0u) << "the free slot";
    EXPECT_EQ(surfaces[3].slot, &stage.ghost_panels()[1]);
    EXPECT_EQ(surfaces[3].surface(), nullptr);
}

TEST_F(Ghosts, TheRenderReportReachesTheKitsOfPanelsStillThere) {
    Panel panel = fakes::fake_panel();
    const std::uint64_t id = panel.id;
    stage.add_panel(fonts(), std::move(panel));
    stage.install_ghost(fonts(), ghost(9));

    RenderReport report;
    report.host_requests = true;
    // Out of order and with {7, 64} twice, so the later check shows the requests come back sorted
    // and without the duplicate.
    report.content_requests = {{7, 64}, {3, 32}, {7, 64}};
    // The second entry carries an id that no panel on the stage has, as when a panel goes away
    // before the report arrives; applying it must do no harm to the one that is there.
    report.panels = {{id, {512, 256}, {1024, 512}, 3.5f, true, true}, {id + 1000, {1, 1}, {1, 1}, 1.0f, false, false}};
    report.ghosts = {{9, {256, 256}, {1536, 1024}, 2.0f, false, true}};
    report.layout = 5;
    // The report's layout number is handed back to the caller as the result.
    EXPECT_EQ(stage.apply_render_report(report), 5);

    const PanelKit& kit = stage.panel_kits()[0];
    EXPECT_EQ(kit.measured_texels, (std::array<std::uint32_t, 2>{512, 256}));
    EXPECT_EQ(kit.target_texels, (std::array<std::uint32_t, 2>{1024, 512}));
    EXPECT_EQ(kit.raster_cost_ms, 3.5f);
    EXPECT_TRUE(kit.up_to_date);
    EXPECT_TRUE(kit.pending);
    // Ghost entries are matched by dashboard id, here 9, not by a panel id.
    EXPECT_EQ(stage.ghost_panels()[0].kit.target_texels, (std::array<std::uint32_t, 2>{1536, 1024}));
    // A raster behind its target does not make a recorded panel glass again.
    stage.panel_kits()[0].has_records = true;
    report.panels = {{id, {512, 256}, {1024, 512}, 3.5f, false, false}};
    stage.apply_render_report(report);
    EXPECT_TRUE(stage.panel_kits()[0].has_records);
    EXPECT_FALSE(stage.panel_kits()[0].up_to_date);
    // Taking the damage clears it, so the second call in a row returns false. The content requests
    // below are handed over once in the same way.
    EXPECT_TRUE(stage.take_damage());
    EXPECT_FALSE(stage.take_damage());
    EXPECT_EQ(stage.take_content_requests(), (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{3, 32}, {7, 64}}));
    EXPECT_TRUE(stage.take_content_requests().empty());
}

TEST_F(Ghosts, CutJobsAreTakenOnceAndWaitingCutsAreSeen) {
    FakeSurface* raw = nullptr;
    stage.add_panel(fonts(), fakes::fake_panel("", &raw));
    // A second stage with pooled cuts; the fixture's own stage cuts inline and serves the
    // wants_frame checks at the end.
    Stage pooled{ViewerSettings{.cuts_inline = false}, std::make_shared<RetainedPool>(), fonts()};
    Panel other = fakes::fake_panel();
    pooled.add_panel(fonts(), std::move(other));
    std::ostringstream lines;
    pooled.frame({0, 0, 800, 600}, 1.0f, lines);
    std::vector<CutJob> jobs = pooled.take_cut_jobs();
    EXPECT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(pooled.take_cut_jobs().empty());
    // The job has been taken but not run, so there is nothing yet for the stage to land.
    EXPECT_FALSE(pooled.cut_waiting());
    // Running the job leaves its result waiting but does not show it; the landing is counted when
    // wake_cuts picks it up.
    run_cut_job(std::move(jobs[0]));
    EXPECT_TRUE(pooled.cut_waiting());
    EXPECT_EQ(pooled.wake_cuts(lines), 1u);
    EXPECT_FALSE(pooled.cut_waiting());
    EXPECT_EQ(pooled.frame_stats().landings, 1u);

    // A stage is wanted again while a surface animates, never while paused.
    EXPECT_FALSE(stage.wants_frame());
    raw->animating = true;
    EXPECT_TRUE(stage.wants_frame());
    stage.viewer().paused = true;
    EXPECT_FALSE(stage.wants_frame());
}

// Paused or docked flat, the driver hides every budget entry: no panel is recorded through the
// budget (the docked page is drawn flat apart), while on the running ring the same panels are.
TEST(BudgetEntries, PausedOrDockedFlatTheBudgetChoosesNoPanel) {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), fonts()};
    stage.flat_records = true;  // the renderer shows flat records, as the application reports
    for (int count = 0; count < 2; ++count) stage.add_panel(fonts(), fakes::fake_panel());
    // The flag given to budget_entries decides shown for both panels, in either direction.
    for (const bool hidden : {true, false})
        for (const dashboard::BudgetEntry& entry : stage.budget_entries(hidden)) EXPECT_EQ(entry.shown, !hidden);
    const SurfaceRect window{0, 0, 800, 600};
    std::ostringstream lines;
    stage.set_paused(true);
    // Both panels are new and still owe a first record, as the running frame just below shows by
    // recording them, so the empty list comes from the pause.
    EXPECT_TRUE(stage.frame(window, 1.0f, lines).recorded.empty()) << "paused";
    stage.set_paused(false);
    EXPECT_EQ(stage.frame(window, 1.0f, lines).recorded, (std::vector<std::size_t>{0, 1})) << "on the ring";
    stage.focus_panel(1);
    ASSERT_TRUE(stage.is_docked());
    // Marked dirty so that an empty list can't be explained by a lack of work; being docked is
    // what holds the panels back.
    for (Panel& panel : stage.panels()) panel.dirty = true;
    const ViewerFrame docked = stage.frame(window, 1.0f, lines);
    EXPECT_TRUE(docked.recorded.empty()) << "docked flat";
    EXPECT_TRUE(docked.flat != nullptr) << "the docked page is drawn flat instead";
}

}  // namespace
}  // namespace velmar::dashboard_view

namespace velmar::dashboard_view {
namespace {

TEST_F(Ghosts, TheShownPreviewWaitsAFrameThenIsRecordedOnceAtThePreviewSize) {
    stage.install_ghost(fonts(), ghost(5));
    stage.install_ghost(fonts(), ghost(8));  // kept, but not the one the browser shows
    auto* surface = static_cast<FakeSurface*>(stage.ghost_panels()[0].record->surface.get());
    surface->rects = {{0, 0, 100, 100}};
    std::ostringstream lines;
    EXPECT_FALSE(stage.frame({0, 0, 800, 600}, 2.0f, lines).preview) << "nothing is recorded while no preview shows";
    EXPECT_FALSE(stage.preview_pending());
    EXPECT_FALSE(stage.browser_has_pending());

    stage.set_browser_preview(BrowserPreview{5, 300.0f});  // at scale 2, half the preview's 1536
    EXPECT_TRUE(stage.browser_has_pending()) << "pending at once, before a frame has looked";
    // The first frame that sees the preview shown just notes it as pending; the recording comes
    // with the next frame. That spares a preview that is shown for a single frame.
    EXPECT_FALSE(stage.frame({0, 0, 800, 600}, 2.0f, lines).preview);
    EXPECT_TRUE(stage.preview_pending());
    const ViewerFrame second = stage.frame({0, 0, 800, 600}, 2.0f, lines);
    EXPECT_EQ(second.preview, std::optional<std::uint64_t>(5));
    // The surface is laid out at the full preview size, 1536 x 960, with scale 1, whatever the
    // window's 800 x 600 and its scale of 2. The preview's layout does not depend on the window.
    EXPECT_EQ(surface->outer, (SurfaceRect{0, 0, 1536, 960}));
    EXPECT_EQ(surface->scale, 1.0f);
    const GhostPanel& slot = stage.ghost_panels()[0];
    EXPECT_TRUE(slot.record->planned);
    // One generation means the page was recorded once, although three frames have run by now.
    EXPECT_EQ(slot.kit.layers[0].cut_geometry->generation, 1u);
    EXPECT_FALSE(stage.ghost_panels()[1].record->planned);
    EXPECT_TRUE(stage.take_damage());
    EXPECT_FALSE(stage.preview_pending());
    EXPECT_FALSE(stage.browser_has_pending());
    // A shown preview whose dashboard has no slot yet owes nothing; its slot's turn comes with it.
    stage.set_browser_preview(BrowserPreview{6, 300.0f});
    // The recorded page of 5 is still in its slot, but the browser asks for 6, and no slot holds
    // that.
    EXPECT_FALSE(stage.browser_has_pending());
    stage.set_browser_preview(BrowserPreview{5, 300.0f});
    EXPECT_FALSE(stage.frame({0, 0, 800, 600}, 2.0f, lines).preview);  // done until it goes stale
}

// Only pages whose job has run are asked for, each at the preview size times the scale.
TEST(PreviewRequests, PlannedPagesAtThePreviewSizeTimesTheScale) {
    // Slots 0, 1 and 2 hold dashboards 10, 11 and 12 with jobs 20, 21 and 22; the middle one is
    // left unplanned.
    std::vector<GhostPanel> previews(3);
    for (std::uint64_t slot = 0; slot < 3; ++slot) {
        previews[slot].record = ghost(10 + slot);
        previews[slot].record->job = 20 + slot;
        previews[slot].record->planned = slot != 1;
        previews[slot].kit.layers[0].cut_geometry = std::make_shared<dashboard::Retained>();
    }
    std::vector<RecordHandle> handles(3);
    const std::vector<dashboard::ItemRaster> requests = preview_requests(previews, handles, 1.5f);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].dashboard_id, 10u);
    EXPECT_EQ(requests[1].dashboard_id, 12u) << "the unplanned page is left out, the order kept";
    EXPECT_EQ(requests[1].job, 22u);
    // The request refers to the very record held by the slot's first layer, not to a copy of it.
    EXPECT_EQ(dashboard::record_of(requests[1].raster), previews[2].kit.layers[0].cut_geometry);
    for (const dashboard::ItemRaster& request : requests) {
        // 1536 x 1.5 = 2304 and 960 x 1.5 = 1440.
        EXPECT_EQ(request.width, 2304u);
        EXPECT_EQ(request.height, 1440u);
    }
    // The sides are unsigned, so a negative product has to be held at 0 before it is converted.
    EXPECT_EQ(preview_requests(previews, handles, -1.0f)[0].width, 0u) << "a negative side saturates to 0";
}

TEST_F(Ghosts, ASlotTakenOverPublishesNoPageUntilItsOwnPreviewIsRecorded) {
    std::ostringstream lines;
    // Runs a frame, builds its scene and looks for the page published for a dashboard. A null
    // result means the scene has no page for it. The raw pointer serves for comparison; the slot's
    // kit keeps the record alive.
    const auto published = [&](std::uint64_t dashboard) -> const dashboard::Retained* {
        const ViewerFrame frame = stage.frame({0, 0, 800, 600}, 1.0f, lines);
        const dashboard::Scene scene = stage.scene(frame, 1, {800, 600}, 1.0f);
        for (const dashboard::ItemRaster& item : scene.item_rasters)
            if (item.dashboard_id == dashboard) return dashboard::record_of(item.raster).get();
        return nullptr;
    };
    stage.install_ghost(fonts(), ghost(5));
    stage.set_browser_preview(BrowserPreview{5, 300.0f});
    // Enough frames for the wait and the recording to pass, so that the call after the loop sees a
    // settled page.
    for (int frame = 0; frame < 3; ++frame) published(5);
    const dashboard::Retained* page_of_5 = published(5);
    ASSERT_NE(page_of_5, nullptr);

    const std::uint64_t keep[] = {8};
    stage.retain_ghosts(keep);
    stage.install_ghost(fonts(), ghost(9));  // into the slot 5 left
    ASSERT_EQ(stage.ghost_panels().size(), 1u);
    // The slot's kit is reused, so a page is present in it, but it belongs to the earlier
    // dashboard. Publishing it under id 9 would show the wrong preview until 9 had been recorded.
    EXPECT_EQ(published(9), nullptr) << "the slot still holds the page of 5";

    stage.set_browser_preview(BrowserPreview{9, 300.0f});
    for (int frame = 0; frame < 3; ++frame) published(9);
    const dashboard::Retained* page_of_9 = published(9);
    ASSERT_NE(page_of_9, nullptr);
    // Once 9 has been recorded, the published page is the slot's current cut.
    EXPECT_EQ(page_of_9, stage.ghost_panels()[0].kit.layers[0].cut_geometry.get());
}

TEST(GhostJobs, APreviewWaitsBehindPanelsWithWorkForThirtyFramesThenIsChargedFirst) {
    // One panel a frame for two panels that always change: the budget never runs out of work.
    Stage stage{ViewerSettings{.raster_k = 1, .cuts_inline = true}, std::make_shared<RetainedPool>(), fonts()};
    for (int count = 0; count < 2; ++count) {
        stage.add_panel(fonts(), fakes::fake_panel());
        stage.panel_kits().back().has_records = true;
        stage.panel_kits().back().raster_cost_ms = 5.5f;
        stage.panel_kits().back().forced = true;  // served whichever way the ring turns it
    }
    stage.install_ghost(fonts(), ghost(6));
    stage.set_browser_preview(BrowserPreview{6, 300.0f});
    std::ostringstream lines;
    // Marks both panels dirty before each frame. With a budget of one panel a frame, one of them
    // is left over each time, so the preview finds no idle frame to use.
    const auto frame = [&] {
        for (Panel& panel : stage.panels()) panel.dirty = true;
        return stage.frame({0, 0, 800, 600}, 1.0f, lines);
    };
    // During the whole wait the panels keep their full share, one record a frame.
    for (int count = 1; count <= 30; ++count) {
        const ViewerFrame out = frame();
        ASSERT_FALSE(out.preview) << "frame " << count;
        EXPECT_EQ(out.recorded.size(), 1u);
    }
    // The count of frames waited has reached the limit, so the next frame must serve the preview
    // even though panels still have work.
    EXPECT_EQ(stage.ghost_panels()[0].record->waited, 30u);
    // Its cost comes off the allowance first; a panel's 5.5 ms still fit beside its 0.37 ms.
    const ViewerFrame out = frame();
    EXPECT_EQ(out.preview, std::optional<std::uint64_t>(6));
    EXPECT_EQ(out.recorded.size(), 1u);
    // Being served resets the count, so the next preview recorded in this slot has to wait its
    // turn again.
    EXPECT_EQ(stage.ghost_panels()[0].record->waited, 0u);
}

TEST(ZoomCuts, ThePanelAZoomBringsUpIsCutInItsOwnFrameAndTheOthersGoToThePool) {
    Stage stage{ViewerSettings{.cuts_inline = false}, std::make_shared<RetainedPool>(), fonts()};
    stage.add_panel(fonts(), fakes::fake_panel());
    stage.add_panel(fonts(), fakes::fake_panel());
    std::ostringstream lines;
    stage.frame({0, 0, 800, 600}, 1.0f, lines);  // on the ring: both cuts wait for the pool
    // The jobs are taken and dropped without being run, so neither panel shows a cut when the zoom
    // begins. That is what sets this test apart from the next one.
    EXPECT_EQ(stage.take_cut_jobs().size(), 2u);
    EXPECT_EQ(stage.frame_stats().landings, 0u);

    stage.select_panel(1);
    // Both panels need a new record, so the frame has to choose between them where each cut is
    // made.
    for (Panel& panel : stage.panels()) panel.dirty = true;
    const ViewerFrame zoomed = stage.frame({0, 0, 800, 600}, 1.0f, lines);
    ASSERT_EQ(zoomed.recorded.size(), 2u);
    EXPECT_EQ(stage.frame_stats().landings, 1u) << "the selected panel's cut landed in the frame that recorded it";
    const std::vector<CutJob> pooled = stage.take_cut_jobs();
    ASSERT_EQ(pooled.size(), 1u);
    // The mailbox identifies the panel a job belongs to: the pooled one is panel 0, which was not
    // selected.
    EXPECT_EQ(pooled[0].mailbox, stage.panel_kits()[0].layers[0].cut_mailbox) << "the panel left on the ring";
}

// Once a panel shows its cut, a zoom onto it cuts its new record on the frame thread only when
// its content moved; a record of the same content is cut on the pool while the old cut shows.
TEST(ZoomCuts, ARecordedPanelIsCutInlineOnlyWhenItsContentChanged) {
    // In both rows two records are made, so inline landings and pooled cuts add up to 2; the flag
    // just moves the selected panel's cut from one side to the other.
    constexpr std::tuple<bool, std::uint64_t, std::size_t> kCases[] = {
        // content changed  landed inline  cuts left for the pool
        {false, 0, 2},
        {true, 1, 1},
    };
    for (auto [changed, inline_landings, pooled_cuts] : kCases) {
        SCOPED_TRACE(testing::Message() << "content changed " << changed);
        Stage stage{ViewerSettings{.cuts_inline = false}, std::make_shared<RetainedPool>(), fonts()};
        stage.add_panel(fonts(), fakes::fake_panel());
        stage.add_panel(fonts(), fakes::fake_panel());
        std::ostringstream lines;
        stage.frame({0, 0, 800, 600}, 1.0f, lines);
        // Both first cuts are run and landed here, so each panel has something to show while a new
        // cut is on its way.
        for (CutJob& job : stage.take_cut_jobs()) run_cut_job(std::move(job));
        stage.wake_cuts(lines);
        ASSERT_EQ(stage.frame_stats().landings, 2u);
        ASSERT_TRUE(stage.panel_kits()[1].has_records);
        // Landings are counted over the stage's life, so the checks below look at the difference
        // from this value.
        const std::uint64_t landed = stage.frame_stats().landings;

        stage.select_panel(1);
        for (Panel& panel : stage.panels()) panel.dirty = true;
        // Being dirty asks for a new record; this flag says whether the content differs. It is set
        // after the dirty marks and right before the frame that reads it.
        stage.panel_kits()[1].content_changed = changed;
        const ViewerFrame zoomed = stage.frame({0, 0, 800, 600}, 1.0f, lines);
        ASSERT_EQ(zoomed.recorded.size(), 2u);
        EXPECT_EQ(stage.frame_stats().landings - landed, inline_landings);
        const std::vector<CutJob> pooled = stage.take_cut_jobs();
        EXPECT_EQ(pooled.size(), pooled_cuts);
        // The count alone would not say whose cut went to the pool, so the selected panel's
        // mailbox is looked for among the jobs.
        const bool selected_pooled = std::ranges::any_of(
            pooled, [&](const CutJob& job) { return job.mailbox == stage.panel_kits()[1].layers[0].cut_mailbox; });
        EXPECT_EQ(selected_pooled, !changed);
    }
}

TEST_F(Ghosts, ThePreviewScaleFollowsTheShownWidthOnceItHeldThirtyFrames) {
    stage.install_ghost(fonts(), ghost(7));
    std::ostringstream lines;
    // Sets the shown width once and then runs frames at a window scale of 2, so the number of
    // frames is how long that width has been held.
    const auto run = [&](float width, int frames) {
        stage.set_browser_preview(BrowserPreview{7, width});
        for (int frame = 0; frame < frames; ++frame) stage.frame({0, 0, 800, 600}, 2.0f, lines);
    };
    run(400.0f, 3);  // 400 x 2 / 1536 x 8 rounds up to 5 eighths
    ASSERT_TRUE(stage.ghost_panels()[0].record->planned);
    // The first three frames recorded the preview without waiting for the scale to settle; these
    // thirty carry the width past the limit, and the page is recorded again.
    run(400.0f, 30);
    // 400 x 2 / 1536 x 8 is about 4.17, rounded up to 5, and 5 / 8 = 0.625. Rounding up keeps the
    // page at least as wide as it is shown.
    EXPECT_EQ(stage.preview_scale, 0.625f);
    EXPECT_TRUE(stage.ghost_panels()[0].record->planned) << "recorded again at the new scale";
    EXPECT_FALSE(stage.preview_pending());

    // A width that flips back within 30 frames never reaches the scale.
    run(1000.0f, 20);  // held to 1
    EXPECT_TRUE(stage.preview_pending());
    EXPECT_TRUE(stage.browser_has_pending()) << "the scale is still settling";
    // Back at the width the current scale already suits, the wait for the larger one is given up.
    // The 20 frames spent at 1000 don't count towards the run of 31 that follows.
    run(400.0f, 20);
    EXPECT_EQ(stage.preview_scale, 0.625f);
    // 1000 x 2 / 1536 is about 1.3, above the full preview size, so the scale stops at 1.
    run(1000.0f, 31);
    EXPECT_EQ(stage.preview_scale, 1.0f);
    run(100.0f, 31);
    // 100 x 2 / 1536 x 8 is about 1.04, which would round up to 2 eighths; the lower limit raises
    // 0.25 to 0.5.
    EXPECT_EQ(stage.preview_scale, 0.5f) << "never below half";
}

// A selected row whose layout is still loading (or unavailable) shows its preview all the same:
// its scale settles, and the browser waits for that alone.
TEST_F(Ghosts, APreviewWithoutItsLayoutYetIsPendingWhileItsScaleSettles) {
    stage.install_ghost(fonts(), ghost(7));  // another row's preview, idle
    std::ostringstream lines;
    // The preview has a width but no dashboard id, so it can't be matched to a slot; the scale
    // still follows its width.
    stage.set_browser_preview(BrowserPreview{std::nullopt, 1000.0f});
    EXPECT_FALSE(stage.browser_has_pending()) << "no slot is owed and the scale has not moved";
    stage.frame({0, 0, 800, 600}, 2.0f, lines);
    // One frame has now compared the width with the scale: 1000 x 2 / 1536 is over 1, so scale 1
    // is wanted and its wait has begun.
    EXPECT_TRUE(stage.browser_has_pending()) << "the shown width asks for scale 1";
    EXPECT_FALSE(stage.ghost_panels()[0].record->planned) << "no slot is recorded for it";
    // With the frame above this makes 31 in a row at the same width, enough for the new scale to
    // be taken.
    for (int frame = 0; frame < 30; ++frame) stage.frame({0, 0, 800, 600}, 2.0f, lines);
    EXPECT_EQ(stage.preview_scale, 1.0f);
    EXPECT_FALSE(stage.browser_has_pending());
    EXPECT_FALSE(stage.preview_pending());
}

TEST(PeriodicLines, CountPanelRecordsEvery120Frames) {
    // The budget of 5 is given here because the line repeats it as "budget 5 per frame".
    Stage stage{ViewerSettings{.raster_k = 5, .cuts_inline = true}, std::make_shared<RetainedPool>(), fonts()};
    stage.flat_records = false;
    Panel panel = fakes::fake_panel();
    stage.add_panel(fonts(), std::move(panel));
    stage.panel_kits()[0].forced = true;
    // The renderer's live counts, as its last report gave them, outlast the interval's reset.
    RenderReport report;
    // These two reappear in the line as "1 kits live, 2 textures pending".
    report.live_kits = 1;
    report.pending_textures = 2;
    stage.apply_render_report(report);
    std::ostringstream lines;
    // Exactly one interval, so the periodic lines are written once, by the last of these frames.
    for (int frame = 0; frame < 120; ++frame) stage.frame({0, 0, 800, 600}, 1.0f, lines);
    const std::string written = lines.str();
    // One record in 120 frames, though the panel is forced throughout: forced lets a panel be
    // served, but it takes a change to make it need a record.
    EXPECT_NE(written.find("[viewer] 1 panel records in the last 120 frames -- IN 3D: contents reporting changed() "
                           "(budget 5 per frame) | 0 extent retargets, 1 kits live, 2 textures pending\n"),
              std::string::npos)
        << written;
    // The direct line sums the interval's recording and cutting, then starts over: the next
    // 120 quiet frames write none.
    const std::size_t direct = written.find("[viewer] direct: 1 record(s) ");
    ASSERT_NE(direct, std::string::npos) << written;
    EXPECT_NE(written.find("landings 1 dropped 0 (boxes 0 over their lives); cuts in flight 0; cuts inline; alloc ", direct),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find("[viewer] direct:", direct + 1), std::string::npos);
    // A second stream keeps the next interval's text apart from the first, whose direct line would
    // otherwise be found again.
    std::ostringstream quiet;
    for (int frame = 0; frame < 120; ++frame) stage.frame({0, 0, 800, 600}, 1.0f, quiet);
    EXPECT_EQ(quiet.str().find("[viewer] direct:"), std::string::npos) << quiet.str();
}

}  // namespace
// No panel is added, so nothing is recorded or cut; the renderer's figures alone make the direct
// line owed.
TEST(PeriodicLines, TheDirectLineCarriesTheRenderersFiguresOfItsInterval) {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), fonts()};
    stage.flat_records = false;
    // Two takes in one interval: counts add up, the atlas sides are the latest.
    FrameStats& stats = stage.frame_stats();
    // Two kinds of figure are mixed here. Counts and times are summed over the interval, while
    // mask_side, colour_side, cells and parked are replaced by the latest take.
    stats.add_render_figures({.lod_rasters = 2, .lod_ms = 3.5f, .rebuilds = 4, .deferred = 1, .rung_misses = 10,
                              .rungs_landed = 4, .raster_micros = 20.0, .mask_side = 1024, .colour_side = 512,
                              .cells = 90, .eviction_passes = 1, .parked = 2, .refused = 0});
    // Fields left out are zero, so the sums for deferred and eviction_passes stay at the 1 each
    // got from the first take.
    stats.add_render_figures({.lod_rasters = 1, .lod_ms = 1.0f, .rebuilds = 1, .rung_misses = 2, .rungs_landed = 4,
                              .raster_micros = 20.0, .mask_side = 2048, .colour_side = 512, .cells = 120,
                              .parked = 1, .refused = 3});
    std::ostringstream lines;
    for (int frame = 0; frame < 120; ++frame) stage.frame({0, 0, 800, 600}, 1.0f, lines);
    const std::string written = lines.str();
    // Sums: 2 + 1 = 3 rasters, 3.5 + 1.0 = 4.5 ms, 4 + 1 = 5 rebuilds, 10 + 2 = 12 misses, 4 + 4 =
    // 8 landed. The time per glyph is 40 us over 8 landed, 5.0, taken from the totals. From the
    // second take come the 2048 mask, 120 cells and 1 parked.
    EXPECT_NE(written.find("| lod rasters 3 / 4.5 ms, thumbnails 0 | 5 rebuild(s), 1 deferred | rung.miss 12 landed 8 "
                           "(5.0 us/glyph on the worker) | atlas 2048x2048 mask + 512x512 color, 120 cells, 1 eviction "
                           "pass(es), 1 parked, 3 refused\n"),
              std::string::npos)
        << written;
    // Taken with the line: a quiet interval after it writes none.
    std::ostringstream quiet;
    for (int frame = 0; frame < 120; ++frame) stage.frame({0, 0, 800, 600}, 1.0f, quiet);
    EXPECT_EQ(quiet.str().find("[viewer] direct:"), std::string::npos) << quiet.str();
}

TEST(StaleWork, APanelTurnedAwayWaitsWithoutKeepingTheStageBusy) {
    Stage stage{ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), fonts()};
    for (int count = 0; count < 2; ++count) {
        stage.add_panel(fonts(), fakes::fake_panel());
        stage.panel_kits().back().has_records = true;  // past glass: served only while it faces the eye
    }
    std::ostringstream lines;
    for (Panel& panel : stage.panels()) panel.dirty = true;
    // Asked before the frame, while the panel at the front is dirty and can be served.
    EXPECT_TRUE(stage.owes_record());
    const ViewerFrame out = stage.frame({0, 0, 800, 600}, 1.0f, lines);
    // Two on the ring: the front one is recorded, the one behind it stays stale.
    ASSERT_EQ(out.recorded, std::vector<std::size_t>{0});
    EXPECT_TRUE(stage.panels()[1].dirty);
    // The stage goes by what can be served now, not by what is dirty. If the panel turned away
    // counted, the stage would ask for frames that could not record it.
    EXPECT_FALSE(stage.owes_record());
    // Forcing lifts the need to face the eye, so the same stale panel is owed at once and the next
    // frame records it.
    stage.panel_kits()[1].forced = true;
    EXPECT_TRUE(stage.owes_record());
    EXPECT_EQ(stage.frame({0, 0, 800, 600}, 1.0f, lines).recorded, std::vector<std::size_t>{1});
    EXPECT_FALSE(stage.owes_record());
}

}  // namespace velmar::dashboard_view
