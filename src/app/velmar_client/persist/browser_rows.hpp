#pragma once
// The dashboard browser's rows: one ready-made row per listed dashboard, built by the
// persistence host from its listing and what it knows of load failures, previews and open
// panels. The browser never reads the host; the host rebuilds the whole list when anything a
// row shows changed, never per frame.
//   std::vector<BrowserRow> rows;  rows.reserve(context.listing.size());
//   build_browser_rows(context, rows);
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "app/velmar_client/persist/records.hpp"
#include "dashboard/dashboard_browser/browser_row.hpp"
#include "dashboard/dashboard_persist/doc.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"

namespace velmar::principals {
class Directory;
}

namespace velmar::velmar_client {

// The browser's own row types: the host builds them, the browser shows them.
using dashboard_browser::BrowserRow;
using dashboard_browser::PreviewNode;
using dashboard_browser::PreviewReady;
using dashboard_browser::PreviewShape;
using dashboard_browser::PreviewState;
using dashboard_browser::saved_time_text;
using dashboard_browser::utc_minute_text;

// A dashboard version, as previews are keyed.
using VersionKey = std::pair<StoredDocId, std::uint32_t>;
struct VersionKeyHash {
    std::size_t operator()(const VersionKey& key) const noexcept {
        return std::hash<StoredDocId>{}(key.first) ^ (std::size_t{key.second} * 0x9E3779B97F4A7C15ull);
    }
};

// What the host knows of each dashboard and version, looked up once per row.
using LoadNotes = std::unordered_map<StoredDocId, bool>;  // id -> unreadable (else made in the previous client)
using PreviewShapes = std::unordered_map<VersionKey, PreviewNode, VersionKeyHash>;
using FailedPreviews = std::unordered_set<VersionKey, VersionKeyHash>;

// Borrowed from the host for one build.
struct BrowserRowsContext {
    std::span<const dashboard_persist::ListingSummary> listing;
    std::string_view user_id;                        // "—" until the sign-in names the user
    const LoadNotes* load_notes = nullptr;
    const PreviewShapes* shapes = nullptr;
    std::span<const VersionKey> rendered_previews;
    const FailedPreviews* failed_previews = nullptr;
    std::optional<VersionKey> preview_request;
    const std::map<PanelId, PanelRecord>* open_records = nullptr;
    const principals::Directory* directory = nullptr;
};

// Appends one row per listed dashboard, in listing order.
void build_browser_rows(const BrowserRowsContext& context, std::vector<BrowserRow>& rows);

}  // namespace velmar::velmar_client
