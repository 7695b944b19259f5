/*
 * Builds a dashboard's docked content from its stored definition and lays the user's own view over
 * it. The definition's tree becomes a dock layout by recursion, and the panel's surface either
 * takes that layout or refuses it. Only after it is taken are the panes walked: first to collect
 * the tabs' configurations, then to select tabs, then to hand out personal halves and last the
 * values other clients kept. Those later steps look panes up in the surface, so they can't run
 * before the layout is in.
 */
#include "dashboard/dashboard_view/viewer/panel.hpp"

#include <algorithm>
#include <atomic>

#include <fmt/format.h>

#include "ui/tabpane/pane/tab_pane.hpp"
#include "ui/tabpane/registry.hpp"

namespace velmar::dashboard_view {
namespace {

// Starts at 1, so the 0 a Panel holds by default is never an id handed out here.
std::atomic<std::uint64_t> panel_counter{1};

// A split keeps the node's axis and fraction; a panel node becomes a tab pane whose tabs are made
// in the definition's order, each with its stored configuration (none without an entry).
docking::DockLayout build_dock_tree(const dashboard_persist::Node& node, const dashboard_persist::JsonMap& config,
                                    const tabpane::ComponentRegistry& registry, const tabpane::TabServices& services,
                                    const docking::DockStyle& dock, docking::FontSystem& fonts) {
    // The recursion ends at a panel node, so a split's two sides are complete layouts before they
    // are joined.
    if (const dashboard_persist::Split* split = node.split()) {
        const docking::Axis axis =
            split->axis == dashboard_persist::SplitAxis::kH ? docking::Axis::kHorizontal : docking::Axis::kVertical;
        docking::DockLayout a = build_dock_tree(*split->a, config, registry, services, dock, fonts);
        docking::DockLayout b = build_dock_tree(*split->b, config, registry, services, dock, fonts);
        return docking::DockLayout::split(axis, split->fraction, std::move(a), std::move(b));
    }
    auto pane = std::make_unique<tabpane::TabPane>(0, services, dock, fonts);
    const tabpane::TabStyle look = services.panes.style_source(dock);
    for (const dashboard_persist::TabDef& tab : node.panel()->tabs) {
        tabpane::SavedHalf text;
        if (const auto entry = config.find(tab.instance_id); entry != config.end())
            text = std::make_shared<const std::string>(json::write(entry->second));
        pane->add_tab(tabpane::Tab{tab.title, registry.create(tab.type_id, tab.instance_id, text, look, fonts)}, fonts);
    }
    return docking::DockLayout::of(std::move(pane));
}

}  // namespace

// fetch_add returns the value before the addition: the first call gives 1, the second 2. Relaxed
// order is enough, since callers need distinct numbers and no other memory is published through
// the counter.
std::uint64_t next_panel_id() { return panel_counter.fetch_add(1, std::memory_order_relaxed); }

Panel Panel::docked(std::string caption, docking::PanelFactory factory, SurfaceLook look) {
    Panel panel;
    panel.caption = std::move(caption);
    panel.surface = std::make_unique<DockSurface>(std::move(factory), std::move(look));
    panel.id = next_panel_id();
    return panel;
}

std::map<std::string, json::Value, std::less<>> Panel::restore(Panel& panel, const dashboard_persist::DefinitionDoc& doc,
                                                               const dashboard_persist::DashboardViewState& view,
                                                               const dashboard_persist::JsonMap& foreign,
                                                               const tabpane::ComponentRegistry& registry,
                                                               const tabpane::TabServices& services,
                                                               docking::FontSystem& fonts, std::ostream& lines) {
    std::map<std::string, json::Value, std::less<>> configs;
    DashSurface& surface = *panel.surface;
    // The panes are made with the surface's own look, so their first recording is already right.
    const docking::DockStyle dock = surface.look().dock;
    // From here on the tree and the panel paths are both read from this one document, so they
    // describe the same root.
    const dashboard_persist::DefinitionDoc effective = doc.with_fractions(view);
    // Stays empty for a definition without a root; the surface is still asked to restore, with no
    // layout.
    std::optional<docking::DockLayout> layout;
    if (effective.root) layout = build_dock_tree(*effective.root, effective.config, registry, services, dock, fonts);

    // A refusal ends the restore here: no configuration is returned and no selection or personal
    // half is applied, but the panel is still marked dirty.
    if (!surface.restore(std::move(layout))) {
        lines << fmt::format("[restore] content refused the restore door -- '{}' opens empty (degrade, never panic)\n",
                             panel.caption);
        panel.dirty = true;
        return configs;
    }
    const std::vector<PanelId> panes = surface.pane_ids();

    for (const PanelId pane_id : panes) {
        const docking::DockPanel* pane = surface.content_of(pane_id);
        if (!pane) continue;
        for (const docking::TabRecord& tab : pane->tabs_info().tabs) {
            // A tab without an instance id or a configuration gets no entry in the result.
            if (!tab.instance_id || !tab.config) continue;
            json::Result<json::Value> parsed = json::parse(*tab.config);
            if (!parsed) {
                lines << fmt::format(
                    "[restore] a component's config half is not JSON ({}) -- treated as absent (degrade, loudly)\n",
                    parsed.error().text());
                continue;
            }
            // Should two tabs share an instance id, the one walked last wins.
            configs.insert_or_assign(*tab.instance_id, std::move(*parsed));
        }
    }

    if (effective.root) {
        const std::vector<std::string> paths = effective.root->panel_paths();
        // Paths and panes are paired by position, so both lists must run in the same order. The
        // smaller count bounds the loop: with 3 paths and 2 panes, the third path's selection is
        // ignored.
        for (std::size_t index = 0; index < std::min(paths.size(), panes.size()); ++index) {
            const auto selected = view.selected.find(paths[index]);
            if (selected == view.selected.end()) continue;
            if (docking::DockPanel* pane = surface.content_of(panes[index])) pane->select_instance(selected->second);
        }
    }

    // A sorted copy, used for the two searches below: panes are asked in ascending id order and
    // the first that accepts an instance ends its search.
    std::vector<PanelId> by_id = panes;
    std::sort(by_id.begin(), by_id.end());
    for (const auto& [instance, half] : view.component) {
        for (const PanelId pane_id : by_id) {
            docking::DockPanel* pane = surface.content_of(pane_id);
            if (pane && pane->restore_personal(instance, half)) break;
        }
    }
    // The user's own personal half always wins over a value another client kept.
    for (const auto& [instance, value] : foreign) {
        // The test is whether the user's view has an entry at all, not whether a pane accepted it:
        // a personal half that every pane turned down still keeps the foreign value out.
        if (view.component.contains(instance)) continue;
        // Written to text once per instance, then the same string is offered to each pane in turn.
        const auto text = std::make_shared<const std::string>(json::write(value));
        for (const PanelId pane_id : by_id) {
            docking::DockPanel* pane = surface.content_of(pane_id);
            if (pane && pane->adopt_foreign(instance, text, 0)) break;
        }
    }
    panel.dirty = true;
    return configs;
}

}  // namespace velmar::dashboard_view
