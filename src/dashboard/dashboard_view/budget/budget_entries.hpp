#pragma once
// One repaint-budget entry per panel, built from the panel's pose and its raster bookkeeping: how
// near it is (score), what its last raster cost scaled to its next size (cost), and whether it is
// stale, still glass, retargeting and shown, and whether its front faces the eye. The budget's orderings are the
// landed `FrameBudget`'s.
#include <optional>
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
    float gpu_ms_per_megatexel = 0.0f;
    bool hide_all = false;  // a switch that takes every panel out of view
    std::optional<std::size_t> selected;  // the selected panel, while the viewer is in a selected mode
};

std::vector<dashboard::BudgetEntry> budget_entries(std::span<const BudgetPanel> panels, const BudgetInputs& inputs);
// The entry of the panel at `index` alone, as `budget_entries` makes it.
dashboard::BudgetEntry budget_entry(const BudgetPanel& panel, std::size_t index, const BudgetInputs& inputs);

}  // namespace velmar::dashboard_view
