#pragma once
// The data slot: the one feed of the Data section, the SQL workspace over the mock database or,
// live, the seam service. The application pumps it once a wake; page builds and projections go
// to the build pool when one is attached and run inline (with one warning) otherwise. The SQL
// workspace and the live seam service land with their own components and are reached through
// `DataWorkspace` and `LiveDataArm`.
//
//   DataSlot data = DataSlot::mock(std::move(workspace), clock);
//   data.set_worker(build_pool);
//   changed |= data.pump(now_ms);
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "agentdata/data_seam/data_backend.hpp"
#include "agentdata/sql_pane/actions.hpp"
#include "app/velmar_client/slots/result_mailbox.hpp"
#include "app/velmar_client/slots/slot.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"

namespace velmar {
class Clock;
}
namespace velmar::data_seam {
class MockBackend;
}
namespace velmar::ui_shell {
class WorkerPool;
}
namespace velmar::session {
struct SessionEvent;
}

namespace velmar::velmar_client {

// A built page, a projection or a spent reply: whatever the workspace hands another thread to
// build or to drop. The workspace derives its own kinds from it.
class DataPayload {
public:
    virtual ~DataPayload() = default;
};
using DataPayloadList = std::vector<std::unique_ptr<DataPayload>>;

enum class PrepKind : std::uint8_t { kRows = 0, kProject };

// One pending preparation of a tab; `prepare` runs on the build pool, or inline without one.
struct DataPreparation {
    std::string tab;
    PrepKind kind = PrepKind::kRows;
    std::move_only_function<std::unique_ptr<DataPayload>()> prepare;
};
// A finished preparation: its payload, or the error that replaced it.
struct DataPrepared {
    std::string tab;
    PrepKind kind = PrepKind::kRows;
    std::unique_ptr<DataPayload> payload;
    std::optional<std::string> error;
};

// The SQL workspace as far as the slot drives it.
class DataWorkspace {
public:
    virtual ~DataWorkspace() = default;
    virtual bool has_waiting_requests() const = 0;
    virtual bool has_pending_preparations() const = 0;
    virtual bool has_jobs_in_flight() const = 0;
    // Sends what waits, takes the backend's outcomes; true when the workspace changed.
    virtual bool pump(data_seam::DataBackend& backend, std::uint64_t now_ms) = 0;
    virtual std::vector<DataPreparation> take_preparations() = 0;
    // Without a build pool: runs every waiting preparation here, in order, and adopts each (a
    // page's adoption may queue its projection, which runs too); true when a tab changed.
    virtual bool prepare_pending() = 0;
    // Adopts one finished preparation into its tab; true when the tab changed.
    virtual bool adopt(DataPrepared prepared) = 0;
    virtual DataPayloadList take_retired() = 0;
    // The notices, newest last, and the two generations that move when they change.
    virtual std::vector<std::string>& notices() = 0;
    virtual std::uint64_t view_generation() const = 0;
    virtual std::uint64_t notice_generation() const = 0;
    virtual void bump_generations() = 0;  // the view's and the notices' by one each
};

// What the live seam service queues for the slot.
struct SchemaDropped {
    std::string schema, file, file_url;
    std::uint64_t audit_rows = 0;
};
struct DropFailed {
    std::string schema, error;
};
struct SubscribeRefused {
    std::string schema, reason;
};
using SeamNotice = std::variant<SchemaDropped, DropFailed, SubscribeRefused>;

// The live seam service as the slot reaches it: the workspace's backend plus what only the live
// arm has.
class LiveDataArm : public data_seam::DataBackend {
public:
    virtual std::vector<SeamNotice> take_notices() = 0;
    virtual DataPayloadList take_replies() = 0;
    // Queues the drop and answers the local request id.
    virtual std::uint64_t drop_schema(std::string_view schema) = 0;
    virtual bool is_ready() const = 0;
    // The service's next timed pump (Unix milliseconds), and that pump when it is due.
    virtual std::optional<std::int64_t> job_due() const = 0;
    virtual void schedule_job() = 0;
    // A session event of the data lane, for the next pump.
    virtual void ingest(const session::SessionEvent&) {}
};

// The notice text of a dropped schema or a failed drop.
std::string notice_text(const SchemaDropped& notice);
std::string notice_text(const DropFailed& notice);
// Posts a refused subscribe: it replaces the newest notice when that one is the refusal of the
// same schema, otherwise it is appended. True when the list changed.
bool post_subscribe_refused(std::vector<std::string>& notices, const SubscribeRefused& notice);

// The data slot's backend: the live seam service (shared with its pump job) or the mock
// database (owned). Every operation goes to the arm unchanged; the host keeps no state of its own.
class DataBackendHost final : public data_seam::DataBackend {
public:
    explicit DataBackendHost(std::unique_ptr<data_seam::MockBackend> mock);
    explicit DataBackendHost(std::shared_ptr<LiveDataArm> live);
    ~DataBackendHost() override;
    DataBackendHost(DataBackendHost&&) noexcept;
    DataBackendHost& operator=(DataBackendHost&&) noexcept;

    data_seam::JobId catalog() override;
    data_seam::JobId describe(const std::string& schema) override;
    data_seam::JobId query(const data_seam::StatementRequest& request) override;
    data_seam::JobId explain(const data_seam::StatementRequest& request) override;
    data_seam::JobId execute(const data_seam::ExecuteRequest& request) override;
    data_seam::JobId history(const std::string& schema, const std::string& table, const std::string& row_id) override;
    void cancel(data_seam::JobId job) override;
    void pump(std::uint64_t now_ms) override;
    std::vector<data_seam::JobOutcome> take_outcomes() override;
    bool is_busy() const override;
    // Whether the backend takes requests: the live seam once its session is signed in; the mock always.
    bool is_ready() const;

    FeedArm arm() const noexcept { return live_ ? FeedArm::kLive : FeedArm::kMock; }
    // The arm itself, for what only it offers (the live seam's notices, the mock's drop); null on the other arm.
    LiveDataArm* live() const noexcept { return live_.get(); }
    data_seam::MockBackend* mock() const noexcept { return mock_.get(); }

private:
    data_seam::DataBackend& arm_backend() const;

    std::shared_ptr<LiveDataArm> live_;
    std::unique_ptr<data_seam::MockBackend> mock_;
};

struct DataSlotRecord {
    DataBackendHost host;
    std::unique_ptr<DataWorkspace> workspace;
    std::shared_ptr<ui_shell::WorkerPool> pool;  // the worker attachment, with `results`
    std::shared_ptr<ResultMailbox<DataPrepared>> results;
    bool warned_inline = false;
    std::uint64_t printed_generation = 0;
};

class DataSlot {
public:
    static constexpr std::string_view kLogTarget = "velmar_client::data_slot";
    static constexpr std::string_view kInlineWarning =
        "[data] no worker pool: the page build and the projection ran INLINE on the frame thread (responsiveness "
        "R1's declared exception -- `DataFeed::set_worker` is the door)";

    // The mock database over its demo seed.
    static DataSlot mock(std::unique_ptr<DataWorkspace> workspace, const Clock& clock, SayFn say = {});
    static DataSlot mock(std::unique_ptr<DataWorkspace> workspace, std::unique_ptr<data_seam::MockBackend> backend,
                         SayFn say = {});
    // Writes the go-live line and runs on the live service.
    static DataSlot go_live(std::unique_ptr<DataWorkspace> workspace, std::shared_ptr<LiveDataArm> live,
                            SayFn say = {});

    // Attaches the build pool with a fresh, empty results mailbox, releasing an earlier one.
    void set_worker(std::shared_ptr<ui_shell::WorkerPool> pool);
    // Forwards one of the Data section's actions to the SQL workspace; false, the action dropped,
    // for the kinds the workspace does not take (the Studio's own) and on another workspace.
    bool apply(const sql_pane::SqlPaneAction& action);
    // The error text of a failed mock drop; none when the drop was done or submitted.
    std::optional<std::string> drop_schema(std::string_view schema);
    std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point now,
                                                                       std::chrono::nanoseconds period);
    bool tick();
    // Requests waiting to go out or preparations not yet built: what the Data section's busy
    // mark asks. A signed-in live seam with nothing pending is not busy.
    bool has_pending() const;
    // The live seam's next timed pump (Unix milliseconds) and that pump; none on the mock.
    std::optional<std::int64_t> job_due();
    void schedule_job();
    // Hands a data-lane session event to the live seam; the mock takes none.
    void ingest(const session::SessionEvent& event);
    bool pump(std::uint64_t now_ms);
    // Drops spent pages on the pool when one is attached.
    void retire(DataPayloadList spent);

    const RecordHandle<DataSlotRecord>& handle() const { return cell_; }

private:
    DataSlot(DataSlotRecord record, SayFn say);
    bool pump_notices(DataSlotRecord& record);
    bool prepare(DataSlotRecord& record);

    RecordHandle<DataSlotRecord> cell_;
    SayFn say_;
};

}  // namespace velmar::velmar_client
