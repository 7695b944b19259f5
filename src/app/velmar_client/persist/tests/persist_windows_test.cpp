// Dashboards in windows of their own across restarts and reloads, and the docked browser: what
// the persistence host records of each window and what it places when the workspace comes back.
#include <gmock/gmock.h>

#include "app/velmar_client/tests/persist_host_fixture.hpp"

namespace velmar::velmar_client {
namespace {

namespace dp = dashboard_persist;
using testing::ElementsAre;

// Drives the persistence host against a test stage and checks both directions: what the host
// records from the stage, and what it places there from a stored workspace. Changes to the stage
// reach the record through a walk, so the tests move the clock with later(300) and then pump
// before they read the host's state. A restart is played by dropping the host, clearing the stage
// and booting again over the same folder. The last test needs no host and checks the docked
// browser's text lines directly.
constexpr WindowFrame kFrame{40, 60, 900, 560};

// The captions of each satellite window's panels, with its frame.
std::vector<std::pair<WindowFrame, std::vector<std::string>>> windows_of(const Stage& stage) {
    std::vector<std::pair<WindowFrame, std::vector<std::string>>> out;
    for (const StageWindow& window : stage.satellites) {
        // emplace_back returns the new element, so captions refers into out. The reference is good
        // only until the next emplace_back, which comes after the inner loop has finished with it.
        auto& [frame, captions] = out.emplace_back(window.frame, std::vector<std::string>{});
        for (StagePanel* panel : window.panels) captions.push_back(panel->caption());
    }
    return out;
}

TEST_F(PersistHostTest, ADashboardQuitInItsOwnWindowReopensThereAtItsFrame) {
    boot();
    open({"d-1", "d-3"});
    stage_.move_to_window(panel_of("d-1"), kFrame);
    later(300);
    pump();
    // The order matters: quit starts the flow, the pump lets its jobs land, and only then can
    // finish_quit_flow report that the flow is over. The file is read from disk after that.
    ASSERT_TRUE(host_->quit(stage_.stage()));
    pump();
    ASSERT_TRUE(host_->finish_quit_flow());
    const auto written = dp::DashboardUserState::load(folder() / "desk.head" / "workspace.json");
    ASSERT_TRUE(written);
    ASSERT_EQ(written->satellites.size(), 1u);
    // The window's frame is stored flat beside the reference as x, y, width and height, so kFrame
    // appears as 40, 60, 900, 560.
    EXPECT_EQ(written->satellites[0], (dp::SatelliteRef{{"d-1", dp::VersionRef::latest()}, 40, 60, 900, 560}));
    // A dashboard is listed in one place only: d-1 is among the satellites, so open must hold d-3
    // alone.
    ASSERT_EQ(written->open.size(), 1u);
    EXPECT_EQ(written->open[0].id, "d-3");

    // The next start places it in a window at that frame, not on the ring.
    host_.reset();
    stage_.clear();
    boot();
    EXPECT_EQ(windows_of(stage_.stage()), (std::vector<std::pair<WindowFrame, std::vector<std::string>>>{
                                              {kFrame, {"Risk"}}}));
    ASSERT_EQ(stage_.main_ids().size(), 1u);
    EXPECT_EQ(host_->records().at(stage_.main_ids()[0]).doc_id, "d-3");
    later(300);
    pump();
    EXPECT_FALSE(host_->record_dirty()) << "the restored stage is what the record says";
    EXPECT_EQ(host_->workspace().satellites, written->satellites);
}

// A real window comes some pumps after its dashboard landed: meanwhile the dashboard is on no
// stage, yet it is neither closed nor dropped from the workspace, and a tile that stands in for one
// that failed is not taken for a closed tile.
TEST_F(PersistHostTest, ADashboardWhoseWindowIsOnItsWayKeepsItsRecordAndItsPlace) {
    dp::DashboardUserState record;
    record.open = {{"d-3", dp::VersionRef::latest()}};
    // d-1 is pinned to version 1, which the record must still show after the window arrives. d-99
    // cannot be loaded and so gives the one placeholder; its reference must stay in the workspace
    // all the same.
    record.satellites = {{{"d-1", dp::VersionRef::pin(1)}, 40, 60, 900, 560}, {{"d-99", dp::VersionRef::latest()}, 5, 5, 400, 300}};
    write_workspace("desk.head", record);
    // Set before boot, because boot already places the satellites.
    stage_.hold_windows = true;
    boot();
    // The records are those of d-3 on the ring and d-1, whose window has not come yet.
    ASSERT_EQ(host_->records().size(), 2u);
    ASSERT_EQ(host_->placeholders().size(), 1u);
    // Two walks, because a dashboard missing from the stage could survive the first look and be
    // dropped on the second.
    for (int walk = 0; walk < 2; ++walk) {
        later(300);
        pump(walk == 1);
        EXPECT_EQ(host_->records().size(), 2u);
        EXPECT_EQ(host_->placeholders().size(), 1u);
        EXPECT_TRUE(host_->scratch_records().empty());
        EXPECT_EQ(host_->workspace().satellites, record.satellites);
    }
    EXPECT_FALSE(logged("[persist] the placeholder for d-99 was closed -- the reference leaves the workspace"));

    stage_.arrive_windows();
    later(300);
    pump();
    EXPECT_EQ(host_->workspace().satellites, record.satellites);
    EXPECT_EQ(host_->records().at(panel_of("d-1")).version, 1u);
    // Arrived: closing its window now closes the dashboard.
    stage_.close(panel_of("d-1"));
    later(300);
    pump();
    ASSERT_EQ(host_->workspace().satellites.size(), 1u);
    // Closing d-1 removes its own reference only; the placeholder's remains, so one satellite is
    // left of the two.
    EXPECT_EQ(host_->workspace().satellites[0].open.id, "d-99");
}

TEST_F(PersistHostTest, RevertingADashboardInItsOwnWindowReloadsItIntoAWindowAtTheSameFrame) {
    boot();
    open({"d-1"});
    const PanelId risk = panel_of("d-1");
    stage_.move_to_window(risk, kFrame);
    // revert refuses a record that is not dirty, so the tab is retitled and a walk is given time
    // to notice it first.
    stage_.panel(risk).retitle_first_tab("Exposure (net)");
    later(300);
    pump();
    ASSERT_TRUE(host_->revert(risk));
    // Revert only retires the old panel. The pass hands back the panels to take down, and the test
    // closes them in the stage's place; the pump after it lets the reloaded document arrive.
    for (PanelId gone : run_persist_pass(*host_, stage_)) stage_.close(gone);
    pump();
    const PanelId reloaded = panel_of("d-1");
    // A reload places a new panel under a new id, so anything keyed by the old id no longer
    // applies.
    EXPECT_NE(reloaded, risk);
    EXPECT_FALSE(host_->records().at(reloaded).dirty());
    const auto windows = windows_of(stage_.stage());
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.back(), (std::pair<WindowFrame, std::vector<std::string>>{kFrame, {"Risk"}}));
    // The frame has to travel with the reload; without it the dashboard would come back on the
    // ring.
    EXPECT_TRUE(stage_.main_ids().empty());
}

TEST_F(PersistHostTest, TheDockedBrowserListsTheLastListingAndAsksForOneWhenThereIsNone) {
    boot();
    const auto panel = host_->docked_browser_panel();
    ASSERT_TRUE(panel);
    EXPECT_THAT(stage_.main_ids(), ElementsAre(*panel));
    ASSERT_EQ(stage_.text_placements.size(), 1u);
    const TextPlacement& first = stage_.text_placements[0];
    EXPECT_EQ(first.caption, "Browser (docked)");
    EXPECT_EQ(first.tab_title, "Browser");
    // One heading and one notice, as there are no rows yet.
    ASSERT_EQ(first.lines.size(), 2u);
    EXPECT_EQ(first.lines[1].text, "no listing yet: open the drawer [B] once, then spawn again");
    // Counts afresh on each call, because the pending jobs change with every pump and every
    // request.
    const auto listings = [&] {
        return std::count_if(host_->pending_jobs().begin(), host_->pending_jobs().end(), [](const PendingJob& job) {
            return job.listing().has_value();
        });
    };
    EXPECT_EQ(listings(), 1);
    host_->docked_browser_panel();
    EXPECT_EQ(listings(), 1) << "one listing in flight is enough";

    pump();
    ASSERT_FALSE(host_->listing_rows().empty());
    host_->docked_browser_panel();
    EXPECT_EQ(listings(), 0) << "a listing at hand is shown as it is";
    const std::vector<DockedLine>& lines = stage_.text_placements.back().lines;
    // One heading, then two lines for each row, the name and its details: three rows would give
    // seven lines.
    ASSERT_EQ(lines.size(), 1 + 2 * host_->listing_rows().size());
    EXPECT_EQ(lines[1].text, host_->listing_rows()[0].name);
    const dp::DashboardSummary& row = host_->listing_rows()[0];
    EXPECT_THAT(lines[2].text, testing::StartsWith((row.owner_name.empty() ? row.owner : row.owner_name) + " \u2014 v"));
    EXPECT_EQ(stage_.main_ids().size(), 3u) << "each Ctrl+B docks one more";
}

TEST(DockedBrowser, LinesAndListingRows) {
    const std::vector<DockedLine> empty = DockedBrowser::show({}, 0xFF102030u).labels;
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[0].text, "Docked browser (prototype -- the drawer [B] is the live surface)");
    // The secondary colour keeps the red, green and blue of the given one and replaces its alpha,
    // so 0xFF102030 becomes 0xAA102030.
    EXPECT_EQ(empty[0].colour, 0xAA102030u);

    const std::vector<DockedLine> listed = DockedBrowser::show({{"Rates", "3 panels"}}, 0xFF102030u).labels;
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1].text, "Rates");
    EXPECT_FLOAT_EQ(listed[1].size, 13.0f);
    EXPECT_EQ(listed[1].colour, 0xFF102030u);
    EXPECT_FLOAT_EQ(listed[2].size, 11.0f);
    EXPECT_EQ(listed[2].colour, 0xAA102030u);

    // The time is in milliseconds since the epoch and falls exactly on midnight UTC of 2024-03-15.
    dp::DashboardSummary shared{.id = "d-1", .owner = "pm", .owner_name = "Portfolio Manager", .name = "Book",
                                .updated = 1'710'460'800'000, .latest = 4, .visibility = dp::Visibility::kOrganisation};
    dp::DashboardSummary own = shared;
    own.owner_name.clear();
    own.visibility = dp::Visibility::kPrivate;
    // 59'999 ms is one millisecond short of the next minute, the largest offset that must still
    // print 00:00.
    own.updated += 59'999;  // seconds are dropped
    const dp::DashboardSummary listing[] = {shared, own};
    using Row = std::pair<std::string, std::string>;
    // Organisation visibility reads as "public", and a row without an owner name falls back to the
    // owner's id, here "pm".
    EXPECT_THAT(collect_visibility_rows(listing),
                ElementsAre(Row{"Book", "Portfolio Manager \u2014 v4 \u2014 public \u2014 2024-03-15 00:00"},
                            Row{"Book", "pm \u2014 v4 \u2014 private \u2014 2024-03-15 00:00"}));
}

}  // namespace
}  // namespace velmar::velmar_client
