#include "app/velmar_client/persist/data_exchange.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_set>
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
    // One walk of the panes' trees a pump: every pass below goes over the tabs it found.
    tabs_.resize(windows.size());
    for (std::size_t window = 0; window < windows.size(); ++window) {
        tabs_[window].clear();
        collect_dashboard_tabs(windows[window], tabs_[window]);
    }
    std::vector<Asking> asking;
    std::unordered_set<std::string_view> present;
    for (const std::vector<DashboardTabRef>& tabs : tabs_)
        for (const DashboardTabRef& ref : tabs) {
            dataview_feed::FeedAdapter& adapter = ref.tab->adapter();
            present.insert(adapter.request_key());
            if (adapter.data_outbox().empty()) continue;
            std::vector<dataview_feed::DataCommand> waiting = std::exchange(adapter.data_outbox(), {});
            Asking shown{std::ranges::find(priority, ref.panel->id) != priority.end() ? 0 : 1, ref.tab, {}};
            Asking aside{2, ref.tab, {}};
            for (dataview_feed::DataCommand& command : waiting)
                (command_lane(command) == adapter.request_key() ? shown : aside).commands.push_back(std::move(command));
            if (!shown.commands.empty()) asking.push_back(std::move(shown));
            if (!aside.commands.empty()) asking.push_back(std::move(aside));
        }
    std::ranges::stable_sort(asking, {}, &Asking::rank);
    for (Asking& ask : asking) {
        ask.tab->adapter().data_outbox() = std::move(ask.commands);
        hub_.drain_commands(arm_, ask.tab->adapter());
    }

    // The drained outboxes leave only the pump, the routing and the landing to the tab service.
    ExchangeStep step;
    for (const std::vector<DashboardTabRef>& tabs : tabs_) {
        TabServeResult served = serve_dashboard_tabs(tabs, hub_, arm_, feed_);
        step.changed = step.changed || served.changed;
        std::ranges::move(served.asks, std::back_inserter(step.asks));
        for (const DashboardTabRef& ref : tabs) {
            step.pending = step.pending || ref.tab->busy();
            step.rows_owed = step.rows_owed || ref.tab->rows_owed();
        }
    }
    step.pending = step.pending && in_process_;

    // A key already served costs a look-up, not a copy; the served keys hold every present one,
    // so only a count above theirs means a tab went.
    for (const std::string_view key : present)
        if (!lanes_.contains(key)) lanes_.emplace(key);
    if (retire && lanes_.size() > present.size()) {
        std::vector<std::string> gone;
        for (const std::string& lane : lanes_)
            if (!present.contains(lane)) gone.push_back(lane);
        std::ranges::sort(gone);  // retired in the keys' order, whatever the hashing
        for (const std::string& lane : gone) {
            hub_.retire_view(arm_, lane);
            say_(fmt::format("[persist] data view {} went with its tab -- lane retired", lane));
            lanes_.erase(lane);
        }
    }
    // A retired tab's last follows end now, not at the next tab's command.
    if (feed_) hub_.flush_unfollows(*feed_);
    const std::pair counters{hub_.unrouted(), hub_.refused()};
    if (counters != told_) {
        told_ = counters;
        say_(fmt::format("[persist] data hub: {} unrouted, {} refused (cumulative)", counters.first, counters.second));
    }
    // The references go stale as soon as a tab moves; the buffers keep only their room.
    for (std::vector<DashboardTabRef>& tabs : tabs_) tabs.clear();
    return step;
}

}  // namespace velmar::velmar_client
