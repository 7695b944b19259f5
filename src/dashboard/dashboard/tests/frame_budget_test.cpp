#include "dashboard/dashboard/budget/frame_budget.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace velmar::dashboard {
namespace {

using Chosen = std::vector<std::size_t>;

BudgetEntry waiting(float score = 1.0f, float cost = 1.0f) {
    return BudgetEntry{.score = score, .cost_ms = cost, .dirty = true, .shown = true, .facing = true};
}
BudgetEntry glass(float score = 1.0f) {
    return BudgetEntry{.score = score, .cost_ms = 50, .dirty = true, .glass = true, .shown = true};
}
BudgetEntry retarget(float score, float cost) {
    BudgetEntry e = waiting(score, cost);
    e.retarget = true;
    return e;
}

TEST(FrameBudget, NothingToPlan) {
    const BudgetPlan empty = FrameBudget::plan({}, 3, 8, 3, 6, 1);
    EXPECT_TRUE(empty.chosen.empty());
    EXPECT_EQ(empty.cursor, 3u);
    EXPECT_EQ(empty.carry, std::nullopt);

    const std::vector<BudgetEntry> entries = {waiting(), glass(), waiting()};
    const BudgetPlan no_k = FrameBudget::plan(entries, 2, 0, 3, 6, 0);
    EXPECT_EQ(no_k.chosen, Chosen{1});
    EXPECT_EQ(no_k.cursor, 2u);
    EXPECT_EQ(no_k.carry, std::nullopt);
}

// Candidates are walked from the cursor and wrap; sorting keeps that walk's order among ties.
TEST(FrameBudget, CandidatesWalkFromTheCursorAndTiesKeepTheWalk) {
    std::vector<BudgetEntry> entries(8, retarget(1, 1));
    entries[2] = waiting();      // no retarget pending: the round robin's, not a candidate
    entries[6].score = 3;        // nearest
    entries[3].facing = false;   // turned away
    std::vector<std::size_t> found = round_robin_candidates(entries, 5, entries.size(), 7);
    EXPECT_EQ(found, (Chosen{5, 6, 0, 1, 4})) << "7 is the carry already served";
    candidate_order(entries, found);
    EXPECT_EQ(found, (Chosen{6, 5, 0, 1, 4}));
    EXPECT_TRUE(round_robin_candidates(std::vector<BudgetEntry>(3, waiting()), 1, 3, std::nullopt).empty());
}

TEST(FrameBudget, GlassByScoreUpToItsCap) {
    std::vector<BudgetEntry> entries = {glass(1), glass(5), glass(3), glass(5), glass(0)};
    entries[4].facing = false;  // glass does not need facing
    const BudgetPlan plan = FrameBudget::plan(entries, 0, 8, 2, 6, std::nullopt);
    EXPECT_EQ(plan.chosen, (Chosen{1, 3}));  // equal scores keep index order
    EXPECT_EQ(plan.carry, std::nullopt);
    EXPECT_EQ(FrameBudget::plan(entries, 0, 8, 10, 0, std::nullopt).chosen, (Chosen{1, 3, 2, 0, 4}));
    // A K as large as the environment may give does not wrap the limit round to nothing.
    const std::vector<BudgetEntry> mixed = {glass(1), waiting(2, 1), waiting(1, 1)};
    EXPECT_EQ(FrameBudget::plan(mixed, 0, SIZE_MAX, 1, 6, std::nullopt).chosen, (Chosen{0, 1, 2}));
}

TEST(FrameBudget, OverflowBecomesTheCarryServedFirstNextFrame) {
    std::vector<BudgetEntry> entries = {waiting(1, 10), waiting(1, 2), waiting(1, 2), retarget(9, 1), glass()};
    // Glass 4, then the retarget 3 (the first non-glass choice, never refused). The best pick, 0,
    // does not fit, and the round robin's first candidate, 0 again, overflows into the carry.
    const BudgetPlan first = FrameBudget::plan(entries, 0, 3, 1, 6, std::nullopt);
    EXPECT_EQ(first.chosen, (Chosen{4, 3}));
    EXPECT_EQ(first.carry, 0u);
    EXPECT_EQ(first.cursor, 0u);

    entries[3].dirty = false;  // the retarget was served
    const BudgetPlan second = FrameBudget::plan(entries, first.cursor, 3, 1, 6, first.carry);
    EXPECT_EQ(second.chosen, (Chosen{4, 0}));  // the carry right after glass; then nothing fits
    EXPECT_EQ(second.cursor, 1u);
    EXPECT_EQ(second.carry, 1u);
}

TEST(FrameBudget, SingleCostlyEntryIsNeverRefused) {
    const std::vector<BudgetEntry> entries = {waiting(1, 100), waiting(1, 1)};
    const BudgetPlan plan = FrameBudget::plan(entries, 0, 1, 3, 6, std::nullopt);
    EXPECT_EQ(plan.chosen, Chosen{0});
    EXPECT_EQ(plan.cursor, 1u);
    EXPECT_EQ(plan.carry, std::nullopt);  // k = 1 filled the frame before the overflow test
    const BudgetPlan wider = FrameBudget::plan(entries, 0, 4, 3, 6, std::nullopt);
    EXPECT_EQ(wider.chosen, Chosen{0});  // the best pick (first in ring order among equals)
    EXPECT_EQ(wider.carry, 1u);
    EXPECT_EQ(wider.cursor, 1u);  // the best sat right at the cursor: the cursor moves past it
}

TEST(FrameBudget, KOneServesCarryElseRetargetElseRoundRobin) {
    const std::vector<BudgetEntry> entries = {waiting(9, 1), retarget(1, 1), waiting(1, 1)};
    EXPECT_EQ(FrameBudget::plan(entries, 0, 1, 3, 6, 2).chosen, Chosen{2});
    EXPECT_EQ(FrameBudget::plan(entries, 0, 1, 3, 6, std::nullopt).chosen, Chosen{1});
    const std::vector<BudgetEntry> plain = {waiting(1, 1), waiting(9, 1), waiting(1, 1)};
    const BudgetPlan rr = FrameBudget::plan(plain, 2, 1, 3, 6, std::nullopt);
    EXPECT_EQ(rr.chosen, Chosen{2});  // ring order from the cursor, not the best score
    EXPECT_EQ(rr.cursor, 0u);
}

TEST(FrameBudget, BestFirstThenRoundRobinFromTheCursor) {
    const std::vector<BudgetEntry> entries = {waiting(1), waiting(2), waiting(7), waiting(3), waiting(1)};
    const BudgetPlan plan = FrameBudget::plan(entries, 3, 3, 3, 10, std::nullopt);
    EXPECT_EQ(plan.chosen, (Chosen{2, 3, 4}));
    EXPECT_EQ(plan.cursor, 0u);
    EXPECT_EQ(plan.carry, std::nullopt);

    // Equal best scores: the first in ring order from the cursor wins.
    const std::vector<BudgetEntry> ties = {waiting(5), waiting(1), waiting(5)};
    EXPECT_EQ(FrameBudget::plan(ties, 1, 2, 0, 10, std::nullopt).chosen, (Chosen{2, 1}));
}

TEST(FrameBudget, RefusedRetargetEndsThePlan) {
    const std::vector<BudgetEntry> entries = {waiting(1, 1), retarget(5, 4), retarget(4, 4), waiting(9, 1)};
    const BudgetPlan plan = FrameBudget::plan(entries, 0, 4, 3, 6, std::nullopt);
    EXPECT_EQ(plan.chosen, Chosen{1});
    EXPECT_EQ(plan.carry, std::nullopt);
    EXPECT_EQ(plan.cursor, 0u);
}

TEST(FrameBudget, NanAllowanceLetsOneThrough) {
    const std::vector<BudgetEntry> entries = {waiting(1, 1), waiting(1, 1), waiting(1, 1)};
    const BudgetPlan plan = FrameBudget::plan(entries, 0, 3, 3, std::nanf(""), std::nullopt);
    EXPECT_EQ(plan.chosen, Chosen{0});
    EXPECT_EQ(plan.carry, 1u);
    EXPECT_EQ(plan.cursor, 1u);
}

TEST(FrameBudget, HiddenCleanAndBackFacingEntriesWait) {
    std::vector<BudgetEntry> entries = {waiting(), waiting(), waiting(), waiting()};
    entries[0].shown = false;
    entries[1].dirty = false;
    entries[2].facing = false;
    const BudgetPlan plan = FrameBudget::plan(entries, 0, 8, 3, 100, std::nullopt);
    EXPECT_EQ(plan.chosen, Chosen{3});
    // A stale carry that no longer waits is ignored.
    EXPECT_EQ(FrameBudget::plan(entries, 0, 8, 3, 100, 2).chosen, Chosen{3});
    EXPECT_EQ(FrameBudget::plan(entries, 0, 8, 3, 100, 99).chosen, Chosen{3});
}

TEST(FrameBudget, HasWork) {
    BudgetEntry hidden_glass = glass();
    EXPECT_TRUE(FrameBudget::has_work(std::vector{glass()}, 0));
    hidden_glass.shown = false;
    EXPECT_FALSE(FrameBudget::has_work(std::vector{hidden_glass}, 8));
    EXPECT_FALSE(FrameBudget::has_work(std::vector{waiting()}, 0));
    EXPECT_TRUE(FrameBudget::has_work(std::vector{retarget(1, 100)}, 1));
}

}  // namespace
}  // namespace velmar::dashboard
