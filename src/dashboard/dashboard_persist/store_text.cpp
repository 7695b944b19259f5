#include "dashboard/dashboard_persist/store_text.hpp"

#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <span>

#include <fmt/format.h>

#include "dashboard/dashboard_persist/pretty_writer.hpp"

namespace velmar::dashboard_persist {
namespace {

// Where "docs" puts its elements: inside the store object and the array.
constexpr std::string_view kFirstDocument = "\n    ";
constexpr std::string_view kNextDocument = ",\n    ";

// Writes every piece in order, as many at a time as the system takes; 0 or the errno value.
int write_pieces(int fd, std::span<const std::string_view> pieces) {
    std::vector<iovec> batch;
    batch.reserve(std::min<std::size_t>(pieces.size(), IOV_MAX));
    std::size_t next = 0;        // the first piece not yet in a batch
    std::size_t skip = 0;        // bytes of pieces[next] already written
    while (next < pieces.size()) {
        batch.clear();
        for (std::size_t at = next; at < pieces.size() && batch.size() < IOV_MAX; ++at) {
            const std::string_view piece = at == next ? pieces[at].substr(skip) : pieces[at];
            if (!piece.empty()) batch.push_back({const_cast<char*>(piece.data()), piece.size()});
        }
        if (batch.empty()) return 0;
        const ssize_t written = ::writev(fd, batch.data(), static_cast<int>(batch.size()));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        // Move past what went out: whole pieces, then part of one.
        auto left = static_cast<std::size_t>(written);
        while (next < pieces.size() && left >= pieces[next].size() - skip) {
            left -= pieces[next].size() - skip;
            skip = 0;
            ++next;
        }
        skip += left;
    }
    return 0;
}

}  // namespace

std::string_view StoreText::document_text(const StoredDoc& doc) {
    auto at = kept_.find(doc.id);
    if (at == kept_.end()) {
        at = kept_.try_emplace(doc.id, Kept{stored_doc_text(doc), pass_}).first;
    } else if (at->second.pass == pass_) {
        // A store file may hold one id twice; the kept bytes are the first document's.
        return unkept_.emplace_back(stored_doc_text(doc));
    }
    at->second.pass = pass_;
    return at->second.text;
}

void StoreText::gather(const Store& store) {
    ++pass_;
    unkept_.clear();
    pieces_.clear();
    pieces_.reserve(store.docs.size() * 2 + 4);
    PrettyWriter head;
    head.begin_object();
    head.key("users");
    head.begin_array();
    for (const auto& [user_id, display] : store.users) {
        head.begin_array();
        head.string(user_id);
        head.string(display);
        head.end_array();
    }
    head.end_array();
    head.key("docs");
    head_ = head.take();
    pieces_.push_back(head_);
    if (store.docs.empty()) {
        pieces_.push_back("[]");
    } else {
        pieces_.push_back("[");
        for (const StoredDoc& doc : store.docs) {
            pieces_.push_back(pieces_.size() == 2 ? kFirstDocument : kNextDocument);
            pieces_.push_back(document_text(doc));
        }
        pieces_.push_back("\n  ]");
    }
    tail_ = fmt::format(",\n  \"next_id\": {}\n}}", store.next_id);
    pieces_.push_back(tail_);
    // Deleted documents leave their bytes behind; none of them is among the pieces.
    if (kept_.size() + unkept_.size() > store.docs.size())
        std::erase_if(kept_, [this](const auto& entry) { return entry.second.pass != pass_; });
}

std::expected<void, FileReplaceError> StoreText::save(const Store& store, const std::filesystem::path& file) {
    gather(store);
    return replace_file_with(file, [this](int fd) { return write_pieces(fd, pieces_); });
}

std::string StoreText::text(const Store& store) {
    gather(store);
    std::size_t size = 0;
    for (std::string_view piece : pieces_) size += piece.size();
    std::string text;
    text.reserve(size);
    for (std::string_view piece : pieces_) text.append(piece);
    return text;
}

}  // namespace velmar::dashboard_persist
