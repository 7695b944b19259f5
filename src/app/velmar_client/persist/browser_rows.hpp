#pragma once
// The dashboard browser's rows: one ready-made row per listed dashboard, built by the
// persistence host from its listing and what it knows of load failures, previews and open
// panels. The browser never reads the host; the host rebuilds the whole list when anything a
// row shows changed, never per frame.
//   std::vector<BrowserRow> rows;  rows.reserve(context.listing.size());
//   build_browser_rows(context, rows);
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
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
using dashboard_browser::LayoutShape;
using dashboard_browser::PreviewFailed;
using dashboard_browser::PreviewNotLoaded;
using dashboard_browser::PreviewReady;
using dashboard_browser::PreviewShape;
using dashboard_browser::PreviewState;
using dashboard_browser::utc_minute_text;

// A dashboard version, as previews are keyed.
using VersionKey = std::pair<StoredDocId, std::uint32_t>;

// Borrowed from the host for one build.
struct BrowserRowsContext {
    std::span<const dashboard_persist::DashboardSummary> listing;
    std::string_view user_id;                        // "—" until the sign-in names the user
    const std::map<StoredDocId, bool>* load_notes = nullptr;  // id -> unreadable (else made in the previous client)
    const std::map<VersionKey, LayoutShape>* shapes = nullptr;
    std::span<const VersionKey> rendered_previews;
    const std::set<VersionKey>* failed_previews = nullptr;
    std::optional<VersionKey> preview_request;
    const std::map<PanelId, PanelRecord>* open_records = nullptr;
    const principals::Directory* directory = nullptr;
};

// Appends one row per listed dashboard, in listing order.
void build_browser_rows(const BrowserRowsContext& context, std::vector<BrowserRow>& rows);

}  // namespace velmar::velmar_client
