// Answering the host's questions: where a flow turns into store operations, a cancelled copy
// is undone and a flow is cancelled.
#include <algorithm>

#include <fmt/format.h>

#include "app/velmar_client/persist/persist_host.hpp"

namespace velmar::velmar_client {

namespace dp = dashboard_persist;
using A = DialogAnswer;

// The dialog is moved out of open_dialog_ before anything else runs, so a second report for the
// same dialog finds nothing and no answer is applied twice. `button` indexes the dialog's
// meanings: with three buttons 0 to 2 are valid, and 3 aborts the flow without running any
// meaning.
void PersistHost::answer_dialog(std::size_t button, std::optional<std::string> typed) {
    std::optional<OpenDialog> open = std::exchange(open_dialog_, std::nullopt);
    if (!open) return;
    dialog_changed_ = true;
    if (button >= open->buttons.size()) {
        say(fmt::format("[persist] a dialog reported button {} beyond its {} meanings -- treated as Cancel", button,
                        open->buttons.size()));
        abort_flow("an out-of-range dialog answer");
        return;
    }
    answer(open->ask, open->buttons[button], std::move(typed));
}

void PersistHost::mismatched(const ButtonMeaning& meaning) {
    say(fmt::format("[persist] choice {} arrived for a mismatched ask -- ignored (degrade, never panic)",
                    meaning.debug()));
}

// Queues nothing when the panel has no record, since the owner that picks the flow is read from
// it. The prompt goes behind the questions already waiting.
void PersistHost::ask_name(PanelId panel, std::string_view suggested) {
    const auto at = records_.find(panel);
    if (at == records_.end()) return;
    // The same proposal for either owner; only the flow differs (a copy of one's own is a Save As).
    const NameFlow flow = at->second.owner == current_user() ? NameFlow::kSaveAs : NameFlow::kFork;
    dialogs_.push_back(NamePrompt{std::string(suggested), panel, flow});
}

// The record must have a document id, which save_panel checks first. A save is skipped while one
// with the same token and the same layout is pending: saving twice without an edit sends one job,
// and an edit in between sends a second.
void PersistHost::save_record(PanelId panel, PanelRecord& record) {
    const bool same_in_flight = std::any_of(pending_.begin(), pending_.end(), [&](const PendingJob& job) {
        const auto* save = std::get_if<PendingJob::Save>(&job.purpose);
        return save && save->token == record.token && !dp::DefinitionDoc::differs(save->saved, record.current);
    });
    if (same_in_flight) return;
    ++record.saves_sent;
    const dp::JobId job = arm_->save(*record.doc_id, record.version, record.current);
    // The job keeps the layout as sent, which the test above compares with later saves, and the
    // count just raised, so this save is included in it.
    pending_.push_back({job, PendingJob::Save{*record.doc_id, record.current, record.token, panel,
                                                     record.saves_sent, record.version}});
}

// False means the panel has no record. True covers a save sent, one postponed until the create
// lands and one skipped as a duplicate, so it does not prove that a job was queued.
bool PersistHost::save_panel(PanelId panel) {
    const auto at = records_.find(panel);
    if (at == records_.end()) return false;
    PanelRecord& record = at->second;
    if (!record.doc_id) {
        // Saving nothing here would let a close or quit drop the changes: the save follows the
        // create, and a flow waits for both.
        record.save_after_create = true;
        say(fmt::format("[persist] '{}' has a create in flight -- its changes are saved as a new version once it lands",
                        record.name));
        return true;
    }
    say(fmt::format("[persist] saving '{}' as a new version", record.name));
    save_record(panel, record);
    return true;
}

// The order of the tests matters. A placeholder is turned away before the lookup, because a panel
// without a record is asked for a name as a layout never stored. Dirtiness comes before ownership,
// so an unchanged dashboard of another user raises no copy question. Unlike save_panel, a save
// during a create is reported here and not remembered for later.
void PersistHost::save_gate(PanelId panel, std::string_view caption) {
    if (placeholders_.contains(panel)) {
        say(fmt::format("[persist] '{}' is a placeholder -- nothing to save", caption));
        return;
    }
    const auto at = records_.find(panel);
    if (at == records_.end()) {
        dialogs_.push_back(NamePrompt{std::string(caption), panel, NameFlow::kScratchCreate});
        return;
    }
    const PanelRecord& record = at->second;
    if (!record.dirty()) {
        say(fmt::format("[persist] '{}' is clean -- nothing to save (the dirty gate)", caption));
    } else if (!record.doc_id) {
        say(fmt::format("[persist] '{}' has a create in flight -- wait for it to land", caption));
    } else if (record.owner == current_user()) {
        save_panel(panel);
    } else if (held_panels_.contains(panel)) {
        say(fmt::format("[persist] '{}' is being asked about already (the fork gate)", caption));
    } else {
        dialogs_.push_back(NamePrompt{fmt::format("{} ({})", record.name, current_user()), panel, NameFlow::kFork});
    }
}

std::string PersistHost::next_user() const {
    std::vector<std::string> ids;
    if (arm_->local_store()) {
        for (auto& [id, name] : arm_->users()) ids.push_back(std::move(id));
    } else if (auto user = arm_->user_id()) {
        ids.push_back(std::move(*user));
    }
    const std::string me = current_user();
    // Returning here also keeps the modulo below from dividing by zero.
    if (ids.empty()) return me;
    const auto at = std::find(ids.begin(), ids.end(), me);
    // Wraps round the list: with ids a, b, c and c current, next is 3 and 3 % 3 picks a. A current
    // user who is not listed gives 1, which picks the second id, or the first when there is just
    // one (1 % 1 is 0).
    const std::size_t next = at == ids.end() ? 1 : static_cast<std::size_t>(at - ids.begin()) + 1;
    return ids[next % ids.size()];
}

// Carries out one button: the meaning picks the case, and cases that depend on the ask's type test
// it before reading it. `ask` belongs to answer_dialog's local dialog and ends with it, so what a
// job or a follow-up prompt needs later is put into that job or prompt here. Store operations are
// sent through arm_, and their job ids go to pending_ with their purpose.
void PersistHost::answer(const PersistAsk& ask, ButtonMeaning meaning, std::optional<std::string> typed) {
    // No text and empty text both give the fallback, so clearing the name field keeps the proposed
    // name.
    const auto typed_or = [&](const std::string& fallback) {
        return typed && !typed->empty() ? *typed : fallback;
    };
    switch (meaning.answer) {
        case A::kRetry: {
            const auto* failed = std::get_if<RetryNotice>(&ask);
            if (!failed) return mismatched(meaning);
            if (const auto* dashboard = std::get_if<RetryTarget::Dashboard>(&failed->retry.target)) {
                retrying_.insert(dashboard->id);
                const dp::JobId job = arm_->load(dashboard->id, dashboard->pin);
                pending_.push_back({job, PendingJob::Open{dashboard->id, dashboard->pin, std::nullopt, false}});
            } else {
                // The target has two alternatives, so what is not a dashboard is a listing kind;
                // with a third one this std::get could throw.
                send_listing(std::get<ListingKind>(failed->retry.target));
            }
            return;
        }
        case A::kSaveVersion: {
            const auto* unsaved = std::get_if<DirtyGate>(&ask);
            if (!unsaved) return mismatched(meaning);
            // The panel may have closed while the question stood, so its record is looked up again
            // by id.
            if (!records_.contains(unsaved->panel)) {
                say(fmt::format("[persist] '{}' left before its save -- nothing to do", unsaved->name));
            } else {
                save_panel(unsaved->panel);
            }
            return;
        }
        case A::kNamePrompt: {
            // Stays empty for an ask that is none of the three below, and then no prompt is
            // queued. A copy gets the user's id appended, so bob is offered 'Rates (bob)' for
            // 'Rates'; a conflict proposes the name unchanged.
            std::optional<PanelId> panel;
            std::string proposed;
            if (const auto* unsaved = std::get_if<DirtyGate>(&ask)) {
                panel = unsaved->panel;
                proposed = meaning.flow == NameFlow::kFork ? fmt::format("{} ({})", unsaved->name, current_user())
                                                           : unsaved->name;
            } else if (const auto* gate = std::get_if<ForkGate>(&ask)) {
                panel = gate->panel;
                proposed = fmt::format("{} ({})", gate->name, current_user());
            } else if (const auto* conflict = std::get_if<Conflict>(&ask)) {
                panel = conflict->panel;
                proposed = conflict->name;
            }
            // Goes to the front, ahead of the questions already queued, as it continues the one
            // just answered.
            if (panel) dialogs_.push_front(NamePrompt{std::move(proposed), *panel, meaning.flow});
            return;
        }
        case A::kDiscard: {
            const auto* unsaved = std::get_if<DirtyGate>(&ask);
            if (!unsaved) return mismatched(meaning);
            // No record is touched here: the edits are still in it when this case returns.
            say(fmt::format("[persist] discarding changes to '{}' (the flow's teardown re-resolves it)", unsaved->name));
            return;
        }
        case A::kCancelFlow: {
            const bool naming = std::holds_alternative<NamePrompt>(ask) || std::holds_alternative<NameTaken>(ask);
            const std::optional<PanelId> panel = ask_panel(ask);
            // The erase is part of the test and runs just for a naming question about a panel. A
            // held panel loses its hold and is reloaded; one not held falls to the next branch,
            // which drops its walked revision. An unsaved-changes question takes that branch
            // without touching a hold, and a conflict takes neither.
            if (naming && panel && held_panels_.erase(*panel) > 0) {
                // The copy of another user's dashboard is undone.
                if (!reload_latest(*panel)) say("[persist] the cancelled copy's dashboard has no record to undo to");
            } else if (panel && (naming || std::holds_alternative<DirtyGate>(ask))) {
                walked_revisions_.erase(*panel);
            }
            // A prompt queued by save_gate can stand with no flow running, and then there is
            // nothing to abort.
            if (flow_) abort_flow("the user cancelled");
            return;
        }
        case A::kProceedClose:
            if (!std::holds_alternative<CloseAll>(ask)) mismatched(meaning);
            return;
        case A::kAcknowledge: return;
        case A::kCommitName: {
            const auto* name_ask = std::get_if<NamePrompt>(&ask);
            if (!name_ask) return mismatched(meaning);
            const std::string name = typed_or(name_ask->proposed);
            // Both branches below fill these before anything is sent: `built` is the definition
            // and view state, `current` the layout as it stood. A panel that has gone is marked by
            // setting name_ask to null, which the check after the branches turns into an abort.
            std::pair<dp::DefinitionDoc, dp::DashboardViewState> built;
            dp::DefinitionDoc current;
            if (name_ask->flow == NameFlow::kScratchCreate) {
                const auto at = scratch_records_.find(name_ask->panel);
                if (at != scratch_records_.end()) {
                    built = at->second.current.apply_view(at->second.view);
                    current = at->second.current;
                    // From here the panel holds a dashboard whose create is in flight.
                    PanelRecord record;
                    // doc_id is not set, which save_gate and save_panel read as a create in
                    // flight. Stored and current start out equal, as nothing has been edited since
                    // the layout was taken. The fresh token keeps a save pending under another
                    // token from passing for a duplicate of this record's.
                    record.owner = current_user();
                    record.owner_name = record.owner;
                    record.name = name;
                    record.stored = current;
                    record.current = current;
                    record.token = next_token_++;
                    put_record(name_ask->panel, std::move(record));
                    stamp_document(name_ask->panel);
                    scratch_records_.erase(at);
                } else {
                    name_ask = nullptr;
                }
            } else {
                // A copy or a Save As puts no new record in place here; it takes the layout from
                // the one the panel has.
                const auto at = records_.find(name_ask->panel);
                if (at != records_.end()) {
                    built = snapshot_record(at->second);
                    current = at->second.current;
                } else {
                    name_ask = nullptr;
                }
            }
            if (!name_ask) {
                say(fmt::format("[persist] '{}' left while the prompt was open -- nothing to create (the ask is "
                                "dropped)",
                                name));
                abort_flow("the dashboard left mid-ask");
                return;
            }
            say(fmt::format("[persist] creating '{}' ({})", name, name_flow_name(name_ask->flow)));
            const dp::JobId job = arm_->create(name, "", built.first);
            // The definition is moved into the job after create has been given it; the other way
            // round, create would get a moved-from document.
            pending_.push_back({job, PendingJob::Create{name, name_ask->flow, name_ask->panel, std::move(built.first),
                                                        std::move(built.second), std::move(current)}});
            return;
        }
        case A::kReload: {
            const auto* conflict = std::get_if<Conflict>(&ask);
            if (!conflict) return mismatched(meaning);
            if (!reload_latest(conflict->panel))
                say(fmt::format("[persist] '{}' has no record to reload from", conflict->name));
            return;
        }
        case A::kReplace: {
            const auto* taken = std::get_if<NameTaken>(&ask);
            if (!taken) return mismatched(meaning);
            // A panel closed while the question stood has nothing left to show the replaced
            // dashboard: writing its layout over the user's existing one would surprise them.
            if (!records_.contains(taken->panel) && !scratch_records_.contains(taken->panel)) {
                say(fmt::format("[persist] '{}' left while the question was open -- nothing is replaced",
                                taken->chosen));
                held_panels_.erase(taken->panel);
                return;
            }
            say(fmt::format("[persist] replacing '{}' (existing {}, base v{})", taken->chosen, taken->existing_id,
                            taken->latest));
            // Sends the layout kept in the ask, not the panel's present one, so edits made while
            // the question stood are not in it. The existing dashboard's latest version goes along
            // as the base.
            const dp::JobId job = arm_->save(taken->existing_id, taken->latest, taken->definition);
            pending_.push_back({job, PendingJob::Replace{*taken}});
            return;
        }
        case A::kRename: {
            const auto* taken = std::get_if<NameTaken>(&ask);
            if (!taken) return mismatched(meaning);
            // The prompt starts from the clashing name and keeps the flow, so the next name goes
            // through the kCommitName case again.
            dialogs_.push_front(NamePrompt{taken->chosen, taken->panel, taken->flow});
            return;
        }
        case A::kCommitMeta: {
            const auto* meta = std::get_if<EditDetails>(&ask);
            if (!meta) return mismatched(meaning);
            using Change = PendingJob::MetaEdit::Change;
            // With 'Desk view' as the current text and an empty field, describe sends an empty
            // text while rename sends 'Desk view' again. A missing text keeps the current value in
            // both.
            if (meta->describe) {
                // An empty description is a choice: it clears the description.
                const std::string text = typed ? *typed : meta->current;
                pending_.push_back({arm_->describe(meta->doc_id, text), PendingJob::MetaEdit{meta->doc_id, Change::kDescribe, text}});
            } else {
                const std::string name = typed_or(meta->current);
                pending_.push_back({arm_->rename(meta->doc_id, name), PendingJob::MetaEdit{meta->doc_id, Change::kRename, name}});
            }
            return;
        }
        case A::kConfirmDelete: {
            const auto* del = std::get_if<Delete>(&ask);
            if (!del) return mismatched(meaning);
            say(fmt::format("[persist] deleting '{}' (confirmed)", del->name));
            pending_.push_back({arm_->delete_doc(del->doc_id), PendingJob::MetaEdit{del->doc_id, PendingJob::MetaEdit::Change::kDelete, {}}});
            return;
        }
        case A::kConfirmRestore: {
            const auto* restore = std::get_if<Restore>(&ask);
            if (!restore) return mismatched(meaning);
            // Restoring version 3 while 7 is the latest loads version 3 and keeps 7 in the job.
            // This case sends the load and no write.
            const dp::JobId job = arm_->load(restore->doc_id, dp::VersionRef::pin(restore->version));
            pending_.push_back({job, PendingJob::RestoreFetch{restore->doc_id, restore->name, restore->latest}});
            return;
        }
        case A::kGateUndo: {
            const auto* gate = std::get_if<ForkGate>(&ask);
            if (!gate) return mismatched(meaning);
            // The hold is released even when there is no record to reload, so it cannot keep
            // save_gate from asking about this panel again.
            held_panels_.erase(gate->panel);
            if (!reload_latest(gate->panel)) say(fmt::format("[persist] '{}' has no record to undo to", gate->name));
            return;
        }
        case A::kConfirmView: {
            const auto* view = std::get_if<Visit>(&ask);
            if (!view) return mismatched(meaning);
            // The visit is only noted here, and a request still standing is overwritten.
            visit_request_ = std::pair{view->user_id, view->name};
            return;
        }
    }
}

}  // namespace velmar::velmar_client
