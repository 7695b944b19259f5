#pragma once
// The offline arm of the dashboard store: the live service's operations answered from a `Store`
// in memory for one principal. Each operation returns its job number at once and changes the
// store at once; its replies wait for the next `pump`, in the order they were made. Frame thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dashboard/dashboard_persist/store.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"
#include "dashboard/dashboard_persist/store_text.hpp"

namespace velmar::dashboard_persist {

class MockStore {
public:
    explicit MockStore(std::string principal);

    JobId list();
    JobId load(std::string_view id, VersionRef version);
    JobId history(std::string_view id);
    JobId create(std::string_view name, std::string_view description, DefinitionDoc doc);
    JobId save(std::string_view id, std::uint32_t base_version, DefinitionDoc doc);
    JobId rename(std::string_view id, std::string_view name);
    JobId set_description(std::string_view id, std::string_view description);
    JobId set_visibility(std::string_view id, Visibility visibility);
    JobId delete_doc(std::string_view id);

    // Replies already queued stay as they were; later operations run for the new principal.
    void set_user(std::string user_id) { principal_ = std::move(user_id); }
    std::vector<std::pair<std::string, std::string>> users() const { return store_.users; }
    const std::string& principal() const { return principal_; }
    // Lets the principal list, open and read the history of another user's private dashboard, as
    // a grant made to them alone does (a replay's captured access); changing it stays the owner's.
    void grant_read(DashboardDocId id) { granted_.insert(std::move(id)); }
    const std::set<DashboardDocId, std::less<>>& granted() const { return granted_; }
    // Store::pad_to, with each copy of a granted dashboard granted too: a copy reads as its source.
    std::vector<DashboardDocId> pad_to(std::size_t target);

    // Sets the clock and moves due replies to the ready list.
    void pump(std::uint64_t now_ms);
    std::vector<StoreReply> take_replies() { return std::exchange(ready_, {}); }

    // Whoever edits the store directly may change any document: its kept text is dropped.
    Store& store() {
        text_.forget_all();
        return store_;
    }
    const Store& store() const { return store_; }
    // Writes the store to `file` as `Store::save` does, serialising only the documents changed
    // since the last write.
    std::expected<void, FileReplaceError> save_file(const std::filesystem::path& file) {
        return text_.save(store_, file);
    }
    std::uint64_t now() const { return now_; }

    // Appends a change notice as every successful change does (seeding uses it).
    void queue_changed(DashboardDocId id) { queue(ChangedReply{std::move(id)}); }

private:
    void queue(StoreReply reply) { outbox_.emplace_back(1u, std::move(reply)); }
    JobId take_job() { return next_job_++; }
    bool may_read(const StoredDoc& doc) const;
    bool owns(const StoredDoc& doc) const { return doc.owner == principal_; }
    // Finds a document the principal owns, or the error to answer.
    StoreResult<StoredDoc*> owned(std::string_view id);

    Store store_;
    StoreText text_;  // told of every change the operations make
    std::string principal_;
    std::set<DashboardDocId, std::less<>> granted_;
    std::deque<std::pair<std::uint32_t, StoreReply>> outbox_;
    std::vector<StoreReply> ready_;
    std::uint64_t now_ = 0;
    JobId next_job_ = 1;
};

// The first-run corpus: three demo users, five demo dashboards (one with two versions).
MockStore seed_corpus();

}  // namespace velmar::dashboard_persist
