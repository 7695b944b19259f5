// Settling the store's replies against the operations in flight: dashboards land on panels (or
// as "could not load" tiles), listings feed the browser and the capture and visit runs, and
// the answers of creates and saves move each record's stored document.
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "app/velmar_client/persist/list_helpers.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "base/quoted.hpp"

namespace velmar::velmar_client {

namespace dp = dashboard_persist;
using Kind = dp::DashboardError::Kind;

namespace {

std::string unavailable_reason(const dp::DashboardError& error) {
    if (error.kind == Kind::kFormatError)
        return "its stored layout did not decode (a newer format, or a corrupt payload)";
    if (error.kind == Kind::kUnsupportedLayout)
        return "its layout holds a shape this build cannot show yet (a tab containing a nested layout) -- open it in "
               "the client that saved it";
    return error.describe();
}

}  // namespace

void PersistHost::on_reply(dp::StoreReply reply, StageBuilder& viewer) {
    if (auto* changed = std::get_if<dp::ChangedReply>(&reply)) return follow_upstream(changed->id);
    const dp::JobId job_id = std::visit(
        [](const auto& r) -> dp::JobId {
            if constexpr (requires { r.job; }) return r.job;
            else return 0;
        },
        reply);
    std::optional<PendingJob> job = take_job(job_id);
    if (!job) return;  // the stage was reset since it was sent
    if (auto* loaded = std::get_if<dp::LoadedReply>(&reply)) {
        if (const auto* reload = std::get_if<PendingJob::Open>(&job->purpose)) return land_load(*reload, std::move(loaded->result), viewer);
        if (auto* restore = std::get_if<PendingJob::RestoreFetch>(&job->purpose)) return land_restore_load(std::move(*restore), std::move(loaded->result));
        if (const auto* preview = std::get_if<PendingJob::Preview>(&job->purpose)) {
            const std::pair key{preview->id, preview->version};
            if (!loaded->result || !loaded->result->doc.root) {
                failed_previews_.insert(key);
                if (!loaded->result && (loaded->result.error().kind == Kind::kFormatError ||
                                        loaded->result.error().kind == Kind::kUnsupportedLayout))
                    note_unreadable(preview->id, loaded->result.error().kind == Kind::kFormatError);
            } else {
                PreviewNode shape = dashboard_browser::preview_layout(*loaded->result->doc.root);
                // A "latest" preview may land a newer version than the listing knew: keep both keys.
                if (loaded->result->version != key.second)
                    preview_shapes_[{key.first, loaded->result->version}] = shape.clone();
                preview_shapes_[key] = std::move(shape);
                // One preview is built at a time: only the one the browser still shows takes the
                // slot, so a late answer for an earlier pick cannot push the wanted one out.
                if (browser_pick_ == key) preview_to_build_.emplace(key, std::move(*loaded->result));
            }
            rows_stale_ = true;
        }
        return;
    }
    if (auto* history = std::get_if<dp::HistoryReply>(&reply)) {
        if (const auto* asked = std::get_if<PendingJob::History>(&job->purpose)) land_history(asked->id, std::move(history->result));
        return;
    }
    if (auto* listing = std::get_if<dp::ListingReply>(&reply)) {
        if (const std::optional<ListingKind> kind = job->listing()) land_listing(*kind, std::move(listing->result));
        return;
    }
    if (auto* created = std::get_if<dp::CreatedReply>(&reply)) {
        if (auto* create = std::get_if<PendingJob::Create>(&job->purpose)) land_created(std::move(*create), std::move(created->result));
        return;
    }
    if (auto* saved = std::get_if<dp::SavedReply>(&reply)) {
        if (const auto* save = std::get_if<PendingJob::Save>(&job->purpose)) land_saved(*save, std::move(saved->result));
        else if (const auto* replace = std::get_if<PendingJob::Replace>(&job->purpose)) land_replaced(*replace, std::move(saved->result));
        else if (const auto* restore = std::get_if<PendingJob::RestoreCommit>(&job->purpose)) {
            if (!saved->result) {
                say(fmt::format("[persist] restore commit failed ({})", saved->result.error().describe()));
                return abort_with_notice("Saving the restored version failed");
            }
            say(fmt::format("[persist] restored '{}' v{} as v{} (a new version, history untouched)", restore->name,
                            restore->restored, saved->result->number));
            write_store();
            request_browse_listing();
        }
        return;
    }
    if (auto* done = std::get_if<dp::MetaReply>(&reply)) {
        if (const auto* meta = std::get_if<PendingJob::MetaEdit>(&job->purpose)) land_done(*meta, std::move(done->result));
    }
}

PanelId PersistHost::placeholder_panel(const StoredDocId& id, dp::VersionRef pin, const dp::DashboardError& error,
                                       std::optional<WindowFrame> satellite, StageBuilder& viewer) {
    TextPlacement tile;
    tile.caption = "Unavailable";
    tile.tab_title = "Unavailable";
    tile.body = fmt::format(
        "This dashboard could not load.\n\nid: {}\nreason: {}\n\nThe reference is kept and retries next restart.\n"
        "Closing this tile removes it from your workspace.",
        id, unavailable_reason(error));
    tile.satellite = satellite;
    const auto [panel, taken] = viewer.build_text(tile);
    if (!taken)
        say(fmt::format("[persist] the placeholder refused the restore door -- '{}' surfaces as an empty tile", id));
    placeholders_[panel] = id;
    if (satellite) placed_away_[panel] = *satellite;
    if (error.kind == Kind::kFormatError || error.kind == Kind::kUnsupportedLayout)
        note_unreadable(id, error.kind == Kind::kFormatError);
    placements_.push_back({.panel = panel, .dashboard = id, .pin = pin, .satellite = satellite});
    return panel;
}

void PersistHost::land_load(const PendingJob::Open& reload, dp::StoreResult<dp::LoadedDashboard> result,
                            StageBuilder& viewer) {
    for (auto at = reloading_.begin(); at != reloading_.end();)
        at = at->second == reload.id ? reloading_.erase(at) : std::next(at);
    retrying_.erase(reload.id);
    const bool copy = copy_requests_.erase(reload.id) > 0;
    const bool asked = browser_opens_.erase(reload.id) > 0;
    const bool awaited = awaited_ == reload.id;
    if (awaited) awaited_.reset();
    bool remembered = false;
    if (const auto at = pinned_selects_.find(reload.id); at != pinned_selects_.end()) {
        remembered = at->second;
        pinned_selects_.erase(at);
    }
    // A pinned open is selected as the workspace record had it; one at the latest version also
    // when it was awaited or asked for.
    const bool select = reload.version.is_latest() ? awaited || asked || remembered : remembered;
    if (!result) {
        const bool upstream = upstream_reloads_.erase(reload.id) > 0;
        const bool recorded = reload.recorded || upstream;
        if (recorded) {
            // The reference stays in the workspace record: the tile says so and a restart retries.
            say(fmt::format("[persist] a recorded dashboard failed to load ({}) -- the reference is KEPT and a "
                            "placeholder stands in",
                            result.error().describe()));
            placeholder_panel(reload.id, reload.version, result.error(), reload.satellite, viewer);
        } else {
            land_open_failure(reload, result.error());
        }
        return;
    }
    drop_pending_opens(reload.id);
    if (upstream_reloads_.erase(reload.id) > 0) {
        followed_at_[reload.id] = now();
        ++reload_count_;
    }
    dp::LoadedDashboard& loaded = *result;
    DashboardBuild build;
    build.caption = loaded.summary.name;
    build.doc = loaded.doc;
    if (const dp::DashboardViewState* view = workspace_.view_of(reload.id)) build.view = *view;
    build.foreign = std::move(loaded.foreign_personal);
    PlacedDashboard placed = viewer.build_dashboard(build);
    const PanelId panel = placed.panel;
    PanelPlacement placement{.panel = panel, .dashboard = reload.id, .pin = reload.version, .select = select,
                             .satellite = reload.satellite};
    if (reload.recorded && !reload.satellite) placement.before = record_panel_after(reload.id);
    // What the restored tabs encode stands for their stored configs, so the record starts as the
    // panel shows it; configs of components the definition does not hold are left out.
    for (const dp::TabDef* tab : loaded.doc.tabs()) {
        const auto restored = placed.configs.find(tab->instance_id);
        if (restored == placed.configs.end()) continue;
        if (json::Value* stored = loaded.doc.config_for(*tab)) *stored = restored->second;
    }
    PanelRecord record;
    record.owner = loaded.summary.owner;
    record.owner_name = loaded.summary.owner_name;
    record.name = loaded.summary.name;
    record.doc_id = reload.id;
    record.stored = loaded.doc;
    record.current = std::move(loaded.doc);
    record.version = loaded.version;
    record.pinned = reload.version.pinned;
    record.token = next_token_++;
    put_record(panel, std::move(record));
    rows_stale_ = true;  // the browser marks the dashboards that are open
    if (const auto asked = asked_position_.find(reload.id); asked != asked_position_.end())
        ring_order_.insert({asked->second, panel});
    if (reload.satellite) satellite_frames_[panel] = placed_away_[panel] = *reload.satellite;
    if (!reload.recorded) rebind_open_ref(panel, std::nullopt, reload.id);
    placements_.push_back(std::move(placement));
    if (copy) ask_name(panel, fmt::format("{} ({})", loaded.summary.name, current_user()));
    stamp_document(panel);
}

// The panel of the recorded dashboard asked for after `id` that is on the ring already: the
// dashboards of a record or a listing stand in the order they were asked for, whatever order their
// loads land in.
std::optional<PanelId> PersistHost::record_panel_after(const StoredDocId& id) {
    const auto mine = asked_position_.find(id);
    if (mine == asked_position_.end()) return std::nullopt;
    for (auto at = ring_order_.upper_bound({mine->second, std::numeric_limits<PanelId>::max()}); at != ring_order_.end();) {
        const auto [position, panel] = *at;
        const auto record = records_.find(panel);
        if (record == records_.end() || record->second.doc_id != asked_order_[position] || placed_away_.contains(panel)) {
            at = ring_order_.erase(at);
            continue;
        }
        return panel;
    }
    return std::nullopt;
}

// An open the user asked for failed: nothing is placed; the user hears why and may ask again.
void PersistHost::land_open_failure(const PendingJob::Open& reload, const dp::DashboardError& error) {
    say(fmt::format("[persist] open failed for {} ({})", reload.id, error.describe()));
    const auto row = std::find_if(listing_rows_.begin(), listing_rows_.end(),
                                  [&](const dp::ListingSummary& summary) { return summary.id == reload.id; });
    const std::string name = row != listing_rows_.end() ? row->name : reload.id;
    if (error.kind == Kind::kFormatError || error.kind == Kind::kUnsupportedLayout) {
        const bool unreadable = error.kind == Kind::kFormatError;
        note_unreadable(reload.id, unreadable);
        dialogs_.push_back(CannotOpen{name, unreadable});
        return;
    }
    dialogs_.push_back(RetryNotice{
        fmt::format("Could not open '{}'", name),
        fmt::format("{}\nYour open dashboards are kept.\nUse Retry to request this dashboard again.", error.reason()),
        RetryTarget{RetryTarget::Dashboard{reload.id, reload.version}}});
}

void PersistHost::land_history(const StoredDocId& id, dp::StoreResult<std::vector<dp::VersionInfo>> result) {
    if (!result) {
        say(fmt::format("[persist] history fetch failed ({})", result.error().describe()));
        return;
    }
    history_ = std::pair{id, std::move(*result)};
    ++history_generation_;
}

void PersistHost::follow_upstream(const StoredDocId& id) {
    // Clean panels of other users' dashboards follow the latest version; own or changed ones
    // keep what they show until a restart re-resolves the pin.
    std::vector<PanelId> followers;
    const PanelRecord* first = nullptr;
    for (const auto& [panel, record] : records_) {
        if (record.doc_id != id) continue;
        if (!first) first = &record;
        if (record.owner != current_user() && !record.dirty()) followers.push_back(panel);
    }
    if (first)
        say(fmt::format("[persist] '{}' changed upstream -- {}", first->name,
                        followers.empty() ? "a restart re-resolves the Latest pin" : "following: reloading Latest"));
    for (PanelId panel : followers)
        if (reload_latest(panel)) upstream_reloads_.insert(id);
    if (!browser_open_) return;
    drop_preview_shapes(id);
    remove_by_key(failed_previews_, id);
    remove_by_key(built_previews_, id);
    if (unreadable_.erase(id) > 0) rows_stale_ = true;
    if (shown_preview_ && shown_preview_->first == id) shown_preview_.reset();
    if (preview_to_build_ && preview_to_build_->first.first == id) preview_to_build_.reset();
    request_browse_listing();
}

void PersistHost::land_listing(ListingKind kind, dp::StoreResult<std::vector<dp::ListingSummary>> result) {
    if (!result) {
        dialogs_.push_back(RetryNotice{"Could not list dashboards",
                                      fmt::format("{}\nPreviously listed dashboards are kept.\nUse Retry to request the "
                                                  "list again.",
                                                  result.error().reason()),
                                      RetryTarget{kind}});
        return;
    }
    if (kind == ListingKind::kVisitListing) {
        // The visit opens what the visited user owns; the browse listing stays the user's own.
        if (!visit_) return;
        const std::vector<dp::ListingSummary> theirs = visit_filter(std::move(*result), visit_->user_id);
        visit_->count = theirs.size();
        if (theirs.empty()) {
            say(fmt::format("[persist] {} has no dashboards you can see", visit_->user_id));
            awaited_.reset();
            return;
        }
        awaited_ = theirs.front().id;
        for (const dp::ListingSummary& row : theirs) {
            send_load(row.id, dp::VersionRef::latest(), std::nullopt, true);
            workspace_.open.push_back({row.id, dp::VersionRef::latest()});
        }
        return;
    }
    if (kind == ListingKind::kBootListing) {
        // A start-up listing only opens what it names: the browser's rows come from its own
        // listing, so that they never show a snapshot older than the browser asked for. The
        // docked browser lists it until a browse listing lands.
        if (capture_run_)
            say(fmt::format("[persist] capture run for {}: opening all {} readable dashboards", current_user(),
                            result->size()));
        else
            say(fmt::format("[persist] first run for {}: opening {} readable dashboards", current_user(),
                            result->size()));
        for (const dp::ListingSummary& row : *result) send_load(row.id, dp::VersionRef::latest(), std::nullopt, true);
        startup_rows_ = std::move(*result);
        return;
    }
    listing_rows_ = std::move(*result);
    rows_stale_ = true;
    say(fmt::format("[persist] browse listing: {} readable dashboard(s)", listing_rows_.size()));
}

PanelRecord* PersistHost::record_by_token(std::uint64_t token, PanelId* panel_out) {
    for (auto& [panel, record] : records_)
        if (record.token == token) {
            if (panel_out) *panel_out = panel;
            return &record;
        }
    return nullptr;
}

void PersistHost::land_created(PendingJob::Create create, dp::StoreResult<dp::ListingSummary> result) {
    const auto at = records_.find(create.panel);
    if (!result) {
        if (at != records_.end() && !at->second.doc_id) {
            // The layout was never stored after all.
            scratch_records_[create.panel] = ScratchRecord{at->second.current, create.view};
            records_.erase(at);
            stamp_document(create.panel);
        }
        if (result.error().kind == Kind::kNameExists) {
            say(fmt::format("[persist] the name '{}' is taken (existing {} at v{}) -- asking Replace/Rename",
                            create.name, result.error().existing_id, result.error().latest));
            dialogs_.push_front(NameTaken{create.name, result.error().existing_id, result.error().latest, create.panel,
                                          std::move(create.doc), std::move(create.view), create.flow});
            return;
        }
        if (held_panels_.erase(create.panel) > 0) walked_revisions_.erase(create.panel);
        say(fmt::format("[persist] create failed ({})", result.error().describe()));
        abort_with_notice("Creating the dashboard failed");
        return;
    }
    const dp::ListingSummary& summary = *result;
    // The dashboard now exists whether or not its panel stayed open while the create flew: the
    // user's view of it, the visit's brought-home list and the created list still take it.
    PanelRecord* record = nullptr;
    if (at != records_.end()) {
        PanelRecord created = std::move(at->second);
        const std::optional<StoredDocId> old_id = created.doc_id;
        // Edits made while the create flew stay unsaved against what was created.
        const bool edited = dp::DefinitionDoc::differs(created.current, create.current_at_send);
        created.doc_id = summary.id;
        created.owner = summary.owner;
        created.owner_name = summary.owner_name;
        created.name = summary.name;
        created.version = summary.latest;
        created.pinned.reset();  // the new dashboard's one version, followed at its latest
        created.stored = edited ? create.current_at_send : created.current;
        created.token = next_token_++;
        put_record(create.panel, std::move(created));
        record = &records_.at(create.panel);
        rebind_open_ref(create.panel, old_id, summary.id);
    } else if (const auto scratch = scratch_records_.find(create.panel); scratch != scratch_records_.end()) {
        // The panel lost its record while the create flew (its source was deleted): it shows the
        // copy just written all the same, so it takes that copy's record.
        PanelRecord created;
        created.doc_id = summary.id;
        created.owner = summary.owner;
        created.owner_name = summary.owner_name;
        created.name = summary.name;
        created.version = summary.latest;
        created.stored = create.current_at_send;
        created.current = scratch->second.current;  // edits made meanwhile stay unsaved
        created.token = next_token_++;
        put_record(create.panel, std::move(created));
        record = &records_.at(create.panel);
        rebind_open_ref(create.panel, std::nullopt, summary.id);
    }
    scratch_records_.erase(create.panel);
    if (!create.view.empty()) {
        workspace_.overlays[summary.id] = std::move(create.view);
        forget_owner(live_cache_, live_owner_key(summary.id));
    }
    held_panels_.erase(create.panel);
    if (visit_ && std::find(visit_->kept.begin(), visit_->kept.end(), summary.id) == visit_->kept.end())
        visit_->kept.push_back(summary.id);
    say(fmt::format("[persist] created '{}' (id {}) at v1", summary.name, summary.id));
    if (!flow_) created_.emplace_back(summary.id, summary.name);
    record_dirty_ = true;
    write_store();  // after the outcome line: a failed write says so below it
    if (!record) return;
    stamp_document(create.panel);
    if (std::exchange(record->save_after_create, false) && record->dirty()) {
        say(fmt::format("[persist] saving '{}' as a new version (its create landed)", record->name));
        save_record(create.panel, *record);
    }
}

void PersistHost::land_saved(const PendingJob::Save& save, dp::StoreResult<dp::VersionInfo> result) {
    PanelId panel = save.panel;
    PanelRecord* record = record_by_token(save.token, &panel);
    // Only an answer newer than what the record knows applies: a panel since rebound or reopened,
    // or a save a later one overtook, leaves the record as it is.
    const bool applies = record && record->doc_id == save.id &&
                         (result ? result->number > record->version : save.seq > record->save_seq);
    if (!result) {
        if (!applies) return;
        if (result.error().kind == Kind::kConflict) {
            // Someone saved a newer version: nothing is written over it, and the changes stay here.
            say(fmt::format("[persist] CONFLICT saving '{}': based on v{}, latest is v{} -- asking", record->name,
                            save.base, result.error().latest));
            dialogs_.push_front(Conflict{record->name, panel, save.base, result.error().latest});
            return;
        }
        say(fmt::format("[persist] save failed ({}) for Some({})", result.error().describe(), velmar::quoted(record->name)));
        abort_with_notice("Saving the dashboard failed");
        return;
    }
    if (!applies) return;
    record->stored = save.saved;
    record->version = result->number;
    record->save_seq = std::max(record->save_seq, save.seq);
    ++generation_;
    // Only this panel's baseline moved: its document reads as before, its unsaved mark does not.
    stamp_document(panel);
    // Changes made while the save flew are asked about again before the flow goes on.
    if (flow_ && flow_->covers(panel) && record->dirty()) {
        const std::string who = record->owner_name.empty() ? record->owner : record->owner_name;
        dialogs_.push_back(DirtyGate{record->name, who, panel, 1});
    }
    say(fmt::format("[persist] saved '{}' as v{}", record->name, result->number));
    write_store();
}

void PersistHost::land_replaced(const PendingJob::Replace& replace, dp::StoreResult<dp::VersionInfo> result) {
    const PanelId panel = replace.taken.panel;
    if (!result) {
        if (result.error().kind == Kind::kConflict) {
            say(fmt::format("[persist] replace of '{}' raced a new version (latest now v{}) -- re-asking",
                            replace.taken.chosen, result.error().latest));
            NameTaken again = replace.taken;
            again.latest = result.error().latest;
            dialogs_.push_front(std::move(again));
            return;
        }
        say(fmt::format("[persist] replace failed ({})", result.error().describe()));
        if (held_panels_.erase(panel) > 0) walked_revisions_.erase(panel);
        abort_with_notice("Replacing the dashboard failed");
        return;
    }
    // The panel now shows the dashboard it replaced, at the version just written. The dashboard
    // was written whether or not its panel stayed open while the write flew: the user's view of
    // it and the visit's brought-home list take it either way; only a panel still open gets a record.
    const StoredDocId& id = replace.taken.existing_id;
    std::optional<StoredDocId> old_id;
    std::optional<PanelRecord> record;
    if (const auto at = records_.find(panel); at != records_.end()) {
        old_id = at->second.doc_id;
        record = std::move(at->second);
    } else if (const auto scratch = scratch_records_.find(panel); scratch != scratch_records_.end()) {
        record.emplace();
        scratch_records_.erase(scratch);
    }
    if (record) {
        // Its summary is a fresh one of the name and the signed-in user: no owner's name, no description.
        dp::ListingSummary summary = dp::ListingSummary::fresh(replace.taken.chosen, current_user());
        record->owner = std::move(summary.owner);
        record->owner_name = std::move(summary.owner_name);
        record->name = std::move(summary.name);
        record->doc_id = id;
        record->version = result->number;
        record->stored = replace.taken.definition;
        record->current = replace.taken.definition;
        record->token = next_token_++;
        record->pinned.reset();  // it now follows the replaced dashboard's latest version
        record->save_after_create = false;
        put_record(panel, std::move(*record));
    }
    if (!replace.taken.view.empty()) {
        workspace_.overlays[id] = replace.taken.view;
        forget_owner(live_cache_, live_owner_key(id));
        record_dirty_ = true;
    }
    held_panels_.erase(panel);
    if (record) rebind_open_ref(panel, old_id, id);
    if (visit_ && std::find(visit_->kept.begin(), visit_->kept.end(), id) == visit_->kept.end())
        visit_->kept.push_back(id);
    say(fmt::format("[persist] replaced '{}' -- now its v{}", replace.taken.chosen, result->number));
    write_store();
    if (record) stamp_document(panel);
}

void PersistHost::land_restore_load(PendingJob::RestoreFetch restore, dp::StoreResult<dp::LoadedDashboard> result) {
    if (!result) {
        say(fmt::format("[persist] restore fetch failed ({}) -- nothing was written", result.error().describe()));
        return abort_with_notice("Loading the version to restore failed");
    }
    // History is never rewritten: the old content becomes the newest version. It is based on the
    // version the user saw when asking, so a save since then makes the commit conflict instead of
    // being silently covered.
    const std::uint32_t base = restore.latest;
    say(fmt::format("[persist] restoring '{}' v{} as v{}", restore.name, result->version, base + 1));
    const dp::JobId job = arm_->save(restore.id, base, std::move(result->doc));
    pending_.push_back({job, PendingJob::RestoreCommit{std::move(restore.id), std::move(restore.name), result->version}});
}

void PersistHost::land_done(const PendingJob::MetaEdit& meta, dp::StoreResult<void> result) {
    using Change = PendingJob::MetaEdit::Change;
    if (!result) {
        if (meta.change == Change::kRename && result.error().kind == Kind::kNameExists) {
            say(fmt::format("[persist] the name '{}' is taken -- re-asking", meta.text));
            const auto row = std::find_if(listing_rows_.begin(), listing_rows_.end(),
                                          [&](const dp::ListingSummary& summary) { return summary.id == meta.id; });
            dialogs_.push_front(EditDetails{meta.id, meta.text, false, row != listing_rows_.end() ? row->name : std::string()});
            return;
        }
        say(fmt::format("[persist] a metadata edit failed ({})", result.error().describe()));
        abort_with_notice("Updating the dashboard details failed");
        return;
    }
    if (meta.change == Change::kDelete) {
        land_deleted(meta.id);
        return;
    }
    write_store();
    for (auto& [panel, record] : records_)
        if (record.doc_id == meta.id && meta.change == PendingJob::MetaEdit::Change::kRename) record.name = meta.text;
    request_browse_listing();
}

void PersistHost::land_deleted(const StoredDocId& id) {
    say(fmt::format("[persist] deleted {}; any open copy is now unsaved work", id));
    // The panels that showed it stay open, their layouts now never stored.
    for (auto at = records_.begin(); at != records_.end();) {
        if (at->second.doc_id != id) {
            ++at;
            continue;
        }
        const PanelId panel = at->first;
        walked_revisions_.erase(panel);
        scratch_records_[panel] = ScratchRecord{std::move(at->second.current), {}};
        at = records_.erase(at);
        stamp_document(panel);
    }
    std::erase_if(workspace_.open, [&](const dp::OpenRef& open) { return open.id == id; });
    std::erase_if(workspace_.satellites, [&](const dp::SatelliteRef& satellite) { return satellite.open.id == id; });
    drop_pending_opens(id);
    record_dirty_ = true;
    drop_preview_shapes(id);
    remove_by_key(failed_previews_, id);
    remove_by_key(built_previews_, id);
    if (preview_to_build_ && preview_to_build_->first.first == id) preview_to_build_.reset();
    if (shown_preview_ && shown_preview_->first == id) shown_preview_.reset();
    ++generation_;
    write_store();
    request_browse_listing();
}

}  // namespace velmar::velmar_client
