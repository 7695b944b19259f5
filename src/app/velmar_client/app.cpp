#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/app/app_parts.hpp"

#include <algorithm>
#include <limits>

#include <fmt/core.h>

#include "app/velmar_client/control/control_pump.hpp"
#include "app/velmar_client/live/live_services.hpp"
#include "hub/hub_slot/shell.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/slots/agent_section.hpp"
#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "base/clock.hpp"
#include "app/velmar_client/slots/avatar_cache.hpp"
#include "app/velmar_client/slots/demo_seed.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/slots/live_users.hpp"
#include "app/velmar_client/slots/rpc_slot.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "base/panic.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "shell/ui_shell_gfx/perf_hud.hpp"

namespace velmar::velmar_client {

namespace {

// Physical pixels of a logical size: clamped to the unsigned range, then truncated.
std::uint32_t scaled(float logical, float scale) {
    // Worked in double so that large sizes keep their precision. A size of 333 at scale 1.5 is
    // 499.5 and becomes 499.
    const double pixels = static_cast<double>(logical) * scale;
    if (!(pixels > 0.0)) return 0;  // NaN too
    // The cap has to come before the cast, because converting a double beyond the target's range
    // is undefined behaviour. It also catches infinity.
    return static_cast<std::uint32_t>(std::min(pixels, double{std::numeric_limits<std::uint32_t>::max()}));
}

}  // namespace

// The kind is used directly as the index, so the rows must stay in the enum's order and a new kind
// needs its row at the matching place. The table is static, so the returned reference stays valid.
const SatelliteSpec& satellite_spec(SatelliteKind kind) {
    static constexpr std::array<SatelliteSpec, kSatelliteCount> kSpecs = {{
        {SatelliteKind::kBrowser, "Dashboards", "browser", 900, 560, 560, 340, 120, 90},
        {SatelliteKind::kAssistant, "Platform AI", "assistant", 1000, 800, 560, 400, 160, 120},
        {SatelliteKind::kAgentCreator, "Agent Creator", "agent creator", 1000, 800, 560, 400, 200, 160},
        {SatelliteKind::kInspector, "Event", "inspector", 560, 460, 360, 240, 200, 160},
        {SatelliteKind::kEditor, "Edit", "editor", 900, 640, 320, 240, 240, 200},
        {SatelliteKind::kTeams, "Teams & people", "teams", 900, 620, 560, 380, 240, 140},
    }};
    return kSpecs[static_cast<std::size_t>(kind)];
}

// Members are initialized in the order the class declares them, not the order written here. The
// agent, data and wire slots copy worker_pool_in before the worker_pool member moves from it;
// declaring that member above them would hand them an empty pointer.
App::App(platform::Waker waker_in, std::shared_ptr<ui_shell::WorkerPool> worker_pool_in,
         std::shared_ptr<ui_shell::WorkerPool> ctl_pool_in)
    : rpc(std::make_unique<RpcSlot>()),
      agent(mock_agent_slot(worker_pool_in)),
      asset(std::make_unique<AssetSlot>(demo_seed_directory())),
      team(std::make_unique<TeamSlot>(TeamSlot::mock())),
      data(data_slot_over_mock(system_clock_source(), worker_pool_in)),
      wire(mock_wire_slot(worker_pool_in)),
      users(std::make_unique<DemoUsers>(seed_demo_users())),
      avatars(std::make_unique<AvatarCache>()),
      share_people(std::make_shared<SlotCell<SharePeople>>(SharePeople{offline_access_directory()})),
      waker(std::move(waker_in)),
      worker_pool(std::move(worker_pool_in)),
      ctl_pool(std::move(ctl_pool_in)),
      control(std::make_unique<ControlStation>()) {
    // Offline the Share rooms name the access world's people; those the App holds a photo of show it.
    access_pane::take_photo_states(share_people->write("offline people")->directory, users->directory);
}

// Defined here because destroying the unique_ptr members needs the complete slot types, which
// app.hpp only forward-declares.
App::~App() = default;

RootDriver& App::root_driver_for(std::string_view operation) {
    if (!root_driver) [[unlikely]]
        panic(fmt::format("{} after init", operation));
    return *root_driver;
}

std::optional<std::size_t> App::new_dashboard(std::size_t window, bool select) {
    // Checked before the counter moves, so a call on a window without a viewer uses up no
    // dashboard number.
    if (window >= windows.size() || !windows[window].viewer) return std::nullopt;
    ViewerPort& viewer = *windows[window].viewer;
    const std::optional<std::size_t> index = viewer.add_new_dashboard(fmt::format("Dashboard {}", ++new_dashboards));
    if (!index) return std::nullopt;
    if (select) viewer.transfer_or_select(*index);
    // Queued whether or not the new dashboard is selected; take_redraw_requests collects it.
    windows[window].redraw.emplace_back("input");
    return index;
}

std::uint64_t App::create_window(const SatelliteSpec& spec, float scale) {
    const std::uint64_t number = ++next_satellite_request;
    SatelliteRequest request;
    request.number = number;
    request.spec = spec;
    request.kind = request_kind_of(spec.kind);
    request.assistant_slot = spec.kind == SatelliteKind::kAgentCreator ? 1 : 0;
    pending_satellites.push_back(std::move(request));
    // A tool window's slot stands from its ask, so a verb that shows it before the shell made it
    // is kept and takes effect when it arrives. The browser has none: it stays in the scene.
    if (auto& slot = satellites[static_cast<std::size_t>(spec.kind)]; !slot && spec.kind != SatelliteKind::kBrowser)
        slot.emplace();
    // Both the size and the minimum size become physical pixels, while the offsets go in as the
    // table has them. The Dashboards row at scale 1.5 asks for 1350 by 840, at least 840 by 510,
    // offset 120 and 90.
    WindowRequest create{number, std::string(spec.title), scaled(spec.width, scale), scaled(spec.height, scale),
                         scaled(spec.min_width, scale), scaled(spec.min_height, scale), spec.dx, spec.dy};
    // Asked for as every later window is: the golden run's wait, the root window's scale and period.
    create.wait_mode = root_driver && root_driver->golden ? 2 : 0;
    create.scale = scale;
    // Without a first window the request keeps its default period.
    if (!windows.empty() && windows.front().window) create.frame_period = windows.front().window->frame_period();
    window_requests.push_back(std::move(create));
    return number;
}

// Deleting needs the complete App, which is known here, so the holder's owner does not have to see
// the class.
void AppDeleter::operator()(App* app) const { std::default_delete<App>{}(app); }

AppHolder make_app(platform::Waker waker, std::shared_ptr<ui_shell::WorkerPool> worker_pool,
                   std::shared_ptr<ui_shell::WorkerPool> ctl_pool) {
    // make_unique owns the App until construction has finished; release then passes that ownership
    // to the holder, which destroys it through AppDeleter.
    return AppHolder(std::make_unique<App>(std::move(waker), std::move(worker_pool), std::move(ctl_pool)).release());
}

}  // namespace velmar::velmar_client
