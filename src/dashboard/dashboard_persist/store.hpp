#pragma once
// The offline dashboard store: its users, every stored dashboard with all saved versions, and
// the counter new ids come from; on disk the file "mock-store.json".
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "base/json/reader.hpp"
#include "dashboard/dashboard_persist/doc.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"

namespace velmar::dashboard_persist {

struct StoredVersion {
    std::string created_by;
    std::uint64_t created = 0;
    DefinitionDoc doc;
    JsonMap foreign_personal;  // personal values that came with the version from outside
};

struct StoredDoc {
    DashboardDocId id;
    std::string owner;  // the only user who may change it
    std::string name;
    std::string description;
    Visibility visibility = Visibility::kPrivate;
    std::uint64_t created = 0;
    std::vector<StoredVersion> versions;  // oldest first; number = position + 1

    std::uint32_t latest() const { return static_cast<std::uint32_t>(versions.size()); }
    DashboardSummary summary(const std::vector<std::pair<std::string, std::string>>& users) const;
};

// A document's text as the store file holds it in "docs", without the separator before it.
std::string stored_doc_text(const StoredDoc& doc);

struct StoreLoadOutcome {
    enum class Kind : std::uint8_t { kMissing, kLoaded };
    Kind kind = Kind::kMissing;
};

struct Store {
    std::vector<std::pair<std::string, std::string>> users;  // (user id, display name), file order
    std::vector<StoredDoc> docs;                             // store order: the order of listings
    std::uint64_t next_id = 0;                               // the number of the last id issued

    // Missing leaves the store as it is; so does a read failure (Io) or a file that is not a
    // valid store (Corrupt, with the reader's message).
    // With `inside`, a file whose links lead out of that folder is refused (a replay folder).
    std::expected<StoreLoadOutcome, StoreLoadError> load_file(const std::filesystem::path& file,
                                                              const std::filesystem::path& inside = {});
    // Replaces the file with the durable replace of base/files.
    std::expected<void, FileReplaceError> save(const std::filesystem::path& file) const;

    static json::Result<Store> from_json(std::string_view text);
    std::string to_json() const;

    std::vector<DashboardSummary> summaries() const;
    // The first document of `owner` whose name equals `name` once both are lower-cased (complete
    // Unicode mapping), other than `skip`: its id and latest version number.
    std::optional<std::pair<DashboardDocId, std::uint32_t>> name_clash(std::string_view owner, std::string_view name,
                                                                       std::optional<std::string_view> skip) const;
    // Grows the store to `target` documents with numbered copies; the ids added, in order.
    // `copied` hears of each copy with the document it was made from.
    std::vector<DashboardDocId> pad_to(
        std::size_t target, const std::function<void(const StoredDoc& source, const DashboardDocId& copy)>& copied = {});

    // Through an index of the ids' places, checked against `docs` at every hit and rebuilt when
    // it misses, so a store edited in place is still searched right; a lookup of a start-up that
    // loads every document stays constant instead of a scan of the store.
    StoredDoc* find(std::string_view id);
    const StoredDoc* find(std::string_view id) const;
    // "d-<n>" after counting `next_id` up.
    DashboardDocId issue_id();

private:
    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>{}(id); }
    };
    mutable std::unordered_map<std::string, std::size_t, IdHash, std::equal_to<>> places_;
};

}  // namespace velmar::dashboard_persist
