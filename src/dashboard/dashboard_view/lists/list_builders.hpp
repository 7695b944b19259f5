#pragma once
// Small list builders the viewer and its neighbours call every frame or on every command: footer
// layout items, pose snapshots, the key of a scene's panel record, a dashboard's pane paths and
// the pane labels.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard_view/records/retained.hpp"
#include "paint/ui_paint/text.hpp"
#include "ui/docking/tree.hpp"

namespace velmar::dashboard_view {

struct FooterLayoutItem {
    float width = 0.0f;
    float height = 0.0f;
    float gap_after = 0.0f;
};
// The row of the footer's items lo..hi in a band `band_height` high, before centring. The footer
// is the chrome's (`Footer`, chrome/footer.hpp), which lays its row out with this.
template <class FooterT>
void footer_items(const FooterT& footer, float band_height, std::size_t lo, std::size_t hi,
                  std::vector<FooterLayoutItem>& out) {
    const auto& items = footer.items;
    hi = std::min(hi, items.size());
    for (std::size_t index = lo; index < hi; ++index) {
        const auto& item = items[index];
        FooterLayoutItem laid;
        laid.width = !item.icon.empty() ? footer.item_height : 2.0f * footer.text_pad + item.label_width;
        laid.height = std::min(footer.item_height, band_height);
        if (index + 1 < items.size()) {
            const auto& next = items[index + 1];
            laid.gap_after = item.grouped && next.grouped && item.group == next.group ? footer.group_gap : footer.gap;
        }
        out.push_back(laid);
    }
}

struct PoseSnapshot {
    dashboard::Quat rotation;
    std::uint64_t id = 0;
    dashboard::Vec3 position;
};

// Depth first, "a" for a split's first child and "b" for its second; the root is "".
std::vector<std::pair<std::string, docking::PanelId>> pane_paths(const std::optional<docking::DockNode>& tree);

// What a pane's label says of the content it shows.
struct PaneComponent {
    std::optional<std::string> type_id;
    std::optional<std::string> title;
};
// "pane:<path>" ("(root)" for the root), then "comp:" and the type id (cut to 8 characters and
// "…"; "—" without one) and the title, joined by " · "; a pane without content reads " · —" after
// its path.
std::string pane_label(std::string_view path, const std::optional<PaneComponent>& component);


}  // namespace velmar::dashboard_view
