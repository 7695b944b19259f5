#pragma once
// The store file's text kept a document at a time, so that writing the file again after a change
// serialises only the documents that changed rather than the whole store (at ten thousand
// dashboards, a tenth of a second on every save). The bytes are exactly those of
// `Store::to_json`, and the file is replaced durably as `Store::save` replaces it.
//
// The owner says what changed: `forget(id)` after any change of that document (its creation and
// deletion included), `forget_all()` when it cannot say. A document it was not told about is
// written from its kept bytes. One owner, one thread.
//
//   store.docs[at].name = "Renamed";
//   text.forget(store.docs[at].id);
//   if (auto saved = text.save(store, file); !saved) report(saved.error().message());
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/files.hpp"
#include "dashboard/dashboard_persist/store.hpp"

namespace velmar::dashboard_persist {

class StoreText {
public:
    void forget(std::string_view id) {
        if (const auto at = kept_.find(id); at != kept_.end()) kept_.erase(at);
    }
    void forget_all() { kept_.clear(); }

    // Replaces the file with the store's text, written from the kept pieces without joining them.
    std::expected<void, FileReplaceError> save(const Store& store, const std::filesystem::path& file);
    // The same text in one string.
    std::string text(const Store& store);

private:
    struct Kept {
        std::string text;
        std::uint64_t pass = 0;  // the last pass that wrote it
    };
    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>{}(id); }
    };

    // Lays out `pieces_` for the store: the head, each document after its separator, the tail.
    void gather(const Store& store);
    std::string_view document_text(const StoredDoc& doc);

    std::unordered_map<std::string, Kept, IdHash, std::equal_to<>> kept_;  // by id; nodes keep their address
    std::deque<std::string> unkept_;  // documents whose id an earlier one took in this pass
    std::string head_;                // up to the "docs" key
    std::string tail_;                // after the "docs" array
    std::vector<std::string_view> pieces_;
    std::uint64_t pass_ = 0;
};

}  // namespace velmar::dashboard_persist
