#pragma once
// Folds what the viewer shows for one dashboard into its two stored halves: the layout's shape,
// new splits' fractions and the components' configurations go to the shared document (published
// on save); the user's divider positions on existing splits, selected tabs and the components'
// personal values go to the user's view state (kept through the workspace record).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/value.hpp"
#include "dashboard/dashboard_persist/doc.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"

namespace velmar::dashboard_persist {

struct LiveTab {
    std::string title;
    std::optional<std::string> type_id;
    std::optional<std::string> instance_id;
    std::optional<json::Value> config;  // the component's shared configuration
    PersonalText personal;              // null when the component reports none
};

struct LiveNode;

struct LiveSplit {
    SplitAxis axis = SplitAxis::kH;
    float fraction = 0.5f;
    std::unique_ptr<LiveNode> a;
    std::unique_ptr<LiveNode> b;
};

struct LivePane {
    std::optional<std::size_t> selected;  // index into tabs
    std::vector<LiveTab> tabs;
};

// A snapshot of the layout the viewer shows for one dashboard.
struct LiveNode {
    std::variant<LiveSplit, LivePane> item;
};
using LiveView = LiveNode;

struct ReconcileResult {
    bool shared_changed = false;
    bool personal_changed = false;
    friend bool operator==(const ReconcileResult&, const ReconcileResult&) = default;
};

// `live` null: the viewer shows no layout for the dashboard. Cheap when nothing changed.
ReconcileResult reconcile_dashboard(const LiveView* live, DefinitionDoc& doc, DashboardViewState& view);

}  // namespace velmar::dashboard_persist
