// A dashboard seeded before any clock was read carries the time 0; the drawer's rows and the
// history leave it blank instead of printing the first minute of 1970, the docked browser's line
// writes that minute.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/principals/directory.hpp"
#include "app/velmar_client/persist/browser_rows.hpp"
#include "app/velmar_client/persist/docked_browser.hpp"
#include "app/velmar_client/persist/list_helpers.hpp"
#include "dashboard/dashboard_browser/browser_row.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"

namespace velmar::velmar_client {
namespace {

namespace dp = dashboard_persist;

dp::DashboardSummary summary_at(std::uint64_t ms) {
    dp::DashboardSummary summary;
    summary.id = "d-1";
    summary.owner = "pm";
    summary.name = "PM Overview";
    summary.created = ms;
    summary.updated = ms;
    summary.latest = 1;
    return summary;
}

TEST(SavedTimeText, ZeroDrawsBlankInTheDrawerAndHistory) {
    const struct {
        std::uint64_t ms;
        std::string text;
        std::string docked;
    } kCases[] = {
        {0, "", "1970-01-01 00:00"},
        {1, "1970-01-01 00:00", "1970-01-01 00:00"},  // only the exact zero means "never read the clock"
        {1'709'802'300'000, "2024-03-07 09:05", "2024-03-07 09:05"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.ms);
        const std::vector<dp::DashboardSummary> listing{summary_at(c.ms)};

        std::vector<BrowserRow> rows;
        build_browser_rows(BrowserRowsContext{.listing = listing}, rows);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].modified_text, c.text) << "browser drawer row";

        const auto docked = collect_visibility_rows(listing);
        ASSERT_EQ(docked.size(), 1u);
        EXPECT_EQ(docked[0].second, "pm \u2014 v1 \u2014 private \u2014 " + c.docked) << "docked browser";

        const principals::Directory directory;
        const std::vector<HistoryRow> history = history_rows({{"pm", c.ms, 1}}, directory);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].time, c.text) << "history row";

        EXPECT_EQ(dashboard_browser::saved_time_text(c.ms), c.text);
    }
}

}  // namespace
}  // namespace velmar::velmar_client
