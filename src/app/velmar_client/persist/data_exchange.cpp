#include "app/velmar_client/persist/data_exchange.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/velmar_client/persist/live_stage.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "dataview/velmar_dataview/arm/data_service.hpp"

namespace velmar::velmar_client {
namespace {

// The view a command asks about: the lane of a request or a cancel; none for the configure
// dialog's look-ups (types, fields, values, ...), which serve no view the dashboard shows.
std::optional<std::string_view> command_lane(const dataview_feed::DataCommand& command) {
    if (const auto* submit = std::get_if<dataview_feed::DataCommand::Submit>(&command.form)) return submit->lane;
    if (const auto* cancel = std::get_if<dataview_feed::DataCommand::Cancel>(&command.form)) return cancel->lane;
    return std::nullopt;
}

}  // namespace

DataExchange::DataExchange(velmar_dataview::DataServiceArm& arm, bool in_process,
                           std::function<void(std::string_view)> say)
    : arm_(arm), in_process_(in_process), say_(std::move(say)) {}

ExchangeStep DataExchange::exchange(std::span<const std::span<dashboard_view::Panel>> windows, bool may_retire,
                                    std::span<const PanelId> priority) {
    bool retire = may_retire;
    for (const std::span<dashboard_view::Panel> panels : windows)
        for (const dashboard_view::Panel& panel : panels)
            if (retire && panel_in_gesture(panel)) retire = false;

    // Requests go to the service shown panels first; otherwise in panel and tab order. A request
    // for a view the tab does not show (its configure dialog's preview lane, its look-ups) goes
    // last, even when the same tab also asks for its current view: what the user sees on the
    // dashboards comes first. Each tab's requests keep their order within a rank.
    struct Asking {
        int rank = 1;
        DvTab* tab = nullptr;
        std::vector<dataview_feed::DataCommand> commands;
    };
    std::vector<Asking> asking;
    std::set<std::string> present;
    for (const std::span<dashboard_view::Panel> panels : windows)
        for_each_dashboard_tab(panels, [&](dashboard_view::Panel& panel, std::string_view, DvTab& tab) {
            dataview_feed::FeedAdapter& adapter = tab.adapter();
            present.insert(adapter.request_key());
            if (adapter.data_outbox().empty()) return;
            std::vector<dataview_feed::DataCommand> waiting = std::exchange(adapter.data_outbox(), {});
            Asking shown{std::ranges::find(priority, panel.id) != priority.end() ? 0 : 1, &tab, {}};
            Asking aside{2, &tab, {}};
            for (dataview_feed::DataCommand& command : waiting)
                (command_lane(command) == adapter.request_key() ? shown : aside).commands.push_back(std::move(command));
            if (!shown.commands.empty()) asking.push_back(std::move(shown));
            if (!aside.commands.empty()) asking.push_back(std::move(aside));
        });
    std::ranges::stable_sort(asking, {}, &Asking::rank);
    for (Asking& ask : asking) {
        ask.tab->adapter().data_outbox() = std::move(ask.commands);
        hub_.drain_commands(arm_, ask.tab->adapter());
    }

    // The drained outboxes leave only the pump, the routing and the landing to the tab service.
    ExchangeStep step;
    for (const std::span<dashboard_view::Panel> panels : windows) {
        TabServeResult served = serve_dashboard_tabs(panels, hub_, arm_, feed_);
        step.changed = step.changed || served.changed;
        std::ranges::move(served.asks, std::back_inserter(step.asks));
        step.pending = step.pending || PersistHost::any_tab_pending(panels);
        for_each_dashboard_tab(panels, [&](dashboard_view::Panel&, std::string_view, DvTab& tab) {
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
