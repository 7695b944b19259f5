/*
 * Collects store replies into one Store and writes that store, with the principal, to a folder.
 * record() takes each batch of replies: a listing adds users and sets the order, while a load at
 * the latest version adds or replaces a dashboard and updates shared_ through note_access().
 * Changes to the store go through writable(), which keeps stores already handed out in snapshots
 * as they were. write_capture_store() works from a snapshot alone.
 */
#include "dashboard/dashboard_persist/capture_store.hpp"

#include <algorithm>

#include "base/json/value.hpp"

namespace velmar::dashboard_persist {

// Fetch the reference anew for each change: one kept across a snapshot() call would write into the
// store that the snapshot shares.
Store& CaptureStore::writable() {
    if (store_.use_count() > 1) store_ = std::make_shared<Store>(*store_);
    return *store_;
}

bool CaptureStore::set_principal(const std::string& user_id, const std::string& display_name) {
    if (!principal_) principal_ = std::pair{user_id, display_name};
    return add_user(user_id, display_name);
}

bool CaptureStore::add_user(const std::string& user_id, const std::string& display_name) {
    for (const auto& [known, name] : store_->users)
        if (known == user_id) return false;
    writable().users.emplace_back(user_id, display_name);
    return true;
}

// Another user's private dashboard that loaded was readable only through a grant to the
// principal; the store's visibility has no word for that, so the capture keeps it aside.
void CaptureStore::note_access(const DashboardSummary& summary) {
    // Judged afresh at each load: a dashboard that was private and later loads as anything else
    // leaves shared_ again. While no principal is set, nothing counts as granted.
    const bool granted = principal_ && summary.owner != principal_->first && summary.visibility == Visibility::kPrivate;
    const auto at = std::find(shared_.begin(), shared_.end(), summary.id);
    if (granted && at == shared_.end()) shared_.push_back(summary.id);
    if (!granted && at != shared_.end()) shared_.erase(at);
}

bool CaptureStore::record(std::span<const StoreReply> replies) {
    bool changed = false;
    for (const StoreReply& reply : replies) {
        if (const auto* listing = std::get_if<ListingReply>(&reply); listing && listing->result) {
            listed_.clear();
            for (const DashboardSummary& summary : *listing->result) {
                // add_user() stands left of || because the other order would stop adding users
                // after the first change.
                changed = add_user(summary.owner, summary.owner_name) || changed;
                listed_.push_back(summary.id);
            }
            continue;
        }
        const auto* loaded = std::get_if<LoadedReply>(&reply);
        // Failed replies and loads of an older version are passed over, so they cannot replace a
        // dashboard held at its latest.
        if (!loaded || !loaded->result || loaded->result->version != loaded->result->summary.latest) continue;
        const DashboardSummary& summary = loaded->result->summary;
        add_user(summary.owner, summary.owner_name);
        note_access(summary);
        StoredDoc doc;
        doc.id = summary.id;
        doc.owner = summary.owner;
        doc.name = summary.name;
        doc.description = summary.description;
        doc.visibility = summary.visibility;
        doc.created = summary.created;
        doc.versions.push_back(StoredVersion{summary.owner, summary.updated, loaded->result->doc,
                                             loaded->result->foreign_personal});
        Store& store = writable();
        if (StoredDoc* existing = store.find(summary.id)) {
            *existing = std::move(doc);
        } else {
            // The loads land in any order; the dashboards stand in the listing's, which is the
            // order a run opens them in, so that a replay shows the ring the capture run showed.
            const auto rank = [&](const DashboardDocId& id) {
                return static_cast<std::size_t>(std::find(listed_.begin(), listed_.end(), id) - listed_.begin());
            };
            const std::size_t place = rank(doc.id);
            // Finds the first stored dashboard that ranks later, so ties go behind. With a listing
            // of A, B, C and C stored, A has rank 0 and lands before C (rank 2); an id outside the
            // listing has rank 3 and goes to the end.
            const auto after = std::find_if(store.docs.begin(), store.docs.end(),
                                            [&](const StoredDoc& stored) { return rank(stored.id) > place; });
            store.docs.insert(after, std::move(doc));
        }
        changed = true;
    }
    return changed;
}

std::expected<void, FileReplaceError> write_capture_store(const std::filesystem::path& folder,
                                                          const CaptureSnapshot& snapshot) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(FileReplaceError{folder, error});
    // The store goes first, so a failed save returns before principal.json is touched.
    if (auto saved = snapshot.store->save(folder / "mock-store.json"); !saved) return saved;
    if (!snapshot.principal) return {};
    json::Object principal_record{{"id", snapshot.principal->first}, {"display", snapshot.principal->second}};
    if (!snapshot.shared.empty()) {
        json::Array shared;
        for (const DashboardDocId& id : snapshot.shared) shared.push_back(json::Value(id));
        principal_record.insert("shared", json::Value(std::move(shared)));
    }
    const std::string principal = json::write(json::Value(std::move(principal_record)));
    return replace_file_atomically(folder / "principal.json", principal);
}

}  // namespace velmar::dashboard_persist
