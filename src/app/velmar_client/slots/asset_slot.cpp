/*
 * Turns requests for assets into calls on the store arm, and the store's answers into two queues
 * of asks, one for the host and one for the editor window. Each request is remembered under the id
 * the arm returned; the pump steps the arm, matches its answers to those ids and drops requests
 * left unanswered too long. The record also holds the state of the one dialog that may be open,
 * which decides whether a loaded text is shown, which version a commit is based on and when a
 * refresh must wait. The callers collect the asks after a pump through the two take methods.
 */
#include "app/velmar_client/slots/asset_slot.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "base/decimal.hpp"
#include "base/unicode.hpp"
#include "explorer/catalogue/catalogue.hpp"
#include "explorer/velmar_explorer/vocabulary.hpp"
#include "ui/ui_dates/civil_date.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::uint64_t kDayMs = 86'400'000;

// With the label "Edit", a kind name "Role" and the title "Planner" this gives "Edit Role —
// Planner". An entry without a kind name drops that word, and an asset missing from the model is
// shown by its id, as in "Edit — role/x".
std::string asset_window_title(const ExplorerModel& model, std::string_view label, const std::string& asset) {
    const auto entry = model.find(asset);
    if (entry == model.end()) return fmt::format("{} — {}", label, asset);
    if (entry->second.kind_name.empty()) return fmt::format("{} — {}", label, entry->second.title);
    return fmt::format("{} {} — {}", label, entry->second.kind_name, entry->second.title);
}

// Zero stands both for an asset the model does not hold and for an entry of kind 0, so callers
// can't tell the two apart.
std::uint64_t node_kind(const ExplorerModel& model, const std::string& asset) {
    const auto entry = model.find(asset);
    return entry == model.end() ? 0 : entry->second.kind;
}

// Agents and specialists keep their own previews; roles and skills share one; prompts have theirs.
std::uint8_t preview_kind(std::uint64_t kind) {
    switch (kind) {
        case 1: return 1;
        case 2:
        case 3: return 2;
        case 4: return 3;
        default: return 0;
    }
}

std::string based_on(std::uint64_t version) { return fmt::format("Based on v{} · commits as v{}", version, version + 1); }

std::string failure_text(const explorer::AssetStoreError& error) { return explorer::error_text(error); }

}  // namespace

ExplorerModel build_explorer_model() {
    const explorer::ExplorerConfig config = velmar_explorer::capability_explorer_config();
    ExplorerModel model;
    for (catalogue::CatalogueEntry& entry : catalogue::builtin_catalogue().entries) {
        ExplorerModelEntry modelled{std::move(entry.title), {}, 0};
        // A kind outside the configured list leaves the name empty and the kind 0; the asset stays
        // in the model and its window title shows no kind.
        if (entry.kind < config.kinds.size()) {
            modelled.kind_name = config.kinds[entry.kind].display;
            modelled.kind = entry.kind;
        }
        model.insert_or_assign(std::move(entry.id), std::move(modelled));
    }
    return model;
}

AssetSlot AssetSlot::mock(std::unique_ptr<explorer::ExplorerStore> store, SayFn say) {
    return AssetSlot(FeedArm::kMock, std::make_unique<AssetStoreArm>(std::move(store)), build_explorer_model(),
                     std::move(say));
}

AssetSlot::AssetSlot(FeedArm arm, std::unique_ptr<AssetArm> backend, ExplorerModel model, SayFn say)
    : say_(say_or_stderr(std::move(say))) {
    AssetSlotRecord record;
    record.arm = arm;
    record.backend = std::move(backend);
    record.model = std::move(model);
    cell_ = std::make_shared<SlotCell<AssetSlotRecord>>(std::move(record));
}

// Replaces the whole index. Asks already queued keep the titles and kinds they were built with;
// answers that land later use the new index.
void AssetSlot::keep_index(AssetIndex index) { cell_->write("asset index")->model = std::move(index); }

AssetSlot AssetSlot::go_live(std::unique_ptr<AssetArm> live, SayFn say) {
    SayFn writer = say_or_stderr(std::move(say));
    writer(go_live_line(FedSlot::kAsset));
    return AssetSlot(FeedArm::kLive, std::move(live), build_explorer_model(), std::move(writer));
}

void AssetSlot::send(AssetSlotRecord& record, std::uint64_t id, AssetRequestKind kind, const std::string& asset,
                     std::uint64_t caller) {
    // The time stamp is that of the last pump, not of this call, so a request's age is measured on
    // the pump's clock alone. An id already pending is overwritten.
    record.pending.insert_or_assign(id, PendingAssetRequest{kind, asset, caller, record.last_now_ms});
}

void AssetSlot::request(const std::string& asset, std::uint64_t version, bool payload, std::uint64_t caller) {
    auto record = cell_->write("asset request");
    send(*record, record->backend->load(asset, version, payload), AssetRequestKind::kOpen, asset, caller);
    // The version list is fetched only when an editor exists to open a version in. Otherwise the
    // host gets an empty list at once, without a store request.
    if (record->editor_available)
        send(*record, record->backend->versions(asset), AssetRequestKind::kVersions, asset, caller);
    else
        record->host_asks.push_back(VersionsAsk{asset, caller, {}});
}

void AssetSlot::open_dialog_load(AssetRequestKind kind, const std::string& asset, std::uint64_t version, bool payload) {
    auto record = cell_->write("asset open");
    // Refused before anything is sent, so no pending entry is left behind. `land` checks again,
    // because the editor can become unavailable while the load is under way.
    if (!record->editor_available) {
        say_(fmt::format("[asset] {} {}: no editor window this session (refused at boot) -- nothing opens",
                         kind == AssetRequestKind::kEdit ? "edit" : "view", asset));
        return;
    }
    // The caller is 0 because the text goes to the editor window; `land` reads the caller only for
    // previews and version lists.
    send(*record, record->backend->load(asset, version, payload), kind, asset, 0);
}

void AssetSlot::open_editor(const std::string& asset) { open_dialog_load(AssetRequestKind::kEdit, asset, 0, false); }

void AssetSlot::open_viewer(const std::string& asset, std::uint64_t version, bool payload) {
    open_dialog_load(AssetRequestKind::kView, asset, version, payload);
}

void AssetSlot::submit_commit(std::optional<std::string> body) {
    auto record = cell_->write("asset commit");
    // Closing only ends the dialog state. A change held back in `deferred_change` is left alone,
    // and the next pump hands it to the host as a refresh.
    if (!body) {
        record->under_edit.reset();
        record->dialog_open = false;
        return;
    }
    if (!record->under_edit) {
        say_("[asset] a commit reported with no asset under edit; dropped");
        return;
    }
    const std::string asset = *record->under_edit;
    // `under_edit` and `dialog_open` stay set until the answer lands, so that after a conflict or
    // a failure the same edit can be submitted again.
    send(*record, record->backend->commit(asset, record->edit_version, std::move(*body)), AssetRequestKind::kCommit,
         asset, 0);
}

std::optional<std::string> AssetSlot::lookup(std::string_view name) { return cell_->read("asset lookup")->backend->lookup(name); }

void AssetSlot::set_editor_available(bool available) { cell_->write("asset editor")->editor_available = available; }

void AssetSlot::purge_on_reconnect() {
    auto record = cell_->write("asset reconnect");
    if (record->pending.empty()) return;
    say_(fmt::format("[asset] reconnected: {} request(s) sent before the drop will not be answered; dropped",
                     record->pending.size()));
    // Only the pending requests go; an open dialog and its edit are kept. Should an answer to one
    // of them still come, `land` finds no entry for its id and ignores it.
    record->pending.clear();
}

std::optional<explorer::ExplorerModel> AssetSlot::take_world() { return cell_->write("asset world")->backend->take_world(); }

std::optional<std::string> AssetSlot::take_fetch_failure() {
    return cell_->write("asset fetch failure")->backend->take_fetch_failure();
}

bool AssetSlot::opens(std::string_view id) { return cell_->read("asset opens")->backend->opens(id); }

std::optional<explorer::DescriptionPreview> AssetSlot::tool_description(std::string_view id) {
    return cell_->read("asset tool description")->backend->tool_description(id);
}

std::optional<std::uint64_t> asset_key_in(std::string_view text) {
    const std::optional<std::int64_t> key = parse_decimal<std::int64_t>(unicode::trim(text));
    // The sign is checked before the cast, which would turn -1 into a huge unsigned key. " 42 "
    // gives 42 and "-3" gives none.
    if (!key || *key < 0) return std::nullopt;  // keys are never negative: no asset has one
    return static_cast<std::uint64_t>(*key);
}

std::optional<std::string> AssetSlot::world_entry(std::string_view key) {
    return cell_->read("asset world entry")->backend->world_entry(key);
}

void AssetSlot::ingest(const session::SessionEvent& event) { cell_->write("asset ingest")->backend->ingest(event); }

std::optional<std::int64_t> AssetSlot::job_due() { return cell_->read("asset job due")->backend->job_due(); }

void AssetSlot::schedule_job() { cell_->write("asset job")->backend->schedule_job(); }

bool AssetSlot::settling() { return cell_->read("asset settling")->backend->settling(); }

bool AssetSlot::tick() {
    auto record = cell_->read("asset tick");
    // Pending requests keep the tick going on both arms; with none pending, only a live arm that
    // reports itself ready does.
    if (!record->pending.empty()) return true;
    return record->arm == FeedArm::kLive && record->backend->ready();
}

bool AssetSlot::mock_results_due() {
    auto record = cell_->read("asset fold");
    return record->arm == FeedArm::kMock && !record->pending.empty();
}

bool AssetSlot::pump(std::uint64_t now_ms) {
    auto record = cell_->write("asset pump");
    // Set before any answer is handled, so that requests sent between this pump and the next carry
    // this time.
    record->last_now_ms = now_ms;
    record->backend->step(now_ms);
    bool changed = false;
    // Assets whose commit landed in this batch of answers. The list starts empty with each pump,
    // so it silences change messages only within the same batch.
    std::vector<std::string> committed;
    for (explorer::StoreAnswer& answer : record->backend->take_answers()) {
        land(*record, answer, committed);
        changed = true;
    }
    // Runs after the answers, because one of them may have closed the dialog or cleared the held
    // change. The exchange empties the field, so the refresh is queued once.
    if (!record->dialog_open && record->deferred_change) {
        record->host_asks.push_back(RefreshAsk{*std::exchange(record->deferred_change, std::nullopt)});
        changed = true;
    }
    // Comes last, so an answer that arrives in this pump is matched even if its request has just
    // passed the time limit.
    purge_stale(*record, now_ms);
    return changed;
}

void AssetSlot::purge_stale(AssetSlotRecord& record, std::uint64_t now_ms) {
    const std::size_t dropped = std::erase_if(record.pending, [now_ms](const auto& entry) {
        // The first test keeps the unsigned subtraction from wrapping when the clock has stepped
        // back. The limit itself is still allowed: a request sent at 1,000 survives a pump at
        // 31,000 and is dropped at 31,001.
        return now_ms >= entry.second.sent_ms && now_ms - entry.second.sent_ms > kPendingTimeoutMs;
    });
    if (dropped > 0)
        say_(fmt::format("[asset] {} request(s) unanswered after {} s; dropped", dropped, kPendingTimeoutMs / 1000));
}

bool AssetSlot::land(AssetSlotRecord& record, explorer::StoreAnswer& answer, std::vector<std::string>& committed) {
    if (const auto* changed = std::get_if<explorer::ChangedAnswer>(&answer)) {
        // The landed commit has already queued a refresh for this asset, so the store's own change
        // message would only repeat it.
        if (std::ranges::find(committed, changed->id) != committed.end()) return false;
        // Refreshing an asset while it is being edited is put off. If the change turns out to be
        // the user's own commit, the saved answer clears the held change and queues the refresh
        // itself; otherwise `pump` releases it once the dialog has closed.
        if (record.dialog_open && record.under_edit == changed->id) {
            record.deferred_change = changed->id;
            return false;
        }
        // One queued refresh per asset is enough, however many changes arrive before the host
        // collects its asks.
        const bool waiting = std::ranges::any_of(record.host_asks, [&](const AssetHostAsk& ask) {
            const auto* refresh = std::get_if<RefreshAsk>(&ask);
            return refresh && refresh->asset == changed->id;
        });
        if (!waiting) record.host_asks.push_back(RefreshAsk{changed->id});
        return true;
    }

    const std::uint64_t id = std::visit(
        [](const auto& answered) -> std::uint64_t {
            // `std::visit` must compile for every alternative, so the test is made on each type;
            // one without a `job` field yields 0.
            if constexpr (requires { answered.job; }) return answered.job;
            else return 0;
        },
        answer);
    const auto found = record.pending.find(id);
    // The id is unknown when its request timed out or was purged on reconnect. Such a late answer
    // changes nothing.
    if (found == record.pending.end()) return false;
    // Taken out before the erase, which destroys the stored entry; `asset` below refers to this
    // local copy. From here the request is used up, even if the answer doesn't fit its kind.
    const PendingAssetRequest pending = std::move(found->second);
    record.pending.erase(found);
    const std::string& asset = pending.asset;

    if (auto* listing = std::get_if<explorer::HistoryAnswer>(&answer)) {
        if (pending.kind != AssetRequestKind::kVersions) return false;
        const auto* versions = std::get_if<std::vector<explorer::VersionInfo>>(&listing->result);
        if (!versions) return false;
        VersionsAsk ask{asset, pending.caller, {}};
        for (const explorer::VersionInfo& version : *versions) {
            // Whole division drops the time of day: 172,799,999 ms falls on day 1 and 172,800,000
            // ms on day 2.
            const auto day = ui_dates::CivilDate::from_day_number(static_cast<std::int64_t>(version.at / kDayMs));
            ask.rows.push_back(
                VersionRow{fmt::format("v{} · {}", version.version, ui_dates::format_short_date(day)), version.version});
        }
        record.host_asks.push_back(std::move(ask));
        return true;
    }

    if (auto* loaded = std::get_if<explorer::LoadedAnswer>(&answer)) {
        const auto* error = std::get_if<explorer::AssetStoreError>(&loaded->result);
        switch (pending.kind) {
            case AssetRequestKind::kOpen:
                // A failed load still answers the caller: the preview carries the error text under
                // kind 5, a number `preview_kind` never returns.
                if (error)
                    record.host_asks.push_back(PreviewAsk{asset, pending.caller, 5,
                                                          fmt::format("The store couldn't answer: {}", failure_text(*error))});
                else
                    record.host_asks.push_back(PreviewAsk{asset, pending.caller,
                                                          preview_kind(node_kind(record.model, asset)),
                                                          std::get<std::string>(std::move(loaded->result))});
                return true;
            case AssetRequestKind::kEdit:
            case AssetRequestKind::kView: {
                const bool edit = pending.kind == AssetRequestKind::kEdit;
                const std::string_view verb = edit ? "edit" : "view";
                // The state is judged when the answer lands, not when the load was sent. With two
                // edits under way, the first to land opens the dialog and the second is dropped
                // with a line saying so.
                if (error) {
                    say_(fmt::format("[asset] {} {}: the store couldn't answer: {}", verb, asset, failure_text(*error)));
                } else if (record.dialog_open) {
                    say_(fmt::format("[asset] {} {}: dropped — a dialog is already open", verb, asset));
                } else if (!record.editor_available) {
                    say_(fmt::format("[asset] {} {}: dropped — no editor window this session", verb, asset));
                } else {
                    record.dialog_open = true;
                    std::string body = std::get<std::string>(std::move(loaded->result));
                    const std::uint64_t kind = node_kind(record.model, asset);
                    if (edit) {
                        record.under_edit = asset;
                        // Taken from the answer, because `open_editor` asks for version 0, the
                        // latest, and learns the real number only here. The next commit is based
                        // on it.
                        record.edit_version = loaded->version;
                        record.editor_asks.push_back(editor_ask::Load{asset_window_title(record.model, "Edit", asset),
                                                             based_on(loaded->version), std::move(body), id,
                                                             loaded->version, kind});
                    } else {
                        record.editor_asks.push_back(editor_ask::OpenWith{asset_window_title(record.model, "View", asset),
                                                             fmt::format("v{} — read-only (an earlier version)",
                                                                         loaded->version),
                                                             std::move(body), id, kind});
                    }
                }
                return true;
            }
            default: return false;
        }
    }

    // Change, history and load answers have all returned above. `std::get` throws if anything
    // other than a saved answer gets here.
    auto& saved = std::get<explorer::SavedAnswer>(answer);
    if (pending.kind != AssetRequestKind::kCommit) return false;
    if (const auto* version = std::get_if<explorer::VersionInfo>(&saved.result)) {
        say_(fmt::format("[asset] commit {} → v{} by {}", asset, version->version, version->author));
        // The edit ends before the editor is told to close. The held change is cleared too, since
        // the refresh queued below covers it, and `committed` silences a change message later in
        // the same batch.
        record.under_edit.reset();
        record.dialog_open = false;
        record.deferred_change.reset();
        record.editor_asks.push_back(editor_ask::Close{});
        record.host_asks.push_back(RefreshAsk{asset});
        committed.push_back(asset);
        return true;
    }
    const auto& error = std::get<explorer::AssetStoreError>(saved.result);
    if (const auto* conflict = std::get_if<explorer::StoreConflict>(&error)) {
        // An edit based on v3 that meets v4 gets 4 as its new base, and the subtitle reads "Based
        // on v4 · commits as v5". The dialog stays open with the asset still under edit, so the
        // next `submit_commit` goes out against v4.
        record.edit_version = conflict->latest;  // "Commit again" saves over the newer version
        record.editor_asks.push_back(editor_ask::Open{
            based_on(conflict->latest),
            fmt::format("Someone committed v{} while you edited — Commit again to save over it.", conflict->latest),
            conflict->latest});
        return true;
    }
    // Only the live arm is asked for its own words, which are added after the general error text
    // if there are any. The edit and its base version stay as they were.
    const auto store_answer = record.arm == FeedArm::kLive ? record.backend->take_store_answer() : std::nullopt;
    record.editor_asks.push_back(editor_ask::Notice{
        store_answer ? fmt::format("The commit failed: {} — {}", failure_text(error), *store_answer)
                     : fmt::format("The commit failed: {}", failure_text(error))});
    return true;
}

// The exchange leaves an empty queue behind, so each ask is handed out once, in the order it was
// queued.
std::vector<AssetHostAsk> AssetSlot::take_host_asks() { return std::exchange(cell_->write("asset host asks")->host_asks, {}); }

std::vector<EditorAsk> AssetSlot::take_editor_asks() {
    return std::exchange(cell_->write("asset editor asks")->editor_asks, {});
}

}  // namespace velmar::velmar_client
