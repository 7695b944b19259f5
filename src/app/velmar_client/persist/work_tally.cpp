#include "app/velmar_client/persist/work_tally.hpp"

#include <utility>

#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "ui/docking/places.hpp"
#include "ui/ui_splits/drag_box.hpp"

namespace velmar::velmar_client {
namespace {

std::uint64_t dock_generation(const dashboard_view::Panel& panel) {
    const auto* docked = dynamic_cast<const dashboard_view::DockSurface*>(panel.surface.get());
    return docked ? docked->dock().generation() : 0;
}

std::uint64_t sum_of(const std::vector<const DvTab*>& tabs) {
    std::uint64_t sum = 0;
    for (const DvTab* tab : tabs) sum += tab->queued_work();
    return sum;
}

}  // namespace

void WorkTally::find(std::size_t position, const dashboard_view::Panel& panel) {
    Counted& counted = panels_[position];
    // The old list may name tabs that went: they are looked up, never reached.
    for (const DvTab* tab : counted.tabs)
        if (const auto at = where_.find(tab); at != where_.end() && at->second == position) where_.erase(at);
    counted.tabs.clear();
    for_each_dashboard_tab(std::span(&panel, 1), [&](const dashboard_view::Panel&, std::string_view, const DvTab& tab) {
        counted.tabs.push_back(&tab);
        where_[&tab] = position;
        strangers_.erase(&tab);
    });
    counted.surface = panel.surface.get();
    counted.generation = dock_generation(panel);
    counted.refind = false;
    counted.recount = false;
    counted.sum = sum_of(counted.tabs);
}

std::uint64_t WorkTally::count(std::span<const dashboard_view::Panel> panels) {
    if (!watch_) return PersistHost::queued_work(panels);
    const std::unordered_set<const DvTab*> gone = std::exchange(watch_->gone, {});
    const std::unordered_set<const DvTab*> touched = std::exchange(watch_->touched, {});

    bool everything = panels.size() != panels_.size();
    if (everything) {
        panels_.assign(panels.size(), Counted{});
        where_.clear();
    }
    for (const DvTab* tab : gone) {
        strangers_.erase(tab);
        if (const auto at = where_.find(tab); at != where_.end()) {
            panels_[at->second].refind = true;
            where_.erase(at);
        }
    }
    for (const DvTab* tab : touched) {
        if (const auto at = where_.find(tab); at != where_.end()) panels_[at->second].recount = true;
        // A tab none of these panels was known to hold: a new one, or one carried in unseen.
        else if (!strangers_.contains(tab)) everything = true;
    }

    // A tab changes panels only through a strip or a dock, so while neither count moved every
    // panel holds the tabs it was last found with, its dock at the generation it had then.
    const std::array<std::uint64_t, 2> places{docking::place_changes_so_far(), ui_splits::strip_changes_so_far()};
    const bool moved = std::exchange(places_seen_, places) != places;
    std::uint64_t total = 0;
    for (std::size_t position = 0; position < panels.size(); ++position) {
        const dashboard_view::Panel& panel = panels[position];
        Counted& counted = panels_[position];
        // An awake panel's tabs are served by every pump, so their work moves without a note: it
        // and a touched one are summed again, and found again when a tab may have moved.
        const bool resum = counted.recount || !panel.held || !counted.held;
        if (everything || counted.refind || counted.surface != panel.surface.get() ||
            (moved && (resum || counted.generation != dock_generation(panel)))) {
            find(position, panel);
        } else if (resum) {
            counted.recount = false;
            counted.sum = sum_of(counted.tabs);
        }
        counted.held = panel.held;
        total += counted.sum;
    }
    if (everything)
        for (const DvTab* tab : touched)
            if (!where_.contains(tab)) strangers_.insert(tab);
    return total;
}

}  // namespace velmar::velmar_client
