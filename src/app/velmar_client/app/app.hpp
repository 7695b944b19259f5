#pragma once
// The App: the one record that holds the client on the frame thread. The shell builds it over
// the mock arms before its event loop starts; `init` (init/init.hpp) completes it on the first
// resume. Neighbours that are not built yet are absent here and their steps say so once.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/app/pane_asks.hpp"
#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/app/session_status.hpp"
#include "app/velmar_client/app/slot_kinds.hpp"
#include "app/velmar_client/init/environment.hpp"
#include "app/velmar_client/app/feed_catalogue.hpp"
#include "app/velmar_client/app/mark_log.hpp"
#include "app/velmar_client/app/window_state.hpp"
#include "app/velmar_client/app/window_handle.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/app/satellite_kinds.hpp"
#include "app/velmar_client/app/window_request.hpp"
#include "platform/event_loop.hpp"
#include "platform/window.hpp"

namespace velmar::hub_slot {
class HubSlot;
}
namespace velmar::ui_shell {
class WorkerPool;
}
namespace velmar::ui_shell_gfx {
class PerfHud;
class RenderHandle;
}  // namespace velmar::ui_shell_gfx

namespace velmar::velmar_client {

class AgentSlot;
class AssetSlot;
class TeamSlot;
class DataSlot;
class WireSlot;
class StudioOut;
class StudioLinks;
class DashboardWindowFactory;
class AvatarCache;
template <class T>
class SlotCell;
struct SharePeople;
class RpcSlot;
struct LiveServices;
struct ControlStation;
struct DemoUsers;
class LiveUsers;

class App {
public:
    // Every slot on its mock arm, no session, router, persistence host or root driver.
    App(platform::Waker waker, std::shared_ptr<ui_shell::WorkerPool> worker_pool,
        std::shared_ptr<ui_shell::WorkerPool> ctl_pool);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The root driver for an operation that runs only after init; its absence is a broken
    // invariant named "<operation> after init".
    RootDriver& root_driver_for(std::string_view operation);

    // Size, font and motion everywhere at once; a call that changes nothing touches nothing.
    void apply_look(std::uint64_t ui_size, std::uint64_t font, bool reduced_motion, std::string_view reason);
    void set_theme(std::uint64_t index, std::string_view reason);

    // "Dashboard <n>" with one pane on window `window`'s viewer, n counting the dashboards made so
    // from 1 across every window; selected (flipped to when docked flat) when `select`. Its index
    // in that window; none without a viewer there.
    std::optional<std::size_t> new_dashboard(std::size_t window, bool select);

    // Numbers the request (the first is 1), records it and queues the window's creation.
    std::uint64_t create_window(const SatelliteSpec& spec, float scale);

    // Services and routing.
    std::string env_name;
    bool live = false;
    std::array<FeedArm, kSlotCount> slot_arms{};
    std::unique_ptr<LiveServices> live_services;  // the session, REST pools and router, once live
    std::unique_ptr<RpcSlot> rpc;  // the backend's dashboard-view requests; answers on the session once live
    std::unique_ptr<AgentSlot> agent;  // the Run section's agents, on the agent mock until the live swap
    std::unique_ptr<AssetSlot> asset;  // the Define section's assets, on the mock store until the live swap
    std::unique_ptr<TeamSlot> team;    // roles, teams and grants behind the Share rooms, on the access mock
    std::unique_ptr<DataSlot> data;    // the SQL workspace over the mock database
    std::unique_ptr<WireSlot> wire;    // signals and subscriptions over the offline feed
    // The one hub shell every hosting of the hub pane reads; the offline hub until the live swap.
    std::unique_ptr<hub_slot::HubSlot> hub;
    std::unique_ptr<DemoUsers> users;  // the offline people and their pictures
    std::unique_ptr<LiveUsers> live_users;  // the backend's directory behind them, from the live swap
    std::unique_ptr<AvatarCache> avatars;
    // The people the card hosts' Share rooms name; each host holds the handle beside the team slot's.
    std::shared_ptr<SlotCell<SharePeople>> share_people;

    // Pools and waking.
    platform::Waker waker;
    std::shared_ptr<ui_shell::WorkerPool> worker_pool;
    std::shared_ptr<ui_shell::WorkerPool> ctl_pool;

    // Windows and panes.
    std::vector<DashboardWindow> windows;
    std::optional<RootDriver> root_driver;
    std::array<std::optional<SatelliteSlot>, kSatelliteCount> satellites;
    std::vector<WindowRequest> window_requests;
    std::vector<WindowRequest> frame_window_requests;  // queued while a frame is built
    std::vector<SatelliteRequest> pending_satellites;
    std::uint64_t next_satellite_request = 0;
    // The hosts of the tool windows, by satellite slot (the browser is the root viewer's).
    std::array<std::unique_ptr<ToolPanePort>, kSatelliteCount> tool_panes;
    std::shared_ptr<ToolWindows> tool_window_ids = std::make_shared<ToolWindows>();
    std::unique_ptr<DashboardWindowFactory> window_factory;  // builds dashboard windows around content
    std::optional<PanelCarry> carry;  // a pane on its way between dashboard windows
    std::optional<PersistRequest> pending_persist_request;
    bool browser_pending_memo = false;  // the root browser held a pending preview row at the last drain
    // A question stands in the main window's prompt, as the last tick saw it; and whether a tool
    // window's sync already gave the main window the focus back for it (once a question).
    bool main_prompt_open = false;
    bool focus_handed_back = false;
    std::uint64_t new_dashboards = 0;   // the dashboards new_dashboard has made
    // The client's bracketed diagnostic lines; standard error when empty.
    std::function<void(std::string_view)> say;

    // The session's status as the drain last heard it, and what the root window's chip showed of it.
    SessionStatus session_status = StatusMock{};
    std::optional<SessionStatus> shown_status;

    // What the panes and sections ask of the App; the pump's ask drains carry it out.
    AskQueue asks;
    // The Studio's outbox (requests its sections leave for the pump) and its navigation queue (what the
    // rest of the client asks the Studio to show); both set when init builds the Studio.
    std::shared_ptr<StudioOut> studio_outbox;
    std::shared_ptr<StudioLinks> studio_nav;
    // Heard by every switch of the root deck to a section other than the Studio, before the deck
    // moves: the wire step forgets a card that waits on the Studio's New Subscription form.
    std::function<void()> forget_promotion;

    std::unique_ptr<PersistHostPort> persist_host;
    // The persistence host's turn in each drain, set by the client once the root viewer exists.
    std::function<void()> persist_drain;
    // The mock people directory (behind the persistence host) has work on its way; set with it.
    std::function<bool()> users_pending;
    std::unique_ptr<ControlStation> control;  // driven by the pump while the persistence host exists

    // Look, HUD and timing.
    std::shared_ptr<LookCell> look = std::make_shared<LookCell>();
    // The theme the main viewer shows, written by it; the panes' palettes read it.
    std::shared_ptr<std::uint64_t> theme_cell = std::make_shared<std::uint64_t>(0);
    // The wire slot's feeds by channel and topic, for the data-view tabs' feed lines; the wire
    // step refreshes it when the feeds listing or the hub moves.
    std::shared_ptr<FeedCatalogue> feed_catalogue = std::make_shared<FeedCatalogue>();
    std::shared_ptr<ui_shell_gfx::PerfHud> hud;
    std::chrono::nanoseconds frame_period{0};
    MarkLog marks;  // the labels written on windows, while enabled

    // Held for the neighbours that take them when they land.
    ViewerSwitches viewer_switches;
    DriverSwitches driver_switches;
    MockRows mock_rows;
    std::string demo_today;
};

}  // namespace velmar::velmar_client
