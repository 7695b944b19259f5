#pragma once
// The dashboard service slot: the one backend of the user's dashboards and their data views, on
// the mock store with the mock data service, on a captured replay directory, on that replay with
// its data views served over loopback HTTP, or on the live dashboard service. The persistence host
// builds the mock or replay arm at start-up; the slot answers who is signed in, switches users on
// the mock arm and saves its store.
//
//   auto replay = load_replay_dir(directory, count, say);
//   if (!replay) refuse(replay.error().text);
//   ServiceSlot slot = ServiceSlot::replay(std::move(*replay));
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/velmar_client/slots/small_helpers.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "dataview/velmar_dataview/replay/http_replay_arm.hpp"
#include "dataview/velmar_dataview/replay/replay_arm.hpp"
#include "dataview/velmar_dataview/replay/replay_corpus.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_dataview {
class MockService;
class DataServiceArm;
}
namespace velmar::velmar_dashboard {
class DashboardService;
}

namespace velmar::velmar_client {

struct ReplayError {
    enum class Kind : std::uint8_t { kNotFound, kIo, kInvalidData, kInvalidInput };
    Kind kind = Kind::kIo;
    std::string text;
};

// What a replay directory holds besides the store: each captured data view by its specification
// file's exact text, and each discovery answer by "<kind>\x1f<key text>".
using ReplayCorpus = velmar_dataview::ReplayCorpus;

struct ReplayLoad {
    ReplayCorpus corpus;
    dashboard_persist::MockStore store;
    std::size_t dashboards = 0;
    std::unique_ptr<velmar_dataview::ReplayArm> data;  // answers from `corpus`, its decode thread running
};

// Reads a captured replay directory; with `target`, the stored dashboards are copied until there
// are that many. Incomplete or malformed captures inside "data" are skipped with a line.
std::expected<ReplayLoad, ReplayError> load_replay_dir(const std::filesystem::path& directory,
                                                        std::optional<std::size_t> target, const SayFn& say);

// The data service of a replay served over loopback HTTP: its arm, sending through its own pool.
struct HttpReplay {
    std::string address;
    std::shared_ptr<velmar_dataview::HttpReplayArm> arm;
};
// `limit`: the preparation limit, none for unlimited. `wake` runs when a reply lands on the pool.
std::expected<HttpReplay, ReplayError> start_http_replay(std::string_view address, std::size_t workers,
                                                         std::optional<std::size_t> limit, const SayFn& say,
                                                         std::function<void()> wake = {});

// The live dashboard service as the slot asks it who is signed in; it lands with the live arm.
class LiveDashboardService {
public:
    virtual ~LiveDashboardService() = default;
    // (user id, display name), none until the service has fetched the principal.
    virtual std::optional<std::pair<std::string, std::string>> me() const = 0;
    // The data views' arm that goes with the live dashboards; none where the service has none.
    virtual velmar_dataview::DataServiceArm* data_arm() { return nullptr; }
};

// The live dashboard service as the slot holds it.
class DashboardLive final : public LiveDashboardService {
public:
    explicit DashboardLive(std::shared_ptr<velmar_dashboard::DashboardService> service) : service_(std::move(service)) {}
    std::optional<std::pair<std::string, std::string>> me() const override;
    velmar_dataview::DataServiceArm* data_arm() override;
    velmar_dashboard::DashboardService& service() { return *service_; }
    // The persistence host's store arm over the same service.
    std::unique_ptr<class StoreArm> store_arm() const;

private:
    std::shared_ptr<velmar_dashboard::DashboardService> service_;
};


class ServiceSlot {
public:
    struct Mock {
        dashboard_persist::MockStore store;
        std::unique_ptr<velmar_dataview::MockService> data;
    };
    // The replay store is shared with the persistence host's store arm, which takes the saves.
    struct Replay {
        std::shared_ptr<dashboard_persist::MockStore> store;
        ReplayCorpus corpus;
        std::unique_ptr<velmar_dataview::ReplayArm> data;  // answers from `corpus`
    };
    struct ReplayOverHttp {
        std::shared_ptr<dashboard_persist::MockStore> store;
        HttpReplay data;
    };
    struct Live {
        std::shared_ptr<LiveDashboardService> service;
    };
    using Arm = std::variant<Mock, Replay, ReplayOverHttp, Live>;

    // The mock data service answers after 20 pump steps, with `rows` copies of its rows.
    static ServiceSlot new_mock(dashboard_persist::MockStore store, std::string demo_today, std::uint64_t rows = 1,
                                SayFn say = {});
    static ServiceSlot replay(ReplayLoad load, SayFn say = {});
    static ServiceSlot live(std::shared_ptr<LiveDashboardService> service, SayFn say = {});
    ServiceSlot(ServiceSlot&&) noexcept;
    ServiceSlot& operator=(ServiceSlot&&) noexcept;
    ~ServiceSlot();

    // Hands the replay's data views to the loopback server; only a replay arm may.
    void http_replay(HttpReplay data);

    // The data views' arm of this slot's kind: the mock service, the replay (plain or over HTTP) or
    // the live service's; none on a live arm without one.
    velmar_dataview::DataServiceArm* data_arm();

    // The live dashboard service on the live arm; none on the others.
    velmar_dashboard::DashboardService* live_dashboards();

    std::optional<std::string> user_id() const;
    std::pair<std::string, std::string> principal() const;
    // The mock user switcher: the mock arm now acts as `user_id`; false on the other arms.
    bool switch_user(std::string_view user_id);

    const Arm& arm() const { return arm_; }
    Arm& arm() { return arm_; }

private:
    ServiceSlot(Arm arm, SayFn say);
    const dashboard_persist::MockStore* store() const;

    Arm arm_;
    SayFn say_;
};

// What start-up hands the persistence host: the slot of the chosen arm and, on a replay with its
// data views served over loopback HTTP, the started server, which the host installs into its slot
// once it built its replay store.
struct ServiceSlotStart {
    std::unique_ptr<ServiceSlot> slot;
    std::optional<HttpReplay> http_replay;
};

// The live dashboard service on the session and the dashboards' and data views' pools (taken from
// the live services), recording into `capture` when it names a folder; a folder that cannot be
// written refuses start-up with the returned text.
struct LiveServices;
std::expected<std::unique_ptr<ServiceSlot>, std::string> live_service_slot(LiveServices& live,
                                                                        const std::optional<std::string>& capture,
                                                                        bool passive, const SayFn& say);

}  // namespace velmar::velmar_client
