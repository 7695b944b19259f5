/*
 * Describes what the sharing dialog offers for each kind of item: its resource key, its wording,
 * the levels to hand out and the two general-access choices. Each builder goes through one helper
 * and then adjusts the fields that differ for its kind. The results are plain values, and nothing
 * here reads or changes actual access.
 */
#include "access/access_pane/share_items.hpp"

#include <algorithm>
#include <array>

namespace velmar::access_pane {
namespace {

using access::AccessLevel;

// The escapes are the UTF-8 bytes of a middle dot.
constexpr std::string_view kViewEveryone =
    "Everyone in the organisation can view \xC2\xB7 editing stays with those added here";

ShareItem make_item(access::ResourceKey key, std::string name, std::string_view kind_label, std::string_view icon,
                    std::vector<AccessLevel> levels, std::string_view everyone) {
    ShareItem item;
    item.key = std::move(key);
    item.name = std::move(name);
    item.kind_label = std::string(kind_label);
    item.icon = std::string(icon);
    item.levels = std::move(levels);
    // Every item gets both choices; only the organisation's wording differs between kinds.
    item.options = general_access_choices(everyone);
    return item;
}

// Built during static initialisation, so the builders below must not be called from another source
// file's static initialisers. Each item takes its own copy.
const std::vector<AccessLevel> kAllLevels{AccessLevel::kViewer, AccessLevel::kEditor, AccessLevel::kOwner};

}  // namespace

std::vector<GeneralAccessChoice> general_access_choices(std::string_view everyone) {
    // Private comes first and organisation second, the same order for every item.
    return {{access::GeneralAccess::kPrivate, "lock", "Only people and teams added here", "", false, false},
            {access::GeneralAccess::kOrganisation, "globe", std::string(everyone), "", false, false}};
}

ShareItem channel_audience_choices(std::string_view channel_id, std::string_view channel_name) {
    ShareItem item = make_item({access::ResourceKind::channel(), std::string(channel_id)},
                               "#" + std::string(channel_name), "Channel", "hash", kAllLevels,
                               "Everyone in the organisation can view and post");
    // Renames the middle level only; what is granted under "Member" is still kEditor.
    item.editor_label = "Member";
    return item;
}

// The single kViewer level matches what team_rungs gives a new dashboard, so a change to one needs
// the other.
ShareItem dashboard_audience_choices(std::string_view dashboard_id, std::string_view name) {
    // A dashboard is shared for viewing; changing it is done on one's own copy.
    ShareItem item = make_item(access::ResourceKey::asset("DASHBOARD", dashboard_id), std::string(name), "Dashboard",
                               "squares-four", {AccessLevel::kViewer},
                               "Everyone in the organisation can open this dashboard");
    item.description = "To change a dashboard, save it as your own.";
    return item;
}

ShareItem agent_audience_choices(std::string_view agent_id, std::string_view name) {
    // An agent is keyed as a session resource, not as an asset, so its id must be the session's.
    ShareItem item = make_item({access::ResourceKind::session(), std::string(agent_id)}, std::string(name), "Agent", "robot",
                               kAllLevels, "Everyone in the organisation can watch and operate this agent");
    item.editor_label = "Operator";
    item.description = "Stopping an agent stays with its owners.";
    return item;
}

// The tag becomes part of the resource key, while the kind label and icon are only for display.
ShareItem view_audience_choices(std::string_view tag, std::string_view asset_id, std::string_view name,
                          std::string_view kind_label, std::string_view icon) {
    return make_item(access::ResourceKey::asset(tag, asset_id), std::string(name), kind_label, icon, kAllLevels,
                     kViewEveryone);
}

ShareItem schema_audience_choices(std::string_view schema_id, std::string_view name) {
    ShareItem item = view_audience_choices("DATA_SCHEMA", schema_id, name, "Data schema", "database");
    // Replaces the plain asset key set by the call above, so that the key covers the schema's body
    // too; name, icon and levels stay.
    item.key = access::ResourceKey::asset_with_body("DATA_SCHEMA", schema_id);
    item.description = "Sharing the schema shares its data channel too.";
    return item;
}

std::string_view share_icon_name(std::string_view name) {
    // The size must equal the number of names: a larger one would leave empty entries, and an
    // empty name would then count as known.
    static constexpr std::array<std::string_view, 24> kKnown{
        "hash",      "squares-four", "lightning", "buildings",  "users",          "shield", "tag",    "table",
        "sparkle",   "lock",         "globe",     "database",   "chart-bar",      "gear",   "robot",  "user",
        "target",    "git-branch",   "magic-wand", "book-open-text", "code",       "wrench", "cube",   "folder"};
    // A known name is returned as the caller's own view, valid only as long as the caller's text;
    // the "folder" fallback is a literal and lasts.
    return std::find(kKnown.begin(), kKnown.end(), name) != kKnown.end() ? name : std::string_view("folder");
}

}  // namespace velmar::access_pane
