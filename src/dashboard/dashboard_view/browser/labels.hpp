#pragma once
// The words that name an open dashboard everywhere (panel captions, chrome, footer, window texts,
// browser rows): owner, status, subtitle, status line and title.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

struct PanelOwner {
    std::string id;
    std::string name;  // the display name
    bool operator==(const PanelOwner&) const = default;
};

struct PanelStatus {
    std::optional<PanelOwner> owner;  // none: the signed-in user's own
    std::optional<std::uint32_t> pinned;
    StatusKind status = StatusKind::kNone;
    bool operator==(const PanelStatus&) const = default;
};

struct StatusLabel {
    std::string_view text;
    std::uint8_t tone = 0;  // 0 neutral, 1 unsaved, 2 updated, 3 changed and not saved
    bool operator==(const StatusLabel&) const = default;
};

std::string owner_label(const PanelStatus& state);
std::optional<StatusLabel> origin_badge(const PanelStatus& state);
std::string origin_line(const PanelStatus& state);
std::string status_line(const PanelStatus& state);
// The preview label's text: the caption alone without a status.
std::string status_label_text(const std::optional<PanelStatus>& status, std::string_view name);

}  // namespace velmar::dashboard_view
