#pragma once
// The data exchange of the persistence host's turn: the data-view tabs of every open dashboard
// and the data service, through one hub, once a pump. Requests of the panels the user sees (the
// root window's selected dashboard, every satellite window's) reach the service first; the tabs
// then land what came back. A tab gone from every dashboard has its hub lane retired, but only
// when no panel is in the middle of a gesture: a tab carried between panes is briefly on none.
// Frame thread only.
//
//   DataExchange exchange(arm, true, say);
//   const ExchangeStep step = exchange.exchange({root_panels}, no_drag, priority);
//   if (step.changed) repaint();  host.set_data_pending(step.pending);
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/persist/records.hpp"
#include "dataview/dataview_feed/hub.hpp"

namespace velmar::dashboard_view {
struct Panel;
}
namespace velmar::velmar_dataview {
class DataServiceArm;
}

namespace velmar::velmar_client {

struct ExchangeStep {
    bool changed = false;                // a tab took data: its panel is marked dirty
    bool pending = false;                // an in-process arm still owes a tab work
    bool rows_owed = false;              // a tab waits for the rows it asked for, on any arm
    std::vector<DashboardTabAsk> asks;   // what only the App can do, with the tab it came from
};

class DataExchange {
public:
    // `in_process`: the arm answers on the frame thread (the mock, a plain replay), so a tab still
    // waiting keeps the host busy rather than waiting on the network.
    DataExchange(velmar_dataview::DataServiceArm& arm, bool in_process, std::function<void(std::string_view)> say);

    // `windows`: each window's panels, the root window's first. `may_retire`: no drag is under
    // way. `priority`: the panels shown, whose requests go first.
    ExchangeStep exchange(std::span<const std::span<dashboard_view::Panel>> windows, bool may_retire,
                          std::span<const PanelId> priority);

    // Where the tabs' followed feeds are followed and their fires taken; none: no tab is fed.
    void set_feed_host(dataview_feed::FeedHost* feed) { feed_ = feed; }

    const dataview_feed::DataViewHub& hub() const { return hub_; }

private:
    velmar_dataview::DataServiceArm& arm_;
    bool in_process_;
    std::function<void(std::string_view)> say_;
    dataview_feed::DataViewHub hub_;
    dataview_feed::FeedHost* feed_ = nullptr;
    // Looked up by the tabs' keys without a copy.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_set<std::string, KeyHash, std::equal_to<>> lanes_;  // request keys of the tabs the hub serves
    std::vector<std::vector<DashboardTabRef>> tabs_;  // each window's tabs, found again each pump
    std::pair<std::uint32_t, std::uint32_t> told_{0, 0};  // (unrouted, refused) last written
};

}  // namespace velmar::velmar_client
