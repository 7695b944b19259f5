#pragma once
// The dashboard list's cell renderers: the name cell (group carets and labels; a dashboard's
// name with its detail line under it), the owner's avatar cell, the sharing cell with its globe
// or lock, and the "Version" link. Installed on the browser's table under their kinds; and the
// version table's number and author cells.
#include <cstdint>

namespace velmar::platform {
class FontSystem;
}
namespace velmar::ui_paint {
using FontSystem = platform::FontSystem;
}
namespace velmar::table {
class Table;
}
namespace velmar::dashboard_view {
class VersionTable;
}

namespace velmar::dashboard_browser {

struct BrowserMetrics;

inline constexpr std::uint16_t kAvatarCellKind = 16;
inline constexpr std::uint16_t kIconCellKind = 17;
inline constexpr std::uint16_t kLinkCellKind = 18;
// Cell actions the list reports: the "Version" link opens the versions pane; the owner's
// avatar visits another user's dashboards. The table keeps 0 (toggle) and 2 (unclaimed).
inline constexpr std::int32_t kVersionLinkAction = 1;
inline constexpr std::int32_t kOwnerAction = 3;

// The avatar cell answers only while no visit is active.
void install_list_renderers(table::Table& list, const BrowserMetrics& metrics, bool visit_active,
                            ui_paint::FontSystem& fonts);
// The version table's number (kind 1, the latest in the accent colour) and author (kind 16)
// cells; they read `versions`, which outlives the table.
void install_version_renderers(table::Table& versions_list, const dashboard_view::VersionTable& versions);

}  // namespace velmar::dashboard_browser
