/*
 * Picks the panels to repaint in one frame by filling a list in stages, each leaving out what
 * earlier stages took. Glass entries come first up to their cap, then at most k others: the carry,
 * pending retargets, one best scorer and a walk around the ring from the cursor. Costs of the
 * non-glass picks add up against the allowance, which the first of them may exceed. No state is
 * held here: the caller passes the returned cursor and carry into the next call.
 */
#include "dashboard/dashboard/budget/frame_budget.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velmar::dashboard {
namespace {

float counted_cost(const BudgetEntry& entry) {
    // std::max(NaN, 0.0f) would return NaN, and a NaN in the running sum would fail each later
    // allowance test.
    return std::isnan(entry.cost_ms) ? 0.0f : std::max(entry.cost_ms, 0.0f);
}

// Leaving out glass keeps the two classes apart, so no panel is chosen once as glass and again as
// a candidate.
bool waiting(const BudgetEntry& entry) { return entry.dirty && !entry.glass && entry.shown && entry.facing; }

// Higher score first; equal scores and NaN keep the order they were collected in.
void sort_by_score(std::vector<std::size_t>& indices, std::span<const BudgetEntry> entries) {
    std::stable_sort(indices.begin(), indices.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a].score > entries[b].score; });
}

}  // namespace

void glass_order(std::span<const BudgetEntry> entries, std::vector<std::size_t>& list) { sort_by_score(list, entries); }

void candidate_order(std::span<const BudgetEntry> entries, std::vector<std::size_t>& list) { sort_by_score(list, entries); }

// With 5 entries, cursor 3 and count 5 the walk visits 3, 4, 0, 1, 2. A count above the number of
// entries would visit some twice.
std::vector<std::size_t> round_robin_candidates(std::span<const BudgetEntry> entries, std::size_t cursor, std::size_t count,
                                                std::optional<std::size_t> skip) {
    const std::size_t n = entries.size();
    if (n == 0) return {};
    // An empty `skip` is unequal to any index, so it needs no test of its own.
    auto kept = [&](std::size_t index) { return index != skip && waiting(entries[index]) && entries[index].retarget; };
    std::size_t step = 0;
    while (step < count && !kept((cursor + step) % n)) ++step;
    // Most frames have no candidate: finding none allocates nothing.
    if (step == count) return {};
    std::vector<std::size_t> found{(cursor + step) % n};
    for (++step; step < count; ++step)
        if (const std::size_t index = (cursor + step) % n; kept(index)) found.push_back(index);
    return found;
}

BudgetPlan FrameBudget::plan(std::span<const BudgetEntry> entries, std::size_t cursor, std::size_t k,
                             std::size_t glass_cap, float allowance_ms, std::optional<std::size_t> carry) {
    const std::size_t n = entries.size();
    BudgetPlan plan;
    plan.cursor = cursor;
    // K comes from the environment and may be any number: the sums saturate rather than wrap.
    const auto plus = [](std::size_t a, std::size_t b) { return b > SIZE_MAX - a ? SIZE_MAX : a + b; };
    plan.chosen.reserve(std::min(n, plus(glass_cap, k)));

    std::vector<std::size_t> glass;
    for (std::size_t index = 0; index < n; ++index) {
        const BudgetEntry& e = entries[index];
        if (e.dirty && e.glass && e.shown) glass.push_back(index);
    }
    glass_order(entries, glass);
    glass.resize(std::min(glass.size(), glass_cap));
    plan.chosen.insert(plan.chosen.end(), glass.begin(), glass.end());
    const std::size_t glass_count = plan.chosen.size();
    // Must come before `cursor % n`, which is undefined for n == 0. With k == 0 only glass is
    // served and the cursor stays.
    if (n == 0 || k == 0) return plan;

    // The limit includes the glass already chosen: 2 glass panels and k = 3 give 5.
    const std::size_t limit = plus(glass_count, k);
    const std::size_t start = cursor % n;
    auto ring = [&](std::size_t step) { return (start + step) % n; };
    float spent = 0.0f;

    std::optional<std::size_t> served_carry;
    // A carry is dropped when its index is out of range or the panel no longer waits; one that has
    // since gained a retarget is left to the retarget stage.
    if (carry && *carry < n && waiting(entries[*carry]) && !entries[*carry].retarget) {
        served_carry = *carry;
        plan.chosen.push_back(*carry);
        spent = counted_cost(entries[*carry]);
        plan.cursor = (*carry + 1) % n;
    }

    std::vector<std::size_t> retargets = round_robin_candidates(entries, start, n, served_carry);
    candidate_order(entries, retargets);
    // Cannot wrap: k is at least 1 here and at most one carry has been added.
    const std::size_t room = limit - plan.chosen.size();
    for (std::size_t taken = 0; taken < std::min(room, retargets.size()); ++taken) {
        const std::size_t index = retargets[taken];
        spent += counted_cost(entries[index]);
        // Written as a negated <= so that a NaN allowance refuses everything after the first pick.
        if (plan.chosen.size() != glass_count && !(spent <= allowance_ms)) return plan;  // ends the frame
        plan.chosen.push_back(index);
    }
    if (plan.chosen.size() >= limit) return plan;

    auto round_robin_candidate = [&](std::size_t index) {
        return waiting(entries[index]) && !entries[index].retarget && index != served_carry;
    };

    std::optional<std::size_t> best;
    // With k == 1 this pick would take the only slot and leave none for the walk below.
    if (k >= 2) {
        float best_score = -std::numeric_limits<float>::infinity();
        std::optional<std::size_t> found;
        for (std::size_t step = 0; step < n; ++step) {
            const std::size_t index = ring(step);
            // The strict > lets the first in ring order win a tie; a NaN score never wins and
            // waits for the walk.
            if (round_robin_candidate(index) && entries[index].score > best_score) {
                found = index;
                best_score = entries[index].score;
            }
        }
        if (found) {
            const float tentative = spent + counted_cost(entries[*found]);
            // A best pick that does not fit is not charged to `spent`, so cheaper panels may still
            // fit in the walk.
            if (plan.chosen.size() == glass_count || tentative <= allowance_ms) {
                plan.chosen.push_back(*found);
                spent = tentative;
                best = found;
            }
        }
    }

    bool appended = false;
    for (std::size_t step = 0; step < n; ++step) {
        const std::size_t index = ring(step);
        if (!round_robin_candidate(index) || index == best) continue;
        if (plan.chosen.size() >= limit) break;
        spent += counted_cost(entries[index]);
        if (plan.chosen.size() > glass_count && !(spent <= allowance_ms)) {
            // With 4 ms spent, an allowance of 5 and a cost of 2, the sum of 6 is too much: the
            // panel becomes the carry, which the next plan serves before other non-glass work
            // without testing its cost.
            plan.carry = index;
            break;
        }
        plan.chosen.push_back(index);
        plan.cursor = (index + 1) % n;
        appended = true;
    }

    // A best pick sitting first in line would otherwise be found first again next frame.
    if (best && !appended) {
        for (std::size_t step = 0; step < n; ++step) {
            const std::size_t index = ring(step);
            // Only the first waiting panel in line matters, retargets included; the cursor moves
            // on only if that panel is the best pick.
            if (!waiting(entries[index]) || index == served_carry) continue;
            if (index == *best) plan.cursor = (*best + 1) % n;
            break;
        }
    }
    return plan;
}

bool FrameBudget::has_work(std::span<const BudgetEntry> entries, std::size_t k) {
    // Mirrors the classes in plan: glass needs neither `facing` nor a k above 0, other panels need
    // both.
    return std::any_of(entries.begin(), entries.end(), [k](const BudgetEntry& e) {
        return e.dirty && e.shown && (e.glass || (e.facing && k != 0));
    });
}

}  // namespace velmar::dashboard
