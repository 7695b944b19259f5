/*
 * Drives a workspace against one of two backend arms and moves its heavy building and dropping off
 * the calling thread when a pool is attached. Each pump first collects the live arm's notices and
 * replies, then lets the workspace exchange requests and outcomes with the host, then submits
 * preparations and adopts finished ones. Pool jobs return results through a shared mailbox, so the
 * workspace itself is touched only by the slot's own calls. The record shared through the handle
 * holds the host, workspace, pool and mailbox, and its optional pool decides between queued and
 * inline preparation.
 */
#include "app/velmar_client/slots/data_slot.hpp"

#include <fmt/core.h>

#include "agentdata/agentdata/mock_seed.hpp"
#include "agentdata/data_seam/mock_backend.hpp"
#include "base/panic.hpp"
#include "net/session/session.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::string_view kPanicText = "the worker panicked while building the result";

std::string_view kind_word(PrepKind kind) { return kind == PrepKind::kRows ? "rows" : "project"; }

// Spent payloads are dropped on the pool, away from the frame thread, when there is one.
void drop_spent(const std::shared_ptr<ui_shell::WorkerPool>& pool, DataPayloadList spent) {
    if (spent.empty()) return;
    // Without a pool the payloads are destroyed when this parameter goes out of scope, on the
    // calling thread or, at the latest, at the end of the caller's expression.
    if (pool) pool->retire_payload(std::move(spent));
}

std::string refusal_prefix(std::string_view schema) { return fmt::format("Live changes on {}", schema); }

}  // namespace

// Each constructor fills one arm and leaves the other null, and everything else tells the arms
// apart by testing live_. A moved-from host holds neither, so no operation may be called on it
// until it is assigned again.
DataBackendHost::DataBackendHost(std::unique_ptr<data_seam::MockBackend> mock) : mock_(std::move(mock)) {
    VELMAR_ASSERT(mock_ != nullptr, "the data backend's mock arm holds a mock database");
}
DataBackendHost::DataBackendHost(std::shared_ptr<LiveDataArm> live) : live_(std::move(live)) {
    VELMAR_ASSERT(live_ != nullptr, "the data backend's live arm holds the seam service");
}
DataBackendHost::~DataBackendHost() = default;
DataBackendHost::DataBackendHost(DataBackendHost&&) noexcept = default;
DataBackendHost& DataBackendHost::operator=(DataBackendHost&&) noexcept = default;

data_seam::DataBackend& DataBackendHost::arm_backend() const {
    if (live_) return *live_;
    return *mock_;
}

data_seam::JobId DataBackendHost::catalog() { return arm_backend().catalog(); }
data_seam::JobId DataBackendHost::describe(const std::string& schema) { return arm_backend().describe(schema); }
data_seam::JobId DataBackendHost::query(const data_seam::StatementRequest& request) { return arm_backend().query(request); }
data_seam::JobId DataBackendHost::explain(const data_seam::StatementRequest& request) {
    return arm_backend().explain(request);
}
data_seam::JobId DataBackendHost::execute(const data_seam::ExecuteRequest& request) {
    return arm_backend().execute(request);
}
data_seam::JobId DataBackendHost::history(const std::string& schema, const std::string& table, const std::string& row_id) {
    return arm_backend().history(schema, table, row_id);
}
void DataBackendHost::cancel(data_seam::JobId job) { arm_backend().cancel(job); }
void DataBackendHost::pump(std::uint64_t now_ms) { arm_backend().pump(now_ms); }
std::vector<data_seam::JobOutcome> DataBackendHost::take_outcomes() { return arm_backend().take_outcomes(); }
bool DataBackendHost::is_busy() const { return arm_backend().is_busy(); }
bool DataBackendHost::is_ready() const { return live_ ? live_->is_ready() : true; }

std::string notice_text(const SchemaDropped& notice) {
    return fmt::format("Drop schema {}: dropped; the audit trail and the last describe were exported to {} -- {} ({} "
                       "audit rows)",
                       notice.schema, notice.file, notice.file_url, notice.audit_rows);
}

std::string notice_text(const DropFailed& notice) { return fmt::format("Drop schema {}: {}", notice.schema, notice.error); }

// Only the newest notice is compared. Refusals of "a", "b" and "a" again therefore leave three
// entries, while two in a row for "a" leave one, rewritten if the reason differs. An identical
// repeat returns false, which lets the caller skip bumping the generations.
bool post_subscribe_refused(std::vector<std::string>& notices, const SubscribeRefused& notice) {
    const std::string prefix = refusal_prefix(notice.schema);
    std::string text = fmt::format("{} are off: the server refused the subscribe -- {}. If the schema is not shared "
                                   "with you, Share it (or ask its Owner to) and reconnect",
                                   prefix, notice.reason);
    // Only a refusal of this very schema is replaced: "Live changes on ab are off" must not
    // overwrite the notice of schema "abc", whose text merely begins the same way.
    const std::string own_head = prefix + " are off: ";
    if (!notices.empty() && notices.back().starts_with(own_head)) {
        if (notices.back() == text) return false;
        notices.back() = std::move(text);
        return true;
    }
    notices.push_back(std::move(text));
    return true;
}

DataSlot::DataSlot(DataSlotRecord record, SayFn say)
    : cell_(std::make_shared<SlotCell<DataSlotRecord>>(std::move(record))), say_(say_or_stderr(std::move(say))) {}

DataSlot DataSlot::mock(std::unique_ptr<DataWorkspace> workspace, const Clock& clock, SayFn say) {
    return mock(std::move(workspace), std::make_unique<data_seam::MockBackend>(agentdata::mock::seed(), clock), std::move(say));
}

DataSlot DataSlot::mock(std::unique_ptr<DataWorkspace> workspace, std::unique_ptr<data_seam::MockBackend> backend,
                        SayFn say) {
    // The pool and mailbox start out null, so preparations run inline until set_worker() is
    // called.
    DataSlotRecord record{.host = DataBackendHost(std::move(backend)), .workspace = std::move(workspace)};
    return DataSlot(std::move(record), std::move(say));
}

DataSlot DataSlot::go_live(std::unique_ptr<DataWorkspace> workspace, std::shared_ptr<LiveDataArm> live, SayFn say) {
    SayFn writer = say_or_stderr(std::move(say));
    writer(go_live_line(FedSlot::kData));
    DataSlotRecord record{.host = DataBackendHost(std::move(live)), .workspace = std::move(workspace)};
    return DataSlot(std::move(record), std::move(writer));
}

void DataSlot::set_worker(std::shared_ptr<ui_shell::WorkerPool> pool) {
    auto record = cell_->write("data set_worker");
    record->pool = std::move(pool);
    // Jobs submitted earlier keep the previous mailbox alive through their own shared_ptr and post
    // there, so prepare() no longer picks up their results. The pool and mailbox are set together
    // because prepare() uses the mailbox whenever a pool is present.
    record->results = std::make_shared<ResultMailbox<DataPrepared>>();
}

// The two arms answer at different times. On the live arm an empty result means only that the
// request was submitted, and its outcome arrives later as a notice taken by pump_notices(). The
// mock finishes during the call, so a failure is both posted as a notice and returned.
std::optional<std::string> DataSlot::drop_schema(std::string_view schema) {
    auto record = cell_->write("data drop_schema");
    if (LiveDataArm* live = record->host.live()) {
        const std::uint64_t request = live->drop_schema(schema);
        say_(fmt::format("[data] drop schema {}: seamDropSchema submitted (request {})", schema, request));
        return std::nullopt;
    }
    auto dropped = record->host.mock()->drop_schema(schema);
    if (dropped) return std::nullopt;
    record->workspace->notices().push_back(notice_text(DropFailed{std::string(schema), dropped.error().message}));
    // Moving the notice generation makes the next pump() write this failure out through say_.
    record->workspace->bump_generations();
    return dropped.error().message;
}

std::optional<std::chrono::steady_clock::time_point> DataSlot::next_deadline(std::chrono::steady_clock::time_point now,
                                                                             std::chrono::nanoseconds period) {
    auto record = cell_->read("data next_deadline");
    const DataWorkspace& workspace = *record->workspace;
    bool in_flight = workspace.has_waiting_requests() || workspace.has_pending_preparations();
    // Live answers arrive on the session and wake the loop themselves.
    if (record->host.arm() == FeedArm::kMock) in_flight = in_flight || workspace.has_jobs_in_flight() || record->host.is_busy();
    // The qualification is needed because the member of the same name hides the namespace
    // function. On the live arm, jobs in flight alone leave in_flight false; on the mock they make
    // it true.
    return velmar_client::next_deadline(now, period, in_flight);
}

std::optional<std::int64_t> DataSlot::job_due() {
    auto record = cell_->read("data job due");
    return record->host.live() ? record->host.live()->job_due() : std::nullopt;
}

void DataSlot::schedule_job() {
    auto record = cell_->write("data schedule job");
    if (LiveDataArm* live = record->host.live()) live->schedule_job();
}

// Outstanding work on either arm gives true at once. When idle, the arms differ: a ready live arm
// still gives true, while the mock gives true only if its backend is busy. has_pending() is the
// narrower question, leaving out both jobs in flight and readiness.
bool DataSlot::tick() {
    auto record = cell_->read("data tick");
    const DataWorkspace& workspace = *record->workspace;
    if (workspace.has_waiting_requests() || workspace.has_pending_preparations() || workspace.has_jobs_in_flight())
        return true;
    return record->host.arm() == FeedArm::kLive ? record->host.is_ready() : record->host.is_busy();
}

bool DataSlot::has_pending() const {
    auto record = cell_->read("data pending");
    return record->workspace->has_waiting_requests() || record->workspace->has_pending_preparations();
}

// The record itself is not modified here, only the live arm behind its pointer.
void DataSlot::ingest(const session::SessionEvent& event) {
    auto record = cell_->read("data ingest");
    if (LiveDataArm* live = record->host.live()) live->ingest(event);
}

// The order lets work move on within one pass: preparations the workspace queues during its pump
// are submitted by prepare() right after, and payloads retired while adopting results are
// collected after that. The |= operator does not short-circuit, so every step runs even when an
// earlier one reported a change.
bool DataSlot::pump(std::uint64_t now_ms) {
    auto record = cell_->write("data pump");
    bool changed = false;
    if (LiveDataArm* live = record->host.live()) {
        changed = pump_notices(*record);
        drop_spent(record->pool, live->take_replies());
    }
    changed |= record->workspace->pump(record->host, now_ms);
    changed |= prepare(*record);
    drop_spent(record->pool, record->workspace->take_retired());

    DataWorkspace& workspace = *record->workspace;
    // One line at most is written per pass. If three notices arrived since the last pump, only the
    // newest is printed. The generation is recorded even when the list is empty, so an emptied
    // list is not examined again on the next pass.
    if (workspace.notice_generation() != record->printed_generation) {
        record->printed_generation = workspace.notice_generation();
        if (!workspace.notices().empty()) say_(fmt::format("[data] {}", workspace.notices().back()));
    }
    return changed;
}

void DataSlot::retire(DataPayloadList spent) {
    auto record = cell_->read("data retire");
    drop_spent(record->pool, std::move(spent));
}

// Must be called only with the live arm present, since live() is dereferenced unchecked. The
// result comes from comparing view generations: a completed drop followed by a repeated identical
// refusal bumps once and gives true, while the repeated refusal alone gives false.
bool DataSlot::pump_notices(DataSlotRecord& record) {
    DataWorkspace& workspace = *record.workspace;
    const std::uint64_t view_before = workspace.view_generation();
    for (SeamNotice& notice : record.host.live()->take_notices()) {
        bool posted = true;
        if (const auto* dropped = std::get_if<SchemaDropped>(&notice)) workspace.notices().push_back(notice_text(*dropped));
        else if (const auto* failed = std::get_if<DropFailed>(&notice)) workspace.notices().push_back(notice_text(*failed));
        else posted = post_subscribe_refused(workspace.notices(), std::get<SubscribeRefused>(notice));
        if (posted) workspace.bump_generations();
    }
    return workspace.view_generation() != view_before;
}

// With a pool, this submits new items and then adopts whatever has finished by now, often from
// earlier passes. Without one, everything waiting is built before it returns.
bool DataSlot::prepare(DataSlotRecord& record) {
    DataWorkspace& workspace = *record.workspace;
    if (!record.pool) {
        if (!workspace.has_pending_preparations()) return false;
        bool changed = false;
        try {
            changed = workspace.prepare_pending();
        } catch (...) {
            // What was left of this round is lost; the next run of the tab starts it again.
            report_caught_panic(std::current_exception());
            // Some tabs may already have changed before the exception, so the pass reports a
            // change.
            changed = true;
        }
        // Reached only after something was actually prepared inline, so an idle slot without a
        // pool gives no warning.
        warn_inline_once(record.warned_inline, kLogTarget, kInlineWarning);
        return changed;
    }

    std::vector<DataPreparation> items = workspace.take_preparations();
    bool changed = false;
    if (!items.empty()) ui_shell::perf_mark("data.prep", items.size());
    for (DataPreparation& item : items) {
        ui_shell::PoolJob job;
        job.lane = fmt::format("tab-{}", item.tab);  // one tab's preparations run in order
        job.label = kind_word(item.kind);
        // Tab and kind are copied before the item moves into the body, because the failure handler
        // needs them after the item is gone.
        const std::string tab = item.tab;
        const PrepKind kind = item.kind;
        // The lambda must be mutable because prepare is a move_only_function whose call operator
        // is not const. Holding the mailbox by shared_ptr lets the job outlive a later
        // set_worker().
        job.body = [item = std::move(item), results = record.results](const ui_shell::WakeHook& wake) mutable {
            DataPrepared prepared{item.tab, item.kind, nullptr, std::nullopt};
            // This runs before the post, so if it throws, the body has put nothing in the mailbox
            // and the failure handler supplies the tab's only result.
            prepared.payload = item.prepare();
            // Posting comes before waking, so a pump started by the wake can already find the
            // result.
            if (results->post(std::move(prepared))) wake();
        };
        // The pool catches a panicking body and runs this instead: the tab learns of the failure.
        job.on_failure = [tab, kind, results = record.results](const ui_shell::WakeHook& wake) {
            if (results->post(DataPrepared{tab, kind, nullptr, std::string(kPanicText)})) wake();
        };
        record.pool->submit(std::move(job), false);
    }
    // This runs even when no new items were submitted, since results arrive on later passes. A
    // projection queued by an adoption here waits for the next prepare(), as the preparations were
    // taken above.
    for (DataPrepared& prepared : record.results->take()) changed |= workspace.adopt(std::move(prepared));
    return changed;
}

}  // namespace velmar::velmar_client
