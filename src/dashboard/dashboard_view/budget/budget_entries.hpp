#pragma once
// One repaint-budget entry per panel, built from the panel's pose and its record bookkeeping: how
// near it is (score), what its last record cost, and whether it is stale, still glass and shown.
// The budget's orderings are the landed `FrameBudget`'s.
#include <span>
#include <vector>

#include "dashboard/dashboard/budget/frame_budget.hpp"
#include "dashboard/dashboard/scene/animation.hpp"

namespace velmar::dashboard_view {

struct PanelKit;

struct BudgetPanel {
    dashboard::Pose pose;  // at the present clock
    bool dirty = false;    // the panel's content changed since its last record
    const PanelKit* state = nullptr;
};

struct BudgetInputs {
    dashboard::Vec3 eye;
    double now_ms = 0.0;
    bool hide_all = false;  // a switch that takes every panel out of view
};

std::vector<dashboard::BudgetEntry> budget_entries(std::span<const BudgetPanel> panels, const BudgetInputs& inputs);

}  // namespace velmar::dashboard_view
