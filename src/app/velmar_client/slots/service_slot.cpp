/*
 * Builds the dashboard backend and answers questions about it according to which variant
 * alternative the slot holds. Start-up either loads a replay directory or turns the live session
 * and its pools into a service, then wraps the result in a ServiceSlot. A loopback server is
 * started separately and swapped into a slot that already holds a replay. The mock and both replay
 * arms take identity from their MockStore, the live arm from its service.
 */
#include "app/velmar_client/slots/service_slot.hpp"

#include <system_error>

#include <arpa/inet.h>

#include <fmt/core.h>

#include "base/json/document.hpp"
#include "base/panic.hpp"
#include "app/velmar_client/live/live_services.hpp"
#include "app/velmar_client/slots/dashboard_store_arm.hpp"
#include "dashboard/velmar_dashboard/service.hpp"
#include "dashboard/dashboard_persist/file_io.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::string_view kReplayUser = "replay";

struct CapturedPrincipal {
    std::string id;
    std::vector<std::string> shared;  // dashboards the principal read through a grant of their own
};

// Gives none alike for a file that cannot be read or parsed and for one without a string "id"; the
// caller then falls back to kReplayUser instead of failing. Non-string entries in "shared" are
// skipped.
std::optional<CapturedPrincipal> read_principal(const std::filesystem::path& file) {
    auto text = dashboard_persist::read_whole_file(file, file.parent_path());
    if (!text || !*text) return std::nullopt;
    auto parsed = json::Document::parse(**text);
    if (!parsed || !parsed->root().is_object()) return std::nullopt;
    const json::DocNode* id = parsed->root().find("id");
    if (!id || !id->is_string()) return std::nullopt;
    CapturedPrincipal principal{std::string(*id->as_string()), {}};
    if (const json::DocNode* shared = parsed->root().find("shared"); shared && shared->is_array())
        for (const json::DocNode& entry : shared->elements())
            if (entry.is_string()) principal.shared.emplace_back(*entry.as_string());
    return principal;
}

}  // namespace

// Order matters: the principal and grants go in first, then the store file, the padding, the data
// corpus and last the decoding arm. The first failure returns and drops what was built so far.
std::expected<ReplayLoad, ReplayError> load_replay_dir(const std::filesystem::path& directory,
                                                        std::optional<std::size_t> target, const SayFn& say) {
    const std::optional<CapturedPrincipal> principal = read_principal(directory / "principal.json");
    dashboard_persist::MockStore store(principal ? principal->id : std::string(kReplayUser));
    if (principal)
        for (const std::string& id : principal->shared) store.grant_read(id);
    store.store().users = {{store.principal(), store.principal()}};

    const std::filesystem::path store_file = directory / "mock-store.json";
    auto loaded = store.store().load_file(store_file, directory);
    if (!loaded)
        return std::unexpected(ReplayError{
            loaded.error().kind == dashboard_persist::StoreLoadError::Kind::kIo ? ReplayError::Kind::kIo
                                                                                : ReplayError::Kind::kInvalidData,
            fmt::format("the captured corpus {} is unreadable: {}", store_file.string(), loaded.error().message())});
    // A missing file counts as a successful load with its own kind, so it is told apart here,
    // after real errors are ruled out.
    if (loaded->kind == dashboard_persist::StoreLoadOutcome::Kind::kMissing)
        return std::unexpected(ReplayError{ReplayError::Kind::kNotFound,
                                           fmt::format("no captured corpus at {} -- run once with DASH_CAPTURE=<dir> "
                                                       "under VELMAR_LIVE=1",
                                                       store_file.string())});
    // Without a captured principal the first listed user takes over. If loading left the seeded
    // list alone, that is still the fallback id.
    if (!principal && !store.store().users.empty()) store.set_user(store.store().users.front().first);

    // Counted before padding so the message can give both numbers: 3 captured with a target of 10
    // reads "3 captured dashboard(s) duplicated to 10".
    const std::size_t captured = store.store().summaries().size();
    // A copy of a dashboard granted to the captured user alone is granted too, so that :N opens
    // N dashboards the user may read rather than refusals.
    if (target && !store.pad_to(*target).empty())
        say(fmt::format("[app] replay: {} captured dashboard(s) duplicated to {} (DASH_REPLAY :N)", captured, *target));

    auto corpus = velmar_dataview::load_replay_corpus(directory, say);
    if (!corpus) return std::unexpected(ReplayError{ReplayError::Kind::kIo, corpus.error().text});
    say(fmt::format("[app] replay: {} data document(s), {} discovery document(s) from {}", corpus->data.size(),
                    corpus->discovery.size(), directory.string()));
    const std::size_t dashboards = store.store().summaries().size();
    // The arm starts its decode thread here: a thread that cannot start fails the load.
    std::unique_ptr<velmar_dataview::ReplayArm> data;
    try {
        // Built before the return below moves *corpus away.
        data = std::make_unique<velmar_dataview::ReplayArm>(*corpus);
    } catch (const std::system_error& error) {
        return std::unexpected(
            ReplayError{ReplayError::Kind::kIo, fmt::format("the dataview-replay thread did not start: {}", error.what())});
    }
    return ReplayLoad{std::move(*corpus), std::move(store), dashboards, std::move(data)};
}

std::expected<HttpReplay, ReplayError> start_http_replay(std::string_view address, std::size_t workers,
                                                         std::optional<std::size_t> limit, const SayFn& say,
                                                         std::function<void()> wake) {
    const ReplayError malformed{ReplayError::Kind::kInvalidInput, "DASH_REPLAY_HTTP must be 127.0.0.1:<port>"};
    const std::size_t colon = address.rfind(':');
    if (colon == std::string_view::npos) return std::unexpected(malformed);
    const std::string host(address.substr(0, colon));
    const std::string_view port_text = address.substr(colon + 1);
    in_addr parsed{};
    // One to five digits means std::stoul can neither throw nor overflow. "99999" passes here and
    // is turned away by the 65535 bound; "+80" fails on its sign.
    if (inet_pton(AF_INET, host.c_str(), &parsed) != 1 || port_text.empty() || port_text.size() > 5 ||
        port_text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::unexpected(malformed);
    const unsigned long port = std::stoul(std::string(port_text));
    if (port > 65535) return std::unexpected(malformed);
    if (host != "127.0.0.1" || port == 0)
        return std::unexpected(
            ReplayError{ReplayError::Kind::kInvalidInput, "DASH_REPLAY_HTTP requires 127.0.0.1 and a nonzero port"});

    auto pool = std::make_shared<session::RestPool>(velmar_dataview::start_replay_pool(address, workers, limit));
    // Set while this function still holds the pool; the next line moves the pointer into the arm.
    if (wake) pool->set_notify(std::move(wake));
    auto arm = std::make_shared<velmar_dataview::HttpReplayArm>(std::move(pool));
    say(fmt::format("[http-replay] loopback={} workers={} preparation={}; real REST + finish decoding; no decoded cache",
                    address, workers, limit ? fmt::format("Some({})", *limit) : std::string("None")));
    return HttpReplay{std::string(address), std::move(arm)};
}

ServiceSlot::ServiceSlot(Arm arm, SayFn say) : arm_(std::move(arm)), say_(say_or_stderr(std::move(say))) {}
// Defaulted here because the header only declares MockService, and destroying the unique_ptr in
// Mock needs the complete type.
ServiceSlot::ServiceSlot(ServiceSlot&&) noexcept = default;
ServiceSlot& ServiceSlot::operator=(ServiceSlot&&) noexcept = default;
ServiceSlot::~ServiceSlot() = default;

ServiceSlot ServiceSlot::new_mock(dashboard_persist::MockStore store, std::string demo_today, std::uint64_t rows,
                                  SayFn say) {
    auto data = std::make_unique<velmar_dataview::MockService>(std::move(demo_today));
    data->set_latency(20);
    data->set_row_multiplier(rows);
    return ServiceSlot(Mock{std::move(store), std::move(data)}, std::move(say));
}

// Uses the arm load_replay_dir already started, or builds one if load.data is null. That must
// precede moving load.corpus into the slot, since the fallback reads it.
ServiceSlot ServiceSlot::replay(ReplayLoad load, SayFn say) {
    auto data = load.data ? std::move(load.data) : std::make_unique<velmar_dataview::ReplayArm>(load.corpus);
    return ServiceSlot(Replay{std::make_shared<dashboard_persist::MockStore>(std::move(load.store)),
                              std::move(load.corpus), std::move(data)},
                       std::move(say));
}

// The pointer is borrowed from the arm, so fetch it again after http_replay() or a move
// assignment. The last line relies on the tests above leaving only Live: a new alternative needs
// its own branch, or std::get throws.
velmar_dataview::DataServiceArm* ServiceSlot::data_arm() {
    if (auto* mock = std::get_if<Mock>(&arm_)) return mock->data.get();
    if (auto* replay = std::get_if<Replay>(&arm_)) return replay->data.get();
    if (auto* over_http = std::get_if<ReplayOverHttp>(&arm_)) return over_http->data.arm.get();
    return std::get<Live>(arm_).service->data_arm();
}

std::optional<std::pair<std::string, std::string>> DashboardLive::me() const { return service_->me(); }

velmar_dataview::DataServiceArm* DashboardLive::data_arm() { return service_.get(); }

std::unique_ptr<StoreArm> DashboardLive::store_arm() const { return std::make_unique<LiveStoreArm>(service_); }

// Null either because the slot is not live or because its service is an implementation other than
// DashboardLive.
velmar_dashboard::DashboardService* ServiceSlot::live_dashboards() {
    auto* live = std::get_if<Live>(&arm_);
    if (!live) return nullptr;
    auto* dashboards = dynamic_cast<DashboardLive*>(live->service.get());
    return dashboards ? &dashboards->service() : nullptr;
}

// The pools are taken out of `live` before the capture is attached. After a capture failure they
// are gone, so another call with the same `live` stops at the first check.
std::expected<std::unique_ptr<ServiceSlot>, std::string> live_service_slot(LiveServices& live,
                                                                        const std::optional<std::string>& capture,
                                                                        bool passive, const SayFn& say) {
    if (!live.session || !live.dashboard_pool) return std::unexpected("[app] the live dashboard service has no session");
    auto service = std::make_shared<velmar_dashboard::DashboardService>(
        live.session->share(), std::make_shared<session::RestPool>(std::move(*live.dashboard_pool)));
    // Moving out of an optional leaves it engaged; the reset makes it test as empty.
    live.dashboard_pool.reset();
    if (live.data_pool) {
        service->set_data_pool(std::make_shared<session::RestPool>(std::move(*live.data_pool)));
        live.data_pool.reset();
    }
    if (capture) {
        auto attached = passive ? service->capture_passive_to(*capture, velmar_dataview::kPassiveBudgetBytes)
                                : service->capture_to(*capture);
        if (!attached)
            return std::unexpected(fmt::format("[app] DASH_CAPTURE: cannot write {} ({}) -- refusing to start", *capture,
                                               attached.error().message()));
        say(fmt::format("[app] DASH_CAPTURE: recording the dashboards' world to {}", *capture));
        if (passive)
            say("[app] passive capture: ordinary dashboard selection and workspace records; capture adds no dashboard "
                "opens");
    }
    return std::make_unique<ServiceSlot>(ServiceSlot::live(std::make_shared<DashboardLive>(std::move(service)), say));
}

ServiceSlot ServiceSlot::live(std::shared_ptr<LiveDashboardService> service, SayFn say) {
    return ServiceSlot(Live{std::move(service)}, std::move(say));
}

// Swaps only the data side of a replay; the store object, with its acting user, carries over. A
// slot already over HTTP gets the new server the same way. Mock and live arms reach the panic.
void ServiceSlot::http_replay(HttpReplay data) {
    std::shared_ptr<dashboard_persist::MockStore> store;
    // This copy keeps the store alive while the assignment below destroys the old arm.
    if (auto* replay = std::get_if<Replay>(&arm_)) store = replay->store;
    else if (auto* over_http = std::get_if<ReplayOverHttp>(&arm_)) store = over_http->store;
    if (!store) panic("HTTP replay requires a replay dashboard store");
    arm_ = ReplayOverHttp{std::move(store), std::move(data)};
}

const dashboard_persist::MockStore* ServiceSlot::store() const {
    return std::visit(
        [](const auto& arm) -> const dashboard_persist::MockStore* {
            // The shared_ptr arms must be tested first: they also have a `store` member, so the
            // plain test would match them and take the address of the pointer itself. Live has no
            // such member and gives null.
            if constexpr (requires { arm.store.get(); }) return arm.store.get();
            else if constexpr (requires { arm.store; }) return &arm.store;
            else return nullptr;
        },
        arm_);
}

// A null store() is taken to mean the live arm, so replay arms must hold a store or std::get
// throws.
std::optional<std::string> ServiceSlot::user_id() const {
    if (const auto* store = this->store()) return store->principal();
    auto me = std::get<Live>(arm_).service->me();
    if (!me) return std::nullopt;
    return std::move(me->first);
}

// Unlike user_id(), this has a pair to show in every case. The live placeholder's first part is no
// user id, so code that needs an id should ask user_id().
std::pair<std::string, std::string> ServiceSlot::principal() const {
    if (const auto* store = this->store()) {
        const std::string& id = store->principal();
        for (const auto& [user, name] : store->store().users)
            if (user == id) return {id, name};
        return {id, id};
    }
    return std::get<Live>(arm_).service->me().value_or(std::pair<std::string, std::string>{"—", "connecting…"});
}

// The id is passed on unchecked; true means the slot is a mock, not that its user list knows the
// id.
bool ServiceSlot::switch_user(std::string_view user_id) {
    auto* mock = std::get_if<Mock>(&arm_);
    if (!mock) return false;
    mock->store.set_user(std::string(user_id));
    return true;
}

}  // namespace velmar::velmar_client
