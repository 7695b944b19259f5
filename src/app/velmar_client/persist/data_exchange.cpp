#include "app/velmar_client/persist/data_exchange.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "app/velmar_client/persist/live_stage.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "dataview/velmar_dataview/arm/data_service.hpp"

namespace velmar::velmar_client {

DataExchange::DataExchange(velmar_dataview::DataServiceArm& arm, bool in_process,
                           std::function<void(std::string_view)> say)
    : arm_(arm), in_process_(in_process), say_(std::move(say)) {}

ExchangeStep DataExchange::exchange(std::span<const std::span<dashboard_view::Panel>> windows, bool may_retire,
                                    std::span<const PanelId> priority) {
    bool retire = may_retire;
    for (const std::span<dashboard_view::Panel> panels : windows)
        for (const dashboard_view::Panel& panel : panels)
            if (retire && panel_in_gesture(panel)) retire = false;

    // Requests go to the service shown panels first; otherwise in panel and tab order.
    struct Asking {
        int rank = 1;
        DvTab* tab = nullptr;
    };
    std::vector<Asking> asking;
    std::set<std::string> present;
    for (const std::span<dashboard_view::Panel> panels : windows)
        for_each_dashboard_tab(panels, [&](dashboard_view::Panel& panel, std::string_view, DvTab& tab) {
            present.insert(tab.adapter().request_key());
            if (tab.adapter().data_outbox().empty()) return;
            const bool shown = std::ranges::find(priority, panel.id) != priority.end();
            asking.push_back({shown ? 0 : 1, &tab});
        });
    std::ranges::stable_sort(asking, {}, &Asking::rank);
    for (const Asking& ask : asking) hub_.drain_commands(arm_, ask.tab->adapter());

    // The drained outboxes leave only the pump, the routing and the landing to the tab service.
    ExchangeStep step;
    for (const std::span<dashboard_view::Panel> panels : windows) {
        TabServeResult served = serve_dashboard_tabs(panels, hub_, arm_, feed_);
        step.changed = step.changed || served.changed;
        std::ranges::move(served.asks, std::back_inserter(step.asks));
        for_each_dashboard_tab(panels, [&](dashboard_view::Panel&, std::string_view, DvTab& tab) {
            step.pending = step.pending || tab.busy();
            step.rows_owed = step.rows_owed || tab.rows_owed();
        });
    }
    step.pending = step.pending && in_process_;

    lanes_.insert(present.begin(), present.end());
    if (retire) {
        for (auto lane = lanes_.begin(); lane != lanes_.end();) {
            if (present.contains(*lane)) {
                ++lane;
                continue;
            }
            hub_.retire_view(arm_, *lane);
            say_(fmt::format("[persist] data view {} went with its tab -- lane retired", *lane));
            lane = lanes_.erase(lane);
        }
    }
    // A retired tab's last follows end now, not at the next tab's command.
    if (feed_) hub_.flush_unfollows(*feed_);
    const std::pair counters{hub_.unrouted(), hub_.refused()};
    if (counters != told_) {
        told_ = counters;
        say_(fmt::format("[persist] data hub: {} unrouted, {} refused (cumulative)", counters.first, counters.second));
    }
    return step;
}

}  // namespace velmar::velmar_client
