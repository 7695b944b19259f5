/*
 * Runs dashboard persistence for the viewer: requests go to a store arm, and pending_ remembers by
 * job id what each one was for. In a pump, tick sets the store's time, pumps the arm and queues
 * its replies, and settle_replies then handles them in order and hands out the placements. The
 * workspace record names the dashboards to reopen, so load_workspace has to run before
 * restore_workspace. The browser's listing, pick and previews share the rows_stale_ flag, which
 * tells take_browser_rows when to build its rows again. Document stamps let callers skip panels
 * that have not changed.
 */
#include "app/velmar_client/persist/persist_host.hpp"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <unordered_set>

#include <fmt/format.h>

#include "app/velmar_client/persist/dialogs.hpp"
#include "app/velmar_client/persist/host_arms.hpp"
#include "app/velmar_client/persist/list_helpers.hpp"
#include "app/velmar_client/slots/service_slot.hpp"
#include "base/files.hpp"
#include "base/folders.hpp"
#include "base/hash.hpp"
#include "base/log_line.hpp"

namespace velmar::velmar_client {

namespace dp = dashboard_persist;

namespace {

// tick drops a mark once its age reaches this value, and updated_badge_deadline asks for a wake at
// that same instant, so both have to use the one constant.
constexpr auto kFollowLife = std::chrono::milliseconds(4000);

// The "updated" marks' end of life folded into the next wake: the earliest of `deadline` and, for
// each of the first `count` marks, its instant plus the mark's life.
template <class Marks>
std::optional<std::chrono::steady_clock::time_point> updated_badge_deadline(
    const Marks& marks, std::size_t count, std::optional<std::chrono::steady_clock::time_point> deadline) {
    // Marks set at 1000 ms and 2500 ms with no other deadline give 5000 ms. The counter is tested
    // before it is lowered, so a count of 2 handles two marks and leaves at the third, and a count
    // of 0 returns `deadline` as it came.
    for (const auto& [id, at] : marks) {
        if (count-- == 0) break;
        if (!deadline || at + kFollowLife < *deadline) deadline = at + kFollowLife;
    }
    return deadline;
}

template <class T>
bool holds(const PendingJob& job) {
    return std::holds_alternative<T>(job.purpose);
}

}  // namespace

// Both restore steps are listed, so a restore counts as a write from its fetch to its commit. A
// purpose added later counts as no write until it is named here.
bool PendingJob::writes() const {
    return holds<Save>(*this) || holds<Create>(*this) || holds<Replace>(*this) || holds<MetaEdit>(*this) ||
           holds<RestoreFetch>(*this) || holds<RestoreCommit>(*this);
}

// Jobs that are no listing give an empty optional, which equals no kind, so has_pending_listing
// passes over them.
std::optional<ListingKind> PendingJob::listing() const {
    if (holds<BootListing>(*this)) return ListingKind::kBootListing;
    if (holds<BrowseListing>(*this)) return ListingKind::kBrowseListing;
    if (holds<VisitListing>(*this)) return ListingKind::kVisitListing;
    return std::nullopt;
}

// writer_ is built from services_, so services_ must be declared before it in the class. The
// constructor reads no workspace: with `booted` false, tick loads and restores it once the arm
// names a user; with true, that is left to the caller.
PersistHost::PersistHost(std::unique_ptr<StoreArm> arm, std::filesystem::path store_folder,
                         std::filesystem::path store_file, PersistServices services, bool booted)
    : services_(std::move(services)),
      arm_(std::move(arm)),
      store_folder_(std::move(store_folder)),
      store_file_(std::move(store_file)),
      booted_(booted),
      // The writer reports failed writes from its own thread: `say` has to be safe from any thread.
      writer_(RecordWriter::spawn(services_.write_record, services_.say ? RecordWriter::SayFn(services_.say)
                                                                         : RecordWriter::SayFn{})) {
    assert(services_.stage && "the host puts dashboards on stage through the viewer's builder");
}

PersistHost::~PersistHost() = default;

void PersistHost::hold_service(std::unique_ptr<ServiceSlot> slot) { service_ = std::move(slot); }

void PersistHost::say(std::string_view line) const {
    if (services_.say) {
        services_.say(line);
        return;
    }
    log::line("velmar_client::persist", line);
}

std::chrono::steady_clock::time_point PersistHost::now() const {
    return (services_.clock ? *services_.clock : system_clock_source()).now();
}

// Gives a name even when nobody is signed in, because the record's folder is made from it.
// signed_in_user keeps the two cases apart.
std::string PersistHost::current_user() const { return arm_->user_id().value_or(std::string(kNoUser)); }

// Who the client acts as is the dashboard service slot's to say; a host built without one (a
// harness) asks its store arm, which acts for the same user.
std::optional<std::string> PersistHost::signed_in_user() const {
    return service_ ? service_->user_id() : arm_->user_id();
}

// --- construction -------------------------------------------------------------------------------

std::filesystem::path local_store_folder(std::string_view environment) {
    // This relative folder remains the answer when no dashboards folder is found or when the one
    // found has no parent.
    std::filesystem::path folder = ".persist";
    if (const auto dashboards = dp::dashboards_dir(environment, {}); dashboards) {
        // dashboards_dir ends in "dashboards/" with an empty sub-path: its folder's parent is the store folder.
        const std::filesystem::path dir = dashboards->has_filename() ? *dashboards : dashboards->parent_path();
        if (dir.has_parent_path()) folder = dir.parent_path();
    }
    return folder;
}

// The host starts unbooted, because the user whose record is to be loaded may not be known yet.
// The store file is a mere placeholder: write_store returns before using it on a live arm.
std::unique_ptr<PersistHost> PersistHost::new_live(std::string_view environment, const DashboardLive& service,
                                                   PersistServices services) {
    const std::filesystem::path folder = local_store_folder(environment);
    return std::make_unique<PersistHost>(service.store_arm(), folder, folder / "unused-live-store.json",
                                         std::move(services), false);
}

std::unique_ptr<PersistHost> PersistHost::open_mock(std::string_view environment, PersistServices services) {
    // This reads the local `services`, so it serves only until they are moved into the host below;
    // after that the host's own say takes over.
    const auto say = [&](std::string_view line) {
        if (services.say) services.say(line);
        else log::line("velmar_client::persist", line);
    };
    const std::filesystem::path folder = local_store_folder(environment);
    const std::filesystem::path file = folder / "mock-store.json";
    // A write killed in an earlier run may have left its temporary beside the store.
    sweep_replace_temporaries(folder);
    dp::MockStore mock("desk.head");
    const auto loaded = mock.store().load_file(file);
    bool store_kept = false;
    if (!loaded) {
        // The user's file is never written over: it goes aside under a name that says so, and
        // when even that fails this run does not write the store at all.
        mock = dp::seed_corpus();
        // The move aside comes first and the save is tried only in the branch where it succeeded,
        // so the new corpus cannot overwrite the unreadable file. `aside` stays in scope through
        // the else branches, which name the kept file.
        if (const auto aside = services.set_aside ? services.set_aside(file) : set_file_aside(file); !aside) {
            store_kept = true;
            say(fmt::format("[persist] corpus file unreadable ({}) -- seeding in memory; the file could not be moved "
                            "aside ({}) and is left untouched: this run does not write the store",
                            loaded.error().describe(), aside.error().message()));
        } else if (auto saved = mock.store().save(file); !saved) {
            say(fmt::format("[persist] corpus file unreadable ({}) -- kept as {}; corpus seeded IN MEMORY ONLY ({})",
                            loaded.error().describe(), aside->string(), saved.error().message()));
        } else {
            say(fmt::format("[persist] corpus file unreadable ({}) -- kept as {}; a fresh corpus is seeded to {}",
                            loaded.error().describe(), aside->string(), file.string()));
        }
    } else if (loaded->kind == dp::StoreLoadOutcome::Kind::kLoaded) {
        say(fmt::format("[persist] corpus loaded from {}", file.string()));
    } else {
        // Reading succeeded without yielding a stored corpus, which is taken as the first run. A
        // failed save is reported, and the run goes on with the corpus in memory.
        mock = dp::seed_corpus();
        if (auto saved = mock.store().save(file); !saved)
            say(fmt::format("[persist] corpus seeded IN MEMORY ONLY ({}) -- restarts start fresh", saved.error().message()));
        else
            say(fmt::format("[persist] first run: corpus seeded to {}", file.string()));
    }
    auto arm = std::make_unique<MockArm>(StoreArmKind::kMock, std::move(mock));
    auto host = std::make_unique<PersistHost>(std::move(arm), folder, file, std::move(services), true);
    // Set before the host is handed out, so that every write_store call on it already knows to
    // leave the file alone.
    host->store_kept_ = store_kept;
    host->load_workspace();
    host->restore_workspace();
    return host;
}

std::unique_ptr<PersistHost> PersistHost::open_replay(const std::filesystem::path& folder,
                                                      std::optional<std::size_t> count, std::unique_ptr<StoreArm> arm,
                                                      PersistServices services) {
    const std::filesystem::path store_folder = folder / "replay-state";
    auto host = std::make_unique<PersistHost>(std::move(arm), store_folder, store_folder / "mock-store.json",
                                              std::move(services), true);
    // The code below reads the corpus directly, so an arm of another kind or one without a local
    // store ends the program. The log is flushed first, because abort does not run the normal
    // shutdown.
    const dp::Store* store = host->arm_->local_store();
    if (host->arm_->kind() != StoreArmKind::kReplay || !store) {
        log::line("velmar_client::persist", "internal error: entered unreachable code: replayed() builds the replay arm");
        log::flush();
        std::abort();
    }
    const std::string user = host->current_user();
    host->workspace_path_ = dp::workspace_file(store_folder / dp::user_folder_name(user));
    // The open list is built from the corpus and not read from a record, so a replay does not
    // depend on what an earlier one left open.
    host->workspace_ = {};
    host->live_cache_.personal_texts.clear();
    std::size_t limit = store->docs.size();
    // With ten documents, a count of 4 gives 4, a count of 0 gives 1 and a count of 50 gives 10.
    // No count means the whole corpus, and an empty corpus gives 0.
    if (count) limit = std::min(limit, std::max<std::size_t>(*count, 1));
    const auto* mock = dynamic_cast<const MockArm*>(host->arm_.get());
    const std::set<std::string, std::less<>> none;
    for (std::string& id : replay_ids(store->summaries(), user, mock ? mock->mock().granted() : none)) {
        // The limit is applied to ids that already passed the access test, so documents the user
        // may not read take up no place in it.
        if (host->workspace_.open.size() == limit) break;
        host->workspace_.open.push_back({std::move(id), dp::VersionRef::latest()});
    }
    host->say(fmt::format("[persist] replay: {} dashboard(s) from {} open on the ring as {}; saves and records under {}",
                          host->workspace_.open.size(), folder.string(), user, store_folder.string()));
    host->restore_workspace();
    return host;
}

// Changes the folders for what follows. A workspace path worked out earlier still points at the
// old folder until load_workspace runs again.
void PersistHost::set_capture_run(std::filesystem::path store_folder, std::filesystem::path store_file) {
    store_folder_ = std::move(store_folder);
    store_file_ = std::move(store_file);
    capture_run_ = true;
}

// --- the workspace record -----------------------------------------------------------------------

void PersistHost::load_workspace() {
    // The id becomes a folder name only through the escaping: no id can climb out of the store.
    workspace_path_ = dp::workspace_file(store_folder_ / dp::user_folder_name(current_user()));
    sweep_replace_temporaries(workspace_path_.parent_path());
    auto record = dp::DashboardUserState::load(workspace_path_);
    if (!record) {
        // Set aside before anything can write the record again; when that fails the record is
        // not written this run (an empty path writes nothing).
        const auto aside = services_.set_aside ? services_.set_aside(workspace_path_) : set_file_aside(workspace_path_);
        if (aside) {
            say(fmt::format("[persist] user record UNREADABLE ({}) -- kept as {}; running on an empty workspace",
                            record.error().describe(), aside->string()));
        } else {
            say(fmt::format("[persist] user record UNREADABLE ({}) -- running on an empty workspace; the file could "
                            "not be moved aside ({}) and is left untouched: this run does not write it",
                            record.error().describe(), aside.error().message()));
            // The path is remembered before it is cleared, since flush_before_leaving names the
            // file from record_kept_. In the other order it would find an empty path and stay
            // silent.
            record_kept_ = workspace_path_;
            workspace_path_.clear();
        }
        workspace_ = {};
    } else {
        workspace_ = std::move(*record);
    }
    // What was passed on or walked belongs to the former workspace. If it were kept, a personal
    // half could count as unchanged although the new workspace has not received it.
    live_cache_.personal_texts.clear();
    walked_revisions_.clear();
}

// Sends the loads and returns; the dashboards arrive later as replies. Selections left from an
// earlier restore are dropped first.
void PersistHost::restore_workspace() {
    pending_selection_.reset();
    pinned_selects_.clear();
    if (capture_run_) {
        say(fmt::format("[persist] capture run: opening EVERY readable dashboard (the record read and written under {} "
                        "-- the real workspace record is untouched)",
                        store_folder_.string()));
        send_listing(ListingKind::kBootListing);
        return;
    }
    if (workspace_.open.empty() && workspace_.satellites.empty()) return;
    if (workspace_.selected) {
        auto& open = workspace_.open;
        const auto at = std::find_if(open.begin(), open.end(), [&](const dp::OpenRef& ref) { return ref.id == *workspace_.selected; });
        if (at != open.end()) {
            // The selected dashboard is asked for first and the others keep their order: a, b, c
            // with c selected becomes c, a, b.
            std::rotate(open.begin(), at, at + 1);
            pending_selection_ = workspace_.selected;
        }
    }
    for (const dp::OpenRef& ref : workspace_.open) {
        // True for the selected dashboard alone. When the selection is empty or names a dashboard
        // that is not in the list, each entry is false.
        pinned_selects_[ref.id] = workspace_.selected == ref.id;
        send_load(ref.id, ref.pin, std::nullopt, true);
    }
    for (const dp::SatelliteRef& sat : workspace_.satellites)
        send_load(sat.open.id, sat.open.pin, WindowFrame{sat.x, sat.y, sat.w, sat.h}, true);
}

bool PersistHost::open_readable_on_first_run() {
    std::error_code error;
    // A failed lookup counts as a record being there, so an unreadable folder is not mistaken for
    // a first run.
    const bool recorded = std::filesystem::exists(workspace_path_, error) || error;
    if (recorded || capture_run_ || !workspace_.open.empty() || !workspace_.satellites.empty()) return false;
    send_listing(ListingKind::kBootListing);
    return true;
}

// Each load leaves a pending job. One that comes from the record also joins the pending opens and,
// the first time its id is asked for, the asked order.
void PersistHost::send_load(const StoredDocId& id, dp::VersionRef pin, std::optional<WindowFrame> satellite,
                            bool recorded) {
    const dp::JobId job = arm_->load(id, pin);
    pending_.push_back({job, PendingJob::Open{id, pin, satellite, recorded}});
    if (recorded) {
        add_pending_open({id, pin, satellite});
        // The position is the list's size before the append, so it is also the id's index in
        // asked_order_: the first id gets 0, the second 1. An id asked for again keeps its first
        // position.
        if (asked_position_.try_emplace(id, asked_order_.size()).second) asked_order_.push_back(id);
    }
}

void PersistHost::send_listing(ListingKind kind) {
    const dp::JobId job = arm_->list();
    switch (kind) {
        case ListingKind::kBootListing: pending_.push_back({job, PendingJob::BootListing{}}); break;
        case ListingKind::kBrowseListing: pending_.push_back({job, PendingJob::BrowseListing{}}); break;
        case ListingKind::kVisitListing: pending_.push_back({job, PendingJob::VisitListing{}}); break;
    }
}

bool PersistHost::has_pending_listing(ListingKind kind) const {
    return std::any_of(pending_.begin(), pending_.end(), [&](const PendingJob& job) { return job.listing() == kind; });
}

void PersistHost::add_pending_open(PendingOpen open) {
    // Counted before the move below empties `open`. The counts mirror pending_opens_, so an entry
    // must be added or dropped in both.
    ++pending_open_counts_[open.id];
    pending_opens_.push_back(std::move(open));
}

void PersistHost::drop_pending_opens(const StoredDocId& id) {
    // The count tells without a scan of the list that nothing is pending for this id.
    if (pending_open_counts_.erase(id) == 0) return;
    remove_by_key(pending_opens_, id, &PendingOpen::id);
}

void PersistHost::drop_preview_shapes(const StoredDocId& id) {
    // Entries are keyed by id and version; comparing the id alone drops the shapes of all the
    // dashboard's versions.
    std::erase_if(preview_shapes_, [&](const auto& entry) { return entry.first.first == id; });
}

// A job can be taken once; a second call, or an unknown id, gives nothing. Erasing keeps the order
// of the remaining jobs, which the search in places_dashboard relies on for being short.
std::optional<PendingJob> PersistHost::take_job(dp::JobId job) {
    const auto at = std::find_if(pending_.begin(), pending_.end(), [&](const PendingJob& p) { return p.job == job; });
    if (at == pending_.end()) return std::nullopt;
    PendingJob taken = std::move(*at);
    pending_.erase(at);
    return taken;
}

// --- per pump -----------------------------------------------------------------------------------

void PersistHost::tick() {
    // Wall time feeds the store's clock, while the marks below use the steady instant, so setting
    // the system clock does not shorten or stretch their life.
    const auto wall = (services_.clock ? *services_.clock : system_clock_source()).wall_now();
    if (wall.time_since_epoch().count() < 0) {
        // A clock set before 1970 must not stop the client or send time backwards in the store.
        if (!clock_warned_) say("[persist] the wall clock reads before 1970 -- store times advance from the last reading");
        clock_warned_ = true;
        // Each pump adds 16 ms to the last reading, so 1000 becomes 1016 and store time keeps
        // moving forward.
        clock_ms_ += 16;
    } else {
        clock_ms_ = epoch_millis(wall);
    }
    const auto instant = now();
    const std::size_t followed = followed_at_.size();
    std::erase_if(followed_at_, [&](const auto& entry) { return instant - entry.second >= kFollowLife; });
    // The count goes up once however many marks ended in this tick, and not at all when none did.
    if (followed_at_.size() != followed) ++reload_count_;
    arm_->pump(clock_ms_);
    if (!booted_) {
        // Runs until a user is known and then once, as booted_ is set below. The record has to be
        // loaded before the restore reads it, and the first-run check comes last because it looks
        // at the workspace just loaded.
        if (const auto user = arm_->user_id()) {
            say(fmt::format("[persist] signed in as {}: restoring the workspace", *user));
            load_workspace();
            restore_workspace();
            booted_ = true;
            // A user new to this machine starts with what they may read on the ring.
            open_readable_on_first_run();
        }
    }
    for (dp::StoreReply& reply : arm_->take_replies()) held_replies_.push_back(std::move(reply));
}

// Looks at a reply without taking it or its job. Failed loads and loads for other purposes, such
// as a preview, do not count as placements.
bool PersistHost::places_dashboard(const dp::StoreReply& reply) const {
    const auto* loaded = std::get_if<dp::LoadedReply>(&reply);
    if (!loaded || !loaded->result) return false;
    // Replies come in the order asked: the job is found at the front.
    const auto job = std::find_if(pending_.begin(), pending_.end(), [&](const PendingJob& p) { return p.job == loaded->job; });
    return job != pending_.end() && std::holds_alternative<PendingJob::Open>(job->purpose);
}

// A longer turn allows more placing time, held between kPlacingBudget and kPlacingBudgetMost. With
// no turn measured, the lower bound is used.
std::chrono::microseconds PersistHost::placing_budget(std::optional<std::chrono::steady_clock::duration> turn) {
    if (!turn) return kPlacingBudget;
    const auto share = std::chrono::duration_cast<std::chrono::microseconds>(*turn / kPlacingShare);
    return std::clamp(share, kPlacingBudget, kPlacingBudgetMost);
}

std::vector<PanelPlacement> PersistHost::settle_replies(StageBuilder& viewer) {
    // Replies settle in the order they came, so a save's answer never overtakes a load asked
    // before it; only a placement past the pump's share waits, and everything after it.
    const auto started = std::chrono::steady_clock::now();
    const auto budget =
        placing_budget(last_filling_pump_ ? std::optional(started - *last_filling_pump_) : std::nullopt);
    std::size_t placed = 0;
    while (!held_replies_.empty()) {
        const bool places = places_dashboard(held_replies_.front());
        // Both limits must be reached before a placement waits: kPlacedEachPump of them go through
        // even when the time is spent, and more follow while time is left. Other replies do not
        // stop the loop, but they stay behind a placement that waits.
        if (places && placed >= kPlacedEachPump && std::chrono::steady_clock::now() - started >= budget) break;
        // Taken off the queue before it is handled, so held_replies_ contains just the unsettled
        // replies while on_reply runs.
        dp::StoreReply reply = std::move(held_replies_.front());
        held_replies_.pop_front();
        on_reply(std::move(reply), viewer);
        if (places) ++placed;
    }
    // A pump after an idle spell measures no turn: only pumps of one filling count.
    last_filling_pump_ = held_replies_.empty() ? std::nullopt : std::optional(started);
    // The exchange leaves placements_ empty, so each placement is handed out once.
    return std::exchange(placements_, {});
}

bool PersistHost::is_busy() const {
    // A failed save's notice only informs: it may wait for its OK without the host counting as busy.
    // Every other question, a notice of another kind included, is work still owed to the user.
    const auto blocking = [](const PersistAsk& ask) {
        const auto* notice = std::get_if<WriteFailed>(&ask);
        return !notice || notice->title != kSaveFailedTitle;
    };
    if (flow_ || (open_dialog_ && blocking(open_dialog_->ask))) return true;
    if (std::any_of(dialogs_.begin(), dialogs_.end(), blocking)) return true;
    // Pending jobs count as work on the mock and replay arms but not on the live one, where an
    // open request alone does not make the host busy.
    return (arm_->kind() != StoreArmKind::kLive && !pending_.empty()) || preview_to_build_.has_value() || data_pending_;
}

std::optional<std::chrono::steady_clock::time_point> PersistHost::next_deadline(
    std::chrono::steady_clock::time_point now_at, std::chrono::nanoseconds period) const {
    // A zero period is replaced by about 16.7 ms, so the wake offered below lies after now_at and
    // not on it.
    if (period.count() == 0) period = std::chrono::nanoseconds(16'667'000);
    std::optional<std::chrono::steady_clock::time_point> best;
    const auto offer = [&](std::chrono::steady_clock::time_point at) {
        if (!best || at < *best) best = at;
    };
    // A question waiting with none open is shown at the next pump on either arm, and so is a
    // request filed after this pump's arm pump (a browser pick's preview or history): no reply
    // of the backend is coming to wake the live one for them. Held store replies settle over pumps.
    if ((arm_->kind() != StoreArmKind::kLive && is_busy()) || arm_->awaits_pump() || (!open_dialog_ && !dialogs_.empty()) ||
        !held_replies_.empty())
        offer(now_at + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period));
    // The best time so far goes in as the deadline, so the result is the earlier of it and the
    // first mark to end.
    best = updated_badge_deadline(followed_at_, followed_at_.size(), best);
    if (walk_due_) offer(*walk_due_);
    // The store's own clock deadlines (the live arm's commands in flight) fall due on the wall clock.
    if (const std::optional<std::int64_t> due = arm_->due_ms()) {
        const auto wall = static_cast<std::int64_t>(
            epoch_millis((services_.clock ? *services_.clock : system_clock_source()).wall_now()));
        // A wall-clock deadline is carried over as a distance from now: due at 10500 with the wall
        // at 10200 gives a wake in 300 ms. One already past gives 0, so the wake is immediate and
        // does not lie in the past.
        offer(now_at + std::chrono::milliseconds(std::max<std::int64_t>(*due - wall, 0)));
    }
    return best;
}

// Only a name prompt looks up an owner, and one without a record gets an empty name. The name is a
// view into the record, which must stay in place while the dialog view is built.
DialogView PersistHost::dialog_view(const PersistAsk& ask) const {
    std::string_view owner;
    if (const auto* name = std::get_if<NamePrompt>(&ask))
        if (const auto at = records_.find(name->panel); at != records_.end()) owner = at->second.owner_name;
    return velmar_client::dialog_view(ask, owner);
}

// Shows one question at a time, in the order they were queued, and returns false while one is open
// or none waits.
bool PersistHost::show_next_dialog() {
    if (open_dialog_ || dialogs_.empty()) return false;
    PersistAsk ask = std::move(dialogs_.front());
    dialogs_.pop_front();
    // Built while `ask` still has its content, because the next statement moves it into
    // open_dialog_.
    DialogView view = dialog_view(ask);
    open_dialog_ = OpenDialog{std::move(ask), view.answers, view.spec()};
    dialog_changed_ = true;
    return true;
}

// --- start-up and the look -----------------------------------------------------------------------

WorkspaceLook PersistHost::workspace_look() const {
    return {workspace_.grid, workspace_.theme, workspace_.size, workspace_.font, workspace_.motion};
}

std::pair<std::string, std::string> PersistHost::principal() const {
    const std::string_view arm = arm_->kind() == StoreArmKind::kMock     ? "mock"
                                 : arm_->kind() == StoreArmKind::kReplay ? "replay"
                                                                          : "live";
    return {std::string(arm), current_user()};
}

// --- look and local files -----------------------------------------------------------------------

void PersistHost::note_theme(std::string_view theme) {
    // An unchanged value returns early, so repeated calls do not mark the record for writing.
    if (workspace_.theme == theme) return;
    workspace_.theme = std::string(theme);
    record_dirty_ = true;
}

void PersistHost::note_look(std::string_view size, std::string_view font, std::string_view motion) {
    const auto note = [&](std::optional<std::string>& field, std::string_view value) {
        // An unset field equals no text, not even an empty one, so the first value noted is stored
        // and marks the record dirty.
        if (field == value) return;
        field = std::string(value);
        record_dirty_ = true;
    };
    note(workspace_.size, size);
    note(workspace_.font, font);
    note(workspace_.motion, motion);
}

// True also covers having nothing to write, as on a live arm or one without a local store. False
// means the corpus exists in memory alone.
bool PersistHost::write_store() {
    const dp::Store* store = arm_->local_store();
    if (arm_->kind() == StoreArmKind::kLive || !store) return true;
    if (store_kept_) {
        say(fmt::format("[persist] STORE NOT WRITTEN ({} is unreadable and left untouched) -- the corpus lives in "
                        "memory; a restart loses new versions",
                        store_file_.string()));
        return false;
    }
    if (auto saved = arm_->write_local_store(store_file_); !saved) {
        say(fmt::format("[persist] STORE WRITE FAILED ({}) -- the corpus lives in memory; a restart loses new versions",
                        saved.error().message()));
        return false;
    }
    return true;
}

// Returns false, with a notice raised, when the caller should not leave yet. The record is settled
// first, and the store is written only if that went well, so at most one failure is shown.
bool PersistHost::flush_before_leaving() {
    hand_off_record(true);
    // The failure flag means something only once the writer has written what it was handed.
    writer_.wait_idle();
    std::optional<std::string_view> failure;
    if (writer_.take_failed()) {
        // Marked dirty again because the failed write left the record unsaved.
        record_dirty_ = true;
        failure = "Saving the workspace record failed";
    } else if (!write_store()) {
        failure = "Saving the local dashboard store failed";
    }
    // A record left untouched is reported but is no failure: it could not be written at a later
    // try either, so it does not hold up leaving.
    if (!record_kept_.empty())
        say(fmt::format("[persist] RECORD NOT WRITTEN ({} is unreadable and left untouched) -- the open dashboards "
                        "are not remembered for the next start",
                        record_kept_.string()));
    if (!failure) return true;
    abort_with_notice(*failure);
    return false;
}

void PersistHost::note_unreadable(const StoredDocId& id, bool unreadable) {
    const auto [at, inserted] = unreadable_.try_emplace(id, unreadable);
    // The rows are marked stale on the first note for an id or when its value changes; repeating
    // the same value costs no rebuild.
    if (inserted || at->second != unreadable) rows_stale_ = true;
    at->second = unreadable;
}

// Searches the records one by one; a record without a stored id matches nothing. The pointer leads
// into records_ and is good only while that record stays there.
const PanelRecord* PersistHost::record_for_doc(std::string_view id) const {
    for (const auto& [panel, record] : records_)
        if (record.doc_id == id) return &record;
    return nullptr;
}

std::vector<StoredDocId> PersistHost::known_ids() const {
    // Asked for on every pump: a set keeps it linear in the dashboards.
    std::vector<StoredDocId> ids;
    // The views point at the ids inside listing_rows_ and records_, not at the copies in `ids`,
    // because that vector may move its strings as it grows.
    std::unordered_set<std::string_view> seen;
    const auto note = [&](const StoredDocId& id) {
        if (seen.insert(id).second) ids.push_back(id);
    };
    // Listed dashboards come first in listing order, followed by open ones the listing does not
    // have.
    for (const dp::ListingSummary& row : listing_rows_) note(row.id);
    for (const auto& [panel, record] : records_)
        if (record.doc_id) note(*record.doc_id);
    return ids;
}

std::map<PanelId, StoredDocId> PersistHost::open_doc_ids() const {
    std::map<PanelId, StoredDocId> ids;
    for (const auto& [panel, record] : records_)
        if (record.doc_id) ids.emplace(panel, *record.doc_id);
    return ids;
}

// The map sorts by panel id, and emplace keeps what is already there, so a stored record wins over
// a scratch one for the same panel. The pointers lead into the two record tables and must not be
// kept across changes to them.
std::vector<std::pair<PanelId, const dp::DefinitionDoc*>> PersistHost::sorted_records() const {
    std::map<PanelId, const dp::DefinitionDoc*> docs;
    for (const auto& [panel, record] : records_) docs.emplace(panel, &record.current);
    for (const auto& [panel, scratch] : scratch_records_) docs.emplace(panel, &scratch.current);
    return {docs.begin(), docs.end()};
}

// The epoch acts as a stamp on all documents at once: with epoch 7, a panel stamped 5 reports 7
// and one stamped 9 reports 9. A result of 0 means neither has been set.
std::uint64_t PersistHost::document_stamp(PanelId panel) const {
    const auto at = document_stamps_.find(panel);
    return std::max(documents_epoch_, at == document_stamps_.end() ? std::uint64_t{0} : at->second);
}

// Keeps one log entry for each panel, at its latest stamp. A panel touched at 5 and again at 8
// loses entry 5 and gains entry 8. Entries are erased by stamp alone, so stamp_counter_ must have
// a new value for each touch.
void PersistHost::note_touched(PanelId panel) {
    auto [at, fresh] = touched_at_.try_emplace(panel, stamp_counter_);
    if (!fresh) {
        touched_log_.erase(at->second);
        at->second = stamp_counter_;
    }
    touched_log_.emplace(stamp_counter_, panel);
}

std::optional<std::vector<PanelId>> PersistHost::touched_since(std::uint64_t since) const {
    // No value means that all documents were touched after `since`, so the caller must treat each
    // one as changed. An empty list means that none was.
    if (documents_epoch_ > since) return std::nullopt;
    std::vector<PanelId> touched;
    // The bound leaves out `since` itself: with entries at 4, 6 and 9, asking since 6 gives the
    // panel at 9.
    for (auto at = touched_log_.upper_bound(since); at != touched_log_.end(); ++at) touched.push_back(at->second);
    return touched;
}

// Needs both a shown title and a document, and gives nothing if either is lacking. The document is
// a pointer into its record, so it lasts no longer than that.
std::optional<PersistHostPort::ShownDocument> PersistHost::shown_document(PanelId panel) const {
    const auto title = shown_titles_.find(panel);
    if (title == shown_titles_.end()) return std::nullopt;
    if (const auto record = records_.find(panel); record != records_.end())
        return ShownDocument{&record->second.current, title->second.title};
    if (const auto scratch = scratch_records_.find(panel); scratch != scratch_records_.end())
        return ShownDocument{&scratch->second.current, title->second.title};
    return std::nullopt;
}

// Remembers the answer of record.dirty() for each panel until its stamp changes. Whatever changes
// that answer must therefore also raise the stamp, or the old answer stays.
bool PersistHost::record_dirty(PanelId panel, const PanelRecord& record) const {
    const std::uint64_t stamp = document_stamp(panel);
    // A new cache entry starts with stamp 0 and would seem to match, so an unstamped document is
    // asked directly.
    if (stamp == 0) return record.dirty();
    auto& [seen, dirty] = dirty_by_stamp_[panel];
    if (seen != stamp) {
        seen = stamp;
        dirty = record.dirty();
    }
    return dirty;
}

void PersistHost::set_visibility(const StoredDocId& id, dp::Visibility visibility) {
    const dp::JobId job = arm_->set_visibility(id, visibility);
    pending_.push_back({job, PendingJob::MetaEdit{id, PendingJob::MetaEdit::Change::kVisibility, {}}});
}

void PersistHost::set_general_access(std::string_view id, std::uint8_t level) {
    // Level 0 is private; every other level, 1 or 200 alike, becomes visible to the organisation.
    set_visibility(StoredDocId(id), level == 0 ? dp::Visibility::kPrivate : dp::Visibility::kOrganisation);
}

// --- browser and previews -----------------------------------------------------------------------

void PersistHost::set_browser_open(bool open) {
    browser_open_ = open;
    if (open) request_browse_listing();
    else shown_preview_.reset();
}

void PersistHost::request_browse_listing() {
    // While one browse listing is on its way no second is sent, so callers may ask as often as
    // they like.
    if (!has_pending_listing(ListingKind::kBrowseListing)) send_listing(ListingKind::kBrowseListing);
}

std::optional<std::uint64_t> PersistHost::docked_browser_panel() {
    if (!services_.stage) return std::nullopt;
    if (listing_rows_.empty()) request_browse_listing();
    TextPlacement browser;
    browser.caption = "Browser (docked)";
    browser.tab_title = "Browser";
    // Until a listing has arrived the start-up rows stand in. The text is laid out once, from the
    // rows at hand now.
    const auto& rows = listing_rows_.empty() ? startup_rows_ : listing_rows_;
    DockedBrowserText text = DockedBrowser::show(collect_visibility_rows(rows), services_.stage->text_colour());
    browser.line_height = text.line_height;
    browser.lines = std::move(text.labels);
    // A surface that refuses the lines leaves the panel empty; the panel stands all the same.
    return services_.stage->place_text(browser).first;
}

// Called with the browser's current pick, it sends a load only when nothing else can answer: the
// version has not failed, is not built, is not waiting to be built and is not already loading. No
// pick, or one that is not in the listing, clears the selection.
void PersistHost::set_wanted_preview(std::optional<std::pair<StoredDocId, dp::VersionRef>> pick) {
    const auto clear = [&] {
        browser_pick_.reset();
        shown_preview_.reset();
    };
    if (!pick) return clear();
    const auto row = std::find_if(listing_rows_.begin(), listing_rows_.end(),
                                  [&](const dp::ListingSummary& r) { return r.id == pick->first; });
    if (row == listing_rows_.end()) return clear();
    // The key needs a definite version, so an unpinned pick takes the row's latest: if that is 7,
    // the key is the id with 7.
    const std::pair key{pick->first, pick->second.pinned.value_or(row->latest)};
    if (browser_pick_ != key) {
        browser_pick_ = key;
        rows_stale_ = true;
    }
    if (shown_preview_ && shown_preview_ != browser_pick_) shown_preview_.reset();
    if (failed_previews_.contains(key)) return;
    if (std::find(built_previews_.begin(), built_previews_.end(), key) != built_previews_.end()) return;
    if (preview_to_build_ && preview_to_build_->first == key) return;
    const bool loading = std::any_of(pending_.begin(), pending_.end(), [&](const PendingJob& job) {
        const auto* preview = std::get_if<PendingJob::Preview>(&job.purpose);
        return preview && preview->id == key.first && preview->version == key.second;
    });
    if (loading) return;
    const dp::JobId job = arm_->load(key.first, pick->second);
    pending_.push_back({job, PendingJob::Preview{key.first, key.second}});
}

std::optional<BuiltPreview> PersistHost::build_preview() {
    // Taken out whatever happens next, so a loaded preview gets one attempt. If the pick has moved
    // on since the load was sent, it is dropped unbuilt.
    auto taken = std::exchange(preview_to_build_, std::nullopt);
    if (!taken || browser_pick_ != taken->first) return std::nullopt;
    const auto& [key, loaded] = *taken;
    BuiltPreview built;
    built.started = std::chrono::steady_clock::now();
    const auto row = std::find_if(listing_rows_.begin(), listing_rows_.end(),
                                  [&](const dp::ListingSummary& r) { return r.id == key.first; });
    if (row != listing_rows_.end()) built.placement.caption = row->name;
    built.placement.doc = loaded.doc;
    if (const dp::DashboardViewState* view = workspace_.view_of(key.first)) built.placement.view = *view;
    built.key_hash = PreviewKey{std::string(key.first), key.second}.hash();
    // Keeps the two newest keys: after a and b, building c leaves b and c. A preview pushed out is
    // loaded again when picked.
    built_previews_.push_back(key);
    while (built_previews_.size() > 2) built_previews_.pop_front();
    rows_stale_ = true;
    return built;
}

std::vector<std::uint64_t> PersistHost::preview_keys() const {
    std::vector<std::uint64_t> keys;
    keys.reserve(built_previews_.size());
    // Uses the same PreviewKey hash as key_hash in build_preview, so the two can be compared.
    for (const auto& [id, version] : built_previews_) keys.push_back(PreviewKey{std::string(id), version}.hash());
    return keys;
}

// Gives up a loaded preview without building it and tells whether there was one. The rows are
// marked stale because they may show it as on its way.
bool PersistHost::skip_preview_build() {
    if (!std::exchange(preview_to_build_, std::nullopt)) return false;
    rows_stale_ = true;
    return true;
}

std::optional<std::vector<BrowserRow>> PersistHost::take_browser_rows(const principals::Directory* directory) {
    // Reading the flag also clears it, so a change is reported to one caller. No value means the
    // rows taken earlier still hold; an empty list means there are none.
    if (!std::exchange(rows_stale_, false)) return std::nullopt;
    const std::string user = current_user();
    // The context gets views and pointers and not copies, so `user` and `rendered` are locals that
    // live until the rows are built.
    const std::vector<VersionKey> rendered(built_previews_.begin(), built_previews_.end());
    BrowserRowsContext context;
    context.listing = listing_rows_;
    context.user_id = user;
    context.load_notes = &unreadable_;
    context.shapes = &preview_shapes_;
    context.rendered_previews = rendered;
    context.failed_previews = &failed_previews_;
    context.preview_request = browser_pick_;
    context.open_records = &records_;
    context.directory = directory;
    std::vector<BrowserRow> rows;
    rows.reserve(listing_rows_.size());
    build_browser_rows(context, rows);
    return rows;
}

std::uint64_t PreviewKey::hash() const {
    const auto u32 = [](SipHasher13& hasher, std::uint32_t value) {
        // Numbers go in byte by byte, lowest first, so the hash does not depend on the machine's
        // byte order: version 258 is written as 2, 1, 0, 0.
        for (int shift = 0; shift < 32; shift += 8) hasher.write_u8(static_cast<std::uint8_t>(value >> shift));
    };
    SipHasher13 hasher(0, 0);
    hasher.write(key);
    // No UTF-8 text contains the byte 0xFF, so it marks where the key ends and the version begins.
    // Changing the order or width of what is written changes every hash.
    hasher.write_u8(0xFF);
    u32(hasher, version);
    u32(hasher, 768);
    u32(hasher, 480);
    return hasher.finish();
}

}  // namespace velmar::velmar_client
