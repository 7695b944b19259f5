#pragma once
// The frame loop over the App: the tick, the pump, the session drain and the wakes, answered
// from the App's own fields. Sources whose owners have not arrived in the App (slots, viewer,
// hosts) report nothing, so an idle client folds no deadline and sleeps.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/frame/pump.hpp"
#include "app/velmar_client/frame/session_drain.hpp"
#include "app/velmar_client/app/tick.hpp"
#include "app/velmar_client/frame/wake.hpp"
#include "app/velmar_client/slots/live_state.hpp"

namespace velmar::velmar_client {

class App;
class AssistantWindow;
class DeckPage;
class StudioHost;

// A text field the client holds outside the App (the browser's search, the root prompts): the
// frame loop asks who holds the caret and tells the field when to show it.
struct CaretHost {
    std::function<std::optional<std::uint64_t>()> owner;  // none while the caret does not blink
    std::function<void(bool visible)> show;
};

class AppFrame final : TickPorts, PumpPorts, DeliveryPorts, WakePorts {
public:
    // `exit_loop` queues the end of the event loop.
    AppFrame(App& app, const Clock& clock, std::uint64_t root_window, std::function<void()> exit_loop);
    ~AppFrame();

    // One wake of the event loop: the redraw requests of every window, root first.
    // `golden` while a golden run still has steps to come.
    std::vector<std::pair<std::uint64_t, std::string>> tick(Instant now, bool animating, bool golden = false);
    OptionalInstant next_wake() const { return ticker_.next_wake(); }
    // Runs the pump now (the tick's and the runner's call).
    void pump() override;
    // Writes the slots' state lines that changed since the last pump (a frame can change the rail).
    void log_live_states() { live_states_.log_changes(app_); }
    // `pump_wanted` is set when the wake asks the runner to run the pump.
    WakeStep wake(WakeSource source, std::uint64_t value, bool& pump_wanted);
    void close_requested(std::uint64_t window);
    void set_caret_host(CaretField field, CaretHost host) { caret_hosts_[static_cast<std::size_t>(field)] = std::move(host); }
    // The root browser shows a preview still to be recorded and the root window owes no frame:
    // the tick's preview timer asks for one a frame period later.
    void set_preview_pending(std::function<bool()> pending) { preview_pending_ = std::move(pending); }
    // Whether the main window's viewer wants the pulse for what the client holds outside the App:
    // its browser open in the scene, or its prompt open.
    void set_root_pulse(std::function<bool()> wanted) { root_pulse_ = std::move(wanted); }
    // Closes the dashboard browser, which the client holds outside the App.
    void set_browser_close(std::function<void()> close) { close_browser_ = std::move(close); }
    // What the root window's connection chip follows.
    const SessionStatus& session_status() const { return session_.status(); }
    // The root window's prompt, which the hub's publish-now and the drop-schema confirmations ask
    // through.
    void set_root_prompt(std::function<RootPrompt*()> prompt) {
        ask_ports_.set_root_prompt(prompt);
        wire_ports_.set_root_prompt(std::move(prompt));
    }
    // Whether a tab's rename holds the root window's prompt; the confirmations wait for it.
    void set_title_ask(std::function<bool()> asked) {
        ask_ports_.set_title_ask(asked);
        wire_ports_.set_title_ask(std::move(asked));
    }

private:
    // TickPorts
    FoldCandidates fold_candidates(Instant now, std::chrono::nanoseconds period) override;
    void redraw(RedrawTarget target, std::string_view reason) override;
    bool preview_pending() override { return preview_pending_ && preview_pending_(); }
    // The pulse is wanted by a Hub tab's blinking caret, the main window's browser or prompt, and
    // the browser's own window while it is shown; each is drawn again on it.
    bool wants_pulse() override;
    void pulse_fired() override;
    bool browser_window_shown() const;
    // The agent slot's mock step and the offline feed's next publication; the hub keeps no timer.
    std::optional<std::int64_t> unix_due(UnixTimer timer) override;
    std::optional<std::uint64_t> clocks_minute() override;
    // Only the live agent service keeps a deadline of its own (a socket command's time-out).
    std::optional<std::int64_t> job_due(ServiceJob job) override;
    void schedule_job(ServiceJob job) override;
    std::optional<std::uint64_t> caret_owner(CaretField field) override;
    void show_caret(CaretField field, bool visible) override;
    // The assistant window of that caret field, while it is shown.
    StudioHost* shown_studio();
    DeckPage* shown_deck_page();  // the page the deck shows, none while it slides or shows the dashboards
    AssistantWindow* shown_assistant(CaretField field);
    std::span<StickyRepaint> sticky_repaints() override { return {}; }
    std::size_t dashboard_window_count() override;
    std::optional<double> settle_end(std::size_t window, double clock_ms) override;
    void settle_due(std::size_t window) override;
    double process_clock_ms() override;
    OptionalInstant clock_at(double clock_ms) override;
    bool golden_pending() override { return golden_pending_; }
    std::optional<double> inspector_pulse_wait() override;
    // PumpPorts
    bool set_clocks(std::span<const ClockRow> rows) override;
    void promote_wire(std::uint64_t now_ms) override;
    void drain() override;
    // A different user signed in: the previous user's people and requests go.
    void follow_identity();
    // The live user directory's answers into the App's people and the hosts that show them.
    void deliver_people();
    // The live dashboard service saw a (re)connection or an access event since the last pump: the
    // access service is asked to refresh its world.
    void follow_access_changes();
    bool pump_slot(PumpedSlot slot, std::uint64_t now_ms) override;
    bool has_router() override;
    // The channels the live hub newly follows join the router's hub lane, so their events reach it.
    void grow_hub_lane() override;
    void share_channel() override {}
    bool deck_on_studio() override;
    void set_agent_studio_visible(bool visible) override { agent_on_studio_ = visible; }
    void on_agent_watch(std::string_view place) override;
    void drain_asks(AskDrain which) override;
    void drain_asset_editor_asks() override;
    void announce_catalogue() override { drains_.announce_catalogue(ask_ports_); }
    void answer_drop_schema() override { drains_.answer_drop(ask_ports_); }
    void pump_wire_outcomes() override;
    void pump_access() override { access_.run(access_ports_); }
    void pump_control() override;
    // DeliveryPorts
    bool has_session() override;
    std::vector<session::SessionEvent> take_inbound() override;
    LaneRoutes route(std::span<const session::SessionEvent> batch) override;
    std::optional<std::string> report_undeclared() override { return std::exchange(undeclared_, std::nullopt); }
    void warn(std::string_view text) override;
    bool lane_live(DeliveryLane lane) override;
    void ingest(DeliveryLane lane, const session::SessionEvent& event) override;
    void say(std::string_view line) override;
    bool set_connection_status(std::string_view text, std::string_view icon, ChipTone tone) override;
    void damage_root() override { redraw(RedrawTarget::kRoot, "damage"); }
    // WakePorts
    bool initialised() override;
    void run_pump() override { pump_wanted_ = true; }
    std::vector<std::uint64_t> dashboard_windows() override { return {root_window_}; }
    bool has_persist_host() override;
    void request_quit_flow() override;
    void root_redraw(std::string_view reason) override { redraw(RedrawTarget::kRoot, reason); }
    void exit_loop() override { exit_loop_(); }
    WindowKind window_kind(std::uint64_t window) override;
    void close_dashboard_window(std::uint64_t window) override;
    void close_browser() override {
        if (close_browser_) close_browser_();
    }
    void close_assistant(WindowKind which) override;
    void close_inspector() override;
    void close_editor() override;
    void close_teams() override;

    App& app_;
    const Clock& clock_;
    std::uint64_t root_window_;
    std::function<void()> exit_loop_;
    std::array<CaretHost, kCaretFieldCount> caret_hosts_;
    std::function<void()> close_browser_;
    std::function<bool()> preview_pending_;
    std::function<bool()> root_pulse_;
    FrameTicker ticker_;
    Pump pump_;
    SessionDrain session_;
    std::optional<std::string> identity_;  // the signed-in user's e-mail as the session last reported it
    bool identity_reported_ = false;       // the current connection has reported it (false between connections)
    LiveStateLog live_states_;
    AskDrains drains_;
    WireOutcomes wire_;
    AccessStep access_;
    AppAskPorts ask_ports_;
    AppWirePorts wire_ports_;
    AppAccessPorts access_ports_;
    AppRpcPorts rpc_ports_;

    std::optional<std::string> undeclared_;  // the last routed batch's warning, until reported
    bool pump_wanted_ = false;
    bool golden_pending_ = false;   // this tick's: a golden run still has steps to come
    bool agent_on_studio_ = false;  // the deck rests on the Studio: the mock agents step only then
};

}  // namespace velmar::velmar_client
