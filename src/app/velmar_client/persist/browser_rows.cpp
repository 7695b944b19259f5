/*
 * Turns the host's dashboard listing into finished browser rows. For each summary the builder
 * joins in load notes, preview state, open panels and the owner's photo, all read from the
 * borrowed context. Lookups whose source pointer is null fall back to a plain result, so rows can
 * be built before everything is known.
 */
#include "app/velmar_client/persist/browser_rows.hpp"

#include <algorithm>


#include "access/principals/directory.hpp"
#include "access/principals/principal.hpp"
#include "app/velmar_client/persist/persist_host.hpp"

namespace velmar::velmar_client {

namespace dp = dashboard_persist;

namespace {

// A note marks a dashboard with a load remark, and its flag chooses which. The remark goes before
// the description, as in 'made in the previous client · Desk view', and stands alone when the
// description is empty.
std::string detail_of(const dp::ListingSummary& summary, const LoadNotes* notes) {
    if (!notes) return summary.description;
    const auto note = notes->find(summary.id);
    if (note == notes->end()) return summary.description;
    std::string detail = note->second ? "cannot be read by this build" : "made in the previous client";
    if (!summary.description.empty()) detail += " \u00b7 " + summary.description;
    return detail;
}

// A known shape wins over a recorded failure. It counts as ready once its key is also among the
// rendered previews; without a shape the key is unavailable if it failed and loading otherwise.
PreviewState preview_of(const BrowserRowsContext& context, const VersionKey& key) {
    if (context.shapes) {
        if (const auto shape = context.shapes->find(key); shape != context.shapes->end()) {
            if (std::find(context.rendered_previews.begin(), context.rendered_previews.end(), key) !=
                context.rendered_previews.end())
                return PreviewReady{shape->second, PreviewKey{std::string(key.first), key.second}.hash()};
            return PreviewShape{shape->second};
        }
    }
    if (context.failed_previews && context.failed_previews->contains(key)) return dashboard_browser::Unavailable{};
    return dashboard_browser::Loading{};
}

// An empty doc_id equals no id, so a panel whose create is still in flight does not mark a row as
// open.
bool is_open(const std::map<PanelId, PanelRecord>* records, const StoredDocId& id) {
    if (!records) return false;
    return std::any_of(records->begin(), records->end(), [&](const auto& entry) { return entry.second.doc_id == id; });
}

}  // namespace

void build_browser_rows(const BrowserRowsContext& context, std::vector<BrowserRow>& rows) {
    for (const dp::ListingSummary& summary : context.listing) {
        BrowserRow row;
        row.id = summary.id;
        row.name = summary.name;
        row.owner = summary.owner_name.empty() ? summary.owner : summary.owner_name;
        row.detail = detail_of(summary, context.load_notes);
        row.modified_text = saved_time_text(summary.time());
        // A preview request for this dashboard replaces its latest version: with 7 the latest and
        // version 3 requested, the row shows the preview of version 3.
        const VersionKey key = context.preview_request && context.preview_request->first == summary.id
                                   ? *context.preview_request
                                   : VersionKey{summary.id, summary.latest};
        row.preview = preview_of(context, key);
        row.owner_avatar = principals::AvatarKey::hash(principals::PrincipalKind::kUser, summary.owner);
        if (context.directory)
            if (const principals::User* owner = context.directory->user(summary.owner))
                row.avatar_ready = owner->photo == principals::PhotoState::kPresent;
        row.modified_ms = summary.time();
        row.latest_version = summary.latest;
        row.shared = summary.visibility == dp::Visibility::kOrganisation;
        // Compares ids, not shown names, so two users with the same name are kept apart.
        row.mine = summary.owner == context.user_id;
        row.open = is_open(context.open_records, summary.id);
        rows.push_back(std::move(row));
    }
}

}  // namespace velmar::velmar_client
