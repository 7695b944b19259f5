#include "app/velmar_client/frame/app_frame.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/live/live_services.hpp"
#include "app/velmar_client/control/control_pump.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/satellite/assistant_window.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/satellite/view_editor_window.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "app/velmar_client/frame/studio_handover.hpp"
#include "app/velmar_client/studio/studio_out.hpp"
#include "app/velmar_client/slots/agent_slot.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/slots/rpc_slot.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/live_arms.hpp"
#include "app/velmar_client/slots/live_users.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/persist/directory_hosts.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "agents/velmar_agent/service.hpp"
#include "base/log_line.hpp"
#include "dashboard/velmar_dashboard/service.hpp"
#include "dashboard/dashboard/scene/process_clock.hpp"
#include "base/clock.hpp"
#include "base/log.hpp"
#include "hub/velmar_hub/session_events.hpp"

namespace velmar::velmar_client {

AppFrame::AppFrame(App& app, const Clock& clock, std::uint64_t root_window, std::function<void()> exit_loop)
    : app_(app), clock_(clock), root_window_(root_window), exit_loop_(std::move(exit_loop)), ticker_(clock),
      pump_(clock, selected_clock_for(system_zone_name())), ask_ports_(app), wire_ports_(app), access_ports_(app),
      rpc_ports_(app) {
    wire_ports_.set_asks(&asks_);
    app_.forget_promotion = [this] { wire_.studio_left(wire_ports_); };
}

AppFrame::~AppFrame() { app_.forget_promotion = nullptr; }

std::vector<std::pair<std::uint64_t, std::string>> AppFrame::tick(Instant now, bool animating) {
    std::vector<std::pair<std::uint64_t, std::string>> redraws;
    if (!app_.root_driver) return redraws;
    ticker_.set_frame_period(app_.frame_period);
    ticker_.tick(now, animating, *this);
    if (!app_.windows.empty()) {
        for (std::string& reason : app_.windows.front().redraw) redraws.emplace_back(root_window_, std::move(reason));
        app_.windows.front().redraw.clear();
    }
    return redraws;
}

void AppFrame::pump() {
    pump_.run(*this);
    live_states_.log_changes(app_);
}

void AppFrame::drain_asks(AskDrain which) {
    if (which == AskDrain::kFirst) {
        // The Studio's sections leave their requests in the outbox; they are carried out as asks.
        if (app_.studio_outbox) take_studio_requests(*app_.studio_outbox, asks_);
        return drains_.first(asks_, ask_ports_);
    }
    // A publish-now confirmation holds the root prompt as a drop confirmation would.
    drains_.set_publish_pending(wire_.hub_rows().publish_pending().has_value());
    drains_.second(asks_, ask_ports_);
}

void AppFrame::promote_wire(std::uint64_t now_ms) {
    // A new local day dates every recurring feed's next run afresh.
    if (app_.wire) app_.wire->refresh_next_runs(now_ms);
}

void AppFrame::pump_wire_outcomes() { wire_.run(wire_ports_); }

WakeStep AppFrame::wake(WakeSource source, std::uint64_t value, bool& pump_wanted) {
    pump_wanted_ = false;
    WakeStep step = on_wake(*this, source, value);
    pump_wanted = pump_wanted_;
    return step;
}

void AppFrame::close_requested(std::uint64_t window) { on_close_requested(*this, window); }

FoldCandidates AppFrame::fold_candidates(Instant now, std::chrono::nanoseconds period) {
    FoldCandidates candidates{};
    if (app_.persist_host)
        candidates[static_cast<std::size_t>(FoldSource::kPersist)] = app_.persist_host->next_deadline(now, period);
    // The asset slot has no deadline of its own: it wants the pump while a request is unanswered.
    if (app_.asset)
        candidates[static_cast<std::size_t>(FoldSource::kAsset)] = next_deadline(now, period, app_.asset->tick());
    if (app_.team) candidates[static_cast<std::size_t>(FoldSource::kTeam)] = app_.team->next_deadline(now, period);
    // The Share room's queue is drained only by the pump; an idle team slot would never ask for it.
    if (app_.share_room && app_.share_room->wants_pump())
        candidates[static_cast<std::size_t>(FoldSource::kTeam)] = now + period;
    if (app_.data) candidates[static_cast<std::size_t>(FoldSource::kData)] = app_.data->next_deadline(now, period);
    if (app_.agent) {
        // The mock step falls due on the wall clock; the pump that steps the agent mock runs then.
        OptionalInstant agent = app_.agent->next_deadline(now, period);
        if (const std::optional<std::uint64_t> due = app_.agent->due_ms()) {
            const std::uint64_t wall = epoch_millis(clock_.wall_now());
            const Instant at = now + std::chrono::milliseconds(*due > wall ? *due - wall : 0);
            if (!agent || at < *agent) agent = at;
        }
        candidates[static_cast<std::size_t>(FoldSource::kAgent)] = agent;
    }
    if (app_.wire) candidates[static_cast<std::size_t>(FoldSource::kWire)] = app_.wire->next_deadline(now, period);
    // A request the Studio left in its outbox is carried out at the next pump.
    if (app_.studio_outbox && !app_.studio_outbox->queued().empty())
        candidates[static_cast<std::size_t>(FoldSource::kControl)] = now + period;
    if (control_busy(app_)) candidates[static_cast<std::size_t>(FoldSource::kControl)] = now + period;
    return candidates;
}

AssistantWindow* AppFrame::shown_assistant(CaretField field) {
    if (field != CaretField::kAssistant && field != CaretField::kAgentCreator) return nullptr;
    const auto slot = static_cast<std::size_t>(field == CaretField::kAssistant ? SatelliteKind::kAssistant
                                                                               : SatelliteKind::kAgentCreator);
    if (!app_.satellites[slot] || !app_.satellites[slot]->shown) return nullptr;
    return dynamic_cast<AssistantWindow*>(app_.tool_panes[slot].get());
}

// The Studio while the deck shows it; its Data section blinks the SQL pane's caret.
StudioHost* AppFrame::shown_studio() {
    if (!deck_on_studio()) return nullptr;
    return dynamic_cast<StudioHost*>(&root_deck(app_)->page(*studio_section(app_)));
}

std::optional<std::uint64_t> AppFrame::caret_owner(CaretField field) {
    if (const CaretHost& host = caret_hosts_[static_cast<std::size_t>(field)]; host.owner) return host.owner();
    if (field == CaretField::kStudio) {
        if (StudioHost* studio = shown_studio()) return studio->caret_owner();
        // Another page of the deck (the Hub's composer) blinks in the same field.
        const DeckPage* page = shown_deck_page();
        return page ? page->caret_focus() : std::nullopt;
    }
    if (AssistantWindow* assistant = shown_assistant(field)) return assistant->caret_owner();
    if (field == CaretField::kShare && app_.share_room) return app_.share_room->caret_owner();
    if (field == CaretField::kEditor) {
        const auto& window = app_.satellites[static_cast<std::size_t>(SatelliteKind::kEditor)];
        auto* editor = dynamic_cast<ViewEditorWindow*>(app_.tool_panes[static_cast<std::size_t>(SatelliteKind::kEditor)].get());
        if (window && window->shown && editor) return editor->editor().caret_owner();
    }
    if (field == CaretField::kTeams) {
        const auto& window = app_.satellites[static_cast<std::size_t>(SatelliteKind::kTeams)];
        const auto* teams = dynamic_cast<const TeamsWindow*>(app_.tool_panes[static_cast<std::size_t>(SatelliteKind::kTeams)].get());
        if (window && window->shown && teams) return teams->caret_owner();
    }
    return std::nullopt;
}

void AppFrame::show_caret(CaretField field, bool visible) {
    if (const CaretHost& host = caret_hosts_[static_cast<std::size_t>(field)]; host.show) return host.show(visible);
    if (AssistantWindow* assistant = shown_assistant(field)) return assistant->show_caret(visible);
    if (field == CaretField::kStudio) {
        if (StudioHost* studio = shown_studio()) studio->show_caret(visible);
        else if (DeckPage* page = shown_deck_page()) page->set_caret(visible);
        return;
    }
    if (field == CaretField::kShare && app_.share_room) app_.share_room->show_caret(visible);
    if (field == CaretField::kEditor)
        if (auto* editor =
                dynamic_cast<ViewEditorWindow*>(app_.tool_panes[static_cast<std::size_t>(SatelliteKind::kEditor)].get()))
            editor->editor().show_caret(visible);
    if (field != CaretField::kTeams) return;
    if (auto* teams = dynamic_cast<TeamsWindow*>(app_.tool_panes[static_cast<std::size_t>(SatelliteKind::kTeams)].get()))
        teams->show_caret(visible);
}

void AppFrame::pump_control() {
    run_control_step(app_, std::chrono::steady_clock::now());
    if (app_.rpc) answer_backend_requests(*app_.rpc, rpc_ports_);
}

void AppFrame::redraw(RedrawTarget target, std::string_view reason) { redraw_app(app_, target, reason); }

std::size_t AppFrame::dashboard_window_count() { return app_.windows.size(); }

std::optional<double> AppFrame::settle_end(std::size_t window, double clock_ms) {
    const DashboardWindow& shown = app_.windows.at(window);
    return shown.viewer ? shown.viewer->settle_end(clock_ms) : std::nullopt;
}

void AppFrame::settle_due(std::size_t window) { app_.windows.at(window).redraw.emplace_back("deadline"); }

double AppFrame::process_clock_ms() { return dashboard::clock_now_ms(); }

OptionalInstant AppFrame::clock_at(double clock_ms) { return dashboard::clock_at(clock_ms); }

bool AppFrame::wants_pulse() { return app_.hub && app_.hub->tab_caret_blinks(); }

void AppFrame::pulse_fired() {
    for (DashboardWindow& window : app_.windows)
        if (window.viewer && app_.hub && app_.hub->tab_caret_blinks_in(window.window_id))
            window.redraw.emplace_back("caret");
}

bool AppFrame::set_clocks(std::span<const ClockRow> rows) {
    if (app_.windows.empty() || !app_.windows.front().viewer) return false;
    clocks_shown_ = true;
    // The dashboard windows of their own show the same clocks in their top bars.
    for (std::size_t index = 1; index < app_.windows.size(); ++index)
        if (DashboardWindow& window = app_.windows[index]; window.viewer && window.viewer->set_clocks(rows))
            window.redraw.emplace_back("damage");
    return app_.windows.front().viewer->set_clocks(rows);
}

void AppFrame::drain() {
    if (!app_.persist_host) return;
    session_.deliver(*this);
    session_.refresh_chip(*this, app_.env_name);
    follow_identity();
    deliver_people();
    if (app_.persist_drain) app_.persist_drain();
}

void AppFrame::follow_identity() {
    const auto* connected = std::get_if<StatusConnected>(&session_.status());
    if (!connected || identity_ == connected->user_email) return;
    const std::optional<std::string> previous = std::exchange(identity_, connected->user_email);
    if (live_users_ && app_.users) live_users_->change_identity(connected->user_email, *app_.users);
    if (!previous) return;
    // What was asked for the previous user is never answered to this one.
    if (app_.asset) app_.asset->purge_on_reconnect();
    say(fmt::format("[app] signed in as {} (was {}): the previous user's people, photos and asset requests are dropped",
                    connected->user_email, *previous));
}

void AppFrame::deliver_people() {
    if (!app_.users) return;
    // The live directory takes the user pool the live swap left for it at the first drain.
    if (!live_users_ && app_.live_services && app_.live_services->user_pool) {
        std::function<void()> wake;
        if (app_.waker)
            wake = [waker = app_.waker] { waker.post(static_cast<std::uint32_t>(ui_shell_gfx::UserWake::kUsers)); };
        live_users_ = start_live_users(app_.live_services->user_pool, std::move(wake),
                                       [this](std::string_view line) { say(line); });
        if (identity_) live_users_->change_identity(*identity_, *app_.users);
    }
    if (!live_users_) return;
    LiveUsers& users = *live_users_;
    const std::uint64_t revision = users.revision();
    const bool signed_in = app_.live_services->session && app_.live_services->session->is_authenticated();
    const bool changed = users.drain(signed_in, *app_.users);
    if (users.busy()) ui_shell::perf_mark("live.users.busy", 1);
    if (!changed) return;
    ui_shell::perf_mark("live.users.delivered", 1);
    if (users.revision() != revision) hand_directory_to_hosts(app_, &app_.users->directory, users.revision());
    // The rail asks again at its next paint for the photos it drew as initials.
    for (DashboardWindow& window : app_.windows) {
        if (auto* viewer = dynamic_cast<RootViewer*>(window.viewer.get())) viewer->stage().mark_chrome_dirty();
        window.redraw.emplace_back("damage");
    }
    // The tool windows that show people (the browser's owners, the Teams window) repaint too.
    for (auto& satellite : app_.satellites)
        if (satellite && satellite->shown) satellite->redraw.emplace_back("damage");
}

bool AppFrame::pump_slot(PumpedSlot slot, std::uint64_t now_ms) {
    if (slot == PumpedSlot::kAsset && app_.asset) return app_.asset->pump(now_ms);
    if (slot == PumpedSlot::kData && app_.data) return app_.data->pump(now_ms);
    // The agent slot pumps whether or not the Run section shows; live, its sync steps the agent
    // service, whose own wakes count as a move too. The mock's timed step runs only while the deck
    // rests on the Studio (the App keeps no minimised state of the main window).
    if (slot == PumpedSlot::kAgent && app_.agent) {
        app_.agent->set_shown(!app_.windows.empty() && agent_on_studio_);
        bool moved = app_.agent->pump(now_ms);
        if (app_.live_services && app_.live_services->agent) moved |= app_.live_services->agent_woke->exchange(false);
        return moved;
    }
    if (slot == PumpedSlot::kHub && app_.hub) return app_.hub->pump(static_cast<std::int64_t>(now_ms));
    return false;
}

std::optional<std::int64_t> AppFrame::unix_due(UnixTimer timer) {
    if (timer == UnixTimer::kWire && app_.wire) return app_.wire->next_publication();
    if (timer != UnixTimer::kRun || !app_.agent) return std::nullopt;
    const std::optional<std::uint64_t> due = app_.agent->due_ms();
    if (!due) return std::nullopt;
    return static_cast<std::int64_t>(*due);
}

DeckPage* AppFrame::shown_deck_page() {
    Deck* deck = root_deck(app_);
    if (!deck || deck->motion() || deck->current() == 0) return nullptr;
    return &deck->page(deck->current());
}

bool AppFrame::deck_on_studio() {
    const std::optional<std::uint64_t> section = studio_section(app_);
    const Deck* deck = root_deck(app_);
    return section && deck && deck->current() == *section;
}

bool AppFrame::has_router() { return app_.live_services != nullptr; }

void AppFrame::grow_hub_lane() {
    if (!app_.live_services || !app_.hub || !app_.hub->live()) return;
    hub_slot::FedShell* fed = app_.hub->shell().fed.get();
    if (!fed) return;
    Router& router = app_.live_services->router;
    const std::size_t lane = app_.live_services->lanes.hub;
    for (const std::string& channel : fed->session.take_new_lane_channels())
        if (lane < router.lanes().size()) router.add_channel(lane, channel);
}

// Each live service reports its next timed pump; a slot on its mock arm reports none.
std::optional<std::int64_t> AppFrame::job_due(ServiceJob job) {
    switch (job) {
    case ServiceJob::kData: return app_.data ? app_.data->job_due() : std::nullopt;
    case ServiceJob::kTeam: return app_.team ? app_.team->job_due() : std::nullopt;
    case ServiceJob::kAsset: return app_.asset ? app_.asset->job_due() : std::nullopt;
    case ServiceJob::kAgent:
        if (!app_.live_services || !app_.live_services->agent) return std::nullopt;
        return app_.live_services->agent->due_time();
    }
    return std::nullopt;
}

void AppFrame::schedule_job(ServiceJob job) {
    switch (job) {
    case ServiceJob::kData:
        if (app_.data) app_.data->schedule_job();
        return;
    case ServiceJob::kTeam:
        if (app_.team) app_.team->schedule_job();
        return;
    case ServiceJob::kAsset:
        if (app_.asset) app_.asset->schedule_job();
        return;
    case ServiceJob::kAgent:
        if (app_.live_services && app_.live_services->agent) app_.live_services->agent->wake();
        return;
    }
}

void AppFrame::watch_agent_channels(std::string_view place) {
    if (!app_.live_services) return;
    const AgentLaneMoves moves = follow_agent_channels(*app_.live_services);
    for (const std::string& channel : moves.followed)
        say_line(app_, fmt::format("[agent] watching {} -- the router's agent lane grows ({})", channel, place));
    for (const std::string& channel : moves.released)
        log::info("velmar_client", "[agent] the watch on {} ended -- the agent lane lets the channel go {}", channel, place);
}

bool AppFrame::has_session() { return app_.live_services && app_.live_services->session; }

std::vector<session::SessionEvent> AppFrame::take_inbound() { return app_.live_services->session->take_inbound(); }

LaneRoutes AppFrame::route(std::span<const session::SessionEvent> batch) {
    const LiveServices& live = *app_.live_services;
    const RouteResult routed = live.router.route(batch);
    undeclared_ = Router::report_undeclared(routed);
    const LaneIndices& lanes = live.lanes;
    const std::array<std::size_t, kDeliveryLaneCount> registered = {
        lanes.dashboard, lanes.hub, lanes.agent, lanes.asset, lanes.team, lanes.data, lanes.wire, lanes.rpc};
    LaneRoutes routes;
    for (std::size_t lane = 0; lane < kDeliveryLaneCount; ++lane)
        if (registered[lane] < routed.lane_frames.size()) routes[lane] = routed.lane_frames[registered[lane]];
    return routes;
}

bool AppFrame::lane_live(DeliveryLane lane) {
    if (lane == DeliveryLane::kDashboard) return app_.service && app_.service->live_dashboards();
    if (lane == DeliveryLane::kAgent) return app_.live_services && app_.live_services->agent;
    if (lane == DeliveryLane::kAsset) return app_.asset && app_.asset->handle()->read("asset lane")->arm == FeedArm::kLive;
    if (lane == DeliveryLane::kTeam) return app_.team && app_.team->arm() == FeedArm::kLive;
    if (lane == DeliveryLane::kData) return app_.data && app_.data->handle()->read("data lane")->arm == FeedArm::kLive;
    if (lane == DeliveryLane::kWire) return app_.wire && app_.wire->handle()->read("wire lane")->arm == FeedArm::kLive;
    return lane == DeliveryLane::kHub && app_.hub && app_.hub->live();
}

void AppFrame::ingest(DeliveryLane lane, const session::SessionEvent& event) {
    // The persistence host's store arm pumps the service; the events wait there for it.
    if (lane == DeliveryLane::kDashboard && app_.service)
        if (velmar_dashboard::DashboardService* dashboards = app_.service->live_dashboards()) dashboards->ingest(event);
    if (lane == DeliveryLane::kRpc && app_.rpc) app_.rpc->intake(event);
    if (lane == DeliveryLane::kAgent && app_.live_services && app_.live_services->agent)
        app_.live_services->agent->ingest(event);
    if (lane == DeliveryLane::kAsset && app_.asset) app_.asset->ingest(event);
    if (lane == DeliveryLane::kTeam && app_.team) app_.team->ingest(event);
    if (lane == DeliveryLane::kData && app_.data) app_.data->ingest(event);
    if (lane == DeliveryLane::kWire && app_.wire) app_.wire->ingest(event);
    if (lane == DeliveryLane::kHub && app_.hub && app_.hub->live())
        app_.hub->shell().fed->session.push_session_event(velmar_hub::hub_session_event(event));
}

void AppFrame::warn(std::string_view text) { log::warn("velmar_client", "{}", text); }

void AppFrame::say(std::string_view line) { log::line("velmar_client", line); }

bool AppFrame::set_connection_status(std::string_view text, std::string_view icon, ChipTone tone) {
    if (app_.windows.empty() || !app_.windows.front().viewer) return false;
    for (std::size_t index = 1; index < app_.windows.size(); ++index)
        if (DashboardWindow& window = app_.windows[index];
            window.viewer && window.viewer->set_connection_status(text, icon, static_cast<std::uint8_t>(tone)))
            window.redraw.emplace_back("damage");
    return app_.windows.front().viewer->set_connection_status(text, icon, static_cast<std::uint8_t>(tone));
}

bool AppFrame::initialised() { return app_.root_driver.has_value(); }

void AppFrame::request_quit_flow() { app_.persist_host->request_quit(); }

bool AppFrame::has_persist_host() { return app_.persist_host != nullptr; }

WindowKind AppFrame::window_kind(std::uint64_t window) {
    if (window == root_window_) return WindowKind::kRoot;
    const std::optional<WindowRef> found = viewer_for_window(app_, window);
    if (!found) return WindowKind::kUnknown;
    switch (found->role) {
        case WindowRole::kDashboard: return found->index == 0 ? WindowKind::kRoot : WindowKind::kDashboard;
        case WindowRole::kBrowser: return WindowKind::kBrowser;
        case WindowRole::kAssistant0: return WindowKind::kAssistant;
        case WindowRole::kAssistant1: return WindowKind::kAgentCreator;
        case WindowRole::kInspector: return WindowKind::kInspector;
        case WindowRole::kEditor: return WindowKind::kEditor;
        case WindowRole::kTeams: return WindowKind::kTeams;
    }
    return WindowKind::kUnknown;
}

void AppFrame::close_dashboard_window(std::uint64_t window) {
    // Its panels go back to the root window's ring.
    if (const std::optional<WindowRef> found = viewer_for_window(app_, window); found && found->index > 0)
        velmar_client::close_dashboard_window(app_, found->index, true, "input");
}

// A tool window's close only hides it (an editor with changed text asks first); its record stays
// for the next verb.
void AppFrame::close_assistant(WindowKind which) {
    close_satellite_window(app_, static_cast<std::size_t>(which == WindowKind::kAssistant ? SatelliteKind::kAssistant
                                                                                         : SatelliteKind::kAgentCreator));
}

void AppFrame::close_inspector() { close_satellite_window(app_, static_cast<std::size_t>(SatelliteKind::kInspector)); }

void AppFrame::close_editor() { close_satellite_window(app_, static_cast<std::size_t>(SatelliteKind::kEditor)); }

void AppFrame::close_teams() { close_satellite_window(app_, static_cast<std::size_t>(SatelliteKind::kTeams)); }

}  // namespace velmar::velmar_client
