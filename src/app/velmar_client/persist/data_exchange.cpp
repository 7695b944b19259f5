#include "app/velmar_client/persist/data_exchange.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/velmar_client/persist/live_stage.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"
#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {
namespace {

// Every panel's tabs are found again this often: a tab moved between two panels nobody looks at,
// without a change of either dock's structure, is served from its new panel after this at most.
constexpr auto kFullPeriod = std::chrono::seconds(2);
// A tab that noted itself but stands in no panel found yet asks for a full pass at most this often
// (a tab opened into a panel whose structure did not move; a tab hosted outside the dashboards).
constexpr auto kUnknownPeriod = std::chrono::milliseconds(250);

// The view a command asks about: the lane of a request or a cancel; none for the configure
// dialog's look-ups (types, fields, values, ...), which serve no view the dashboard shows.
std::optional<std::string_view> command_lane(const dataview_feed::DataCommand& command) {
    if (const auto* submit = std::get_if<dataview_feed::DataCommand::Submit>(&command.form)) return submit->lane;
    if (const auto* cancel = std::get_if<dataview_feed::DataCommand::Cancel>(&command.form)) return cancel->lane;
    return std::nullopt;
}

std::uint64_t dock_generation(const dashboard_view::Panel& panel) {
    auto* docked = dynamic_cast<dashboard_view::DockSurface*>(panel.surface.get());
    return docked ? docked->dock().generation() : 0;
}

// What a tab holds that a later pump must finish: commands to send, an answer or a build to wait
// for, a job to land.
bool owes(const DvTab& tab) { return tab.queued_work() > 0 || tab.rows_owed() || tab.owes_landing(); }

}  // namespace

DataExchange::DataExchange(velmar_dataview::DataServiceArm& arm, bool in_process,
                           std::function<void(std::string_view)> say)
    : arm_(arm), in_process_(in_process), say_(std::move(say)) {}

void DataExchange::set_tab_work(std::shared_ptr<TabWork> work) {
    work_ = std::move(work);
    // What was noted before is not known to be all: the next pump serves every tab once.
    full_due_ = true;
}

void DataExchange::unindex(PanelId id, KnownPanel& known) {
    // A tab carried to another panel may be indexed there already: only this panel's entries go.
    for (const KnownTab& tab : known.tabs) {
        if (const auto at = where_.find(tab.tab); at != where_.end() && at->second.panel == id) where_.erase(at);
        const auto keyed = by_key_.find(tab.key);
        if (keyed == by_key_.end()) continue;
        if (const auto one = std::ranges::find(keyed->second, tab.tab); one != keyed->second.end())
            keyed->second.erase(one);
        if (!keyed->second.empty()) continue;
        by_key_.erase(keyed);
        left_.insert(tab.key);
    }
    known.tabs.clear();
    known.unlisted = false;
}

void DataExchange::index(PanelId id, KnownPanel& known) {
    std::vector<DashboardTabRef> found;
    collect_dashboard_tabs(std::span(known.panel, 1), found);
    known.tabs.reserve(found.size());
    for (DashboardTabRef& ref : found) {
        std::string key = ref.tab->adapter().request_key();
        // Only a tab on our list says when it goes; another is found again every pump instead.
        if (work_ && ref.tab->work_list() == work_.get()) where_[ref.tab] = Where{id, known.tabs.size()};
        else known.unlisted = true;
        by_key_[key].push_back(ref.tab);
        left_.erase(key);
        if (!lanes_.contains(key)) lanes_.insert(key);
        known.tabs.push_back({ref.tab, std::move(ref.instance_id), std::move(key)});
    }
}

std::vector<DashboardTabRef> DataExchange::whole_window(std::size_t window) const {
    std::vector<const KnownPanel*> panels;
    for (const auto& [id, known] : known_)
        if (known.pump == pump_ && known.window == window) panels.push_back(&known);
    for (const KnownPanel& known : lent_)
        if (known.window == window) panels.push_back(&known);
    std::ranges::sort(panels, {}, &KnownPanel::position);
    std::vector<DashboardTabRef> out;
    for (const KnownPanel* known : panels)
        for (const KnownTab& tab : known->tabs) out.push_back({known->panel, tab.instance_id, tab.tab});
    return out;
}

std::vector<std::vector<DashboardTabRef>> DataExchange::gather(
    std::span<const ExchangeWindow> windows, std::span<const PanelId> priority) {
    ++pump_;
    const auto instant = std::chrono::steady_clock::now();
    const bool full = !work_ || full_due_ || !last_full_ || instant - *last_full_ >= kFullPeriod;
    if (full) {
        last_full_ = instant;
        full_due_ = false;
    }
    std::unordered_set<const DvTab*> noted = work_ ? work_->take_noted() : std::unordered_set<const DvTab*>{};

    // A tab that went takes its panel's list with it: the list is made again below, before any
    // pointer in it is reached.
    std::unordered_set<PanelId> stale;
    if (work_)
        for (const DvTab* gone : work_->take_gone()) {
            owing_.erase(gone);
            strangers_.erase(gone);
            held_landing_.erase(const_cast<DvTab*>(gone));
            if (const auto at = where_.find(gone); at != where_.end()) stale.insert(at->second.panel);
        }

    std::vector<Served> serving;
    std::unordered_set<const DvTab*> taken;
    const auto serve = [&](const KnownPanel& known, std::size_t index) {
        const KnownTab& tab = known.tabs[index];
        if (known.panel->held) {
            // Kept across pumps only for a tab that says when it goes.
            if (work_ && tab.tab->work_list() == work_.get() && tab.tab->owes_landing()) held_landing_.insert(tab.tab);
            return;
        }
        if (!taken.insert(tab.tab).second) return;
        tab.tab->let_go();
        serving.push_back({known.window, known.position, index, {known.panel, tab.instance_id, tab.tab}});
    };
    // Lent panels have no id of their own: found and served every pump.
    std::unordered_set<std::string, KeyHash, std::equal_to<>> lent_before = std::exchange(lent_keys_, {});
    lent_.clear();
    for (std::size_t window = 0; window < windows.size(); ++window)
        for (std::size_t position = 0; position < windows[window].size(); ++position) {
            dashboard_view::Panel& panel = *windows[window][position];
            if (panel.id == 0) {
                KnownPanel& known = lent_.emplace_back();
                known.panel = &panel;
                known.window = window;
                known.position = position;
                std::vector<DashboardTabRef> found;
                collect_dashboard_tabs(std::span(&panel, 1), found);
                for (DashboardTabRef& ref : found) {
                    std::string key = ref.tab->adapter().request_key();
                    lent_keys_.insert(key);
                    if (!lanes_.contains(key)) lanes_.insert(key);
                    known.tabs.push_back({ref.tab, std::move(ref.instance_id), std::move(key)});
                }
                continue;
            }
            const auto [at, fresh] = known_.try_emplace(panel.id);
            KnownPanel& known = at->second;
            known.panel = &panel;
            known.window = window;
            known.position = position;
            known.pump = pump_;
            // A panel let go of its hold has every tab served once, as a new one would.
            const bool shown = std::ranges::find(priority, panel.id) != priority.end() || (known.held && !panel.held);
            known.held = panel.held;
            const std::uint64_t generation = dock_generation(panel);
            if (!(full || fresh || shown || known.unlisted || stale.contains(panel.id) ||
                  known.surface != panel.surface.get() || known.generation != generation))
                continue;
            // A panel whose tabs are the ones indexed, in the same order, keeps its list.
            const bool same_dock = !fresh && !stale.contains(panel.id) && known.surface == panel.surface.get() &&
                                   known.generation == generation;
            if (same_dock) {
                seen_.clear();
                for_each_dashboard_tab(std::span(&panel, 1), [&](dashboard_view::Panel&, std::string_view, DvTab& tab) {
                    seen_.push_back(&tab);
                });
                const bool same = std::ranges::equal(seen_, known.tabs, {}, {}, &KnownTab::tab);
                if (same && !known.unlisted) {
                    for (std::size_t index = 0; index < known.tabs.size(); ++index)
                        if (shown || owes(*known.tabs[index].tab)) serve(known, index);
                    continue;
                }
            }
            known.surface = panel.surface.get();
            known.generation = generation;
            std::unordered_set<const DvTab*> before;
            for (const KnownTab& tab : known.tabs) before.insert(tab.tab);
            unindex(panel.id, known);
            index(panel.id, known);
            // The panels shown and the tabs new to them are served; the others only when they owe.
            for (std::size_t index = 0; index < known.tabs.size(); ++index) {
                const DvTab& tab = *known.tabs[index].tab;
                if (known.unlisted || shown || !before.contains(&tab) || owes(tab)) serve(known, index);
            }
        }
    for (const KnownPanel& known : lent_)
        for (std::size_t index = 0; index < known.tabs.size(); ++index) serve(known, index);
    for (const std::string& key : lent_before)
        if (!lent_keys_.contains(key)) left_.insert(key);

    // Panels that left every window leave the index; their keys may have gone with them.
    for (auto at = known_.begin(); at != known_.end();) {
        if (at->second.pump == pump_) {
            ++at;
            continue;
        }
        unindex(at->first, at->second);
        at = known_.erase(at);
    }

    const auto serve_tab = [&](const DvTab* tab) {
        const auto at = where_.find(tab);
        if (at == where_.end()) return false;
        const auto known = known_.find(at->second.panel);
        if (known == known_.end() || at->second.index >= known->second.tabs.size()) return false;
        serve(known->second, at->second.index);
        return true;
    };
    bool unknown = false;
    for (const DvTab* tab : noted) {
        if (serve_tab(tab) || taken.contains(tab) || strangers_.contains(tab)) continue;
        // Hosted outside every dashboard the exchange serves: no later pass will find it either.
        if (full) strangers_.insert(tab);
        else unknown = true;
    }
    for (const DvTab* tab : owing_) serve_tab(tab);
    for (DvTab* tab : std::exchange(held_landing_, {})) serve_tab(tab);
    hub_.visit_waiting([&](std::string_view key) {
        if (const auto keyed = by_key_.find(key); keyed != by_key_.end())
            for (const DvTab* tab : keyed->second) serve_tab(tab);
    });
    if (unknown && instant - *last_full_ >= kUnknownPeriod) full_due_ = true;

    // Served in window, panel and tab order, as a walk of every tab would.
    std::ranges::sort(serving, [](const Served& a, const Served& b) {
        return std::tie(a.window, a.position, a.index) < std::tie(b.window, b.position, b.index);
    });
    std::vector<std::vector<DashboardTabRef>> out(windows.size());
    for (Served& served : serving) out[served.window].push_back(std::move(served.ref));
    return out;
}

ExchangeStep DataExchange::exchange(std::span<const ExchangeWindow> windows, bool may_retire,
                                    std::span<const PanelId> priority) {
    const std::vector<std::vector<DashboardTabRef>> tabs = gather(windows, priority);
    // A landed capture changes no picture: the held panel is not marked dirty.
    std::erase_if(held_landing_, [](DvTab* tab) {
        tab->land_jobs();
        return !tab->owes_landing();
    });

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
    for (const std::vector<DashboardTabRef>& window : tabs)
        for (const DashboardTabRef& ref : window) {
            dataview_feed::FeedAdapter& adapter = ref.tab->adapter();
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
    std::size_t served = 0;
    owing_.clear();
    for (std::size_t window = 0; window < tabs.size(); ++window) {
        TabServeResult result =
            serve_dashboard_tabs(tabs[window], hub_, arm_, feed_, [&, window] { return whole_window(window); });
        step.changed = step.changed || result.changed;
        std::ranges::move(result.asks, std::back_inserter(step.asks));
        for (const DashboardTabRef& ref : tabs[window]) {
            if (ref.panel->id != 0 && (step.served.empty() || step.served.back() != ref.panel->id))
                step.served.push_back(ref.panel->id);
            step.pending = step.pending || ref.tab->busy();
            step.rows_owed = step.rows_owed || ref.tab->rows_owed();
            // What is left for a later pump is in what the tab owes, not in what serving it noted.
            if (work_) work_->served(ref.tab);
            if (work_ && owes(*ref.tab)) owing_.insert(ref.tab);
        }
        served += tabs[window].size();
    }
    served_last_ = served;
    ui_shell::perf_mark_count("exchange.served", served);
    step.pending = step.pending && in_process_;
    // An answer that came for a tab this pump did not serve lands at the next one, which is due now.
    bool waiting = false;
    hub_.visit_waiting([&](std::string_view key) { waiting = waiting || by_key_.contains(key); });
    step.pending = step.pending || waiting;

    // A key whose last tab left the panels is retired, unless a gesture may be carrying the tab.
    bool retire = may_retire && !left_.empty();
    for (const ExchangeWindow& panels : windows)
        for (const dashboard_view::Panel* panel : panels)
            if (retire && panel_in_gesture(*panel)) retire = false;
    if (retire) {
        std::vector<std::string> gone;
        for (const std::string& key : left_)
            if (!present(key) && lanes_.contains(key)) gone.push_back(key);
        left_.clear();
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
    return step;
}

}  // namespace velmar::velmar_client
