/*
 * Finds tab panes by panel id and tabs by instance id, and trades a tab's component for one of
 * another kind. A swap builds the new component first, from the halves stashed under the tab's
 * present id if there are some the new kind accepts, then offers it to the pane that holds the
 * tab. The stash moves to the new id only once the pane has taken the component, so a dropped swap
 * leaves stash and panel as they were.
 */
#include "app/velmar_client/dvtab/tab_swaps.hpp"

#include <fmt/format.h>

#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "base/log.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::string_view kTabSwapsLog = "velmar_client::dvhost";

dashboard_view::Panel* panel_with_id(std::span<dashboard_view::Panel> panels, std::uint64_t id) {
    for (dashboard_view::Panel& panel : panels)
        if (panel.id == id) return &panel;
    return nullptr;
}

}  // namespace

bool visit_dashboard_panes(std::span<dashboard_view::Panel> panels, std::uint64_t panel_id,
                           const std::function<bool(tabpane::TabPane&)>& visit) {
    dashboard_view::Panel* panel = panel_with_id(panels, panel_id);
    if (!panel || !panel->surface) return false;
    bool answer = false;
    // Content that is no tab pane is passed over; an answer does not end the walk, the next one
    // overwrites it.
    for (const docking::PanelId id : panel->surface->pane_ids())
        if (auto* pane = dynamic_cast<tabpane::TabPane*>(panel->surface->content_of(id))) answer = visit(*pane);
    return answer;
}

void visit_panel_dvtab(std::span<dashboard_view::Panel> panels, std::uint64_t panel_id, std::string_view tab_id,
                       const std::function<void(DvTab&)>& visit) {
    // The walks go on after a hit, so this flag keeps a second tab with the same id from being
    // visited.
    bool visited = false;
    visit_dashboard_panes(panels, panel_id, [&](tabpane::TabPane& pane) {
        pane.visit_components([&](std::string_view instance_id, tabpane::Component& component) {
            if (visited || instance_id != tab_id) return;
            if (DvTab* tab = as_dv_tab(component)) {
                visited = true;
                visit(*tab);
            }
        });
        return visited;
    });
}

bool TabKindSwaps::swap(std::span<dashboard_view::Panel> panels, const TabSwap& swap,
                        const tabpane::ComponentRegistry& kinds, const tabpane::TabStyle& style,
                        tabpane::FontSystem& fonts) {
    // Counted before anything can fail, so a dropped swap uses up its number: with nonce 0x1f the
    // ids run t-1f-s1, t-1f-s2.
    ++swaps_;
    const std::string new_id = fmt::format("t-{:x}-s{}", nonce_, swaps_);
    Halves stashed;
    if (const KindStash* kinds_had = stash_of(swap.tab_id))
        if (const auto kind = kinds_had->find(swap.new_type_id); kind != kinds_had->end()) stashed = kind->second;
    // A stashed config the kind no longer accepts is not handed to it: the tab starts afresh.
    if (stashed.config && !kinds.accepts(swap.new_type_id, *stashed.config)) {
        log::warn(kTabSwapsLog, "[dvhost] swap of '{}' to {}: the kind refuses its stashed config; starting afresh",
                  swap.tab_id, swap.new_type_id);
        stashed = {};
    }
    std::unique_ptr<tabpane::Component> component =
        kinds.create(swap.new_type_id, new_id, stashed.config, style, fonts);
    if (stashed.personal) component->restore_personal(stashed.personal);

    std::optional<docking::TabRecord> replaced;
    bool attempted = false;
    visit_dashboard_panes(panels, swap.panel_id, [&](tabpane::TabPane& pane) {
        if (attempted) return true;
        docking::TabsInfo info = pane.tabs_info();
        for (docking::TabRecord& record : info.tabs) {
            if (record.instance_id != swap.tab_id) continue;
            // The component goes to this one attempt only; a refusal drops it.
            attempted = true;
            // `info` was taken before the replacement, so the record still holds the old kind's
            // type id and halves.
            if (pane.replace_component(swap.tab_id, std::move(component))) replaced = std::move(record);
            return true;
        }
        return false;
    });
    dashboard_view::Panel* panel = panel_with_id(panels, swap.panel_id);
    // An unknown panel, a missing tab and a refused component all end here.
    if (!replaced) {
        log::info(kTabSwapsLog, "[dvhost] swap target '{}' vanished before the pick landed; dropped", swap.tab_id);
        return true;
    }
    // A replaced tab means the panel was found, so `panel` is not null here.
    panel->dirty = true;
    KindStash moved;
    if (auto old = stash_.find(swap.tab_id); old != stash_.end()) {
        moved = std::move(old->second);
        stash_.erase(old);
    }
    // Example: swapping kind A to B stores A under the new id; swapping back drops A here and
    // stores B.
    if (auto taken = moved.find(swap.new_type_id); taken != moved.end()) moved.erase(taken);
    if (replaced->type_id) moved.insert_or_assign(*replaced->type_id, Halves{replaced->config, replaced->personal});
    stash_.insert_or_assign(new_id, std::move(moved));
    return true;
}

const TabKindSwaps::KindStash* TabKindSwaps::stash_of(std::string_view instance_id) const {
    // The pointer leads into the map and holds until a swap moves that tab's stash.
    const auto found = stash_.find(instance_id);
    return found == stash_.end() ? nullptr : &found->second;
}

}  // namespace velmar::velmar_client
