/*
 * Connects the ticker and the pump to the App: they get this object passed in and reach the App's
 * slots, windows and live services through its methods. tick() runs the ticker and then hands back
 * the redraws that were asked for, while pump() runs the pump's steps. Inbound session events go
 * from take_inbound() through route(), which sorts them by lane, to ingest(), which gives them to
 * the owning slot or service. Slots may be absent, which mostly reads as nothing due or nothing
 * changed. Drawing is requested by adding a reason to a window's redraw list, not done here.
 */
#include "app/velmar_client/frame/app_frame.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "platform/event_loop.hpp"
#include "app/velmar_client/live/live_services.hpp"
#include "app/velmar_client/control/control_pump.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/satellite/assistant_window.hpp"
#include "app/velmar_client/satellite/event_window.hpp"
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
#include "access/access/pane.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/live_arms.hpp"
#include "app/velmar_client/slots/live_users.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/persist/directory_delivery.hpp"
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
      pump_(clock, selected_clock_for(system_zone_name())), session_(app), ask_ports_(app), wire_ports_(app), access_ports_(app),
      rpc_ports_(app) {
    // The live swap ran before the loop: its first connection shows as connecting, not as the mock.
    if (live_services_of(app_)) session_.set_status(StatusConnecting{0});
    // Asks drains_ at the time of the call, so the wire step sees the drop prompt as it stands
    // then, not as it was at construction. This callback and the next capture `this`, so the frame
    // must stay at one address for as long as they are installed.
    wire_ports_.set_drop_pending([this] { return drains_.pending_drop().has_value(); });
    forget_promotion_of(app_) = [this] { wire_.studio_left(wire_ports_); };
}

// The App is held by reference and outlives this object, so the callback that captures `this` has
// to go before wire_ and wire_ports_ are destroyed.
AppFrame::~AppFrame() { forget_promotion_of(app_) = nullptr; }

// Until the App has a root driver the result is an empty list and the ticker does not advance. The
// golden flag and the frame period are stored before the ticker runs, because the ticker calls
// back into this object and may need both during the same tick.
std::vector<std::pair<std::uint64_t, std::string>> AppFrame::tick(Instant now, bool animating, bool golden) {
    std::vector<std::pair<std::uint64_t, std::string>> redraws;
    if (!root_driver_of(app_)) return redraws;
    golden_pending_ = golden;
    ticker_.set_frame_period(frame_period_of(app_));
    ticker_.tick(now, animating, *this);
    // Collected after the ticker has run, so a redraw asked for by one of its callbacks goes out
    // with this tick instead of waiting for the next.
    return take_redraw_requests(app_);
}

void AppFrame::pump() {
    // The steps run first, so the change log compares the live states as this pump leaves them.
    pump_.run(*this);
    live_states_.log_changes(app_);
}

// Carries out the queued asks in one of two passes. The first moves the Studio's outbox into the
// ask queue before draining, so a section's request is handled in the same pass. The second begins
// by telling drains_ whether a publish waits for its confirmation, which has to be known before
// any ask that needs the root prompt is tried.
void AppFrame::drain_asks(AskDrain which) {
    if (which == AskDrain::kFirst) {
        // The Studio's sections leave their requests in the outbox; they are carried out as asks.
        if (studio_outbox_of(app_)) take_studio_requests(*studio_outbox_of(app_), asks_of(app_));
        return drains_.first(asks_of(app_), ask_ports_);
    }
    // A publish-now confirmation holds the root prompt as a drop confirmation would.
    drains_.set_publish_pending(wire_.hub_rows().publish_pending().has_value());
    drains_.second(asks_of(app_), ask_ports_);
}

void AppFrame::promote_wire(std::uint64_t now_ms) {
    // A new local day dates every recurring feed's next run afresh.
    if (wire_of(app_)) wire_of(app_)->refresh_next_runs(now_ms);
}

void AppFrame::pump_wire_outcomes() { wire_.run(wire_ports_); }

// on_wake() sees just this object, so its wish for a pump comes back through the member
// pump_wanted_. The member is cleared first, otherwise a wish from an earlier wake would be
// reported again. The caller's flag is overwritten, not combined with its old value.
WakeStep AppFrame::wake(WakeSource source, std::uint64_t value, bool& pump_wanted) {
    pump_wanted_ = false;
    WakeStep step = on_wake(*this, source, value);
    pump_wanted = pump_wanted_;
    return step;
}

void AppFrame::close_requested(std::uint64_t window) { on_close_requested(*this, window); }

// Gathers, per source, the instant at which the loop should next wake for it; an empty cell means
// that the source asks for nothing. `now + period` stands for the next frame and is used where
// work is waiting but has no time of its own. Some cells are written by more than one block, and
// the later write replaces the earlier, so the order of the blocks matters.
FoldCandidates AppFrame::fold_candidates(Instant now, std::chrono::nanoseconds period) {
    FoldCandidates candidates{};
    if (persist_host_of(app_))
        candidates[static_cast<std::size_t>(FoldSource::kPersist)] = persist_host_of(app_)->next_deadline(now, period);
    // The mock directory answers over pumps; the live one wakes the loop when its replies come.
    if (!live_users_of(app_) && users_pending_of(app_) && users_pending_of(app_)())
        candidates[static_cast<std::size_t>(FoldSource::kUsers)] = now + period;
    if (asset_of(app_) && asset_of(app_)->mock_results_due())
        candidates[static_cast<std::size_t>(FoldSource::kAsset)] = now + period;
    if (team_of(app_)) candidates[static_cast<std::size_t>(FoldSource::kTeam)] = team_of(app_)->next_deadline(now, period);
    // The Share room's queue is drained only by the pump; an idle team slot would never ask for it.
    if (share_room_of(app_) && share_room_of(app_)->wants_pump())
        candidates[static_cast<std::size_t>(FoldSource::kTeam)] = now + period;
    if (data_of(app_)) candidates[static_cast<std::size_t>(FoldSource::kData)] = data_of(app_)->next_deadline(now, period);
    if (agent_of(app_)) {
        // The mock step falls due on the wall clock; the pump that steps the agent mock runs then.
        OptionalInstant agent = agent_of(app_)->next_deadline(now, period);
        // The agent's due time is in wall-clock milliseconds while the loop sleeps on `now`'s
        // clock, so the remaining wait is what gets carried over. Due at 10500 with the wall at
        // 10200 gives now + 300 ms.
        if (const std::optional<std::uint64_t> due = agent_of(app_)->due_ms()) {
            const std::uint64_t wall = epoch_millis(clock_.wall_now());
            // The comparison comes before the subtraction because both values are unsigned: due
            // 9000 at wall 10200 would wrap to a huge wait, where this gives 0 and so wakes at
            // once.
            const Instant at = now + std::chrono::milliseconds(*due > wall ? *due - wall : 0);
            // The earlier of the slot's own deadline and the mock step wins; with no deadline of
            // its own, the step's time is taken as it is.
            if (!agent || at < *agent) agent = at;
        }
        candidates[static_cast<std::size_t>(FoldSource::kAgent)] = agent;
    }
    if (wire_of(app_)) candidates[static_cast<std::size_t>(FoldSource::kWire)] = wire_of(app_)->next_deadline(now, period);
    // The live hub's commands time out, and its open questions lapse, at the pump past their time.
    if (const std::optional<std::int64_t> due = hub_of(app_) ? hub_of(app_)->next_deadline() : std::nullopt) {
        // Signed here, unlike the agent's time above, so an overdue command gives a negative
        // difference that the max turns into 0: due 5000 at wall 5200 is -200, and the candidate
        // becomes `now`.
        const auto wall = static_cast<std::int64_t>(epoch_millis(clock_.wall_now()));
        candidates[static_cast<std::size_t>(FoldSource::kHub)] = now + std::chrono::milliseconds(std::max<std::int64_t>(*due - wall, 0));
    }
    // A request the Studio left in its outbox is carried out at the next pump.
    if (studio_outbox_of(app_) && !studio_outbox_of(app_)->queued().empty())
        candidates[static_cast<std::size_t>(FoldSource::kControl)] = now + period;
    if (control_busy(app_)) candidates[static_cast<std::size_t>(FoldSource::kControl)] = now + period;
    // The offline user source answers some pumps after the question; nothing else wakes the pump for it.
    if (users_of(app_) && users_of(app_)->source_busy)
        candidates[static_cast<std::size_t>(FoldSource::kUsers)] = now + period;
    return candidates;
}

// Two caret fields share one window class, so the field picks the satellite slot. The result is
// null for any other field, for a window that was never opened or is hidden, and for a pane of
// another type, so callers need a single null test.
AssistantWindow* AppFrame::shown_assistant(CaretField field) {
    if (field != CaretField::kAssistant && field != CaretField::kAgentCreator) return nullptr;
    const auto slot = static_cast<std::size_t>(field == CaretField::kAssistant ? SatelliteKind::kAssistant
                                                                               : SatelliteKind::kAgentCreator);
    if (!satellites_of(app_)[slot] || !satellites_of(app_)[slot]->shown) return nullptr;
    // A dynamic_cast of a null pointer gives null, so a slot without a pane needs no test of its
    // own.
    return dynamic_cast<AssistantWindow*>(tool_panes_of(app_)[slot].get());
}

// The Studio while the deck shows it; its Data section blinks the SQL pane's caret.
StudioHost* AppFrame::shown_studio() {
    // deck_on_studio() is true only when both the section index and the deck exist, and the two
    // dereferences below rely on that.
    if (!deck_on_studio()) return nullptr;
    return dynamic_cast<StudioHost*>(&root_deck(app_)->page(*studio_section(app_)));
}

// Names what currently holds the caret in a field, or nothing when no caret should blink there. A
// host registered in caret_hosts_ with an owner function goes first and its answer is final, even
// an empty one; the built-in holders are asked only without it.
std::optional<std::uint64_t> AppFrame::caret_owner(CaretField field) {
    if (const CaretHost& host = caret_hosts_[static_cast<std::size_t>(field)]; host.owner) return host.owner();
    if (field == CaretField::kStudio) {
        // While the Studio is shown its answer stands, even if empty; the deck's other pages are
        // considered only when it is not.
        if (StudioHost* studio = shown_studio()) return studio->caret_owner();
        // Another page of the deck (the Hub's composer) blinks in the same field.
        const DeckPage* page = shown_deck_page();
        return page ? page->caret_focus() : std::nullopt;
    }
    if (AssistantWindow* assistant = shown_assistant(field)) return assistant->caret_owner();
    if (field == CaretField::kShare && share_room_of(app_)) return share_room_of(app_)->caret_owner();
    if (field == CaretField::kEditor) {
        const auto& window = satellites_of(app_)[static_cast<std::size_t>(SatelliteKind::kEditor)];
        auto* editor = dynamic_cast<EditorWindow*>(tool_panes_of(app_)[static_cast<std::size_t>(SatelliteKind::kEditor)].get());
        // The pane object outlives a close, which only hides the window, so the shown flag is
        // tested as well: a hidden editor must not keep a caret blinking.
        if (window && window->shown && editor) return editor->editor().caret_owner();
    }
    if (field == CaretField::kTeams) {
        const auto& window = satellites_of(app_)[static_cast<std::size_t>(SatelliteKind::kTeams)];
        const auto* teams = dynamic_cast<const TeamsWindow*>(tool_panes_of(app_)[static_cast<std::size_t>(SatelliteKind::kTeams)].get());
        if (window && window->shown && teams) return teams->caret_owner();
    }
    return std::nullopt;
}

// Passes the blink phase to the holder, trying the candidates in the order caret_owner() does, so
// that the caret that was asked about is the one switched. Unlike there, the editor and Teams
// panes are told even while their windows are hidden.
void AppFrame::show_caret(CaretField field, bool visible) {
    if (const CaretHost& host = caret_hosts_[static_cast<std::size_t>(field)]; host.show) return host.show(visible);
    if (AssistantWindow* assistant = shown_assistant(field)) return assistant->show_caret(visible);
    if (field == CaretField::kStudio) {
        if (StudioHost* studio = shown_studio()) studio->show_caret(visible);
        else if (DeckPage* page = shown_deck_page()) page->set_caret(visible);
        return;
    }
    if (field == CaretField::kShare && share_room_of(app_)) share_room_of(app_)->show_caret(visible);
    if (field == CaretField::kEditor)
        if (auto* editor =
                dynamic_cast<EditorWindow*>(tool_panes_of(app_)[static_cast<std::size_t>(SatelliteKind::kEditor)].get()))
            editor->editor().show_caret(visible);
    if (field != CaretField::kTeams) return;
    if (auto* teams = dynamic_cast<TeamsWindow*>(tool_panes_of(app_)[static_cast<std::size_t>(SatelliteKind::kTeams)].get()))
        teams->show_caret(visible);
}

// The control step runs before the backend's requests are answered, so the answers reflect the
// state that step leaves behind.
void AppFrame::pump_control() {
    run_control_step(app_, std::chrono::steady_clock::now());
    if (rpc_of(app_)) answer_backend_requests(*rpc_of(app_), rpc_ports_);
}

void AppFrame::redraw(RedrawTarget target, std::string_view reason) { redraw_app(app_, target, reason); }

std::size_t AppFrame::dashboard_window_count() { return windows_of(app_).size(); }

// The index counts within the App's window list, below dashboard_window_count(); at() throws for
// one past the end. A window that has no viewer yet has nothing to settle and reports none.
std::optional<double> AppFrame::settle_end(std::size_t window, double clock_ms) {
    const DashboardWindow& shown = windows_of(app_).at(window);
    return shown.viewer ? shown.viewer->settle_end(clock_ms) : std::nullopt;
}

void AppFrame::settle_due(std::size_t window) { windows_of(app_).at(window).redraw.emplace_back("deadline"); }

double AppFrame::process_clock_ms() { return dashboard::clock_now_ms(); }

OptionalInstant AppFrame::clock_at(double clock_ms) { return dashboard::clock_at(clock_ms); }

bool AppFrame::browser_window_shown() const {
    const auto& window = satellites_of(app_)[kBrowserSlot];
    return window && window->shown;
}

// Three things keep the pulse going: a blinking caret in a hub tab, the root window's own pulse,
// and the browser window while it shows. pulse_fired() tests the same three to choose what to
// redraw, so a new reason has to be added in both places.
bool AppFrame::wants_pulse() {
    if (hub_of(app_) && hub_of(app_)->tab_caret_blinks()) return true;
    if (!windows_of(app_).empty() && windows_of(app_).front().viewer && root_pulse_ && root_pulse_()) return true;
    return browser_window_shown();
}

void AppFrame::pulse_fired() {
    for (std::size_t index = 0; index < windows_of(app_).size(); ++index) {
        DashboardWindow& window = windows_of(app_)[index];
        if (!window.viewer) continue;
        // wants_pulse() asks whether the hub's caret blinks anywhere; here the question is put per
        // window, so only the windows with that caret are drawn again. The root pulse concerns
        // index 0 alone.
        const bool hub = hub_of(app_) && hub_of(app_)->tab_caret_blinks_in(window.window_id);
        if (hub || (index == 0 && root_pulse_ && root_pulse_())) window.redraw.emplace_back("deadline");
    }
    if (browser_window_shown()) satellites_of(app_)[kBrowserSlot]->redraw.emplace_back("deadline");
}

// None while the inspector is hidden or missing, so its pulse asks for no wake-up when there is
// nothing to see.
std::optional<double> AppFrame::inspector_pulse_wait() {
    const auto& window = satellites_of(app_)[kEventSlot];
    if (!window || !window->shown) return std::nullopt;
    auto* inspector = dynamic_cast<InspectorWindow*>(tool_panes_of(app_)[kEventSlot].get());
    return inspector ? inspector->pulse_wait() : std::nullopt;
}

// The minute is reported only while the root window's viewer shows its clocks; otherwise the
// answer is none, whatever the pump remembers.
std::optional<std::uint64_t> AppFrame::clocks_minute() {
    const bool shown = !windows_of(app_).empty() && windows_of(app_).front().viewer &&
                       windows_of(app_).front().viewer->clocks_shown();
    return shown ? pump_.minute_memo() : std::nullopt;
}

// The result speaks for the root window alone and leaves its redraw to the caller; the other
// windows get their damage here, and only where the rows changed something. Without a root viewer
// no window is updated.
bool AppFrame::set_clocks(std::span<const ClockRow> rows) {
    if (windows_of(app_).empty() || !windows_of(app_).front().viewer) return false;
    // The dashboard windows of their own show the same clocks in their top bars.
    for (std::size_t index = 1; index < windows_of(app_).size(); ++index)
        if (DashboardWindow& window = windows_of(app_)[index]; window.viewer && window.viewer->set_clocks(rows))
            window.redraw.emplace_back("damage");
    return windows_of(app_).front().viewer->set_clocks(rows);
}

// The order carries data forward. Delivering the session's events settles the status that the chip
// and follow_identity() read, and the identity must be current before people are delivered for it.
// Access changes come last, since the persistence turn pumps the dashboard service that reports
// them. Nothing runs until the persistence host exists, so events wait in the session until then.
void AppFrame::drain() {
    if (!persist_host_of(app_)) return;
    session_.deliver(*this);
    session_.refresh_chip(*this, env_name_of(app_));
    follow_identity();
    deliver_people();
    if (persist_drain_of(app_)) persist_drain_of(app_)();
    follow_access_changes();
}

void AppFrame::follow_access_changes() {
    velmar_dashboard::DashboardService* dashboards = service_of(app_) ? service_of(app_)->live_dashboards() : nullptr;
    // The order of the tests matters: take_access_changed() consumes the notice, so it may run
    // only once the service is known to exist. One notice leads to one refresh.
    if (!dashboards || !dashboards->take_access_changed() || !team_of(app_)) return;
    // The refresh goes out with the access pane's next pump.
    team_of(app_)->handle()->write("access changed")->access.submit(access::action::Refresh{});
}

// Acts on the signed-in user once per connection. The first sign-in hands the identity to the
// directory, a reconnection as the same user only refreshes it, and a different user also has the
// previous one's asset requests purged.
void AppFrame::follow_identity() {
    const auto* connected = std::get_if<StatusConnected>(&session_.status());
    if (!connected) {
        identity_reported_ = false;  // the next connection reports the identity again
        return;
    }
    // True on the first pass after a connection and false on later ones, because the disconnected
    // branch above resets the flag. Without it the directory would be asked afresh on every pump.
    const bool again = !std::exchange(identity_reported_, true);
    if (identity_ == connected->user_email) {
        // A reconnection that reports the same user asks the directory afresh, keeping what it holds.
        if (again && live_users_of(app_) && users_of(app_)) live_users_of(app_)->change_identity(connected->user_email, *users_of(app_));
        return;
    }
    // The old identity is kept for the decision below: it is empty on the very first sign-in, when
    // there is no earlier user whose requests would need dropping.
    const std::optional<std::string> previous = std::exchange(identity_, connected->user_email);
    if (live_users_of(app_) && users_of(app_)) live_users_of(app_)->change_identity(connected->user_email, *users_of(app_));
    if (!previous) return;
    // What was asked for the previous user is never answered to this one.
    if (asset_of(app_)) asset_of(app_)->purge_on_reconnect();
    say(fmt::format("[app] signed in as {} (was {}): the previous user's people, photos and asset requests are dropped",
                    connected->user_email, *previous));
}

// Delivers people and photos from the live directory and redraws as little as the outcome allows.
// No change ends the work early, a change marks the rail, a new directory revision goes to the
// hosts, and only what was handed to the windows makes them draw again.
void AppFrame::deliver_people() {
    if (!users_of(app_)) return;
    if (!live_users_of(app_)) return;  // the offline delivery takes the windows' tile asks in the persist turn
    LiveUsers& users = *live_users_of(app_);
    // Read before the drain, so that the comparison further down tells whether this drain changed
    // the directory itself or just brought photos.
    const std::uint64_t revision = users.revision();
    // Relies on live services being present whenever live users are: the pointer is used without a
    // test of its own.
    const bool signed_in = live_services_of(app_)->session && live_services_of(app_)->session->is_authenticated();
    // Tiles at the root window's avatar size, as the offline arm's delivery asks for them.
    const float scale = windows_of(app_).empty() || !windows_of(app_).front().window ? 1.0f : windows_of(app_).front().window->scale();
    const bool changed = users.drain(signed_in, *users_of(app_), avatar_tile_px(scale));
    if (users.busy()) ui_shell::perf_mark("live.users.busy", 1);
    if (!changed) return;
    const bool copied = users.handed_out();
    if (copied) ui_shell::perf_mark("live.users.delivered", 1);
    if (users.revision() != revision) {
        // The browser's rows name owners by the directory, as on the offline arm.
        if (persist_host_of(app_)) persist_host_of(app_)->set_directory();
        hand_directory_to_hosts(app_, &users_of(app_)->directory, users.revision());
    }
    // The rail asks again at its next paint for the photos it drew as initials.
    for (DashboardWindow& window : windows_of(app_))
        if (auto* viewer = dynamic_cast<RootViewer*>(window.viewer.get())) viewer->stage().mark_chrome_dirty();
    // Nothing handed to the windows: nothing of theirs to draw again. The threaded renderer still
    // gets its damage: the photos reach it only through a root frame (there is no look channel
    // that would let it take them by itself).
    if (!copied) return;
    for (DashboardWindow& window : windows_of(app_)) window.redraw.emplace_back("damage");
    // The tool windows that show people (the browser's owners, the Teams window) repaint too.
    for (SatelliteSlot* satellite : open_satellite_refs(app_))
        if (satellite->shown) satellite->redraw.emplace_back("damage");
}

// Pumps one slot and tells whether it moved; an absent slot, or one not handled here, counts as
// not moved.
bool AppFrame::pump_slot(PumpedSlot slot, std::uint64_t now_ms) {
    if (slot == PumpedSlot::kAsset && asset_of(app_)) return asset_of(app_)->pump(now_ms);
    if (slot == PumpedSlot::kData && data_of(app_)) return data_of(app_)->pump(now_ms);
    // The agent slot pumps whether or not the Run section shows; live, its sync steps the agent
    // service, whose own wakes count as a move too. The mock's timed step runs only while the deck
    // rests on the Studio (the App keeps no minimised state of the main window).
    if (slot == PumpedSlot::kAgent && agent_of(app_)) {
        // Set before the pump, which uses it to decide whether the mock's timed step may run in
        // this very turn.
        agent_of(app_)->set_shown(!windows_of(app_).empty() && agent_on_studio_);
        bool moved = agent_of(app_)->pump(now_ms);
        // The exchange reads and clears the flag in one step, so a wake is counted once and one
        // raised from another thread in between is not lost. It comes after the pump, so wakes
        // that the pump itself caused are included.
        if (live_services_of(app_) && live_services_of(app_)->agent) moved |= live_services_of(app_)->agent_woke->exchange(false);
        return moved;
    }
    if (slot == PumpedSlot::kHub && hub_of(app_)) return hub_of(app_)->pump(static_cast<std::int64_t>(now_ms));
    return false;
}

// These times are Unix milliseconds on the wall clock, not loop instants as in fold_candidates().
// A missing slot gives none; for the wire timer that happens by falling through to the kRun test
// below.
std::optional<std::int64_t> AppFrame::unix_due(UnixTimer timer) {
    if (timer == UnixTimer::kHub) return hub_of(app_) ? hub_of(app_)->next_deadline() : std::nullopt;
    if (timer == UnixTimer::kWire && wire_of(app_)) return wire_of(app_)->next_due_ms();
    if (timer != UnixTimer::kRun || !agent_of(app_)) return std::nullopt;
    const std::optional<std::uint64_t> due = agent_of(app_)->due_ms();
    if (!due) return std::nullopt;
    return static_cast<std::int64_t>(*due);
}

// Null while the deck is moving between pages and for page 0, so a caret or key focus never goes
// to a page that is still sliding.
DeckPage* AppFrame::shown_deck_page() {
    Deck* deck = root_deck(app_);
    if (!deck || deck->motion() || deck->current() == 0) return nullptr;
    return &deck->page(deck->current());
}

// Unlike shown_deck_page() this does not look at the deck's motion: the Studio counts as soon as
// it is the current page.
bool AppFrame::deck_on_studio() {
    const std::optional<std::uint64_t> section = studio_section(app_);
    const Deck* deck = root_deck(app_);
    return section && deck && deck->current() == *section;
}

bool AppFrame::has_router() { return live_services_of(app_) != nullptr; }

// Adds the channels the live hub has newly opened to its router lane, so that later batches route
// their events to the hub. Taking the list empties it, so a channel is added once.
void AppFrame::grow_hub_lane() {
    if (!live_services_of(app_) || !hub_of(app_) || !hub_of(app_)->live()) return;
    hub_slot::FedShell* fed = hub_of(app_)->shell().fed.get();
    if (!fed) return;
    Router& router = live_services_of(app_)->router;
    const std::size_t lane = live_services_of(app_)->lanes.hub;
    for (const std::string& channel : fed->session.take_new_lane_channels())
        if (lane < router.lanes().size()) router.add_channel(lane, channel);
}

// Each live service reports its next timed pump; a slot on its mock arm reports none.
std::optional<std::int64_t> AppFrame::job_due(ServiceJob job) {
    switch (job) {
    case ServiceJob::kData: return data_of(app_) ? data_of(app_)->job_due() : std::nullopt;
    case ServiceJob::kTeam: return team_of(app_) ? team_of(app_)->job_due() : std::nullopt;
    case ServiceJob::kAsset: return asset_of(app_) ? asset_of(app_)->job_due() : std::nullopt;
    case ServiceJob::kAgent:
        // The agent's time comes from the live service itself, not from the slot as with the other
        // jobs, so it is the service that has to exist.
        if (!live_services_of(app_) || !live_services_of(app_)->agent) return std::nullopt;
        return live_services_of(app_)->agent->due_time();
    }
    return std::nullopt;
}

// Counterpart of job_due(): tells the service whose time has come to do its work. The agent
// service is woken directly, the others through their slots, and an absent one is passed over.
void AppFrame::schedule_job(ServiceJob job) {
    switch (job) {
    case ServiceJob::kData:
        if (data_of(app_)) data_of(app_)->schedule_job();
        return;
    case ServiceJob::kTeam:
        if (team_of(app_)) team_of(app_)->schedule_job();
        return;
    case ServiceJob::kAsset:
        if (asset_of(app_)) asset_of(app_)->schedule_job();
        return;
    case ServiceJob::kAgent:
        if (live_services_of(app_) && live_services_of(app_)->agent) live_services_of(app_)->agent->wake();
        return;
    }
}

// The asset slot's pump may have queued editor asks: they reach the editor window in this pump.
void AppFrame::drain_asset_editor_asks() { velmar_client::drain_asset_editor_asks(app_); }

void AppFrame::on_agent_watch(std::string_view place) {
    if (!live_services_of(app_)) return;
    // The call does the following itself; the loop below only logs the moves it returns. An entry
    // without a channel means that the watch ended, one with a channel names the newly watched
    // one.
    const AgentLaneMoves moves = follow_agent_channels(*live_services_of(app_));
    for (const std::optional<std::string>& channel : moves.updates) {
        if (!channel) {
            say_line(app_, fmt::format("[agent] the watch ended -- the old channel stays allowed (no disallow; declared) ({})",
                                       place));
            continue;
        }
        say_line(app_, fmt::format("[agent] watching {} -- the router's agent lane grows ({})", *channel, place));
    }
}

bool AppFrame::has_session() { return live_services_of(app_) && live_services_of(app_)->session; }

// Needs has_session() to be true first, since neither the services nor the session are tested
// here. The events are taken out of the session, so the caller must route the whole batch.
std::vector<session::SessionEvent> AppFrame::take_inbound() { return live_services_of(app_)->session->take_inbound(); }

// Sorts a batch into the fixed delivery lanes. The router numbers its lanes by registration, so
// its result has to be rearranged before the pump can read it by DeliveryLane. What it reports as
// undeclared replaces the report of the previous batch.
LaneRoutes AppFrame::route(std::span<const session::SessionEvent> batch) {
    const LiveServices& live = *live_services_of(app_);
    const RouteResult routed = live.router.route(batch);
    undeclared_ = Router::report_undeclared(routed);
    const LaneIndices& lanes = live.lanes;
    // The position is the delivery lane and the value is the router's index for it, so this order
    // must match DeliveryLane. If lanes.hub is 4 and the hub stands second here, routes[1]
    // receives lane_frames[4].
    const std::array<std::size_t, kDeliveryLaneCount> registered = {
        lanes.dashboard, lanes.hub, lanes.agent, lanes.asset, lanes.team, lanes.data, lanes.wire, lanes.rpc};
    LaneRoutes routes;
    // A lane whose index lies beyond the router's result was not registered; its entry stays empty
    // instead of being read past the end.
    for (std::size_t lane = 0; lane < kDeliveryLaneCount; ++lane)
        if (registered[lane] < routed.lane_frames.size()) routes[lane] = routed.lane_frames[registered[lane]];
    return routes;
}

// Tells whether a lane has a live receiver behind it, as opposed to a mock or nothing. The arm is
// kept in a different place by different slots, hence one test per lane. The rpc lane matches none
// of them and so reports false, though ingest() still accepts its events.
bool AppFrame::lane_live(DeliveryLane lane) {
    if (lane == DeliveryLane::kDashboard) return service_of(app_) && service_of(app_)->live_dashboards();
    if (lane == DeliveryLane::kAgent) return live_services_of(app_) && live_services_of(app_)->agent;
    if (lane == DeliveryLane::kAsset) return asset_of(app_) && asset_of(app_)->handle()->read("asset lane")->arm == FeedArm::kLive;
    if (lane == DeliveryLane::kTeam) return team_of(app_) && team_of(app_)->arm() == FeedArm::kLive;
    if (lane == DeliveryLane::kData) return data_of(app_) && data_of(app_)->handle()->read("data lane")->host.arm() == FeedArm::kLive;
    if (lane == DeliveryLane::kWire) return wire_of(app_) && wire_of(app_)->handle()->read("wire lane")->arm == FeedArm::kLive;
    return lane == DeliveryLane::kHub && hub_of(app_) && hub_of(app_)->live();
}

// Hands one event to the receiver of its lane. An event whose receiver is absent is dropped
// without a message.
void AppFrame::ingest(DeliveryLane lane, const session::SessionEvent& event) {
    // The persistence host's store arm pumps the service; the events wait there for it.
    if (lane == DeliveryLane::kDashboard && service_of(app_))
        if (velmar_dashboard::DashboardService* dashboards = service_of(app_)->live_dashboards()) dashboards->ingest(event);
    if (lane == DeliveryLane::kRpc && rpc_of(app_)) rpc_of(app_)->intake(event);
    if (lane == DeliveryLane::kAgent && live_services_of(app_) && live_services_of(app_)->agent)
        live_services_of(app_)->agent->ingest(event);
    if (lane == DeliveryLane::kAsset && asset_of(app_)) asset_of(app_)->ingest(event);
    if (lane == DeliveryLane::kTeam && team_of(app_)) team_of(app_)->ingest(event);
    if (lane == DeliveryLane::kData && data_of(app_)) data_of(app_)->ingest(event);
    if (lane == DeliveryLane::kWire && wire_of(app_)) wire_of(app_)->ingest(event);
    // The hub's session works with its own event type, so the event is converted before it is
    // queued there.
    if (lane == DeliveryLane::kHub && hub_of(app_) && hub_of(app_)->live())
        hub_of(app_)->shell().fed->session.push_session_event(velmar_hub::hub_session_event(event));
}

// The text is passed as an argument, not as the format string, so braces in it are printed as they
// stand.
void AppFrame::warn(std::string_view text) { log::warn("velmar_client", "{}", text); }

void AppFrame::say(std::string_view line) { log::line("velmar_client", line); }

// Works as set_clocks() does: the other dashboard windows are updated and marked here, while the
// result tells only whether the root window changed and leaves its redraw to the caller.
bool AppFrame::set_connection_status(std::string_view text, std::string_view icon, ChipTone tone) {
    if (windows_of(app_).empty() || !windows_of(app_).front().viewer) return false;
    for (std::size_t index = 1; index < windows_of(app_).size(); ++index)
        if (DashboardWindow& window = windows_of(app_)[index];
            window.viewer && window.viewer->set_connection_status(text, icon, static_cast<std::uint8_t>(tone)))
            window.redraw.emplace_back("damage");
    return windows_of(app_).front().viewer->set_connection_status(text, icon, static_cast<std::uint8_t>(tone));
}

bool AppFrame::initialised() { return root_driver_of(app_).has_value(); }

// Call only when has_persist_host() is true; the pointer is used untested.
void AppFrame::request_quit_flow() { persist_host_of(app_)->request_quit(); }

bool AppFrame::has_persist_host() { return persist_host_of(app_) != nullptr; }

// Classifies a window id for the close handling. The root's id is recognised without a lookup, and
// index 0 of the dashboard windows counts as the root too. An id that belongs to no window, such
// as one already closed, is kUnknown.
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
    // Every kind other than kAssistant selects the agent creator, so callers must pass one of
    // those two.
    close_satellite_window(app_, static_cast<std::size_t>(which == WindowKind::kAssistant ? SatelliteKind::kAssistant
                                                                                         : SatelliteKind::kAgentCreator));
}

void AppFrame::close_inspector() { close_satellite_window(app_, static_cast<std::size_t>(SatelliteKind::kInspector)); }

void AppFrame::close_editor() { close_satellite_window(app_, static_cast<std::size_t>(SatelliteKind::kEditor)); }

void AppFrame::close_teams() { close_satellite_window(app_, static_cast<std::size_t>(SatelliteKind::kTeams)); }

}  // namespace velmar::velmar_client
