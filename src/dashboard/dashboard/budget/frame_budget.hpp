#pragma once
// Which panels repaint this frame and which wait. A pure planning step over one entry per panel;
// each caller (the viewer's frame driver, the renderer's level-of-detail pass) keeps its own
// round-robin cursor and carry between frames, starting at (0, none):
//
//   BudgetPlan plan = FrameBudget::plan(entries, cursor, k, glass_cap, allowance_ms, carry);
//   cursor = plan.cursor; carry = plan.carry;
//   for (std::size_t panel : plan.chosen) repaint(panel);
//
// Service order: glass panels (no raster yet; by score, up to glass_cap, whatever they cost),
// the previous frame's carry, pending retargets (by score), the best-scoring waiting panel, then
// the round robin from the cursor; all but glass within `allowance_ms`. The first non-glass
// choice is never refused, so every frame makes progress.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace velmar::dashboard {

struct BudgetEntry {
    float score = 0.0f;    // higher first among equals (inverse distance from the eye)
    float cost_ms = 0.0f;  // negative or NaN counts as 0
    bool dirty = false;
    bool glass = false;     // shows no raster content yet
    bool retarget = false;  // a retarget of its raster is pending
    bool shown = false;
    bool facing = false;    // may be served by anything but the glass class
};

struct BudgetPlan {
    std::vector<std::size_t> chosen;  // service order, no repeats
    std::size_t cursor = 0;
    std::optional<std::size_t> carry;
};

// The orderings the plan serves by: both are stable sorts by descending score, so a tie keeps the
// incoming order (index order for glass, round-robin order for candidates).
void glass_order(std::span<const BudgetEntry> entries, std::vector<std::size_t>& list);
void candidate_order(std::span<const BudgetEntry> entries, std::vector<std::size_t>& list);
// The waiting panels with a pending retarget, walking (cursor + step) mod n for step < count;
// `skip` (the carry already served this frame) is never kept.
std::vector<std::size_t> round_robin_candidates(std::span<const BudgetEntry> entries, std::size_t cursor, std::size_t count,
                                                std::optional<std::size_t> skip);

struct FrameBudget {
    static BudgetPlan plan(std::span<const BudgetEntry> entries, std::size_t cursor, std::size_t k,
                           std::size_t glass_cap, float allowance_ms, std::optional<std::size_t> carry);
    // Whether a plan would still find work; the renderer asks only while it has no carry.
    static bool has_work(std::span<const BudgetEntry> entries, std::size_t k);
};

}  // namespace velmar::dashboard
