/*
 * Builds the sharing dialog's input in layers: `card` fills what the kinds have in common, and the
 * public builders pass it their key, levels and wording, then adjust the returned value where
 * their kind differs. The schema builder starts from the general asset builder instead and
 * replaces its key. Nothing is shared between calls, and the texts are copied into the card, so
 * the arguments need to live only as long as the call.
 */
#include "app/velmar_client/cards/share_items.hpp"

namespace velmar::velmar_client {
namespace {

using access::AccessLevel;

// The escapes are the UTF-8 bytes of a middle dot. The space after them matters: a hex digit there
// would be read as part of the last escape.
constexpr std::string_view kViewEveryone =
    "Everyone in the organisation can view \xC2\xB7 editing stays with those added here";

std::vector<AccessLevel> all_levels() { return {AccessLevel::kViewer, AccessLevel::kEditor, AccessLevel::kOwner}; }

// `everyone` becomes the title of the second general-access choice. The editor label and the
// description keep their defaults unless the caller sets them afterwards.
ShareCard card(access::ResourceKey key, std::string_view name, std::string_view icon, std::vector<AccessLevel> levels,
               std::string_view everyone, std::string_view kind_label) {
    ShareCard out;
    out.item.key = std::move(key);
    out.item.name = std::string(name);
    out.item.icon = std::string(icon);
    out.item.levels = std::move(levels);
    out.item.options = general_access_choices(everyone);
    out.kind_label = std::string(kind_label);
    return out;
}

// The body is part of the resource kind, not a field beside the id, so a different body means
// building a new key.
access::ResourceKey asset_key(std::string_view tag, std::string_view id, access::AssetBody body) {
    return {access::ResourceKind::asset(std::string(tag), body), std::string(id)};
}

}  // namespace

std::vector<access_pane::GeneralOption> general_access_choices(std::string_view everyone_text) {
    // Sized up front and filled by index, so another choice needs a larger count here too.
    std::vector<access_pane::GeneralOption> choices(2);
    choices[0].code = access::GeneralAccess::kPrivate;
    choices[0].icon = "lock";
    choices[0].title = std::string(kRestrictedChoice);
    choices[1].code = access::GeneralAccess::kOrganisation;
    choices[1].icon = "globe";
    choices[1].title = std::string(everyone_text);
    return choices;
}

ShareCard channel_audience_choices(std::string_view channel_id, std::string_view channel_name) {
    // The name is expected without its hash: "rates" is shown as "#rates", and "#rates" would
    // become "##rates". The joined temporary outlives the call to `card`, which copies it.
    ShareCard out = card({access::ResourceKind::channel(), std::string(channel_id)}, "#" + std::string(channel_name),
                         "hash", all_levels(), "Everyone in the organisation can view and post", "Channel");
    out.item.editor_label = "Member";
    return out;
}

ShareCard dashboard_audience_choices(std::string_view dashboard_id, std::string_view dashboard_name) {
    // Shared for viewing only: changing a dashboard is done on one's own copy.
    ShareCard out = card(asset_key("DASHBOARD", dashboard_id, access::AssetBody::kVersioned), dashboard_name,
                         "squares-four", {AccessLevel::kViewer}, "Everyone in the organisation can open this dashboard",
                         "Dashboard");
    out.item.description = "To change a dashboard, save it as your own.";
    return out;
}

ShareCard agent_audience_choices(std::string_view agent_id, std::string_view agent_name) {
    // An agent is keyed as a session, so `agent_id` has to be the id used for that resource kind;
    // "Agent" is only the label.
    ShareCard out = card({access::ResourceKind::session(), std::string(agent_id)}, agent_name, "robot", all_levels(),
                         "Everyone in the organisation can watch and operate this agent", "Agent");
    out.item.editor_label = "Operator";
    out.item.description = "Stopping an agent stays with its owners.";
    return out;
}

ShareCard view_audience_choices(std::string_view asset_tag, std::string_view asset_id, std::string_view name,
                                std::string_view kind_label, std::string_view icon) {
    return card(asset_key(asset_tag, asset_id, access::AssetBody::kVersioned), name, icon, all_levels(), kViewEveryone,
                kind_label);
}

ShareCard schema_audience_choices(std::string_view schema_id, std::string_view schema_name) {
    // This call already sets a key with a versioned body, which is why the key is assigned again
    // below; the tag and id must match in both places.
    ShareCard out = view_audience_choices("DATA_SCHEMA", schema_id, schema_name, "Data schema", "database");
    // The schema's body travels with it: sharing it shares its data channel.
    out.item.key = asset_key("DATA_SCHEMA", schema_id, access::AssetBody::kWritable);
    out.item.description = "Sharing the schema shares its data channel too.";
    return out;
}

}  // namespace velmar::velmar_client
