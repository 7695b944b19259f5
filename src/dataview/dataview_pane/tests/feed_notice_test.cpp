/*
 * Checks how the end or failure of a followed feed is put into words, and that those words reach
 * the screen. The first test maps each follow state to its text; the second builds a status line
 * from such a state, gives it to a pane and looks for the notice among the texts the pane paints.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "dataview/dataview_pane/host/feed_notice.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/tests/pane_fixtures.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::dataview_pane {
namespace {

TEST(FeedNotice, EachEndAndFailureReadsItsOwnText) {
    struct Case {
        FeedFollow follow;
        std::optional<std::string> text;
    };
    // A feed that is neither ended nor failing has no text at all. Only the failed run appends its
    // detail, after a colon.
    const Case cases[] = {
        {{}, std::nullopt},
        {{FeedEnd{FeedEndReason::kScheduleCancelled, {}}, {}},
         "This feed has ended \xE2\x80\x94 its schedule was cancelled."},
        {{FeedEnd{FeedEndReason::kLastRunFailed, "query timed out after 30 s"}, {}},
         "This feed has ended \xE2\x80\x94 its last run failed: query timed out after 30 s"},
        {{FeedEnd{FeedEndReason::kAccessLost, {}}, {}},
         "This feed has ended for you \xE2\x80\x94 you no longer have access to its channel."},
        {{std::nullopt, "channel not found"}, "The feed could not be followed: channel not found"},
        {{FeedEnd{FeedEndReason::kAccessLost, {}}, "socket closed"},  // the end is what the user must know
         "This feed has ended for you \xE2\x80\x94 you no longer have access to its channel."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(feed_problem_text(c.follow), c.text);
    }
}

TEST(FeedNotice, TheStatusLineCarriesTheClockAndTheNoticeIntoThePanesBanner) {
    // The clock is expected in local time, so the zone is fixed first; tzset makes the C library
    // read the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    const FeedStatus line =
        feed_status_line("Sales", "markets / sales", std::int64_t{1'700'000'000'000},
                         FeedFollow{FeedEnd{FeedEndReason::kLastRunFailed, "no memory"}, std::nullopt});
    EXPECT_EQ(line.display_name, "Sales");
    EXPECT_EQ(line.catalogue_detail, "markets / sales");
    // 1,700,000,000 s is 19,675 whole days plus 80,000 s, and 80,000 s is 22 h 13 min 20 s.
    EXPECT_EQ(line.last_push, "22:13:20");
    // Without a push time the clock stays absent instead of showing the epoch.
    EXPECT_FALSE(feed_status_line(std::nullopt, std::nullopt, std::nullopt, {}).last_push);

    const ui_paint::Theme theme = ui_paint::Theme::light();
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    pane.rect = {0, 0, 640, 420};
    FeedSnapshot snapshot = testing_pane::answered(testing_pane::sales_spec(), testing_pane::sales_answer(), 1);
    snapshot.source = SourceSummary{"markets", "sales", SourceKind::kEnded, std::nullopt, std::nullopt, 0, 1};
    pane.compose_status(testing_pane::build_for(snapshot), snapshot, {});
    pane.set_feed_status(line);
    // The tick between the two frames gives motions a full second to run, and the second frame
    // lays the pane out in the state they reach.
    pane.frame(ui_paint::testing_fonts::fonts(), table::table_palette_for_theme(theme), theme, 1.0f);
    pane.tick(1.0f);
    pane.frame(ui_paint::testing_fonts::fonts(), table::table_palette_for_theme(theme), theme, 1.0f);

    test_support::RecordingSink sink;
    pane.paint_chrome(sink, theme);
    const std::vector<std::string> texts = sink.texts();
    // Matches one painted text in full, so a notice that was shortened or split over several texts
    // would not be found.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "This feed has ended \xE2\x80\x94 its last run failed: no memory"),
              texts.end());
    EXPECT_GT(pane.row_count(), 0u);  // the rows stay under the notice
}

}  // namespace
}  // namespace velmar::dataview_pane
