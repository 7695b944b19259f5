/*
 * Drives the mock through a DataBackend reference to show the job cycle: requests return ids at
 * once, nothing is delivered before pump, and one pump then finishes everything queued.
 */
#include <gtest/gtest.h>

#include "agentdata/data_seam/mock_backend.hpp"
#include "base/clock.hpp"

namespace velmar::data_seam {
namespace {

TEST(MockBackend, AnswersThroughTheInterfaceAtTheNextPump) {
    ManualClock clock;
    MockBackend mock(agentdata::mock::seed(), clock);
    DataBackend& backend = mock;
    const JobId first = backend.query({"timelog", "SELECT id FROM person ORDER BY id", {}, 0, 5});
    const JobId second = backend.execute({"timelog", "DELETE FROM person WHERE id = 12", {}, {}});
    // Mock ids start at 0, whereas the live service starts at 1.
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 1u);
    EXPECT_TRUE(backend.is_busy());
    EXPECT_TRUE(backend.take_outcomes().empty());

    backend.pump(1000);
    EXPECT_FALSE(backend.is_busy());
    const auto outcomes = backend.take_outcomes();
    // A Session report comes first, followed by one outcome per request in the order they were
    // made.
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(std::get<agentdata::outcome::Session>(outcomes[0]).state, 1);
    const auto& page = std::get<agentdata::outcome::Page>(outcomes[1]);
    EXPECT_EQ(page.job, first);
    EXPECT_EQ(page.page.rows.size(), 5u);
    // The limit of 5 filled the page and rows remain beyond it.
    EXPECT_TRUE(page.page.more);
    EXPECT_EQ(std::get<agentdata::outcome::Executed>(outcomes[2]).affected, 1u);
}

}  // namespace
}  // namespace velmar::data_seam
