#pragma once
// Test fixture: the seeded dashboards a viewer test places on its ring.

#include <vector>

#include "app/velmar_client/viewer/root_viewer.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"

namespace velmar::velmar_client {

// Every dashboard the store's user may read (owned, or not private), in store order, at its latest version.
inline std::vector<DashboardBuild> readable_dashboards(const dashboard_persist::MockStore& store) {
    std::vector<DashboardBuild> placements;
    for (const dashboard_persist::StoredDoc& doc : store.store().docs) {
        const bool readable = doc.owner == store.principal() || doc.visibility != dashboard_persist::Visibility::kPrivate;
        if (!readable || doc.versions.empty()) continue;
        placements.push_back(DashboardBuild{doc.name, doc.versions.back().doc, {}});
    }
    return placements;
}

}  // namespace velmar::velmar_client
