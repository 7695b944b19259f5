#include "app/velmar_client/slots/service_slot.hpp"

#include <arpa/inet.h>

#include <fmt/core.h>

#include "base/json/value.hpp"
#include "base/panic.hpp"
#include "dashboard/dashboard_persist/file_io.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::string_view kSpecSuffix = ".spec.json";
constexpr std::string_view kKeySuffix = ".key.json";
constexpr std::string_view kReplayUser = "replay";

ReplayError io_error(const std::error_code& error, const std::filesystem::path& path) {
    return ReplayError{ReplayError::Kind::kIo, fmt::format("{}: {}", path.string(), error.message())};
}

std::optional<std::string> read_principal(const std::filesystem::path& file) {
    auto text = dashboard_persist::read_whole_file(file);
    if (!text || !*text) return std::nullopt;
    auto parsed = json::parse(**text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const json::Value* id = parsed->find("id");
    if (!id || !id->is_string()) return std::nullopt;
    return *id->as_string();
}

// A file's whole text, or the load's failure.
std::expected<std::string, ReplayError> read_capture(const std::filesystem::path& file) {
    auto text = dashboard_persist::read_whole_file(file);
    if (!text) return std::unexpected(io_error(text.error(), file));
    if (!*text) return std::unexpected(ReplayError{ReplayError::Kind::kNotFound, file.string() + ": not found"});
    return std::move(**text);
}

// The entries of a capture folder in listing order; an absent folder has none.
std::expected<std::vector<std::filesystem::path>, ReplayError> list_folder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return entries;
    std::filesystem::directory_iterator listing(folder, error);
    if (error) return std::unexpected(io_error(error, folder));
    for (const auto& entry : listing) entries.push_back(entry.path());
    return entries;
}

bool is_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::optional<ReplayError> load_data_corpus(ReplayCorpus& corpus, const SayFn& say) {
    auto entries = list_folder(corpus.directory / "data");
    if (!entries) return entries.error();
    for (const std::filesystem::path& spec_file : *entries) {
        const std::string name = spec_file.filename().string();
        if (!name.ends_with(kSpecSuffix)) continue;
        auto text = read_capture(spec_file);
        if (!text) return text.error();
        const std::filesystem::path document =
            spec_file.parent_path() / (name.substr(0, name.size() - kSpecSuffix.size()) + ".json");
        if (!is_file(document)) {
            say(fmt::format("[replay] {} has no document beside it; skipped", spec_file.string()));
            continue;
        }
        auto spec = dataview::DataViewSpec::from_json(*text);
        if (!spec) {
            say(fmt::format("[replay] {} is not a spec ({}); skipped", spec_file.string(), spec.error().text()));
            continue;
        }
        corpus.data.insert_or_assign(std::move(*text), std::pair{std::move(*spec), document});
    }
    return std::nullopt;
}

std::optional<ReplayError> load_discovery_corpus(ReplayCorpus& corpus) {
    auto entries = list_folder(corpus.directory / "discovery");
    if (!entries) return entries.error();
    for (const std::filesystem::path& key_file : *entries) {
        const std::string name = key_file.filename().string();
        if (!name.ends_with(kKeySuffix)) continue;
        const std::string stem = name.substr(0, name.size() - kKeySuffix.size());
        const std::size_t dash = stem.find('-');
        if (dash == std::string::npos) continue;
        auto text = read_capture(key_file);
        if (!text) return text.error();
        const std::filesystem::path document = key_file.parent_path() / (stem + ".json");
        if (!is_file(document)) continue;
        corpus.discovery.insert_or_assign(stem.substr(0, dash) + '\x1f' + *text, document);
    }
    return std::nullopt;
}

}  // namespace

std::expected<ReplayLoad, ReplayError> load_replay_dir(const std::filesystem::path& directory,
                                                        std::optional<std::size_t> target, const SayFn& say) {
    const std::optional<std::string> principal = read_principal(directory / "principal.json");
    dashboard_persist::MockStore store(principal.value_or(std::string(kReplayUser)));
    store.store().users = {{store.principal(), store.principal()}};

    const std::filesystem::path store_file = directory / "mock-store.json";
    auto loaded = store.store().load_file(store_file);
    if (!loaded)
        return std::unexpected(ReplayError{
            loaded.error().kind == dashboard_persist::StoreLoadError::Kind::kIo ? ReplayError::Kind::kIo
                                                                                : ReplayError::Kind::kInvalidData,
            fmt::format("the captured corpus {} is unreadable: {}", store_file.string(), loaded.error().message())});
    if (loaded->kind == dashboard_persist::StoreLoadOutcome::Kind::kMissing)
        return std::unexpected(ReplayError{ReplayError::Kind::kNotFound,
                                           fmt::format("no captured corpus at {} -- run once with DASH_CAPTURE=<dir> "
                                                       "under VELMAR_LIVE=1",
                                                       store_file.string())});
    if (!principal && !store.store().users.empty()) store.set_user(store.store().users.front().first);

    const std::size_t captured = store.store().summaries().size();
    if (target && !store.store().pad_to(*target).empty())
        say(fmt::format("[app] replay: {} captured dashboard(s) duplicated to {} (DASH_REPLAY :N)", captured, *target));

    ReplayCorpus corpus;
    corpus.directory = directory;
    if (auto failed = load_data_corpus(corpus, say)) return std::unexpected(std::move(*failed));
    if (auto failed = load_discovery_corpus(corpus)) return std::unexpected(std::move(*failed));
    say(fmt::format("[app] replay: {} data document(s), {} discovery document(s) from {}", corpus.data.size(),
                    corpus.discovery.size(), directory.string()));
    const std::size_t dashboards = store.store().summaries().size();
    return ReplayLoad{std::move(corpus), std::move(store), dashboards};
}

std::expected<HttpReplay, ReplayError> start_http_replay(std::string_view address, std::size_t workers,
                                                         std::optional<std::size_t> limit, const SayFn& say) {
    const ReplayError malformed{ReplayError::Kind::kInvalidInput, "DASH_REPLAY_HTTP must be 127.0.0.1:<port>"};
    const std::size_t colon = address.rfind(':');
    if (colon == std::string_view::npos) return std::unexpected(malformed);
    const std::string host(address.substr(0, colon));
    const std::string_view port_text = address.substr(colon + 1);
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) != 1 || port_text.empty() || port_text.size() > 5 ||
        port_text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::unexpected(malformed);
    const unsigned long port = std::stoul(std::string(port_text));
    if (port > 65535) return std::unexpected(malformed);
    if (host != "127.0.0.1" || port == 0)
        return std::unexpected(
            ReplayError{ReplayError::Kind::kInvalidInput, "DASH_REPLAY_HTTP requires 127.0.0.1 and a nonzero port"});

    session::RestConfig config;
    config.base = fmt::format("http://127.0.0.1:{}", port);
    config.timeout = std::chrono::seconds(600);
    config.token = [] { return std::optional<std::string>(); };
    config.workers = workers;
    auto pool = std::make_shared<session::RestPool>(limit ? session::RestPool::start(std::move(config), *limit)
                                                          : session::RestPool::start_ungated(std::move(config)));
    say(fmt::format("[http-replay] loopback={} workers={} preparation={}; real REST + finish decoding; no decoded cache",
                    address, workers, limit ? fmt::format("Some({})", *limit) : std::string("None")));
    return HttpReplay{std::string(address), std::move(pool)};
}

ServiceSlot::ServiceSlot(Arm arm, SayFn say) : arm_(std::move(arm)), say_(say_or_stderr(std::move(say))) {}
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

ServiceSlot ServiceSlot::replay(ReplayLoad load, SayFn say) {
    return ServiceSlot(Replay{std::move(load.store), std::move(load.corpus)}, std::move(say));
}

ServiceSlot ServiceSlot::live(std::shared_ptr<LiveDashboardService> service, SayFn say) {
    return ServiceSlot(Live{std::move(service)}, std::move(say));
}

void ServiceSlot::http_replay(HttpReplay data) {
    dashboard_persist::MockStore* store = nullptr;
    if (auto* replay = std::get_if<Replay>(&arm_)) store = &replay->store;
    else if (auto* over_http = std::get_if<ReplayOverHttp>(&arm_)) store = &over_http->store;
    if (!store) panic("HTTP replay requires a replay dashboard store");
    arm_ = ReplayOverHttp{std::move(*store), std::move(data)};
}

const dashboard_persist::MockStore* ServiceSlot::store() const {
    return std::visit(
        [](const auto& arm) -> const dashboard_persist::MockStore* {
            if constexpr (requires { arm.store; }) return &arm.store;
            else return nullptr;
        },
        arm_);
}

std::optional<std::string> ServiceSlot::user_id() const {
    if (const auto* store = this->store()) return store->principal();
    auto me = std::get<Live>(arm_).service->me();
    if (!me) return std::nullopt;
    return std::move(me->first);
}

std::pair<std::string, std::string> ServiceSlot::principal() const {
    if (const auto* store = this->store()) {
        const std::string& id = store->principal();
        for (const auto& [user, name] : store->store().users)
            if (user == id) return {id, name};
        return {id, id};
    }
    return std::get<Live>(arm_).service->me().value_or(std::pair<std::string, std::string>{"—", "connecting…"});
}

bool ServiceSlot::switch_user(std::string user_id) {
    if (auto* mock = std::get_if<Mock>(&arm_)) {
        mock->store.set_user(std::move(user_id));
        return true;
    }
    if (std::holds_alternative<Live>(arm_))
        say_("[persist] the user switcher is a mock affordance; the production principal is the auth session");
    else
        say_("[persist] the user switcher is a mock affordance; a replay has ONE captured principal");
    return false;
}

std::expected<void, std::string> ServiceSlot::save_store(const std::filesystem::path& path) const {
    const auto* store = this->store();
    if (!store) return {};
    auto saved = store->store().save(path);
    if (!saved) return std::unexpected(saved.error().message());
    return {};
}

}  // namespace velmar::velmar_client
