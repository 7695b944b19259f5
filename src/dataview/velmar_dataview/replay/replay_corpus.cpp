#include "dataview/velmar_dataview/replay/replay_corpus.hpp"

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "net/session/text.hpp"

namespace velmar::velmar_dataview {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSpecSuffix = ".spec.json";
constexpr std::string_view kKeySuffix = ".key.json";

ReplayCorpusError corpus_error(const fs::path& path, std::string_view what) {
    return ReplayCorpusError{path, fmt::format("{}: {}", path.string(), what)};
}

std::expected<std::string, ReplayCorpusError> read_key_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::unexpected(corpus_error(file, "cannot be read"));
    std::stringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    if (!session::is_valid_utf8(bytes)) return std::unexpected(corpus_error(file, "is not valid UTF-8"));
    return bytes;
}

// The entries of a family folder; an absent folder has none.
std::expected<std::vector<fs::path>, ReplayCorpusError> list_family(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return entries;
    fs::directory_iterator listing(folder, error);
    if (error) return std::unexpected(corpus_error(folder, error.message()));
    for (const auto& entry : listing) entries.push_back(entry.path());
    return entries;
}

bool is_regular(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

std::expected<ReplayCorpus, ReplayCorpusError> load_replay_corpus(const fs::path& directory, const ReplaySay& say) {
    ReplayCorpus corpus;
    corpus.directory = directory;

    auto data = list_family(directory / "data");
    if (!data) return std::unexpected(data.error());
    for (const fs::path& key_file : *data) {
        const std::string name = key_file.filename().string();
        if (!name.ends_with(kSpecSuffix)) continue;
        auto key = read_key_file(key_file);
        if (!key) return std::unexpected(key.error());
        const fs::path document = key_file.parent_path() / (name.substr(0, name.size() - kSpecSuffix.size()) + ".json");
        if (!is_regular(document)) {
            say(fmt::format("[replay] {} has no document beside it; skipped", key_file.string()));
            continue;
        }
        auto spec = dataview::DataViewSpec::from_json(*key);
        if (!spec) {
            say(fmt::format("[replay] {} is not a spec ({}); skipped", key_file.string(), spec.error().text()));
            continue;
        }
        corpus.data.insert_or_assign(std::move(*key), std::pair{std::move(*spec), document});
    }

    auto discovery = list_family(directory / "discovery");
    if (!discovery) return std::unexpected(discovery.error());
    for (const fs::path& key_file : *discovery) {
        const std::string name = key_file.filename().string();
        if (!name.ends_with(kKeySuffix)) continue;
        const std::string stem = name.substr(0, name.size() - kKeySuffix.size());
        const std::size_t dash = stem.find('-');
        if (dash == std::string::npos) continue;
        auto key = read_key_file(key_file);
        if (!key) return std::unexpected(key.error());
        const fs::path document = key_file.parent_path() / (stem + ".json");
        if (!is_regular(document)) continue;
        corpus.discovery.insert_or_assign(stem.substr(0, dash) + '\x1f' + *key, document);
    }
    return corpus;
}

}  // namespace velmar::velmar_dataview
