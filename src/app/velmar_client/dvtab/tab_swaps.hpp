#pragma once
// Reaching a hosted data-view tab of an open dashboard by panel and instance id, and swapping a
// tab's kind in place ("show as table", "show as hub"): the tab keeps its header and place, gets a
// new instance id, and what each kind it had before saved is stashed, so swapping back rebuilds
// that kind from its own configuration and personal halves.
//
//   TabKindSwaps swaps(new_tab_nonce());
//   swaps.swap(panels, TabSwap{"t-3", panel_id, "hub.v1"}, kinds, style, fonts);   // t-3 -> t-<nonce>-s1
//   visit_panel_dvtab(panels, panel_id, "t-5", [&](DvTab& tab) { opened = open_dialog(tab); });
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "ui/tabpane/registry.hpp"

namespace velmar::dashboard_view {
struct Panel;
}
namespace velmar::tabpane {
class TabPane;
}

namespace velmar::velmar_client {

class DvTab;

// Calls `visit` on each tab pane of the dashboard whose panel has that id, in its surface's pane
// order, and gives the answer of the last call; false when no panel has that id.
bool visit_dashboard_panes(std::span<dashboard_view::Panel> panels, std::uint64_t panel_id,
                           const std::function<bool(tabpane::TabPane&)>& visit);

// Calls `visit` on the first data-view tab with that instance id in the panel with that id; no
// call when there is none.
void visit_panel_dvtab(std::span<dashboard_view::Panel> panels, std::uint64_t panel_id, std::string_view tab_id,
                       const std::function<void(DvTab&)>& visit);

struct TabSwap {
    std::string tab_id;
    std::uint64_t panel_id = 0;
    std::string new_type_id;
};

class TabKindSwaps {
public:
    // The saved halves of one kind a tab had.
    struct Halves {
        tabpane::SavedHalf config;
        tabpane::SavedHalf personal;
    };
    using KindStash = std::map<std::string, Halves, std::less<>>;  // by type id

    explicit TabKindSwaps(std::uint64_t nonce) : nonce_(nonce) {}

    // Replaces the tab's component by one of the new kind, marks its panel changed and moves the
    // stash to the new instance id. A tab gone before the swap is logged and nothing changes.
    // True either way: the caller repaints.
    bool swap(std::span<dashboard_view::Panel> panels, const TabSwap& swap, const tabpane::ComponentRegistry& kinds,
              const tabpane::TabStyle& style, tabpane::FontSystem& fonts);

    const KindStash* stash_of(std::string_view instance_id) const;

private:
    std::map<std::string, KindStash, std::less<>> stash_;  // by instance id
    std::uint64_t nonce_;
    std::uint64_t swaps_ = 0;
};

}  // namespace velmar::velmar_client
