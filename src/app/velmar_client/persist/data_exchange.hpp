#pragma once
// The data exchange of the persistence host's turn: the data-view tabs of every open dashboard
// and the data service, through one hub, once a pump. Requests of the panels the user sees (the
// root window's selected dashboard, every satellite window's) reach the service first; the tabs
// then land what came back. A tab gone from every dashboard has its hub lane retired, but only
// when no panel is in the middle of a gesture: a tab carried between panes is briefly on none.
// Frame thread only.
//
// A held panel's tabs (`Panel::held`) are indexed but not served: their requests stay in their
// outboxes and no answer comes to build, until the panel is let go and all its tabs are served.
// Only the jobs they already had (a personal capture) are landed meanwhile.
//
// With a work list (`set_tab_work`) a pump serves only the tabs with something to do: those that
// noted themselves, those owed a landing, those an answer waits for, and every tab of the panels
// shown. The tabs of each panel are found again only when its surface or its dock changed, when
// one of them went, and once every couple of seconds as a check; without a list every tab of
// every panel is served every pump.
//
//   DataExchange exchange(arm, true, say);
//   exchange.set_tab_work(work);   // the list the tabs were opened with
//   const ExchangeStep step = exchange.exchange({root_panels}, no_drag, priority);
//   if (step.changed) repaint();  host.set_data_pending(step.pending);
#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/velmar_client/dvtab/tab_service.hpp"
#include "app/velmar_client/dvtab/tab_work.hpp"
#include "app/velmar_client/persist/records.hpp"
#include "dataview/dataview_feed/hub.hpp"

namespace velmar::dashboard_view {
struct Panel;
}
namespace velmar::velmar_dataview {
class DataServiceArm;
}

namespace velmar::velmar_client {

// One window's panels in its panel order; a lent panel (id 0) stands for a browser preview.
using ExchangeWindow = std::vector<dashboard_view::Panel*>;

struct ExchangeStep {
    bool changed = false;                // a tab took data: its panel is marked dirty
    bool pending = false;                // an in-process arm still owes a tab work
    bool rows_owed = false;              // a tab waits for the rows it asked for, on any arm
    std::vector<DashboardTabAsk> asks;   // what only the App can do, with the tab it came from
    std::vector<PanelId> served;         // the panels whose tabs this pump served, once each
};

class DataExchange {
public:
    // `in_process`: the arm answers on the frame thread (the mock, a plain replay), so a tab still
    // waiting keeps the host busy rather than waiting on the network.
    DataExchange(velmar_dataview::DataServiceArm& arm, bool in_process, std::function<void(std::string_view)> say);

    // `windows`: each window's panels, the root window's first. `may_retire`: no drag is under
    // way. `priority`: the panels shown, whose requests go first.
    ExchangeStep exchange(std::span<const ExchangeWindow> windows, bool may_retire,
                          std::span<const PanelId> priority);

    // Where the tabs' followed feeds are followed and their fires taken; none: no tab is fed.
    void set_feed_host(dataview_feed::FeedHost* feed) { feed_ = feed; }
    // The list the tabs note their work on; none: every tab is served every pump.
    void set_tab_work(std::shared_ptr<TabWork> work);

    // The tabs the last pump served (for the performance marks and the tests).
    std::size_t served_last() const { return served_last_; }

    const dataview_feed::DataViewHub& hub() const { return hub_; }

private:
    // Looked up by the tabs' keys without a copy.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    struct KnownTab {
        DvTab* tab = nullptr;
        std::string instance_id;
        std::string key;  // the adapter's request key
    };
    // A panel's data-view tabs as last found, and what finding them again depends on.
    struct KnownPanel {
        dashboard_view::Panel* panel = nullptr;  // this pump's
        const void* surface = nullptr;
        std::uint64_t generation = 0;            // the dock's structure generation
        std::size_t window = 0, position = 0;    // this pump's
        std::uint64_t pump = 0;                  // the pump that last saw it
        bool unlisted = false;  // a tab notes on no list of ours: found and served every pump
        bool held = false;      // the panel was held when last seen (see `Panel::held`)
        std::vector<KnownTab> tabs;
    };
    struct Where {
        PanelId panel = 0;
        std::size_t index = 0;  // in the panel's tabs
    };
    struct Served {
        std::size_t window = 0, position = 0, index = 0;
        DashboardTabRef ref;
    };

    // Finds the panels' tabs again where needed and gathers this pump's tabs to serve.
    std::vector<std::vector<DashboardTabRef>> gather(std::span<const ExchangeWindow> windows,
                                                     std::span<const PanelId> priority);
    void unindex(PanelId id, KnownPanel& known);
    void index(PanelId id, KnownPanel& known);
    bool present(std::string_view key) const { return by_key_.contains(key) || lent_keys_.contains(key); }
    std::vector<DashboardTabRef> whole_window(std::size_t window) const;

    velmar_dataview::DataServiceArm& arm_;
    bool in_process_;
    std::function<void(std::string_view)> say_;
    dataview_feed::DataViewHub hub_;
    dataview_feed::FeedHost* feed_ = nullptr;
    std::unordered_set<std::string, KeyHash, std::equal_to<>> lanes_;  // request keys of the tabs the hub serves
    std::pair<std::uint32_t, std::uint32_t> told_{0, 0};  // (unrouted, refused) last written

    std::shared_ptr<TabWork> work_;
    std::unordered_map<PanelId, KnownPanel> known_;
    std::vector<KnownPanel> lent_;  // this pump's lent panels (the browser's previews), found every pump
    std::unordered_map<const DvTab*, Where> where_;  // indexed tabs on our work list
    // The indexed tabs by key, once for each panel that lists them.
    std::unordered_map<std::string, std::vector<const DvTab*>, KeyHash, std::equal_to<>> by_key_;
    std::unordered_set<std::string, KeyHash, std::equal_to<>> lent_keys_;  // the lent panels' tabs' keys
    std::unordered_set<std::string, KeyHash, std::equal_to<>> left_;  // keys whose last tab left
    std::unordered_set<const DvTab*> owing_;      // served last pump and still owed something
    std::unordered_set<const DvTab*> strangers_;  // noted, yet in no panel a full pass found
    // Tabs of held panels with a job still to land (a personal capture a save asked for): they are
    // landed, and served nothing else, until it has.
    std::unordered_set<DvTab*> held_landing_;
    std::vector<const DvTab*> seen_;              // a panel's tabs as a check found them (kept for its room)
    std::uint64_t pump_ = 0;
    std::optional<std::chrono::steady_clock::time_point> last_full_;
    bool full_due_ = false;
    std::size_t served_last_ = 0;
};

}  // namespace velmar::velmar_client
