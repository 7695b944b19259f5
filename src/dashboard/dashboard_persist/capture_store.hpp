#pragma once
// What a capture run keeps of the live dashboards: the signed-in principal, the users named by
// listings, and every dashboard loaded at its latest version (as a single version), in the order
// of the last listing whatever order the loads land in. Snapshots of it
// are written as "mock-store.json" and "principal.json", so a capture folder is a replay folder.
// Dashboards the principal read through a grant made to them alone (another user's, private)
// are named in "principal.json" too, so that the replay's principal may open them again.
// The store is shared copy-on-write with the snapshots that writer jobs hold. Frame thread; a
// snapshot may be written on any thread.
//
//   if (capture.record(replies)) writer.submit([folder, snap = capture.snapshot()] { write_capture_store(folder, snap); });
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "dashboard/dashboard_persist/store.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"

namespace velmar::dashboard_persist {

struct CaptureSnapshot {
    std::optional<std::pair<std::string, std::string>> principal;  // (user id, display name)
    std::shared_ptr<const Store> store;
    std::vector<DashboardDocId> shared;  // read through a direct grant, in the order first loaded
};

class CaptureStore {
public:
    CaptureStore() : store_(std::make_shared<Store>()) {}

    // The first principal stays; the user is added either way. True when the store changed.
    bool set_principal(const std::string& user_id, const std::string& display_name);
    // A known user id keeps its first display name. True when appended.
    bool add_user(const std::string& user_id, const std::string& display_name);
    // Listings add their owners; loads of the latest version add or replace the dashboard.
    bool record(std::span<const StoreReply> replies);
    CaptureSnapshot snapshot() const { return {principal_, store_, shared_}; }
    const std::vector<DashboardDocId>& shared() const { return shared_; }

    const Store& store() const { return *store_; }
    const std::optional<std::pair<std::string, std::string>>& principal() const { return principal_; }

private:
    Store& writable();  // copies the store first while a snapshot holds it
    void note_access(const DashboardSummary& summary);

    std::optional<std::pair<std::string, std::string>> principal_;
    std::shared_ptr<Store> store_;
    std::vector<DashboardDocId> listed_;  // the last listing's ids, in its order
    std::vector<DashboardDocId> shared_;
};

// "mock-store.json", then "principal.json" ({"id":..,"display":..}, and "shared":[ids] when the
// principal read any dashboard through a direct grant) once the principal is known.
std::expected<void, FileReplaceError> write_capture_store(const std::filesystem::path& folder,
                                                          const CaptureSnapshot& snapshot);

}  // namespace velmar::dashboard_persist
