// Saves the client's own files through the client's own writers, over and over, so that a test
// can kill it (kill -9) at any moment and then check every file; and reads them back the way the
// client does.
//
//   save_probe write <folder> <first version>   saves every file at version N, N+1, ... until killed
//   save_probe check <folder>                   prints "<file> <version>" or "<file> unreadable: <why>"
//
// The files: the offline store and a workspace record (their stores' writers), the identity file
// (the session's writer), a capture sample (the capture corpus's writer thread: document, key
// and identity record) and a large export (the durable replace itself, 512 KB wide).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/files.hpp"
#include "base/json/value.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "dashboard/dashboard_persist/store.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"
#include "dataview/velmar_dataview/replay/capture_corpus.hpp"
#include "net/session/identity.hpp"

namespace {

namespace fs = std::filesystem;
namespace dp = velmar::dashboard_persist;

constexpr std::string_view kSpecKey = R"({"name":"probe"})";

struct Paths {
    fs::path store, record, identity, capture, capture_document, export_file;
    explicit Paths(const fs::path& folder)
        : store(folder / "mock-store.json"),
          record(folder / "desk.head" / "workspace.json"),
          identity(folder / "identity"),
          capture(folder / "capture"),
          capture_document(capture / "data" / (velmar::velmar_dataview::fnv1a_key_hash(kSpecKey) + ".json")),
          export_file(folder / "export.csv") {}
};

std::string versioned_text(std::uint64_t version, std::size_t bytes) {
    std::string text = "{\"version\":" + std::to_string(version) + ",\"pad\":\"";
    text.append(bytes, 'x');
    return text + "\"}";
}

std::optional<std::uint64_t> number_after(std::string_view text, std::string_view mark) {
    const std::size_t at = text.find(mark);
    if (at == std::string_view::npos) return std::nullopt;
    std::uint64_t value = 0;
    const char* begin = text.data() + at + mark.size();
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc{} || end == begin) return std::nullopt;
    return value;
}

int write_loop(const fs::path& folder, std::uint64_t first) {
    const Paths paths(folder);
    auto corpus = velmar::velmar_dataview::CaptureCorpus::open(paths.capture);
    if (!corpus) {
        std::fprintf(stderr, "capture: %s\n", corpus.error().message().c_str());
        return 1;
    }
    // The store is written as the client's offline arm writes it: from the kept texts of the
    // documents that did not change, one of them changing each round.
    dp::MockStore mock("desk.head");
    for (int number = 1; number <= 40; ++number)
        mock.create("Probe " + std::to_string(number), std::string(2048, 'd'), dp::DefinitionDoc{});
    const dp::DashboardDocId changing = std::as_const(mock).store().docs.front().id;
    for (std::uint64_t version = first;; ++version) {
        dp::Store& store = mock.store();
        store.users = {{"desk.head", "Desk head " + std::to_string(version)}};
        store.next_id = version;
        if (auto saved = mock.save_file(paths.store); !saved) std::fprintf(stderr, "%s\n", saved.error().message().c_str());
        mock.set_description(changing, "round " + std::to_string(version));
        if (auto saved = mock.save_file(paths.store); !saved) std::fprintf(stderr, "%s\n", saved.error().message().c_str());
        dp::DashboardUserState record;
        record.theme = "v" + std::to_string(version);
        if (auto saved = dp::DashboardUserState::save(paths.record, record); !saved)
            std::fprintf(stderr, "%s\n", saved.error().message().c_str());
        if (auto stored = velmar::session::store_session_secret(paths.identity, "secret-" + std::to_string(version));
            !stored)
            std::fprintf(stderr, "identity: %s\n", stored.error().message.c_str());
        (*corpus)->capture_data(kSpecKey, versioned_text(version, 4096));
        if (auto written = velmar::replace_file_atomically(paths.export_file, versioned_text(version, 512 << 10),
                                                           velmar::kOwnerOnlyFileMode);
            !written)
            std::fprintf(stderr, "%s\n", written.error().message().c_str());
    }
}

void report(std::string_view name, const std::optional<std::uint64_t>& version, std::string_view why) {
    if (version) std::printf("%.*s %llu\n", static_cast<int>(name.size()), name.data(),
                             static_cast<unsigned long long>(*version));
    else std::printf("%.*s unreadable: %.*s\n", static_cast<int>(name.size()), name.data(),
                     static_cast<int>(why.size()), why.data());
}

// A JSON file the probe wrote whole: its version, or why it cannot be read.
void check_json_file(std::string_view name, const fs::path& file) {
    auto bytes = velmar::read_regular_file(file, std::size_t{16} << 20);
    if (!bytes || !*bytes) return report(name, std::nullopt, bytes ? "missing" : bytes.error().message());
    if (!velmar::json::parse(**bytes)) return report(name, std::nullopt, "not JSON");
    report(name, number_after(**bytes, "\"version\":"), "no version");
}

int check(const fs::path& folder) {
    const Paths paths(folder);
    dp::Store store;
    if (auto loaded = store.load_file(paths.store); !loaded) report("store", std::nullopt, loaded.error().message());
    else if (loaded->kind != dp::StoreLoadOutcome::Kind::kLoaded) report("store", std::nullopt, "missing");
    else report("store", store.next_id, {});
    // The record's and the identity's readers take a missing file for an empty one.
    if (!fs::exists(paths.record)) report("record", std::nullopt, "missing");
    else if (auto record = dp::DashboardUserState::load(paths.record); !record)
        report("record", std::nullopt, record.error().message());
    else report("record", record->theme ? number_after(*record->theme, "v") : std::nullopt, "empty record");
    if (!fs::exists(paths.identity)) report("identity", std::nullopt, "missing");
    else if (auto secret = velmar::session::load_session_secret(paths.identity); !secret)
        report("identity", std::nullopt, secret.error().message);
    else report("identity", number_after(*secret, "secret-"), "no version");
    check_json_file("capture", paths.capture_document);
    check_json_file("export", paths.export_file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 2 ? argv[1] : "";
    if (mode == "write" && argc == 4) return write_loop(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (mode == "check" && argc == 3) return check(argv[2]);
    std::fprintf(stderr, "usage: save_probe write <folder> <first version> | check <folder>\n");
    return 2;
}
