#include "app/velmar_client/persist/host_arms.hpp"

#include <fmt/format.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/init/environment.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "base/log_line.hpp"

namespace velmar::velmar_client {

namespace {

void say_line(const PersistServices& services, std::string_view line) {
    if (services.say) services.say(line);
    else log::line("velmar_client::persist", line);
}

PersistHostStart new_live(App& app, const OfflineSwitches& offline, PersistServices services) {
    auto* live = service_of(app) ? std::get_if<ServiceSlot::Live>(&service_of(app)->arm()) : nullptr;
    auto* dashboards = live ? dynamic_cast<DashboardLive*>(live->service.get()) : nullptr;
    if (!dashboards) {
        say_line(services, "[app] the live arm has no dashboard service -- the dashboards stay closed");
        return {};
    }
    PersistHostStart start;
    // Nothing is asked until the sign-in names the user: the first tick that knows the user
    // restores the workspace. The live arm keeps no local store: its file is named, never written.
    const std::filesystem::path folder = local_store_folder(env_name_of(app));
    start.host = std::make_unique<PersistHost>(dashboards->store_arm(), folder, folder / "unused-live-store.json",
                                               std::move(services), false);
    // An active capture opens every readable dashboard with a record of its own beside the
    // corpus; a passive one records what the user opens anyway.
    if (offline.capture && !offline.capture_passive) {
        const std::filesystem::path state = std::filesystem::path(*offline.capture) / "capture-state";
        start.host->set_capture_run(state, state / "unused-live-store.json");
    }
    start.data = service_of(app)->data_arm();
    start.in_process = false;
    return start;
}

PersistHostStart open_replayed(App& app, const OfflineSwitches& offline, PersistServices services) {
    dashboard_persist::MockStore* store = nullptr;
    bool in_process = true;
    if (auto* replay = std::get_if<ServiceSlot::Replay>(&service_of(app)->arm())) {
        store = &replay->store;
    } else if (auto* over_http = std::get_if<ServiceSlot::ReplayOverHttp>(&service_of(app)->arm())) {
        store = &over_http->store;
        in_process = false;
    }
    if (!store) {
        say_line(services, "[app] the replay arm has no replay store -- the dashboards stay closed");
        return {};
    }
    std::filesystem::path folder;
    std::optional<std::size_t> count;
    const ReplaySource source = parse_host_port(*offline.replay);
    if (const auto* plain = std::get_if<ReplayDirectory>(&source)) {
        folder = plain->path;
    } else {
        folder = std::get<HostPort>(source).host;
        count = static_cast<std::size_t>(std::get<HostPort>(source).count);
    }
    PersistHostStart start;
    // The slot keeps its copy for who is signed in; the host's copy takes the saves.
    start.host = PersistHost::open_replay(folder, count, std::make_unique<MockArm>(StoreArmKind::kReplay, *store),
                                          std::move(services));
    start.data = service_of(app)->data_arm();
    start.in_process = in_process;
    return start;
}

}  // namespace

PersistHostStart open_persist_host(App& app, const OfflineSwitches& offline, PersistServices services) {
    if (live_of(app)) return new_live(app, offline, std::move(services));
    if (offline.replay && service_of(app)) return open_replayed(app, offline, std::move(services));
    PersistHostStart start;
    start.host = PersistHost::open_mock(env_name_of(app), std::move(services));
    start.host->open_readable_on_first_run();
    return start;
}

}  // namespace velmar::velmar_client
