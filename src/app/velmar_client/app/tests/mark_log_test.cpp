/*
 * Checks which redraw labels a mark log keeps, first on the log alone and then through an app
 * whose windows take or ignore redraws. A log starts disabled and drops what it is given until it
 * is enabled; taking the labels hands them over in order and leaves it empty.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/app/mark_log.hpp"

namespace velmar::velmar_client {
namespace {

using Labels = std::vector<std::string_view>;

TEST(MarkLog, KeepsLabelsOnlyWhileEnabled) {
    MarkLog log;
    log.push("deadline");
    EXPECT_TRUE(log.labels().empty());
    log.set_enabled(true);
    log.push("deadline");
    log.push("damage");
    EXPECT_EQ(log.take(), (Labels{"deadline", "damage"}));
    EXPECT_TRUE(log.labels().empty());
    log.set_enabled(false);
    log.push("sweep");
    EXPECT_TRUE(log.labels().empty());
}

// The App's log sees a label only where a window took it: a hidden tool window takes none.
TEST(MarkLog, TheAppLogsTheLabelsItsWindowsTook) {
    App app{platform::Waker{}, nullptr, nullptr};
    app.windows.emplace_back();
    app.satellites[static_cast<std::size_t>(SatelliteKind::kTeams)].emplace();
    app.marks.set_enabled(true);
    redraw_app(app, RedrawTarget::kRoot, "deadline");
    redraw_app(app, RedrawTarget::kTeams, "damage");
    // The only difference between the two requests to this window is that it is now shown, so
    // "damage" is missing from the log and "sweep" is there.
    app.satellites[static_cast<std::size_t>(SatelliteKind::kTeams)]->shown = true;
    redraw_app(app, RedrawTarget::kTeams, "sweep");
    EXPECT_EQ(app.marks.take(), (Labels{"deadline", "sweep"}));
}

}  // namespace
}  // namespace velmar::velmar_client
