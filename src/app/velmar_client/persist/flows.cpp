// The flows that change what the stage shows: close, quit, switch user, visit and come home;
// the browser's requests; and the gates that refuse them.
#include <algorithm>

#include <fmt/format.h>

#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/slots/service_slot.hpp"

namespace velmar::velmar_client {

namespace dp = dashboard_persist;

// Starts the one flow the host can run at a time. While another holds flow_ this returns false
// before touching the records or the questions. Otherwise the stage is reconciled first, so the
// unsaved-work questions are queued from up-to-date records, and flow_ is set last; later calls
// carry the flow out once drained() is true.
bool PersistHost::begin_flow(ExitIntent intent, const Stage& stage) {
    if (flow_) return false;
    reconcile_all(stage, true);
    // Only a Close names its panels. Every other intent passes nullopt, since it concerns the
    // stage as a whole.
    const auto scope = [&]() -> std::optional<std::vector<PanelId>> {
        if (const auto* close = std::get_if<ExitIntent::Close>(&intent.kind)) return close->panels;
        return std::nullopt;
    }();
    queue_unsaved_asks(scope, stage.main);
    for (const StageWindow& satellite : stage.satellites) queue_unsaved_asks(scope, satellite);
    // The record is written before the first question is asked.
    hand_off_record(true);
    // The line is written before `intent` is moved from. The count is the whole queue, including
    // questions that waited there before this flow.
    say(fmt::format("[persist] {} flow begins: {} prompt(s) queued", intent.debug(), dialogs_.size()));
    flow_ = std::move(intent);
    return true;
}

// Refuses on every arm but the mock one, a captured replay included, because the test is for kMock
// and not for the live arm.
bool PersistHost::switch_user(std::string_view user_id, const Stage& stage) {
    if (arm_->kind() != StoreArmKind::kMock) {
        say("[persist] no user switcher against the production service");
        return false;
    }
    return begin_flow({ExitIntent::Switch{std::string(user_id)}}, stage);
}

// Visits do not nest: carrying out a View keeps the current workspace as the one to come home to,
// and a second visit would put the first visited user's workspace in its place.
bool PersistHost::visit_user(std::string_view user_id, std::string_view display_name, const Stage& stage) {
    if (visit_) {
        say("[persist] already visiting -- go back to your own dashboards first");
        return false;
    }
    if (user_id == current_user()) {
        say("[persist] that is you -- your own dashboards are the stage already");
        return false;
    }
    return begin_flow({ExitIntent::View{std::string(user_id), std::string(display_name)}}, stage);
}

// Without a visit the `&&` stops before begin_flow, so nothing is reconciled or queued.
bool PersistHost::go_home(const Stage& stage) { return visit_ && begin_flow({ExitIntent::Home{}}, stage); }

bool PersistHost::quit(const Stage& stage) {
    // A close answers every notice that stands or waits: their buttons only dismiss (or retry a
    // load the quit no longer wants), so none of them may hold the program open. The questions
    // about the user's work stay, and the flow asks about every unsaved change after them.
    const auto informs = [](const PersistAsk& ask) {
        return std::holds_alternative<WriteFailed>(ask) || std::holds_alternative<RetryNotice>(ask) ||
               std::holds_alternative<OneVisit>(ask) || std::holds_alternative<CannotOpen>(ask);
    };
    std::size_t withdrawn = 0;
    // The question on screen lives apart from the queue, so both places are searched. This happens
    // before begin_flow can refuse, so the notices go even when another flow is already running.
    if (open_dialog_ && informs(open_dialog_->ask)) {
        open_dialog_.reset();
        ++withdrawn;
    }
    withdrawn += std::erase_if(dialogs_, informs);
    if (withdrawn != 0) say(fmt::format("[persist] the close withdraws {} notice(s) it need not wait for", withdrawn));
    return begin_flow({ExitIntent::Quit{}}, stage);
}

// Closes every panel of the main window and the satellites as one Close flow, with a single
// question ahead of the separate ones. An empty stage starts no flow.
bool PersistHost::close_all(const Stage& stage) {
    std::vector<PanelId> ids;
    std::size_t in_satellites = 0;
    for (StagePanel* panel : stage.main.panels) ids.push_back(panel->id());
    for (const StageWindow& satellite : stage.satellites)
        for (StagePanel* panel : satellite.panels) {
            ids.push_back(panel->id());
            ++in_satellites;
        }
    if (ids.empty()) return false;
    // Taken now because `ids` is moved into the intent below.
    const std::size_t count = ids.size();
    const std::size_t queued_before = dialogs_.size();
    if (!begin_flow({ExitIntent::Close{std::move(ids)}}, stage)) return false;
    // Goes to the front so that it is asked before the questions begin_flow has just queued. Its
    // last number counts only those: with 2 waiting before and 5 after, it is 3.
    dialogs_.push_front(CloseAll{count, in_satellites, dialogs_.size() - queued_before});
    return true;
}

bool PersistHost::close_dashboard(PanelId panel, const Stage& stage) {
    return begin_flow({ExitIntent::Close{{panel}}}, stage);
}

// True when no question stands or waits and no pending job writes. Jobs that only read do not hold
// a flow back.
bool PersistHost::drained() const {
    return !open_dialog_ && dialogs_.empty() &&
           std::none_of(pending_.begin(), pending_.end(), [](const PendingJob& job) { return job.writes(); });
}

// Hands out the panels of a finished Close once: flow_ is cleared, so the next call gives nullopt.
// A flow of another kind is left in place for finish_flow or finish_quit_flow.
std::optional<std::vector<PanelId>> PersistHost::close_flow_drained() {
    if (!flow_ || !drained()) return std::nullopt;
    auto* close = std::get_if<ExitIntent::Close>(&flow_->kind);
    if (!close) return std::nullopt;
    // `close` points into flow_, so the list must be moved out before the reset.
    std::vector<PanelId> ids = std::move(close->panels);
    flow_.reset();
    say(fmt::format("[persist] the close flow drained: {} dashboard(s) leave", ids.size()));
    return ids;
}

// The rebuild is owed only when the flow really replaced the stage; a flow still waiting, or one
// whose flush failed, leaves the mark as it was.
bool PersistHost::finish_flow() {
    if (!carry_out_flow()) return false;
    stage_rebuild_owed_ = true;
    return true;
}

// Carries out Home, View and Switch; Quit and Close have their own finishers. This function clears
// flow_ only after the flush has succeeded, so a failed write leaves the flow standing and a later
// call can try again.
bool PersistHost::carry_out_flow() {
    if (!flow_ || !drained()) return false;
    if (std::holds_alternative<ExitIntent::Quit>(flow_->kind) || std::holds_alternative<ExitIntent::Close>(flow_->kind))
        return false;
    // Must come before any branch below: reset_stage drops the records and clears record_dirty_,
    // after which unwritten changes could no longer be recognised.
    if (!flush_before_leaving()) return false;
    if (std::holds_alternative<ExitIntent::Home>(flow_->kind)) {
        flow_.reset();
        // Runs before reset_stage because it looks in records_ and pending_opens_ to decide which
        // dashboards opened during the visit are still shown.
        leave_visit();
        reset_stage();
        // leave_visit marked the record for writing, but reset_stage has just cleared the mark, so
        // it is set again for the workspace brought home.
        record_dirty_ = true;
        restore_workspace();
        say("[persist] back to your own dashboards");
        return true;
    }
    if (auto* view = std::get_if<ExitIntent::View>(&flow_->kind)) {
        // `view` points into flow_, so its contents are taken out before the reset destroys them.
        ExitIntent::View visit = std::move(*view);
        flow_.reset();
        reset_stage();
        // The full workspace is kept for the way home. Only the open dashboards, satellites and
        // selection are then emptied, so the remaining settings carry over into the visit.
        dp::DashboardUserState home = workspace_;
        workspace_.open.clear();
        workspace_.satellites.clear();
        workspace_.selected.reset();
        walked_revisions_.clear();
        visit_ = VisitState{visit.user_id, visit.display_name, std::move(home), {}};
        // Asked for only after reset_stage, which empties pending_ and the listing rows and
        // advances generation_.
        send_listing(ListingKind::kVisitListing);
        say(fmt::format("[persist] visiting {}'s dashboards ({})", visit.display_name, visit.user_id));
        return true;
    }
    // A copy, because the name is still needed for the log after flow_ is cleared.
    const std::string user = std::get<ExitIntent::Switch>(flow_->kind).user_id;
    if (!leave_visit_and_flush()) return false;
    // The dashboard service slot names who the client acts as: it moves with the store arm.
    if (arm_->switch_user(user) && service_) service_->switch_user(user);
    // The order matters: the store arm already acts as the new user, the old stage is emptied, and
    // only then is that user's workspace loaded and restored. Resetting after the load would clear
    // what the restore had put on the stage.
    flow_.reset();
    reset_stage();
    load_workspace();
    restore_workspace();
    say(fmt::format("[persist] now acting as {} -- restoring their workspace", user));
    return true;
}

// Finishes a drained Quit; true means the program may leave. The first failed write sets
// quit_write_failed_ and answers false, and the next call that gets this far takes the branch that
// leaves whatever the outcome.
bool PersistHost::finish_quit_flow() {
    if (!flow_ || !std::holds_alternative<ExitIntent::Quit>(flow_->kind) || !drained()) return false;
    if (quit_write_failed_) {
        // The second close after a failed write leaves even if the write fails again: a folder
        // that cannot be written would otherwise hold the program open for good.
        leave_visit();
        hand_off_record(true);
        // Waiting first means the failure flag also covers the record just handed over. If it is
        // set, write_store is not tried.
        writer_.wait_idle();
        const bool written = !writer_.take_failed() && write_store();
        flow_.reset();
        if (!written) {
            say("[persist] closing again after a failed write: leaving without the workspace record -- "
                "changes since the last good write are lost");
            return true;
        }
        say(fmt::format("[persist] world persisted for {}", current_user()));
        return true;
    }
    if (!leave_visit_and_flush()) {
        quit_write_failed_ = true;
        return false;
    }
    flow_.reset();
    say(fmt::format("[persist] world persisted for {}", current_user()));
    return true;
}

// Ends the visit and writes the own record as one step: the workspace and the visit are copied
// beforehand and put back if the write fails, so the caller can keep its flow and try again.
bool PersistHost::leave_visit_and_flush() {
    // Without a visit a record that failed to write stays marked for writing: the next handoff
    // tries again.
    if (!visit_) return flush_before_leaving();
    dp::DashboardUserState kept_workspace = workspace_;
    std::optional<VisitState> kept_visit = visit_;
    leave_visit();
    if (flush_before_leaving()) return true;
    // The user stays on the visit. What is shown now is the visited user's workspace, which is
    // never written as the own record; ending the visit again marks the own one afresh.
    workspace_ = std::move(kept_workspace);
    live_cache_.personal_texts.clear();
    visit_ = std::move(kept_visit);
    record_dirty_ = false;
    return false;
}

// Rebuilds the own workspace from two sources: the open dashboards, satellites and selection come
// from the copy made when the visit began, everything else from the workspace as it is now. Does
// nothing without a visit.
void PersistHost::leave_visit() {
    if (!visit_) return;
    VisitState visit = std::move(*visit_);
    visit_.reset();
    dp::DashboardUserState record = workspace_;  // a look chosen during the visit stays
    record.open = visit.home.open;
    record.satellites = visit.home.satellites;
    record.selected = visit.home.selected;
    // A kept dashboard joins the own list if it is on the stage or still opening, and not there
    // already. With A open at home and A, B and C kept, of which only B is shown, the list becomes
    // A, B.
    for (const StoredDocId& id : visit.kept) {
        const bool shown = record_for_doc(id) != nullptr ||
                           std::any_of(pending_opens_.begin(), pending_opens_.end(),
                                       [&](const PendingOpen& open) { return open.id == id; });
        const bool listed = std::any_of(record.open.begin(), record.open.end(),
                                        [&](const dp::OpenRef& ref) { return ref.id == id; });
        if (shown && !listed) record.open.push_back({id, dp::VersionRef::latest()});
    }
    workspace_ = std::move(record);
    live_cache_.personal_texts.clear();
    record_dirty_ = true;
    walked_revisions_.clear();
}

// Empties what belongs to the stage being left, including pending jobs and held replies. The
// workspace, the visit, the flow and the question queue are not touched; callers set those around
// this call. It also clears record_dirty_, so anything that must be written has to be flushed
// before or marked again after.
void PersistHost::reset_stage() {
    awaited_.reset();
    records_.clear();
    scratch_records_.clear();
    walked_revisions_.clear();
    pending_opens_.clear();
    pending_open_counts_.clear();
    asked_order_.clear();
    asked_position_.clear();
    ring_order_.clear();
    placeholders_.clear();
    placed_away_.clear();
    pending_.clear();
    held_replies_.clear();
    last_filling_pump_.reset();
    retired_panels_.clear();
    listing_rows_.clear();
    startup_rows_.clear();
    browser_pick_.reset();
    shown_preview_.reset();
    failed_previews_.clear();
    preview_to_build_.reset();
    built_previews_.clear();
    browser_open_ = false;
    record_dirty_ = false;
    ++generation_;
    stamp_all_documents();
    rows_stale_ = true;
}

// The id and name of a dashboard that the current user owns and has saved. Placeholders, panels
// without a record, other people's dashboards and records without a document id all give nullopt;
// share and ask_rename rely on this as their only check.
std::optional<std::pair<StoredDocId, std::string>> PersistHost::own_saved(PanelId panel) const {
    if (placeholders_.contains(panel)) return std::nullopt;
    const auto at = records_.find(panel);
    if (at == records_.end() || at->second.owner != current_user() || !at->second.doc_id) return std::nullopt;
    return std::pair{*at->second.doc_id, at->second.name};
}

bool PersistHost::share(PanelId panel) {
    auto own = own_saved(panel);
    if (!own) return false;
    share_target_ = std::move(own);
    return true;
}

bool PersistHost::ask_rename(PanelId panel) {
    auto own = own_saved(panel);
    if (!own) return false;
    // The false selects the name rather than the description, so the name is passed twice: as the
    // text to edit and as the dashboard's name.
    dialogs_.push_back(EditDetails{own->first, own->second, false, own->second});
    return true;
}

// Chooses the suggested name and the kind of save by who owns the panel's record. For a dashboard
// "Sales", the owner is offered "Sales (copy)", while another user u7 is offered "Sales (u7)" as a
// fork. A panel with no record is a scratch one and keeps the fallback.
void PersistHost::ask_copy_name(PanelId panel, std::string_view fallback) {
    if (placeholders_.contains(panel)) {
        say(fmt::format("[persist] '{}' is a placeholder -- nothing to save", fallback));
        return;
    }
    const auto at = records_.find(panel);
    if (at == records_.end()) {
        dialogs_.push_back(NamePrompt{std::string(fallback), panel, NameFlow::kScratchCreate});
    } else if (at->second.owner == current_user()) {
        dialogs_.push_back(NamePrompt{at->second.name + " (copy)", panel, NameFlow::kSaveAs});
    } else {
        dialogs_.push_back(NamePrompt{fmt::format("{} ({})", at->second.name, current_user()), panel, NameFlow::kFork});
    }
}

// True means refused, with the notice already queued. Ownership is judged by the current listing
// rows alone, so during a visit an id without a row there is refused as well.
bool PersistHost::visit_gate(const StoredDocId& id) {
    if (!visit_) return false;
    const bool theirs = std::any_of(listing_rows_.begin(), listing_rows_.end(), [&](const dp::ListingSummary& row) {
        return row.id == id && row.owner == visit_->user_id;
    });
    if (theirs) return false;
    dialogs_.push_back(OneVisit{fmt::format(
        "You are viewing {}'s dashboards.\nGo back to your own dashboards first (the strip's button,\nor the \u22ef "
        "menu) to open or copy anyone else's.",
        visit_->display_name)});
    return true;
}

// The result is {true, panel} only when an open or copy request finds its dashboard already on the
// stage. All other outcomes, accepted requests included, give {false, 0}, where the 0 must not be
// used as a panel.
std::pair<bool, PanelId> PersistHost::browser_request(const BrowserRequest& request) {
    using Kind = BrowserRequest::Kind;
    const auto shown_on = [&]() -> std::optional<PanelId> {
        for (const auto& [panel, record] : records_)
            if (record.doc_id == request.id) return panel;
        return std::nullopt;
    };
    const auto row = std::find_if(listing_rows_.begin(), listing_rows_.end(),
                                  [&](const dp::ListingSummary& r) { return r.id == request.id; });
    const bool has_row = row != listing_rows_.end();
    switch (request.kind) {
        case Kind::kOpen:
        case Kind::kMakeCopy: {
            // A dashboard already on the stage needs no load and does not pass the visit gate; a
            // copy goes straight to the name question.
            if (const auto panel = shown_on()) {
                if (request.kind == Kind::kMakeCopy) ask_copy_name(*panel, records_.at(*panel).name);
                return {true, *panel};
            }
            if (visit_gate(request.id)) break;
            (request.kind == Kind::kOpen ? browser_opens_ : copy_requests_).insert(request.id);
            send_load(request.id, dp::VersionRef::latest(), std::nullopt, false);
            break;
        }
        case Kind::kPreviewShown:
            // A preview reported for anything but the current pick is ignored, so a late report
            // cannot replace the newer choice.
            if (browser_pick_ && browser_pick_->first == request.id) shown_preview_ = browser_pick_;
            break;
        case Kind::kHistory:
            pending_.push_back({arm_->history(request.id), PendingJob::History{request.id}});
            break;
        case Kind::kRestoreVersion: {
            // The version list the user picked from names the latest when the listing has no row
            // for the dashboard (yet); without either the ask would promise a version it cannot know.
            std::optional<std::uint32_t> latest;
            // The listing row comes first. Otherwise the highest number in the version list is
            // taken, whatever its order: 2, 7, 5 gives 7. The list must not be empty, since the
            // result of max_element is dereferenced.
            if (has_row) latest = row->latest;
            else if (history_ && history_->first == request.id && !history_->second.empty())
                latest = std::max_element(history_->second.begin(), history_->second.end(),
                                          [](const auto& a, const auto& b) { return a.number < b.number; })->number;
            if (!latest) {
                say(fmt::format("[persist] no listing row for {} -- refresh the browser", request.id));
                break;
            }
            dialogs_.push_back(Restore{request.id, has_row ? row->name : std::string(), request.version, *latest});
            break;
        }
        case Kind::kRename:
        case Kind::kDescribe: {
            const std::string name = has_row ? row->name : std::string();
            const bool describe = request.kind == Kind::kDescribe;
            // Both requests share one question: the text to edit is the description or the name,
            // the flag says which, and the name goes along in either case. Without a listing row
            // the texts are empty.
            dialogs_.push_back(EditDetails{request.id, describe ? (has_row ? row->description : std::string()) : name,
                                        describe, name});
            break;
        }
        case Kind::kShare: share_target_ = std::pair{request.id, has_row ? row->name : std::string()}; break;
        case Kind::kDelete: dialogs_.push_back(Delete{request.id, has_row ? row->name : std::string()}); break;
        case Kind::kVisitOwner:
            // An ongoing visit is checked before the row, so the user hears the real obstacle even
            // when the listing has no row. The visit itself does not start here; only its question
            // is queued.
            if (visit_) {
                dialogs_.push_back(OneVisit{
                    "You are already viewing someone's dashboards.\nGo back to your own dashboards first (the strip's "
                    "button, or the \u22ef menu)."});
            } else if (!has_row) {
                say(fmt::format("[persist] no listing row for {} -- refresh the browser", request.id));
            } else if (row->owner == current_user()) {
                say("[persist] that dashboard is yours -- nothing to visit");
            } else {
                dialogs_.push_back(Visit{row->owner, row->owner_name.empty() ? row->owner : row->owner_name});
            }
            break;
    }
    return {false, 0};
}

}  // namespace velmar::velmar_client
