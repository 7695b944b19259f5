/*
 * Builds the index of a replay folder and later reads its documents. Loading first checks that
 * neither family folder leads outside, then pairs the key files in "data" and "discovery" with the
 * document of the same stem. Only key files are read at load time; documents are checked and
 * stored as paths, and read_replay_document opens one when it is asked for. An unusable document
 * is passed over, whereas a key file that cannot be read ends the load with an error.
 */
#include "dataview/velmar_dataview/replay/replay_corpus.hpp"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/files.hpp"
#include "net/session/text.hpp"

namespace velmar::velmar_dataview {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSpecSuffix = ".spec.json";
constexpr std::string_view kKeySuffix = ".key.json";
// Also serves as a marker: the loader compares a reason with this text to treat an absent document
// differently from an unusable one.
constexpr std::string_view kMissing = "is missing";
constexpr std::string_view kFamilyOut = "leads out of the replay folder";

ReplayCorpusError corpus_error(const fs::path& path, std::string_view what) {
    return ReplayCorpusError{path, fmt::format("{}: {}", path.string(), what)};
}

std::expected<std::string, ReplayCorpusError> read_key_file(const fs::path& file) {
    // The result has two layers, an error with a message and an empty value without one, and both
    // must be checked before the text is moved out. The text is returned byte for byte because it
    // becomes the lookup key; trimming it would break the match.
    auto read = read_regular_file(file, kReplayKeyLimit, file.parent_path());
    if (!read) return std::unexpected(corpus_error(file, read.error().message()));
    if (!*read) return std::unexpected(corpus_error(file, "cannot be read"));
    std::string bytes = std::move(**read);
    if (!session::is_valid_utf8(bytes)) return std::unexpected(corpus_error(file, "is not valid UTF-8"));
    return bytes;
}

// Why a document cannot serve ("is not a regular file", ...), or nothing when it can: a regular
// file within the limit, in its family folder.
std::optional<std::string> unusable_document(const fs::path& document) {
    std::error_code error;
    // status follows links, so a link to a regular file passes the type check; stays_inside is
    // what then keeps its target within the folder.
    const auto status = fs::status(document, error);
    if (status.type() == fs::file_type::not_found || error) return std::string(kMissing);
    if (!fs::is_regular_file(status)) return "is not a regular file";
    if (!stays_inside(document.parent_path(), document)) return "leads out of its folder";
    // On failure file_size returns the largest possible value, so a size that cannot be read is
    // refused as well.
    if (fs::file_size(document, error) > kReplayDocumentLimit || error) return "is larger than the reader accepts";
    return std::nullopt;
}

// A name a line can show: bytes that are not UTF-8 as \xNN.
std::string shown_name(const fs::path& path) {
    std::string shown;
    for (const char c : path.string()) {
        // char may be signed, which would make bytes from 0x80 up negative and let them pass as
        // ASCII. Byte 0xE9 is shown as \xe9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) shown.push_back(c);
        else shown += fmt::format("\\x{:02x}", byte);
    }
    return shown;
}

// A family folder that is a link out of the replay folder holds documents that are not ours.
bool family_leads_out(const fs::path& directory, const fs::path& folder) {
    std::error_code error;
    // An absent folder, or one that is not a directory, does not count as leading out; list_family
    // then treats it as empty.
    return fs::is_directory(folder, error) && !stays_inside(directory, folder);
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

}  // namespace

std::expected<void, ReplayCorpusError> check_family_folders(const fs::path& directory) {
    for (const char* family : {"data", "discovery"}) {
        const fs::path folder = directory / family;
        if (family_leads_out(directory, folder)) return std::unexpected(corpus_error(folder, kFamilyOut));
    }
    return {};
}

std::expected<ReplayCorpus, ReplayCorpusError> load_replay_corpus(const fs::path& directory, const ReplaySay& say) {
    ReplayCorpus corpus;
    corpus.directory = directory;
    // Must come before the listing. The checks on a document compare it only with its own family
    // folder, so they would accept everything in a folder that itself lies elsewhere.
    if (auto families = check_family_folders(directory); !families) return std::unexpected(families.error());

    auto data = list_family(directory / "data");
    if (!data) return std::unexpected(data.error());
    for (const fs::path& key_file : *data) {
        const std::string name = key_file.filename().string();
        if (!name.ends_with(kSpecSuffix)) continue;
        if (!session::is_valid_utf8(name)) {
            say(fmt::format("[replay] {} has a name that is not valid UTF-8; skipped", shown_name(key_file)));
            continue;
        }
        auto key = read_key_file(key_file);
        if (!key) return std::unexpected(key.error());
        // The document shares the stem of its key file: "a1.spec.json" belongs to "a1.json".
        const fs::path document = key_file.parent_path() / (name.substr(0, name.size() - kSpecSuffix.size()) + ".json");
        if (const auto unusable = unusable_document(document); unusable == kMissing) {
            say(fmt::format("[replay] {} has no document beside it; skipped", key_file.string()));
            continue;
        } else if (unusable) {
            say(fmt::format("[replay] {} {}; skipped", document.string(), *unusable));
            continue;
        }
        auto spec = dataview::ServiceSpec::from_json(*key);
        if (!spec) {
            say(fmt::format("[replay] {} is not a spec ({}); skipped", key_file.string(), spec.error().text()));
            continue;
        }
        // The exact text of the key file is the map key, the form request_data looks up. It is
        // moved only here, after the spec has been parsed from it. Of two files with the same
        // text, the one listed later wins.
        corpus.data.insert_or_assign(std::move(*key), std::pair{std::move(*spec), document});
    }

    auto discovery = list_family(directory / "discovery");
    if (!discovery) return std::unexpected(discovery.error());
    for (const fs::path& key_file : *discovery) {
        const std::string name = key_file.filename().string();
        if (!name.ends_with(kKeySuffix)) continue;
        if (!session::is_valid_utf8(name)) {
            say(fmt::format("[replay] {} has a name that is not valid UTF-8; skipped", shown_name(key_file)));
            continue;
        }
        const std::string stem = name.substr(0, name.size() - kKeySuffix.size());
        // The first dash ends the kind, so a kind cannot contain one: "fields-ab12.key.json" has
        // the kind "fields". A stem without a dash is passed over without a line.
        const std::size_t dash = stem.find('-');
        if (dash == std::string::npos) continue;
        auto key = read_key_file(key_file);
        if (!key) return std::unexpected(key.error());
        const fs::path document = key_file.parent_path() / (stem + ".json");
        if (const auto unusable = unusable_document(document); unusable == kMissing) {
            // Unlike in the data folder, a discovery key without its document is skipped without a
            // line.
            continue;
        } else if (unusable) {
            say(fmt::format("[replay] {} {}; skipped", document.string(), *unusable));
            continue;
        }
        // Only the kind comes from the file name; the rest is the text inside. A
        // "fields-ab12.key.json" holding Orders is stored as "fields\x1fOrders", and the hash part
        // is not compared with the text.
        corpus.discovery.insert_or_assign(stem.substr(0, dash) + '\x1f' + *key, document);
    }
    return corpus;
}

// Repeats the folder, size and UTF-8 checks at reading time, because the files may have changed
// since the corpus was loaded.
std::expected<std::string, std::string> read_replay_document(const fs::path& document) {
    const fs::path family = document.parent_path();
    // A relative path such as "data/a1.json" has the family "data" with no parent of its own, so
    // the current folder stands in as the replay folder.
    if (family_leads_out(family.has_parent_path() ? family.parent_path() : fs::path("."), family))
        return std::unexpected(std::string(kFamilyOut));
    auto read = read_regular_file(document, kReplayDocumentLimit, document.parent_path());
    if (!read) return std::unexpected(read.error().message());
    if (!*read) return std::unexpected(std::string("cannot be read"));
    if (!session::is_valid_utf8(**read)) return std::unexpected(std::string("not valid UTF-8"));
    return std::move(**read);
}

}  // namespace velmar::velmar_dataview
