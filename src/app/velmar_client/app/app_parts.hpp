#pragma once
// The App's fields one at a time, for the files that use a few of them: such a file includes this
// header and the headers of the pieces it touches (a slot's, `dashboard_window.hpp`, ...), not the
// whole record, so a change of the record rebuilds app_parts.cpp rather than every user. Each
// accessor answers the field itself (`windows_of(app)` is `app.windows`); app.hpp says what each
// field holds.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/velmar_client/app/satellite_kinds.hpp"
#include "app/velmar_client/app/slot_kinds.hpp"

namespace velmar::hub_slot {
class HubSlot;
}
namespace velmar::platform {
class Waker;
}
namespace velmar::ui_shell {
class WorkerPool;
}
namespace velmar::ui_shell_gfx {
class PerfHud;
}

namespace velmar::velmar_client {

class App;
class AgentSlot;
class AssetSlot;
class AvatarCache;
class LiveUsers;
class DashboardWindowFactory;
class ToolWindows;
class DataSlot;
class FeedCatalogue;
class MarkLog;
class PersistHostPort;
class RpcSlot;
class ServiceSlot;
template <class T>
class SlotCell;
struct SharePeople;
class StudioLinks;
class StudioOut;
class TeamSlot;
class ToolPanePort;
class WireSlot;
struct ControlStation;
struct DashboardWindow;
struct DemoUsers;
struct DriverSwitches;
struct LiveServices;
struct LookCell;
struct MockRows;
struct PanelCarry;
struct PersistRequest;
struct RootDriver;
struct SatelliteRequest;
struct SatelliteSlot;
struct ViewerSwitches;
struct WindowRequest;

// Services and routing.
std::string& env_name_of(App& app);
const std::string& env_name_of(const App& app);
bool& live_of(App& app);
bool live_of(const App& app);
std::array<FeedArm, kSlotCount>& slot_arms_of(App& app);
const std::array<FeedArm, kSlotCount>& slot_arms_of(const App& app);
std::unique_ptr<LiveServices>& live_services_of(App& app);
const std::unique_ptr<LiveServices>& live_services_of(const App& app);
std::unique_ptr<LiveUsers>& live_users_of(App& app);
const std::unique_ptr<LiveUsers>& live_users_of(const App& app);
std::unique_ptr<RpcSlot>& rpc_of(App& app);
const std::unique_ptr<RpcSlot>& rpc_of(const App& app);
std::unique_ptr<AgentSlot>& agent_of(App& app);
const std::unique_ptr<AgentSlot>& agent_of(const App& app);
std::unique_ptr<AssetSlot>& asset_of(App& app);
const std::unique_ptr<AssetSlot>& asset_of(const App& app);
std::unique_ptr<TeamSlot>& team_of(App& app);
const std::unique_ptr<TeamSlot>& team_of(const App& app);
std::unique_ptr<DataSlot>& data_of(App& app);
const std::unique_ptr<DataSlot>& data_of(const App& app);
std::unique_ptr<WireSlot>& wire_of(App& app);
const std::unique_ptr<WireSlot>& wire_of(const App& app);
std::unique_ptr<hub_slot::HubSlot>& hub_of(App& app);
const std::unique_ptr<hub_slot::HubSlot>& hub_of(const App& app);
// The persistence host's dashboard service slot; none without a host.
ServiceSlot* service_of(const App& app);
std::unique_ptr<DemoUsers>& users_of(App& app);
const std::unique_ptr<DemoUsers>& users_of(const App& app);
std::unique_ptr<AvatarCache>& avatars_of(App& app);
const std::unique_ptr<AvatarCache>& avatars_of(const App& app);
std::shared_ptr<SlotCell<SharePeople>>& share_people_of(App& app);
const std::shared_ptr<SlotCell<SharePeople>>& share_people_of(const App& app);

// Pools and waking.
platform::Waker& waker_of(App& app);
const platform::Waker& waker_of(const App& app);
std::shared_ptr<ui_shell::WorkerPool>& worker_pool_of(App& app);
const std::shared_ptr<ui_shell::WorkerPool>& worker_pool_of(const App& app);
std::shared_ptr<ui_shell::WorkerPool>& ctl_pool_of(App& app);
const std::shared_ptr<ui_shell::WorkerPool>& ctl_pool_of(const App& app);

// Windows and panes.
std::vector<DashboardWindow>& windows_of(App& app);
const std::vector<DashboardWindow>& windows_of(const App& app);
std::optional<RootDriver>& root_driver_of(App& app);
const std::optional<RootDriver>& root_driver_of(const App& app);
// App::root_driver_for: the root driver, or the broken invariant "<operation> after init".
RootDriver& root_driver_for(App& app, std::string_view operation);
std::array<std::optional<SatelliteSlot>, kSatelliteCount>& satellites_of(App& app);
const std::array<std::optional<SatelliteSlot>, kSatelliteCount>& satellites_of(const App& app);
// The tool windows present, in the order browser, assistant, agent creator, inspector, teams: the
// ones that show people. The asset editor shows none and is not among them.
std::vector<SatelliteSlot*> open_satellite_refs(App& app);
// App::take_redraw_requests: drains every dashboard window's redraw reasons, in window order, then every
// shown tool window's; a hidden tool window's reasons are dropped, and a window the shell has not
// made yet (id 0) keeps its reasons for when it exists.
std::vector<std::pair<std::uint64_t, std::string>> take_redraw_requests(App& app);
std::vector<WindowRequest>& window_requests_of(App& app);
const std::vector<WindowRequest>& window_requests_of(const App& app);
std::vector<WindowRequest>& frame_window_requests_of(App& app);
const std::vector<WindowRequest>& frame_window_requests_of(const App& app);
std::vector<SatelliteRequest>& pending_satellites_of(App& app);
const std::vector<SatelliteRequest>& pending_satellites_of(const App& app);
std::uint64_t& next_satellite_request_of(App& app);
const std::uint64_t& next_satellite_request_of(const App& app);
std::array<std::unique_ptr<ToolPanePort>, kSatelliteCount>& tool_panes_of(App& app);
const std::array<std::unique_ptr<ToolPanePort>, kSatelliteCount>& tool_panes_of(const App& app);
std::shared_ptr<ToolWindows>& tool_window_ids_of(App& app);
const std::shared_ptr<ToolWindows>& tool_window_ids_of(const App& app);
std::unique_ptr<DashboardWindowFactory>& window_factory_of(App& app);
const std::unique_ptr<DashboardWindowFactory>& window_factory_of(const App& app);
std::optional<PanelCarry>& carry_of(App& app);
const std::optional<PanelCarry>& carry_of(const App& app);
std::optional<PersistRequest>& pending_persist_request_of(App& app);
const std::optional<PersistRequest>& pending_persist_request_of(const App& app);
bool& browser_pending_memo_of(App& app);
bool& main_prompt_open_of(App& app);
bool& focus_handed_back_of(App& app);
std::function<void(std::string_view)>& say_of(App& app);
const std::function<void(std::string_view)>& say_of(const App& app);

// The Studio's queues and the root deck's hook.
std::shared_ptr<StudioOut>& studio_outbox_of(App& app);
const std::shared_ptr<StudioOut>& studio_outbox_of(const App& app);
std::shared_ptr<StudioLinks>& studio_nav_of(App& app);
const std::shared_ptr<StudioLinks>& studio_nav_of(const App& app);
std::function<void()>& forget_promotion_of(App& app);
const std::function<void()>& forget_promotion_of(const App& app);

// Persistence and control.
std::unique_ptr<PersistHostPort>& persist_host_of(App& app);
const std::unique_ptr<PersistHostPort>& persist_host_of(const App& app);
std::function<void()>& persist_drain_of(App& app);
const std::function<void()>& persist_drain_of(const App& app);
std::unique_ptr<ControlStation>& control_of(App& app);
const std::unique_ptr<ControlStation>& control_of(const App& app);

// Look, HUD and timing.
std::shared_ptr<LookCell>& look_of(App& app);
const std::shared_ptr<LookCell>& look_of(const App& app);
// The cell the main viewer writes its theme index into.
const std::shared_ptr<std::uint64_t>& theme_cell_of(const App& app);
std::shared_ptr<FeedCatalogue>& feed_catalogue_of(App& app);
const std::shared_ptr<FeedCatalogue>& feed_catalogue_of(const App& app);
std::shared_ptr<ui_shell_gfx::PerfHud>& hud_of(App& app);
const std::shared_ptr<ui_shell_gfx::PerfHud>& hud_of(const App& app);
std::chrono::nanoseconds& frame_period_of(App& app);
const std::chrono::nanoseconds& frame_period_of(const App& app);
MarkLog& marks_of(App& app);
const MarkLog& marks_of(const App& app);

// Held for the neighbours that take them.
ViewerSwitches& viewer_switches_of(App& app);
const ViewerSwitches& viewer_switches_of(const App& app);
DriverSwitches& driver_switches_of(App& app);
const DriverSwitches& driver_switches_of(const App& app);
MockRows& mock_rows_of(App& app);
const MockRows& mock_rows_of(const App& app);
std::string& demo_today_of(App& app);
const std::string& demo_today_of(const App& app);

// App::create_window.
std::uint64_t create_window(App& app, const SatelliteSpec& spec, float scale);
// App::new_dashboard.
std::optional<std::size_t> new_dashboard(App& app, std::size_t window, bool select);
// Whether the mock people directory still has questions or answers on their way; false on the
// live directory.
std::function<bool()>& users_pending_of(App& app);

// An App built and ended where the record is not seen (the client's application holds its App
// through these): every slot on its mock arm, as App's constructor.
struct AppDeleter {
    void operator()(App* app) const;
};
using AppHolder = std::unique_ptr<App, AppDeleter>;
AppHolder make_app(platform::Waker waker, std::shared_ptr<ui_shell::WorkerPool> worker_pool,
                   std::shared_ptr<ui_shell::WorkerPool> ctl_pool);

}  // namespace velmar::velmar_client
