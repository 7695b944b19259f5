// Unsaved state and what shows it (caption badges, the workspace menu, the window title), and
// the small operations that change a dashboard outside the save flows: adopting divider
// positions, reverting and reloading, the unsaved-changes asks and aborting a flow.
#include <algorithm>

#include <fmt/format.h>

#include "app/velmar_client/persist/persist_host.hpp"
#include "base/json/value.hpp"

namespace velmar::velmar_client {

namespace dp = dashboard_persist;

// Reports a dashboard's unsaved state and carries out the operations that change, question or
// discard it. State is keyed by panel: records_ holds the document side, placeholders_ the panels
// standing in for one, and satellite_frames_ marks dashboards in their own window.
// walked_revisions_ ties the operations to the periodic walk: erasing an entry makes the panel
// count as unseen. Questions queue in dialogs_ with the visible one in open_dialog_, and aborting
// a flow empties both. A reload drops the record at once, while the document comes back later
// through pending_.
PanelStatus PersistHost::panel_status(PanelId panel) const {
    if (placeholders_.contains(panel)) return {PanelStatus::Kind::kPlaceholder};
    const auto at = records_.find(panel);
    if (at == records_.end()) return {PanelStatus::Kind::kNoRecord};
    const PanelRecord& record = at->second;
    const bool dirty = record_dirty(panel, record);
    if (record.owner == current_user()) {
        PanelStatus status{PanelStatus::Kind::kOwn, dirty};
        status.version = record.version;
        return status;
    }
    PanelStatus status{PanelStatus::Kind::kForeign};
    status.owner_id = record.owner;
    status.owner_name = record.owner_name;
    status.version = record.version;
    // Own changes outrank the notice of a followed update, so a dirty foreign dashboard never
    // shows as followed.
    if (dirty) {
        status.state = PanelStatus::Foreign::kDirty;
    } else if (record.doc_id) {
        const auto followed = followed_at_.find(*record.doc_id);
        // The notice lasts just under four seconds: followed at 10,000 ms, it still shows at
        // 13,999 and is gone at 14,000.
        if (followed != followed_at_.end() && now() - followed->second < std::chrono::milliseconds(4000))
            status.state = PanelStatus::Foreign::kFollowed;
    }
    return status;
}

// dirty is what the record knows, while maybe_dirty also counts changes the walk has not reached.
// Without a revision the two are equal. A placeholder reports a record but is neither own, saved
// nor dirty.
MenuState PersistHost::menu_state(PanelId panel, std::optional<std::uint64_t> revision) const {
    if (placeholders_.contains(panel)) return {.has_record = true};
    const auto at = records_.find(panel);
    if (at == records_.end()) return {};
    const PanelRecord& record = at->second;
    MenuState state;
    state.has_record = true;
    state.own = record.owner == current_user();
    state.saved = record.doc_id.has_value();
    state.dirty = record.dirty();
    state.maybe_dirty = state.dirty;
    if (revision) {
        // A change the walk has not seen yet counts, so "Save" is offered at once.
        const auto walked = walked_revisions_.find(panel);
        // A panel with no walked entry counts as changed too. With 7 walked and 8 given,
        // maybe_dirty is true even while dirty is still false.
        state.maybe_dirty |= walked == walked_revisions_.end() || walked->second != *revision;
    }
    return state;
}

// Moves the user's own divider positions from the workspace overlay into the document's current
// definition, where the next save publishes them. Only the owner may do so, and each refusal but
// the one for a never stored document is told to the user.
void PersistHost::adopt_dividers(PanelId panel, std::string_view caption) {
    const auto at = records_.find(panel);
    if (at == records_.end()) {
        say(fmt::format("[persist] '{}' has no document -- a scratch layout is already all-authored", caption));
        return;
    }
    PanelRecord& record = at->second;
    if (record.owner != current_user()) {
        say(fmt::format("[persist] '{}' is {}'s -- Adopt is owner-only; fork to make the layout yours", caption,
                        record.owner_name));
        return;
    }
    if (!record.doc_id) return;
    // Works on a copy, so the stored overlay stays as it was when there is nothing to adopt.
    dp::DashboardViewState view;
    if (const dp::DashboardViewState* stored = workspace_.view_of(*record.doc_id)) view = *stored;
    const bool adopted = record.current.root && record.current.adopt_fractions(view.fractions);
    if (!adopted) {
        say(fmt::format("[persist] '{}' has no personal divider positions to adopt", caption));
        return;
    }
    // The view goes back as adopt_fractions left it. The live state cached for this document was
    // built from the old split between definition and overlay, so it is dropped next.
    workspace_.overlays[*record.doc_id] = std::move(view);
    forget_owner(live_cache_, live_owner_key(*record.doc_id));
    record_dirty_ = true;
    ++generation_;
    stamp_document(panel);
    // Forgetting the walked revision lets menu_state offer a save at once, before the next walk
    // has compared the panel.
    walked_revisions_.erase(panel);
    say(fmt::format("[persist] adopted your divider positions into '{}' -- save to publish them (the dashboard is now dirty)",
                    caption));
}

// Queues one question for each panel whose closing would lose something. No scope means every
// panel of the window; placeholders and panels already held are passed over, the latter so that
// they are not asked about twice.
void PersistHost::queue_unsaved_asks(const std::optional<std::vector<PanelId>>& scope, const StageWindow& window) {
    for (StagePanel* panel : window.panels) {
        const PanelId id = panel->id();
        if (scope && std::find(scope->begin(), scope->end(), id) == scope->end()) continue;
        if (placeholders_.contains(id) || held_panels_.contains(id)) continue;
        if (const auto at = records_.find(id); at != records_.end()) {
            const PanelRecord& record = at->second;
            if (!record.dirty()) continue;
            const bool own = record.owner == current_user();
            const std::string who = record.owner_name.empty() ? record.owner : record.owner_name;
            // The last value tells the dialog which case it has: 1 for the user's own dashboard, 2
            // for somebody else's and, further down, 0 for a layout without a record.
            dialogs_.push_back(DirtyGate{record.name, who, id, static_cast<std::uint8_t>(own ? 1 : 2)});
            continue;
        }
        // A layout never stored is asked about only when a tab holds something worth keeping.
        bool worth = false;
        if (const auto live = panel->live_view(); live && services_.stage) {
            // A depth-first search with its own stack instead of recursion. The order does not
            // matter, as one tab worth keeping settles the answer and ends the search. The
            // pointers stay good because live outlives the loop.
            std::vector<const dp::LiveNode*> nodes{&*live};
            while (!nodes.empty() && !worth) {
                const dp::LiveNode* node = nodes.back();
                nodes.pop_back();
                if (const auto* split = std::get_if<dp::LiveSplit>(&node->item)) {
                    if (split->a) nodes.push_back(split->a.get());
                    if (split->b) nodes.push_back(split->b.get());
                    continue;
                }
                // A node is either a split or a pane, and splits have gone on above, so this get
                // cannot meet the wrong kind.
                for (const dp::LiveTab& tab : std::get<dp::LivePane>(node->item).tabs) {
                    if (!tab.type_id) continue;
                    const std::string config = tab.config ? json::write(*tab.config) : std::string();
                    if (services_.stage->worth_keeping(*tab.type_id, config)) {
                        worth = true;
                        break;
                    }
                }
            }
        }
        if (worth) dialogs_.push_back(DirtyGate{panel->caption(), {}, id, 0});
    }
}

// Refuses when there is nothing to discard: a placeholder, a document never stored or a clean
// record. reload_latest itself does not ask whether the record is dirty.
bool PersistHost::revert(PanelId panel) {
    if (placeholders_.contains(panel)) return false;
    const auto at = records_.find(panel);
    if (at == records_.end() || !at->second.doc_id || !at->second.dirty()) return false;
    return reload_latest(panel);
}

// Returns true once the reload is under way, not when it has finished. The old panel is only put
// on the retired list here, and the document arrives later in a new panel.
bool PersistHost::reload_latest(PanelId panel) {
    const auto at = records_.find(panel);
    if (at == records_.end() || !at->second.doc_id) return false;
    // Moved out before the erase, because the name and document id are still needed below.
    PanelRecord record = std::move(at->second);
    records_.erase(at);
    std::optional<WindowFrame> satellite;
    // The frame is copied while the old panel still has one and travels with the load, so a
    // dashboard in its own window returns there. Without a frame it goes to the ring.
    if (const auto frame = satellite_frames_.find(panel); frame != satellite_frames_.end()) satellite = frame->second;
    say(fmt::format("[persist] reloading '{}' at Latest -- your changes are discarded", record.name));
    retired_panels_.push_back(panel);
    reloading_[panel] = *record.doc_id;
    held_panels_.erase(panel);
    ++reload_count_;
    const dp::JobId job = arm_->load(*record.doc_id, dp::VersionRef::latest());
    pending_.push_back({job, PendingJob::Open{*record.doc_id, dp::VersionRef::latest(), satellite, true}});
    // The record is already gone, so the open is noted here with the same frame until the load
    // lands.
    add_pending_open({*record.doc_id, dp::VersionRef::latest(), satellite});
    return true;
}

void PersistHost::release_panel(PanelId panel) {
    held_panels_.erase(panel);
    walked_revisions_.erase(panel);
}

void PersistHost::abort_flow(std::string_view reason) {
    // flow_ is emptied before the message goes out. With no flow running nothing is said, but the
    // questions below are dropped all the same.
    if (auto flow = std::exchange(flow_, std::nullopt))
        say(fmt::format("[persist] the {} flow is ABORTED: {} -- nothing was torn down", flow->debug(), reason));
    // Every panel a dropped ask held is free again and looked at afresh by the next walk.
    for (const PersistAsk& ask : dialogs_)
        if (std::holds_alternative<DirtyGate>(ask) || std::holds_alternative<ForkGate>(ask))
            release_panel(*ask_panel(ask));
    dialogs_.clear();
    if (auto open = std::exchange(open_dialog_, std::nullopt)) {
        const PersistAsk& ask = open->ask;
        if (std::holds_alternative<ForkGate>(ask) || std::holds_alternative<NamePrompt>(ask) ||
            std::holds_alternative<NameTaken>(ask))
            release_panel(*ask_panel(ask));
        // Set only when a dialog was really up, since dropping queued questions changes nothing on
        // screen.
        dialog_changed_ = true;
    }
}

void PersistHost::abort_with_notice(std::string_view what) {
    // Read before the abort, which empties flow_; asked afterwards it would always be false and
    // the notice would never say that closing was cancelled.
    const bool running = flow_.has_value();
    abort_flow(what);
    // Queued after the abort, because abort_flow clears dialogs_ and would take this notice with
    // it.
    dialogs_.push_back(WriteFailed{fmt::format(
        "{}.\n{}\nYour open workspace has been kept.\nPlease retry the operation before closing.", what,
        running ? "Closing or switching was cancelled." : "The write did not complete.")});
}

// Points the workspace at a panel's new document id. The entry is replaced where it stands, so the
// order is kept: with A, B, C open and B becoming D, the list reads A, D, C. Without an old id
// nothing matches, and the reference is appended unless the new id is already listed.
void PersistHost::rebind_open_ref(PanelId panel, const std::optional<StoredDocId>& old_id,
                                  const StoredDocId& new_id) {
    if (const auto frame = satellite_frames_.find(panel); frame != satellite_frames_.end()) {
        auto& list = workspace_.satellites;
        const auto old_at = std::find_if(list.begin(), list.end(),
                                         [&](const dp::SatelliteRef& ref) { return old_id && ref.open.id == *old_id; });
        if (old_at != list.end()) {
            // Only the reference changes; the frame stored beside it stays. The version becomes
            // Latest even if the old reference was pinned.
            old_at->open = {new_id, dp::VersionRef::latest()};
        } else if (std::none_of(list.begin(), list.end(), [&](const dp::SatelliteRef& ref) { return ref.open.id == new_id; })) {
            const WindowFrame& f = frame->second;
            list.push_back({{new_id, dp::VersionRef::latest()}, f.x, f.y, f.w, f.h});
        }
    } else {
        auto& list = workspace_.open;
        const auto old_at =
            std::find_if(list.begin(), list.end(), [&](const dp::OpenRef& ref) { return old_id && ref.id == *old_id; });
        if (old_at != list.end()) *old_at = {new_id, dp::VersionRef::latest()};
        else if (std::none_of(list.begin(), list.end(), [&](const dp::OpenRef& ref) { return ref.id == new_id; }))
            list.push_back({new_id, dp::VersionRef::latest()});
    }
    record_dirty_ = true;
    walked_revisions_.erase(panel);
}

// Gives the definition with the user's personal view applied, and the view state that goes with
// it, as values of their own. The record and the workspace stay untouched. A record never stored
// has no view, so its current definition comes back with an empty one.
std::pair<dp::DefinitionDoc, dp::DashboardViewState> PersistHost::snapshot_record(const PanelRecord& record) const {
    const dp::DashboardViewState* view = record.doc_id ? workspace_.view_of(*record.doc_id) : nullptr;
    if (!view) return {record.current, {}};
    return record.current.apply_view(*view);
}

}  // namespace velmar::velmar_client
