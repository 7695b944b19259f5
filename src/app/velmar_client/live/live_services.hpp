#pragma once
// The live arm's services: the one authenticated session, the REST pools of the data view, of
// each service slot, of the dashboard service and of the user directory, and the router. The
// slots take their pool and pump job when they go live; until then the App holds them here.
#include <array>
#include <atomic>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/velmar_client/init/environment.hpp"
#include "app/velmar_client/live/router.hpp"
#include "net/session/rest.hpp"
#include "net/session/session.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}
namespace velmar::velmar_agent {
class AgentService;
}

namespace velmar::velmar_client {

// A live slot's pump work, submitted to the "ctl" pool under the slot's component tag.
class PumpJob {
public:
    PumpJob(std::shared_ptr<ui_shell::WorkerPool> pool, std::string_view component, std::string_view label)
        : pool_(std::move(pool)), component_(component), label_(label) {}
    void spawn(std::move_only_function<void()> job) const;
    std::string_view component() const noexcept { return component_; }
    std::string_view label() const noexcept { return label_; }

private:
    // Weak: the services that keep a pump job are kept alive by their queued pumps, and must not
    // keep the pool (and so those pumps) running past the live services' REST pools.
    std::weak_ptr<ui_shell::WorkerPool> pool_;
    std::string_view component_;
    std::string_view label_;
};

// The slots that go live with a REST pool each, in swap order, with their worker counts; those
// with a pump job name its component and label.
struct LiveSlotPlan {
    std::string_view name;
    std::size_t rest_workers = 1;
    std::string_view component;  // empty: no pump job
    std::string_view job_label;
};
inline constexpr std::array<LiveSlotPlan, 6> kLiveSlots = {{
    {"hub", 1, "", ""},
    {"agent", 4, "velmar-agent", "agent.pump.job"},
    {"asset", 2, "velmar-explorer", "asset.pump.job"},
    {"team", 4, "velmar-access", "team.pump.job"},
    {"data", 4, "velmar-seam", "data.pump.job"},
    {"wire", 2, "", ""},
}};

struct LiveServices {
    std::optional<session::AuthSession> session;
    std::optional<session::RestPool> data_pool;
    std::array<std::optional<session::RestPool>, 6> slot_pools;  // in kLiveSlots order
    std::array<std::optional<PumpJob>, 6> pump_jobs;
    std::optional<session::RestPool> dashboard_pool;
    std::optional<session::RestPool> user_pool;
    Router router;
    LaneIndices lanes;
    // The agents' live service, shared by the Run section's backend and the agent lane.
    std::shared_ptr<velmar_agent::AgentService> agent;
    // Set by the agent service's wake: outcomes wait for the Run section's next sync.
    std::shared_ptr<std::atomic<bool>> agent_woke = std::make_shared<std::atomic<bool>>(false);
};

// What the swap needs from the App and its surroundings; tests point the endpoints at the
// loopback backend.
struct LiveSwapInput {
    std::string env_name;
    std::string session_endpoint;
    std::string rest_endpoint;
    std::optional<std::string> data_workers;  // DASH_DATA_WORKERS
    std::optional<std::string> prep_limit;    // DASH_DATA_PREP_LIMIT
    std::shared_ptr<ui_shell::WorkerPool> ctl_pool;
    std::function<void(std::uint32_t code)> wake;  // empty without a waker
    std::filesystem::path extra_ca_file;           // tests only
    std::chrono::milliseconds registration_wait = session::kRegistrationWait;
    // Starts the live user directory over the user pool the swap has just started (taking it).
    std::function<void(std::optional<session::RestPool>& pool)> start_users;
};

// What start-up stops with when live was asked for and cannot run: live never falls back to the mock.
inline constexpr std::string_view kLiveNotMockRefusal =
    "[app] refusing to start the MOCK when LIVE was asked for -- VELMAR_LIVE=0 runs the mock";

// Starts the session, the pools and the router in the swap's order, writing its lines through
// `say`. A refusal leaves nothing running; live never falls back to the mock.
std::expected<std::unique_ptr<LiveServices>, Refusal> go_live(const LiveSwapInput& input,
                                                              const std::function<void(const std::string&)>& say);
// The swap's last steps, once the slots run over their live services: the "[app] LIVE" line, then
// the user directory's pool and the directory over it (none when its REST configuration fails,
// with its line).
void finish_live_swap(LiveServices& live, const LiveSwapInput& input, const std::function<void(const std::string&)>& say);

}  // namespace velmar::velmar_client
