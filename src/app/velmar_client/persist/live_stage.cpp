/*
 * Shows the panels of the root viewer and of the other dashboard windows through StagePanel
 * adapters that read each panel when asked. LiveStage::stage fills its window lists anew on each
 * call from a pool of adapters, so the returned reference and the panel pointers in it describe
 * the stage only until the next call. An adapter's live view copies the dock tree recursively, and
 * each leaf hands its tabs to live_components, with the cache if there is one. Adapters own no
 * panel, so the panels must outlive the use of the view.
 */
#include "app/velmar_client/persist/live_stage.hpp"

#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/persist/list_helpers.hpp"
#include "app/velmar_client/shared/perf_timed.hpp"
#include "base/json/value.hpp"
#include "platform/fonts.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::velmar_client {
namespace dp = dashboard_persist;

namespace {

// Copies the dock tree from the top down, each split owning its two copied halves. A node that is
// not a leaf must have both children, because they are dereferenced unchecked.
dp::LiveNode live_view_describe(const docking::DockNode& node, dashboard_view::DashSurface& surface,
                                std::uint64_t owner_key, LiveCache* cache) {
    if (!node.is_leaf()) {
        dp::LiveSplit split;
        split.axis = node.axis == docking::Axis::kHorizontal ? dp::SplitAxis::kH : dp::SplitAxis::kV;
        split.fraction = node.fraction;
        split.a = std::make_unique<dp::LiveNode>(live_view_describe(*node.a, surface, owner_key, cache));
        split.b = std::make_unique<dp::LiveNode>(live_view_describe(*node.b, surface, owner_key, cache));
        return dp::LiveNode{std::move(split)};
    }
    // Timing sits on the leaves alone, so a split does not count its children's time a second
    // time.
    return dp::LiveNode{perf_timed("live_view.describe", [&] {
        dp::LivePane pane;
        // A leaf the surface has no content for still yields a pane, without tabs, so the tree
        // keeps its shape.
        if (const docking::DockPanel* content = surface.content_of(node.id)) {
            docking::TabsInfo info = content->tabs_info();
            pane.selected = info.selected;
            pane.tabs = cache ? live_components(std::move(info.tabs), owner_key, *cache)
                              : live_components(std::move(info.tabs));
        }
        return pane;
    })};
}

// The panel is held by pointer so that bind can aim the adapter at another one; the font system
// stays the same for the adapter's life.
class LiveStagePanel final : public StagePanel {
public:
    LiveStagePanel(dashboard_view::Panel& panel, platform::FontSystem& fonts) : panel_(&panel), fonts_(fonts) {}
    void bind(dashboard_view::Panel& panel) { panel_ = &panel; }

    std::uint64_t id() const override { return panel_->id; }
    std::string caption() const override { return panel_->caption; }
    std::optional<std::uint64_t> revision() const override { return panel_revision(*panel_); }
    bool in_gesture() const override {
        return panel_in_gesture(*panel_);
    }
    void end_gesture() override {
        if (panel_->surface) panel_->surface->end_gesture(fonts_);
    }
    std::optional<dp::LiveView> live_view(std::uint64_t owner_key, LiveCache* cache) const override {
        return panel_->surface ? live_view_of(*panel_->surface, owner_key, cache) : std::nullopt;
    }
    // A data-view tab with a pool writes its personal text on a worker; a forced walk writes
    // the current one inline first.
    void refresh_personal() override {
        // The helper walks a range of panels, so this one is passed as a span of length one.
        for_each_dashboard_tab(std::span(panel_, 1),
                               [](dashboard_view::Panel&, std::string_view, DvTab& tab) { tab.settle_personal(); });
    }

private:
    dashboard_view::Panel* panel_;
    platform::FontSystem& fonts_;
};

}  // namespace

std::optional<std::uint64_t> panel_revision(const dashboard_view::Panel& panel) {
    // dynamic_cast of a null pointer gives null, so a panel without a surface and one with another
    // kind of surface both report no revision.
    auto* docked = dynamic_cast<dashboard_view::DockSurface*>(panel.surface.get());
    if (!docked) return std::nullopt;
    return docked->dock().layout_signature();
}

bool panel_in_gesture(const dashboard_view::Panel& panel) {
    return panel.surface && (panel.surface->wants_events() || panel.surface->is_carrying());
}

std::optional<dp::LiveView> live_view_of(dashboard_view::DashSurface& surface, std::uint64_t owner_key,
                                         LiveCache* cache) {
    const std::optional<docking::DockNode> tree = surface.layout_tree();
    if (!tree) return std::nullopt;
    return live_view_describe(*tree, surface, owner_key, cache);
}

LiveStage::~LiveStage() = default;

const Stage& LiveStage::stage(bool grid) {
    // The adapters stay from pump to pump, pointed at this pump's panels: a pump over thousands
    // of dashboards allocates none of them again.
    std::size_t used = 0;
    const auto adapter = [&](dashboard_view::Panel& panel) -> StagePanel* {
        // With three pooled adapters and five panels, three are bound again and two are made. The
        // cast holds because this lambda is what fills panels_, and with LiveStagePanel objects.
        // Growing the vector moves the owning pointers but not the adapters, so pointers already
        // handed out stay good.
        if (used == panels_.size()) panels_.push_back(std::make_unique<LiveStagePanel>(panel, fonts_));
        else static_cast<LiveStagePanel&>(*panels_[used]).bind(panel);
        return panels_[used++].get();
    };
    view_ = {};
    view_.main.grid = grid;
    for (dashboard_view::Panel& panel : stage_.panels()) view_.main.panels.push_back(adapter(panel));
    const dashboard::Viewer& viewer = stage_.viewer();
    view_.main.docked = viewer.docked ? viewer.selected : std::nullopt;
    // A dashboard in a window of its own is still open: the walk must see it, or its record
    // would go as if it were closed.
    if (satellites_)
        for (const auto& [stage, frame] : satellites_()) {
            StageWindow& window = view_.satellites.emplace_back();
            window.frame = frame;
            for (dashboard_view::Panel& panel : stage->panels()) window.panels.push_back(adapter(panel));
        }
    // Adapters beyond `used` were not bound in this call and may point at panels that are gone, so
    // they are destroyed here.
    panels_.resize(used);
    return view_;
}

}  // namespace velmar::velmar_client
