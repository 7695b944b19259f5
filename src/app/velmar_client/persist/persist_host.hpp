#pragma once
// The persistence host: the one owner of what keeps the user's dashboards. It chooses the store
// arm, restores the workspace record and reopens its dashboards, keeps a record per panel of
// what it shows against what is stored, tells which panels hold unsaved changes, hands the
// workspace record to its writer, and runs the save, copy, close, quit, switch-user and visit
// flows through its queue of questions. Frame thread; the record writer is the only other
// thread and is reached through its lock.
//
//   auto host = PersistHost::open_mock("UAT", services);      // start-up
//   host->reconcile_all(stage, false);                          // each pump
//   for (PanelId gone : run_persist_pass(*host, viewer)) viewer.close(gone);
//   host->show_next_dialog();  host->answer_dialog(0, std::nullopt);
#include <chrono>
#include <deque>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/persist/asks.hpp"
#include "app/velmar_client/persist/browser_rows.hpp"
#include "app/velmar_client/shared/clipboard.hpp"
#include "app/velmar_client/persist/dialogs.hpp"
#include "app/velmar_client/persist/list_helpers.hpp"
#include "app/velmar_client/persist/records.hpp"
#include "app/velmar_client/persist/stage.hpp"
#include "app/velmar_client/slots/store_arm.hpp"
#include "app/velmar_client/slots/record_writer.hpp"
#include "base/clock.hpp"
#include "base/files.hpp"

namespace velmar::dashboard_view {
struct Panel;
}

namespace velmar::velmar_client {

class DashboardLive;
class ServiceSlot;

// The current user while the arm names none.
inline constexpr std::string_view kNoUser = "\u2014";

struct PersistServices {
    const Clock* clock = nullptr;                 // the system clock when null
    std::function<void(std::string_view)> say;    // one line, standard error when empty
    StageBuilder* stage = nullptr;                // required before anything lands
    RecordWriter::WriteFn write_record;           // the atomic replace when empty (tests inject failures)
    // Moves an unreadable stored file aside; `set_file_aside` when empty (tests inject failures).
    std::function<std::expected<std::filesystem::path, FileReplaceError>(const std::filesystem::path&)> set_aside;
    std::string demo_today;                       // eight digits
};

// What a browser row asks of the host.
struct BrowserRequest {
    enum class Kind : std::uint8_t {
        kOpen, kMakeCopy, kPreviewShown, kHistory, kRestoreVersion, kRename, kDescribe, kShare, kDelete, kVisitOwner,
    };
    Kind kind = Kind::kOpen;
    StoredDocId id;
    std::uint32_t version = 0;  // kRestoreVersion
};

// A loaded preview ready for the viewer to build, keyed by its `PreviewKey::hash`. `started` is when the build began: the viewer
// marks "preview build, us" once the panel is restored and its data views primed again.
struct BuiltPreview {
    DashboardBuild placement;
    std::uint64_t key_hash = 0;
    std::chrono::steady_clock::time_point started{};
};

// A cached preview image's key: a dashboard and one of its versions.
struct PreviewKey {
    std::string key;  // the dashboard id
    std::uint32_t version = 0;
    // Stable across runs and machines; folds in the fixed preview size.
    std::uint64_t hash() const;
};

struct VisitState {
    std::string user_id;
    std::string display_name;
    dashboard_persist::DashboardUserState home;
    std::vector<StoredDocId> kept;  // own dashboards made during the visit
    std::size_t count = 0;             // the visited user's dashboards the listing showed
};

class PersistHost final : public PersistHostPort {
public:
    // The mock corpus under <local data>/VELMAR_<env>, or ".persist" without a local data folder.
    static std::unique_ptr<PersistHost> open_mock(std::string_view environment, PersistServices services);
    // A host over the live dashboard service: it keeps no local corpus, so its store file is
    // named beside the workspace records and never written. Nothing is asked before the sign-in
    // names the user.
    static std::unique_ptr<PersistHost> new_live(std::string_view environment, const DashboardLive& service,
                                                 PersistServices services);
    // A replay over an already loaded arm; `count` opens only the first stored dashboards.
    static std::unique_ptr<PersistHost> open_replay(const std::filesystem::path& folder, std::optional<std::size_t> count,
                                                    std::unique_ptr<StoreArm> arm, PersistServices services);
    PersistHost(std::unique_ptr<StoreArm> arm, std::filesystem::path store_folder, std::filesystem::path store_file,
                PersistServices services, bool booted);
    ~PersistHost() override;
    PersistHost(const PersistHost&) = delete;
    PersistHost& operator=(const PersistHost&) = delete;

    // --- boot and the workspace record ---------------------------------------------------------
    void load_workspace();
    void restore_workspace();
    // A user without a workspace record yet starts with every dashboard they may read on the
    // ring, rather than an empty stage; true when the listing for that went out.
    bool open_readable_on_first_run();
    // The active capture run reads and writes its record under the capture folder.
    void set_capture_run(std::filesystem::path store_folder, std::filesystem::path store_file);

    // --- per pump ------------------------------------------------------------------------------
    // Reads the clock, restores the workspace once the user is known, pumps the arm and takes
    // its finished replies; `settle_replies` then settles them.
    void tick();
    // The reply pass: the built panels' placements, for the caller to place in this order.
    std::vector<PanelPlacement> settle_replies(StageBuilder& viewer);
    // The panels the viewer must close.
    std::vector<PanelId> take_retired() { return std::exchange(retired_panels_, {}); }
    std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point now,
                                                                       std::chrono::nanoseconds period) const override;
    bool is_busy() const;
    // The last data exchange left a tab waiting on an in-process data service.
    void set_data_pending(bool pending) { data_pending_ = pending; }
    std::optional<std::chrono::steady_clock::time_point> walk_due() const { return walk_due_; }
    DialogView dialog_view(const PersistAsk& ask) const;
    // Moves the front of the queue on screen when nothing is; true when it did.
    bool show_next_dialog();
    // Settles one reply; a load that lands is put on stage through `viewer`.
    void on_reply(dashboard_persist::StoreReply reply, StageBuilder& viewer);
    // A pump places a few of the store's held replies and then only as many as fit its share of
    // the frame, so a store of thousands shows its first frame at once and the rest join the ring
    // in the turns after it, in the order they were asked for. The share is a fixed part of the
    // turn the ring is filling at (the time since the last pump that held placements), never less
    // than kPlacingBudget nor more than kPlacingBudgetMost: a slow turn places as many more, and
    // the frame keeps the rest of its time however many dashboards the ring holds.
    static constexpr std::size_t kPlacedEachPump = 8;
    static constexpr std::chrono::microseconds kPlacingBudget{4000};
    static constexpr std::chrono::microseconds kPlacingBudgetMost{100000};
    static constexpr int kPlacingShare = 4;  // the placements take a quarter of the turn
    // The placements' budget of a pump `turn` after the last one that held placements (none:
    // the first of a filling).
    static std::chrono::microseconds placing_budget(std::optional<std::chrono::steady_clock::duration> turn);

    // --- what start-up and the look ask (PersistHostPort) ---------------------------------------
    WorkspaceLook workspace_look() const override;
    void record_look(std::string_view size, std::string_view font, std::string_view motion) override {
        note_look(size, font, motion);
    }
    void record_theme(std::string_view theme) override { note_theme(theme); }
    // ("mock", "replay" or "live"; the current user).
    std::pair<std::string, std::string> principal() const override;
    // The dashboard service slot the host was started with: the backend its store arm was chosen
    // by, and what the session's dashboard lane, the identity labels and the demo switch reach.
    ServiceSlot* service_slot() const override { return service_.get(); }
    void hold_service(std::unique_ptr<ServiceSlot> slot);
    // The quit flow starts at the next pump, which takes the request.
    void request_quit() override { quit_requested_ = true; }
    bool take_quit_request() { return std::exchange(quit_requested_, false); }

    // --- what the dashboard windows follow (window_feed.cpp) ------------------------------------
    // The generation, the reloads, the record and placeholder counts and a fingerprint of every
    // panel's mark: one of them moves whenever a mark may have changed.
    std::array<std::uint64_t, 5> change_counters() const override;
    std::optional<std::string> user_id() const override { return signed_in_user(); }
    // Window `window` (0 the root, then the others in order) as the last walk saw it.
    std::string window_title(std::size_t window, std::optional<std::size_t> selected) const override;
    std::optional<PanelBadge> dirty_state(std::uint64_t panel) const override;
    std::string panel_name(std::uint64_t panel) const override;
    // Whose dashboards the windows show while visiting: their banner and the home chip.
    std::optional<VisitBanner> visit_banner() const override;
    // True once after a home, switch or visit flow was carried out: the windows rebuild their stage
    // from the workspace record (the look, the arrangement, no satellites, the browser closed).
    bool return_home() override { return std::exchange(stage_rebuild_owed_, false); }

    // --- look and the local store --------------------------------------------------------------
    void note_theme(std::string_view theme);
    void note_look(std::string_view size, std::string_view font, std::string_view motion);
    bool write_store();
    bool flush_before_leaving();
    void note_unreadable(const StoredDocId& id, bool unreadable);
    const PanelRecord* record_for_doc(std::string_view id) const;
    std::vector<StoredDocId> known_ids() const override;
    std::map<PanelId, StoredDocId> open_doc_ids() const override;
    // Both counters only grow: their sum moves whenever either does.
    std::optional<std::uint64_t> document_revision() const override { return generation_ + stamp_counter_; }
    std::uint64_t document_stamp(PanelId panel) const override;
    std::uint64_t stamp_now() const override { return stamp_counter_; }
    std::optional<std::vector<PanelId>> touched_since(std::uint64_t since) const override;
    std::optional<ShownDocument> shown_document(PanelId panel) const override;
    std::vector<std::pair<PanelId, const dashboard_persist::DefinitionDoc*>> sorted_records() const override;

    // --- the data-view tabs of a window's dashboards ----------------------------------------------
    // The work their tabs hold, every tab's four counts added (DvTab::queued_work).
    static std::uint64_t queued_work(std::span<const dashboard_view::Panel> panels);
    void set_visibility(const StoredDocId& id, dashboard_persist::Visibility visibility);

    // --- browser and previews ------------------------------------------------------------------
    void set_browser_open(bool open);
    void forget_browser_pick() override { set_wanted_preview(std::nullopt); }
    bool browser_open() const { return browser_open_; }
    void request_browse_listing();
    void set_wanted_preview(std::optional<std::pair<StoredDocId, dashboard_persist::VersionRef>> pick);
    // The loaded preview of the browser's highlight; none when nothing waits or the highlight moved on.
    std::optional<BuiltPreview> build_preview();
    // The key hashes of the previews built last (at most two, oldest first): what the viewer keeps.
    std::vector<std::uint64_t> preview_keys() const;
    // Where no preview image is drawn: the loaded preview leaves only its schematic on its row.
    // True when one was waiting.
    bool skip_preview_build();
    // The browser's rows rebuilt when anything they show changed since the last call; none
    // otherwise, and the browser keeps its rows. `directory` tells whose photos are known.
    std::optional<std::vector<BrowserRow>> take_browser_rows(const principals::Directory* directory);
    // (true, panel) when a panel already open answers the request.
    std::pair<bool, PanelId> browser_request(const BrowserRequest& request);
    // Ctrl+B: the docked browser, the last listing as plain lines, placed on the main window's
    // ring as a panel of its own; a listing is asked for when none came yet. Gives the panel.
    std::optional<std::uint64_t> docked_browser_panel() override;

    // --- the reconcile walk --------------------------------------------------------------------
    // Unforced (the pump's): at most one walk a quarter second, unmoved panels and panels in a
    // gesture passed over, the fork gate asked. Forced (before a command or a flow): every panel,
    // gestures ended, personal halves written inline.
    // An unforced walk reads the revision of the panels that may have moved: those shown (the
    // docked one, every satellite's), those never walked, those noted active since the last walk,
    // and a share of the others in turn, so that each is read again within a few seconds.
    void reconcile_all(const Stage& stage, bool force);
    // The panel's content took something since the last walk (its tabs were served data, were
    // drawn or took input): the next unforced walk reads its revision.
    void note_panel_active(PanelId panel) { active_panels_.insert(panel); }
    void hand_off_record(bool wake);

    // --- unsaved state -------------------------------------------------------------------------
    std::string current_user() const;
    // The signed-in user's id; none while the store arm does not know it.
    std::optional<std::string> signed_in_user() const;
    // A new people directory arrived: the browser's rows are built again with it.
    void set_directory() override { rows_stale_ = true; }
    PanelStatus panel_status(PanelId panel) const;
    MenuState menu_state(PanelId panel, std::optional<std::uint64_t> revision) const;
    void adopt_dividers(PanelId panel, std::string_view caption);
    void queue_unsaved_asks(const std::optional<std::vector<PanelId>>& scope, const StageWindow& window);
    bool revert(PanelId panel);
    bool reload_latest(PanelId panel);
    void abort_flow(std::string_view reason);
    void abort_with_notice(std::string_view what);
    void rebind_open_ref(PanelId panel, const std::optional<StoredDocId>& old_id, const StoredDocId& new_id);
    std::pair<dashboard_persist::DefinitionDoc, dashboard_persist::DashboardViewState> snapshot_record(
        const PanelRecord& record) const;

    // --- flows ---------------------------------------------------------------------------------
    bool begin_flow(ExitIntent intent, const Stage& stage);
    bool switch_user(std::string_view user_id, const Stage& stage);
    bool visit_user(std::string_view user_id, std::string_view display_name, const Stage& stage);
    bool go_home(const Stage& stage);
    bool quit(const Stage& stage);
    bool close_all(const Stage& stage);
    bool close_dashboard(PanelId panel, const Stage& stage);
    std::optional<std::vector<PanelId>> close_flow_drained();
    bool finish_flow();
    bool finish_quit_flow();
    void leave_visit();
    void reset_stage();
    std::optional<std::pair<StoredDocId, std::string>> own_saved(PanelId panel) const;
    bool share(PanelId panel);
    bool ask_rename(PanelId panel);
    void ask_copy_name(PanelId panel, std::string_view fallback);
    bool visit_gate(const StoredDocId& id);
    // A visit the user confirmed, taken by the App to start `visit_user`.
    std::optional<std::pair<std::string, std::string>> take_visit_request() { return std::exchange(visit_request_, {}); }
    // The panel of a dashboard that landed wanting the selection (one the user opened from the
    // browser, or the first of a visit); taken once.

    // The panel's changes as a new version. A save while the create is in flight follows the
    // create. False without a record.
    bool save_panel(PanelId panel);
    // "Save" of the workspace menu, after a forced walk: a new version of an own dashboard, a
    // name for a copy of someone else's or for a layout never stored.
    void save_gate(PanelId panel, std::string_view caption);
    // The user switcher's next user: the one after the current user in the store's list.
    std::string next_user() const;

    // --- dialogs -------------------------------------------------------------------------------
    void answer_dialog(std::size_t button, std::optional<std::string> typed);
    void ask_name(PanelId panel, std::string_view suggested);

    // --- what the App and tests read -----------------------------------------------------------
    const dashboard_persist::DashboardUserState& workspace() const { return workspace_; }
    const std::filesystem::path& workspace_path() const { return workspace_path_; }
    const std::filesystem::path& store_folder() const { return store_folder_; }
    const std::filesystem::path& store_file() const { return store_file_; }
    const std::map<PanelId, PanelRecord>& records() const { return records_; }
    const std::map<PanelId, ScratchRecord>& scratch_records() const { return scratch_records_; }
    const std::map<PanelId, StoredDocId>& placeholders() const { return placeholders_; }
    const std::deque<PendingJob>& pending_jobs() const { return pending_; }
    const DialogQueue& dialogs() const { return dialogs_; }
    const std::optional<OpenDialog>& open_dialog() const { return open_dialog_; }
    const std::optional<ExitIntent>& flow() const { return flow_; }
    const std::optional<VisitState>& visit() const { return visit_; }
    const std::set<PanelId>& held_panels() const { return held_panels_; }
    const std::vector<dashboard_persist::ListingSummary>& listing_rows() const { return listing_rows_; }
    // While the widget gallery is on, the share ask stays here until it ends.
    std::optional<std::pair<std::string, std::string>> take_share_ask() override {
        if (share_held_) return std::nullopt;
        return std::exchange(share_target_, std::nullopt);
    }
    void hold_share_ask(bool held) { share_held_ = held; }
    std::vector<std::pair<std::string, std::string>> take_created() override { return std::exchange(created_, {}); }
    void set_general_access(std::string_view id, std::uint8_t level) override;
    // The versions of the dashboard the browser last asked about, oldest first.
    const std::optional<std::pair<StoredDocId, std::vector<dashboard_persist::VersionInfo>>>& history() const {
        return history_;
    }
    // Moves with every history that lands, even one equal to the last.
    std::uint64_t history_generation() const { return history_generation_; }
    bool record_dirty() const { return record_dirty_; }
    bool booted() const { return booted_; }
    std::uint64_t generation() const { return generation_; }
    std::uint64_t reload_count() const { return reload_count_; }
    std::uint64_t clock_ms() const { return clock_ms_; }
    StoreArm& arm() { return *arm_; }
    // Waits until the record writer has written what it was handed (tests, and before leaving).
    void wait_for_writer() const { writer_.wait_idle(); }

private:
    void say(std::string_view line) const;
    std::chrono::steady_clock::time_point now() const;
    void send_load(const StoredDocId& id, dashboard_persist::VersionRef pin, std::optional<WindowFrame> satellite,
                   bool recorded);
    void send_listing(ListingKind kind);
    bool has_pending_listing(ListingKind kind) const;
    std::optional<PendingJob> take_job(dashboard_persist::JobId job);
    bool drained() const;
    // Leaves a visit and writes both local files; on a failure puts the record and visit back.
    bool leave_visit_and_flush();
    // The home, switch or visit flow itself, once it has drained; true when it was carried out.
    bool carry_out_flow();
    void save_record(PanelId panel, PanelRecord& record);
    // `due` tells an unforced walk which panels to read; a forced one reads all.
    bool reconcile_panels(const StageWindow& window, bool force, std::set<PanelId>& walked,
                          const std::function<bool(const StagePanel&)>& due);
    // What the walk's tail derives its lists from, hashed: the same key needs no new lists.
    std::uint64_t tail_key(const Stage& stage) const;
    void rebuild_lists(const Stage& stage);
    void release_panel(PanelId panel);
    PanelId placeholder_panel(const StoredDocId& id, dashboard_persist::VersionRef pin,
                              const dashboard_persist::DashboardError& error, std::optional<WindowFrame> satellite,
                              StageBuilder& viewer);
    void land_load(const PendingJob::Open& reload, dashboard_persist::StoreResult<dashboard_persist::LoadedDashboard> result,
                   StageBuilder& viewer);
    std::optional<PanelId> record_panel_after(const StoredDocId& id);
    void follow_upstream(const StoredDocId& id);
    void land_open_failure(const PendingJob::Open& reload, const dashboard_persist::DashboardError& error);
    void land_history(const StoredDocId& id, dashboard_persist::StoreResult<std::vector<dashboard_persist::VersionInfo>> result);
    void land_listing(ListingKind kind, dashboard_persist::StoreResult<std::vector<dashboard_persist::ListingSummary>> result);
    void land_created(PendingJob::Create create, dashboard_persist::StoreResult<dashboard_persist::ListingSummary> result);
    void land_saved(const PendingJob::Save& save, dashboard_persist::StoreResult<dashboard_persist::VersionInfo> result);
    void land_replaced(const PendingJob::Replace& replace, dashboard_persist::StoreResult<dashboard_persist::VersionInfo> result);
    void land_restore_load(PendingJob::RestoreFetch restore,
                           dashboard_persist::StoreResult<dashboard_persist::LoadedDashboard> result);
    void land_done(const PendingJob::MetaEdit& meta, dashboard_persist::StoreResult<void> result);
    void land_deleted(const StoredDocId& id);
    PanelRecord* record_by_token(std::uint64_t token, PanelId* panel_out);
    void answer(const PersistAsk& ask, ButtonMeaning meaning, std::optional<std::string> typed);
    void mismatched(const ButtonMeaning& meaning);

    PersistServices services_;
    std::unique_ptr<ServiceSlot> service_;  // before the arm: what the arm was built over outlives it
    std::unique_ptr<StoreArm> arm_;
    std::filesystem::path store_folder_, store_file_, workspace_path_;
    dashboard_persist::DashboardUserState workspace_;
    // The walk's live views: configs parsed once per text, personal halves passed on once. Its
    // personal entries go whenever the personal values they were recorded into are replaced.
    LiveCache live_cache_;
    bool record_dirty_ = false;
    // In the order they were asked, which is the order their loads land in: a landing finds its
    // entry at the front, and the count of each id's entries spares it a scan of the rest.
    std::deque<PendingOpen> pending_opens_;
    std::unordered_map<StoredDocId, std::size_t> pending_open_counts_;
    void add_pending_open(PendingOpen open);
    void drop_pending_opens(const StoredDocId& id);
    void drop_preview_shapes(const StoredDocId& id);
    std::vector<StoredDocId> asked_order_;  // the recorded dashboards in the order they were asked for
    std::unordered_map<StoredDocId, std::size_t> asked_position_;  // each id's place in asked_order_
    // The panels placed on the ring for recorded dashboards, by their place in asked_order_: a
    // landing finds its neighbour in a lookup instead of a scan of every record. Entries whose
    // panel closed or moved away are dropped as lookups meet them.
    std::set<std::pair<std::size_t, PanelId>> ring_order_;
    std::deque<dashboard_persist::StoreReply> held_replies_;  // in the order they came
    // When the last pump that left placements held began; none once none are held.
    std::optional<std::chrono::steady_clock::time_point> last_filling_pump_;
    bool places_dashboard(const dashboard_persist::StoreReply& reply) const;
    std::deque<PendingJob> pending_;  // replies come in the order asked: taken from the front
    std::vector<PanelId> retired_panels_;
    DialogQueue dialogs_;
    std::optional<OpenDialog> open_dialog_;
    bool quit_write_failed_ = false;  // a quit was aborted because a local file could not be written
    bool store_kept_ = false;         // the store file is unreadable and could not be moved aside: never written
    std::filesystem::path record_kept_;  // the same for the workspace record: its path, never written
    bool dialog_changed_ = false;
    std::vector<dashboard_persist::ListingSummary> listing_rows_;
    // The last start-up listing (first run, capture run): only the docked browser reads it.
    std::vector<dashboard_persist::ListingSummary> startup_rows_;
    bool rows_stale_ = false;
    std::optional<StoredDocId> pending_selection_;
    // The restored opens, each with whether the workspace record had it selected: a pinned open
    // is selected on landing by this flag alone.
    std::map<StoredDocId, bool> pinned_selects_;
    std::optional<std::pair<StoredDocId, std::string>> share_target_;
    std::vector<std::pair<StoredDocId, std::string>> created_;  // asked who may see each
    std::optional<std::pair<std::string, std::string>> visit_request_;
    std::optional<VisitState> visit_;
    std::optional<ExitIntent> flow_;
    std::map<PanelId, PanelRecord> records_;
    std::map<PanelId, ScratchRecord> scratch_records_;
    std::map<PanelId, StoredDocId> placeholders_;
    LoadNotes unreadable_;
    std::map<StoredDocId, std::chrono::steady_clock::time_point> followed_at_;
    std::map<PanelId, StoredDocId> reloading_;
    std::set<StoredDocId> browser_opens_, copy_requests_, retrying_, upstream_reloads_;
    std::optional<StoredDocId> awaited_;     // selected when it lands
    std::vector<PanelPlacement> placements_;  // built in this reply pass, handed over at its end
    std::uint64_t generation_ = 0;
    // The document stamps: one panel's moves when its document may have changed, all of them
    // (through the epoch) where a change is not tied to one panel.
    void stamp_document(PanelId panel) {
        document_stamps_[panel] = ++stamp_counter_;
        note_touched(panel);
    }
    // Logs the panel under the latest stamp: its document, its title or its being open moved.
    void note_touched(PanelId panel);
    void touch_panel(PanelId panel) {
        ++stamp_counter_;
        note_touched(panel);
    }
    // Stores the panel's record in place of any older one; the next reconcile pass walks the
    // panel again and the records generation moves on.
    void put_record(PanelId panel, PanelRecord record) {
        records_[panel] = std::move(record);
        walked_revisions_.erase(panel);
        ++generation_;
    }
    // Whether the record differs from what it stored, kept by the document's stamp (which moves
    // with either): every panel's mark is asked each pump, and comparing costs the documents.
    bool record_dirty(PanelId panel, const PanelRecord& record) const;
    mutable std::unordered_map<PanelId, std::pair<std::uint64_t, bool>> dirty_by_stamp_;
    void stamp_all_documents() { documents_epoch_ = ++stamp_counter_; }
    std::unordered_map<PanelId, std::uint64_t> document_stamps_;
    // Each panel once, under the stamp it was last touched at; closed panels stay as the last
    // word on them.
    std::map<std::uint64_t, PanelId> touched_log_;
    std::unordered_map<PanelId, std::uint64_t> touched_at_;
    // The title of each panel a window shows, as the last walk saw the windows (the last window
    // showing a panel gives it), with the serial of the walk that saw it last.
    struct ShownTitle {
        std::string title;
        std::uint64_t seen = 0;
    };
    std::unordered_map<PanelId, ShownTitle> shown_titles_;
    std::uint64_t titles_seen_ = 0;
    std::uint64_t documents_epoch_ = 0;
    std::uint64_t stamp_counter_ = 0;
    std::uint64_t reload_count_ = 0;
    std::uint64_t clock_ms_ = 0;
    bool clock_warned_ = false;
    bool booted_ = false;
    bool capture_run_ = false;
    bool quit_requested_ = false;
    bool stage_rebuild_owed_ = false;  // a finished flow the windows have not rebuilt for yet
    bool data_pending_ = false;
    bool share_held_ = false;  // the gallery is on

    // Browser and previews.
    bool browser_open_ = false;
    std::optional<std::pair<StoredDocId, std::uint32_t>> browser_pick_, shown_preview_;
    FailedPreviews failed_previews_;
    std::optional<std::pair<std::pair<StoredDocId, std::uint32_t>, dashboard_persist::LoadedDashboard>> preview_to_build_;
    std::deque<std::pair<StoredDocId, std::uint32_t>> built_previews_;  // the two built last, oldest first
    std::optional<std::pair<StoredDocId, std::vector<dashboard_persist::VersionInfo>>> history_;
    std::uint64_t history_generation_ = 0;
    PreviewShapes preview_shapes_;  // kept until the dashboard is deleted or changes upstream

    // The walk.
    std::vector<std::vector<std::pair<PanelId, std::string>>> window_panels_;  // id and caption, by window
    std::map<PanelId, WindowFrame> satellite_frames_;
    // Panels handed to the stage for a window of their own that no walk has seen in a window yet:
    // while the window is on its way they keep their record and their place in the workspace.
    std::map<PanelId, WindowFrame> placed_away_;
    std::map<PanelId, std::uint64_t> walked_revisions_;
    std::set<PanelId> revision_warned_;
    std::set<PanelId> held_panels_;
    std::optional<std::chrono::steady_clock::time_point> last_walk_, walk_due_, last_handoff_;
    std::unordered_set<PanelId> active_panels_;  // noted since the last walk
    std::size_t walk_cursor_ = 0;                // where the next unforced walk's share of panels starts
    std::optional<std::uint64_t> walked_tail_;   // the tail key of the last walk's lists
    std::uint64_t next_token_ = 1;

    RecordWriter writer_;  // last: joined first, after it wrote what was pending
};

}  // namespace velmar::velmar_client
