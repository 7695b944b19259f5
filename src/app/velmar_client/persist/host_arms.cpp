/*
 * Builds the persistence host for the arm in use and pairs it with the data arm that serves its
 * views. The live arm is tested first, then the replay, and the mock is what remains. In each case
 * the host is made before it takes over the service slot, and the data pointer handed back belongs
 * to that slot, so it must not be used after the host is gone.
 */
#include "app/velmar_client/persist/host_arms.hpp"

#include <fmt/format.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/init/environment.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "base/log_line.hpp"

namespace velmar::velmar_client {

namespace {

// Callers must use this before they move `services` into a host, or the line would miss the
// callback.
void say_line(const PersistServices& services, std::string_view line) {
    if (services.say) services.say(line);
    else log::line("velmar_client::persist", line);
}

PersistHostStart open_live(App& app, const OfflineSwitches& offline, PersistServices services,
                          std::unique_ptr<ServiceSlot> slot) {
    // A missing slot, an arm that is not live and a service of another type all end as a null
    // `dashboards`, so one check covers the three.
    auto* live = slot ? std::get_if<ServiceSlot::Live>(&slot->arm()) : nullptr;
    auto* dashboards = live ? dynamic_cast<DashboardLive*>(live->service.get()) : nullptr;
    if (!dashboards) {
        say_line(services, "[app] the live arm has no dashboard service -- the dashboards stay closed");
        return {};
    }
    PersistHostStart start;
    start.host = PersistHost::new_live(env_name_of(app), *dashboards, std::move(services));
    // An active capture opens every readable dashboard with a record of its own beside the
    // corpus; a passive one records what the user opens anyway.
    if (offline.capture && !offline.capture_passive) {
        const std::filesystem::path state = std::filesystem::path(*offline.capture) / "capture-state";
        start.host->set_capture_run(state, state / "unused-live-store.json");
    }
    // Read before the slot is moved into the host, which leaves `slot` empty. The move passes on
    // the pointer only, so the slot and the service the host refers to stay where they are.
    start.data = slot->data_arm();
    start.in_process = false;
    start.host->hold_service(std::move(slot));
    return start;
}

PersistHostStart open_replayed(const OfflineSwitches& offline, PersistServices services, ServiceSlotStart service) {
    std::unique_ptr<ServiceSlot>& slot = service.slot;
    std::shared_ptr<dashboard_persist::MockStore> store;
    // Both replay forms carry a store; sharing it lets the host's arm and the slot work on the
    // same one.
    if (auto* replay = std::get_if<ServiceSlot::Replay>(&slot->arm())) store = replay->store;
    else if (auto* over_http = std::get_if<ServiceSlot::ReplayOverHttp>(&slot->arm())) store = over_http->store;
    if (!store) {
        say_line(services, "[app] the replay arm has no replay store -- the dashboards stay closed");
        return {};
    }
    std::filesystem::path folder;
    std::optional<std::size_t> count;
    // The switch parses as a plain directory or as a pair whose host part is used as the folder:
    // host "runs" with count 3 gives folder "runs" and count 3. A plain directory leaves the count
    // unset.
    const ReplaySource source = parse_host_port(*offline.replay);
    if (const auto* plain = std::get_if<ReplayDirectory>(&source)) {
        folder = plain->path;
    } else {
        folder = std::get<HostPort>(source).host;
        count = static_cast<std::size_t>(std::get<HostPort>(source).count);
    }
    PersistHostStart start;
    start.host = PersistHost::open_replay(folder, count,
                                          std::make_unique<MockArm>(StoreArmKind::kReplay, std::move(store)),
                                          std::move(services));
    if (!start.host) return start;
    start.host->hold_service(std::move(slot));
    // `slot` is empty after the move, so the slot is reached through the host from here on.
    ServiceSlot& held = *start.host->service_slot();
    // The loopback server takes the data views of the slot the host now holds.
    if (service.http_replay) held.http_replay(std::move(*service.http_replay));
    start.data = held.data_arm();
    start.in_process = !std::holds_alternative<ServiceSlot::ReplayOverHttp>(held.arm());
    return start;
}

}  // namespace

PersistHostStart open_persist_host(App& app, const OfflineSwitches& offline, PersistServices services,
                                   ServiceSlotStart service) {
    if (live_of(app)) return open_live(app, offline, std::move(services), std::move(service.slot));
    // The slot is checked here because open_replayed dereferences it at once; a replay switch
    // without a slot falls through to the mock arm.
    if (offline.replay && service.slot) return open_replayed(offline, std::move(services), std::move(service));
    PersistHostStart start;
    start.host = PersistHost::open_mock(env_name_of(app), std::move(services));
    start.host->open_readable_on_first_run();
    // The mock arm's slot names who the client acts as and follows the demo switch.
    start.host->hold_service(std::move(service.slot));
    return start;
}

}  // namespace velmar::velmar_client
