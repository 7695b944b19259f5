/*
 * Builds the services of a live start in two stages. go_live checks the configuration, then starts
 * the session and the REST pools, registers the router's lanes and prepares the pump jobs, all
 * inside one LiveServices that the caller receives whole or not at all. finish_live_swap runs
 * afterwards on that object and adds the user directory's pool. The session and several pools
 * report activity through the caller's wake function, with a code that tells the sources apart.
 * Pump jobs then carry work onto the control-plane pool.
 */
#include "app/velmar_client/live/live_services.hpp"

#include <fmt/core.h>

#include "app/velmar_client/init/settings.hpp"
#include "base/log.hpp"
#include "net/session/text.hpp"
#include "net/session/trust_store.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::string_view kLiveServicesLog = "velmar_client";

std::uint32_t wake_code(ui_shell_gfx::UserWake wake) { return static_cast<std::uint32_t>(wake); }

// Works on a copy because the same base configuration serves several pools, and the dashboard pool
// uses it with its worker count unchanged.
session::RestConfig with_workers(const session::RestConfig& config, std::size_t workers) {
    session::RestConfig copy = config;
    copy.workers = workers;
    return copy;
}

}  // namespace

// The pool is held strongly just for the length of this call, so a pump job does not prolong its
// life.
void PumpJob::spawn(std::move_only_function<void()> job) const {
    // Once the client let the pool go (its teardown), a pump has nowhere to run and is dropped.
    const std::shared_ptr<ui_shell::WorkerPool> pool = pool_.lock();
    if (!pool) return;
    // Queued as a "pump" job under the component; each run is timed under the slot's job label.
    // Every body is a whole pump run, so a newer one replaces a run still queued: a burst of
    // wakes costs one run, and the one that runs sees everything the replaced one would have.
    pool->submit(ui_shell::PoolJob{.lane = std::string(component_),
                                    .label = "pump",
                                    .body =
                                        [job = std::move(job), span = label_](const ui_shell::WakeHook&) mutable {
                                            // The label is captured as a view and not through the
                                            // PumpJob, which may be gone when the body runs. Its
                                            // characters must still exist then, as the literals in
                                            // kLiveSlots do.
                                            const ui_shell::ScopedPerfSpan timed(span);
                                            job();
                                        },
                                    .on_failure = {}},
                  /*replace=*/true);
}

// Everything is built into a local unique_ptr, so a return with a refusal also destroys whatever
// had been started up to that point.
std::expected<std::unique_ptr<LiveServices>, Refusal> go_live(const LiveSwapInput& input,
                                                              const std::function<void(const std::string&)>& say) {
    auto auth = session::AuthConfig::from_env(input.session_endpoint, input.env_name);
    auto rest = session::RestConfig::create(input.rest_endpoint, input.env_name);
    // Both configurations are tried before refusing, so a start with two bad ones logs both
    // reasons. The refusal itself carries the fixed text.
    if (!auth || !rest) {
        if (!auth) log::error(kLiveServicesLog, "[app] LIVE but the auth config failed: {}", auth.error());
        if (!rest) log::error(kLiveServicesLog, "[app] LIVE but the REST config failed: {}", rest.error());
        return std::unexpected(Refusal{std::string(kLiveNotMockRefusal)});
    }
    // Must be set before the session takes auth and the pools copy rest; a later change would not
    // reach them.
    auth->extra_ca_file = input.extra_ca_file;
    rest->extra_ca_file = input.extra_ca_file;
    say(fmt::format("[app] TLS trust, the socket's and REST's alike: {}",
                    session::platform_trust(input.extra_ca_file).describe()));

    auto live = std::make_unique<LiveServices>();
    // The auth configuration is moved from here and must not be read again.
    live->session.emplace(session::AuthSession::spawn(std::move(*auth), input.registration_wait));

    const std::size_t workers = data_workers_from(input.data_workers);
    say(fmt::format("[rest] data pool: {} worker(s) (DASH_DATA_WORKERS)", workers));
    if (input.prep_limit && !session::is_valid_utf8(*input.prep_limit))
        return std::unexpected(Refusal{fmt::format("invalid DASH_DATA_PREP_LIMIT: {}", *input.prep_limit)});
    // The view points into input, which outlives this call.
    const auto limit = read_prep_limit(input.prep_limit ? std::optional<std::string_view>(*input.prep_limit) : std::nullopt);
    if (!limit) return std::unexpected(Refusal{limit.error()});
    // Two layers: an error was refused above, and a good result without a number means no limit,
    // which selects the ungated pool.
    if (limit->limit) {
        say(fmt::format("[rest] data response admission: {} (DASH_DATA_PREP_LIMIT; default 4)", *limit->limit));
        live->data_pool.emplace(session::RestPool::start(with_workers(*rest, workers), *limit->limit));
    } else {
        say("[rest] data response admission: unlimited (DASH_DATA_PREP_LIMIT=-1)");
        live->data_pool.emplace(session::RestPool::start_ungated(with_workers(*rest, workers)));
    }

    // Pools are stored under the same index as their plan, so slot_pools and kLiveSlots must keep
    // equal length and order.
    for (std::size_t slot = 0; slot < kLiveSlots.size(); ++slot)
        live->slot_pools[slot].emplace(session::RestPool::start_ungated(with_workers(*rest, kLiveSlots[slot].rest_workers)));
    // Slot 0 is the hub, the one slot pool that gets a notify here. The callback copies the wake
    // function, because input may be gone when it fires.
    if (input.wake)
        live->slot_pools[0]->set_notify([wake = input.wake] { wake(wake_code(ui_shell_gfx::UserWake::kRest)); });

    live->dashboard_pool.emplace(session::RestPool::start_ungated(*rest));
    if (input.wake) {
        live->session->set_notify([wake = input.wake] { wake(wake_code(ui_shell_gfx::UserWake::kSocket)); });
        // The live dashboard service's replies land on these pools; its pump runs when they wake the loop.
        for (std::optional<session::RestPool>* pool : {&live->dashboard_pool, &live->data_pool})
            (*pool)->set_notify([wake = input.wake] { wake(wake_code(ui_shell_gfx::UserWake::kRest)); });
    }

    // The lanes in this order; the indices the App keeps follow from it.
    Router& router = live->router;
    LaneIndices& lanes = live->lanes;
    std::string line;
    // register_lane overwrites the shared line, so it has to be said before the next registration.
    const auto lane = [&](std::string_view name, std::vector<std::string> keys) {
        const std::size_t index = router.register_lane(name, std::move(keys), line);
        say(line);
        return index;
    };
    // Indices follow the calls: dashboard 0, hub 1, up to rpc 7. A channel may belong to several
    // lanes; "admin" reaches dashboard, hub, asset and team.
    lanes.dashboard = lane("dashboard", {"asset", "admin"});
    lanes.hub = lane("hub", {"agent", "sessionEvents", "channel", "admin", "schedulerEvents"});
    lanes.agent = lane("agent", {"agent"});
    lanes.asset = lane("asset", {"asset", "admin"});
    lanes.team = lane("team", {"admin"});
    lanes.data = lane("data", {});
    lanes.wire = lane("wire", {"schedulerEvents"});
    // With no keys this lane takes no notification that names a channel, but it still gets the
    // frames the router sends to all lanes.
    lanes.rpc = lane("rpc", {});
    router.add_key(lanes.data, "data/");
    router.add_event_type(lanes.data, "DataChanged");

    // Tested before the pump jobs are made, because they hold the pool weakly and would silently
    // drop their work without one.
    if (!input.ctl_pool)
        return std::unexpected(Refusal{
            "[app] LIVE but the app has no control-plane pool -- the fed shells' pumps ride it; refusing to start"});
    // The hub and wire slots have no component, so their entries stay empty and jobs exist for
    // slots 1 to 4.
    for (std::size_t slot = 0; slot < kLiveSlots.size(); ++slot)
        if (!kLiveSlots[slot].component.empty())
            live->pump_jobs[slot].emplace(input.ctl_pool, kLiveSlots[slot].component, kLiveSlots[slot].job_label);

    return live;
}

// Expects the object go_live returned. A failure here is not a refusal: the client carries on
// without a user directory.
void finish_live_swap(LiveServices& live, const LiveSwapInput& input, const std::function<void(const std::string&)>& say) {
    say(fmt::format("[app] LIVE: production service, env {} -- signing in… (the one-session spine drains here)",
                    input.env_name));
    // Built afresh, since go_live's configuration was local to it; the extra CA file therefore has
    // to be set again.
    auto users = session::RestConfig::create(input.rest_endpoint, input.env_name);
    if (!users) {
        say(fmt::format("[app] the user service's REST config failed ({}); avatars keep their initials", users.error()));
        return;
    }
    users->extra_ca_file = input.extra_ca_file;
    live.user_pool.emplace(session::RestPool::start_ungated(*users));
    // The notify is set before start_users runs, because that call may take the pool out of
    // live.user_pool.
    if (input.wake) live.user_pool->set_notify([wake = input.wake] { wake(wake_code(ui_shell_gfx::UserWake::kUsers)); });
    if (input.start_users) input.start_users(live.user_pool);
}

}  // namespace velmar::velmar_client
