#pragma once
// The words that name an open dashboard everywhere (panel captions, chrome, footer, window texts,
// browser rows): owner, status, subtitle, status line and title; and the dashboard list's cells.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::table {
class TableState;
}

namespace velmar::dashboard_view {

enum class StatusKind : std::uint8_t {
    kNone = 0,
    kUnsaved = 1,
    kFollowing = 2,
    kUpdated = 3,
    kChangedNotSaved = 4,
    kNotSaved = 5,
    kUnavailable = 6,
};

struct VersionState {
    bool owner_is_me = false;
    std::string owner_id;
    std::string owner_name;
    std::optional<std::uint32_t> pinned;
    StatusKind status = StatusKind::kNone;
};

struct StatusLabel {
    std::string_view text;
    std::uint8_t tone = 0;  // 0 neutral, 1 unsaved, 2 updated, 3 changed and not saved
    bool operator==(const StatusLabel&) const = default;
};

std::string owner_label(const VersionState& state);
std::optional<StatusLabel> status_label(const VersionState& state);
std::string subtitle(const VersionState& state);
std::string status_line(const VersionState& state);
std::string title(const VersionState& state, std::string_view name);

// One row of the dashboard list, copied from the listing's summary.
struct DashboardRow {
    std::string id;
    std::string owner_name;
    std::string modified;
    std::uint32_t version = 0;
    bool organisation_visible = false;
    bool mine = false;
};

enum class ListColumn : std::uint8_t { kName, kId, kOwner, kModified, kSharing, kVersion };
struct ListColumnDef {
    ListColumn column;
    std::string_view title;
    float width;
};
inline constexpr ListColumnDef kListColumns[] = {
    {ListColumn::kName, "Name", 320},      {ListColumn::kId, "id", 110},           {ListColumn::kOwner, "Owner", 132},
    {ListColumn::kModified, "Modified", 96}, {ListColumn::kSharing, "Sharing", 152}, {ListColumn::kVersion, "Version", 78},
};

inline constexpr std::string_view kGroupMine = "Yours";
inline constexpr std::string_view kGroupShared = "Shared with you";


}  // namespace velmar::dashboard_view
