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
#include "dashboard/dashboard_persist/doc.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"

namespace velmar::principals {
class Directory;
}

namespace velmar::velmar_client {

// A dashboard layout's shape for a preview drawing: the split tree in pre-order, each split
// followed by its first then its second subtree; a panel keeps only its tab count.
struct LayoutShape {
    struct Node {
        bool split = false;
        dashboard_persist::SplitAxis axis = dashboard_persist::SplitAxis::kH;
        float fraction = 0.5f;
        std::uint32_t tabs = 0;  // a panel's
        friend bool operator==(const Node&, const Node&) = default;
    };
    std::vector<Node> nodes;
    friend bool operator==(const LayoutShape&, const LayoutShape&) = default;

    static LayoutShape of(const dashboard_persist::Node& layout);
};

// A dashboard version, as previews are keyed.
using VersionKey = std::pair<DashboardDocId, std::uint32_t>;

// What the browser can show as a row's preview.
struct PreviewReady { LayoutShape shape; std::uint64_t key = 0; };  // the image is built, cached under `key`
struct PreviewShape { LayoutShape shape; };                          // the shape only
struct PreviewFailed {};
struct PreviewNotLoaded {};
using PreviewState = std::variant<PreviewReady, PreviewShape, PreviewFailed, PreviewNotLoaded>;

struct BrowserRow {
    std::optional<std::uint64_t> owner_avatar;  // the owner's avatar key
    DashboardDocId id;
    std::string name;
    std::string owner_label;
    std::string detail;         // the line under the name
    std::string modified_text;  // "YYYY-MM-DD hh:mm", UTC
    PreviewState preview = PreviewNotLoaded{};
    std::uint64_t modified = 0;
    std::uint32_t version = 0;  // the latest, whatever version the preview shows
    dashboard_persist::Visibility visibility = dashboard_persist::Visibility::kPrivate;
    bool mine = false;         // filed under "Yours"
    bool open = false;         // shown with "● " before the name
    bool owner_photo = false;  // the photo tile instead of the owner's initials
};

// Borrowed from the host for one build.
struct BrowserRowsContext {
    std::span<const dashboard_persist::DashboardSummary> listing;
    std::string_view user_id;                        // "—" until the sign-in names the user
    const std::map<DashboardDocId, bool>* load_notes = nullptr;  // id -> unreadable (else made in the previous client)
    const std::map<VersionKey, LayoutShape>* shapes = nullptr;
    std::span<const VersionKey> rendered_previews;
    const std::set<VersionKey>* failed_previews = nullptr;
    std::optional<VersionKey> preview_request;
    const std::map<PanelId, PanelRecord>* open_records = nullptr;
    const principals::Directory* directory = nullptr;
};

// Appends one row per listed dashboard, in listing order.
void build_browser_rows(const BrowserRowsContext& context, std::vector<BrowserRow>& rows);

// Milliseconds since the Unix epoch as "YYYY-MM-DD hh:mm" in UTC, seconds dropped.
std::string utc_minute_text(std::uint64_t ms);

}  // namespace velmar::velmar_client
