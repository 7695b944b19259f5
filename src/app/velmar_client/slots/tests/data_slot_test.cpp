/*
 * Exercises the data slot over fakes: the host that forwards to a mock or live arm, the posting of
 * notices, and DataSlot itself. A pump turns the arm's notices into texts in the workspace's list,
 * says the newest when something changed, and sees to queued preparations. Those are built by the
 * workspace itself when there is no pool; with a pool they run off the thread and a later pump
 * adopts them. The tests move the fake workspace into the slot but keep a reference to it, which
 * is good only while the slot lives.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "agentdata/agentdata/mock_seed.hpp"
#include "agentdata/data_seam/mock_backend.hpp"
#include "app/velmar_client/slots/data_slot.hpp"
#include "base/clock.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

// The payload of the fake preparations. FakeDataWorkspace::adopt casts to it unchecked, so it must
// be given no other type.
struct DataPage final : DataPayload {
    explicit DataPage(int rows) : rows(rows) {}
    int rows;
};

// The workspace's bookkeeping, with preparations the test queues.
class FakeDataWorkspace final : public DataWorkspace {
public:
    bool has_waiting_requests() const override { return waiting; }
    bool has_pending_preparations() const override { return !queued.empty(); }
    bool has_jobs_in_flight() const override { return false; }
    // Counts the call and drains the backend's outcomes without using them. It returns false, so
    // when DataSlot::pump reports a change, the change came from notices or preparations.
    bool pump(data_seam::DataBackend& backend, std::uint64_t) override {
        ++pumps;
        backend.take_outcomes();
        return false;
    }
    std::vector<DataPreparation> take_preparations() override { return std::exchange(queued, {}); }
    // Builds on the calling thread and catches nothing. The queue is emptied before the first item
    // runs, so if one throws, those behind it are lost and the exception reaches the caller.
    bool prepare_pending() override {
        for (DataPreparation& item : take_preparations()) adopt(DataPrepared{item.tab, item.kind, item.prepare(), std::nullopt});
        return true;
    }
    bool adopt(DataPrepared prepared) override {
        std::lock_guard guard(lock);
        // The error goes first because a failed result may have no payload. A result without an
        // error must carry one, since it is dereferenced unchecked.
        if (prepared.error) adopted.push_back(prepared.tab + ": " + *prepared.error);
        else adopted.push_back(prepared.tab + ": " + std::to_string(static_cast<DataPage&>(*prepared.payload).rows));
        return true;
    }
    DataPayloadList take_retired() override { return {}; }
    std::vector<std::string>& notices() override { return notice_list; }
    std::uint64_t view_generation() const override { return view; }
    std::uint64_t notice_generation() const override { return notice; }
    void bump_generations() override { ++view, ++notice; }

    // A negative row count gives a preparation that throws when run, which may be on a pool
    // thread.
    void queue(std::string tab, int rows) {
        queued.push_back(DataPreparation{std::move(tab), PrepKind::kRows, [rows]() -> std::unique_ptr<DataPayload> {
                                             if (rows < 0) throw std::runtime_error("bad page");
                                             return std::make_unique<DataPage>(rows);
                                         }});
    }

    bool waiting = false;
    int pumps = 0;
    std::vector<DataPreparation> queued;
    std::mutex lock;
    std::vector<std::string> adopted;
    std::vector<std::string> notice_list;
    std::uint64_t view = 0, notice = 0;
};

// A live arm that accepts calls and never produces an outcome. A test fills its notices and flips
// its readiness to play the server's part.
class FakeSeamArm final : public LiveDataArm {
public:
    data_seam::JobId catalog() override { return 0; }
    data_seam::JobId describe(const std::string&) override { return 0; }
    data_seam::JobId query(const data_seam::StatementRequest&) override { return 0; }
    data_seam::JobId explain(const data_seam::StatementRequest&) override { return 0; }
    data_seam::JobId execute(const data_seam::ExecuteRequest&) override { return 0; }
    data_seam::JobId history(const std::string&, const std::string&, const std::string&) override { return 0; }
    void cancel(data_seam::JobId) override {}
    void pump(std::uint64_t) override {}
    std::vector<data_seam::JobOutcome> take_outcomes() override { return {}; }
    bool is_busy() const override { return false; }
    // Notices are handed out once, so a test that wants a repeated notice must set it again.
    std::vector<SeamNotice> take_notices() override { return std::exchange(notices, {}); }
    DataPayloadList take_replies() override { return {}; }
    // The fixed number makes the "request 41" line predictable.
    std::uint64_t drop_schema(std::string_view) override { return 41; }
    bool is_ready() const override { return ready; }
    std::optional<std::int64_t> job_due() const override { return std::nullopt; }
    void schedule_job() override {}

    std::vector<SeamNotice> notices;
    bool ready = false;
};

// Collects what a slot says. The callback points back at this object, so it must be declared
// before the slot and outlive it.
struct DataSaid {
    std::vector<std::string> lines;
    SayFn fn() {
        return [this](std::string_view line) { lines.emplace_back(line); };
    }
};

// Builds the expected text with the function under test, so the cases need not repeat its wording;
// the wording itself is pinned once at the end of the notice test. Taking the front is valid
// because a refusal posted to an empty list is appended.
std::string refused_text(std::string_view schema, std::string_view reason) {
    std::vector<std::string> list;
    post_subscribe_refused(list, SubscribeRefused{std::string(schema), std::string(reason)});
    return list.front();
}

// The host answers for its arm: the mock's outcomes are taken whole once, and readiness is the
// live seam's signed-in state or, on the mock, always.
TEST(DataBackendHost, ForwardsToItsArm) {
    ManualClock clock;
    DataBackendHost mock(std::make_unique<data_seam::MockBackend>(agentdata::mock::seed(), clock));
    EXPECT_EQ(mock.arm(), FeedArm::kMock);
    EXPECT_TRUE(mock.is_ready());
    mock.catalog();
    // The catalogue's answer comes through pumping and not from the call itself. Three pumps at
    // the same time are enough for the mock to deliver it.
    for (int pumps = 0; pumps < 3; ++pumps) mock.pump(1'000);
    EXPECT_FALSE(mock.take_outcomes().empty());
    EXPECT_TRUE(mock.take_outcomes().empty()) << "nothing is handed out twice";

    // Shared with the host, so the test can change readiness afterwards and see the host report it
    // without any further call.
    auto seam = std::make_shared<FakeSeamArm>();
    DataBackendHost live(seam);
    EXPECT_EQ(live.arm(), FeedArm::kLive);
    EXPECT_EQ(live.live(), seam.get());
    EXPECT_FALSE(live.is_ready());
    seam->ready = true;
    EXPECT_TRUE(live.is_ready());
}

// A refusal is compared with the last notice only. If that is a refusal for the same schema it is
// replaced, or left alone when the text is equal; otherwise the new one is appended, even if an
// older equal notice stands further up.
TEST(DataSlotNotices, ARefusedSubscribeReplacesOnlyItsOwnSchemasNotice) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        SubscribeRefused refusal;
        bool changed;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"first refusal appends", {"Query 1 ran"}, {"sales", "A"}, true, {"Query 1 ran", refused_text("sales", "A")}},
        {"a new reason replaces", {refused_text("sales", "A")}, {"sales", "B"}, true, {refused_text("sales", "B")}},
        {"the same refusal is no change", {refused_text("sales", "B")}, {"sales", "B"}, false, {refused_text("sales", "B")}},
        // "Live changes on ab" begins "Live changes on abc ...": the neighbour keeps its notice.
        {"a prefix schema appends", {refused_text("abc", "A")}, {"ab", "A"}, true,
         {refused_text("abc", "A"), refused_text("ab", "A")}},
        {"only the newest is looked at", {refused_text("sales", "A"), "Drop schema x: gone"}, {"sales", "A"}, true,
         {refused_text("sales", "A"), "Drop schema x: gone", refused_text("sales", "A")}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> notices = test.before;
        // The result tells whether the list changed, which is what lets a repeated refusal pass
        // without a new line.
        EXPECT_EQ(post_subscribe_refused(notices, test.refusal), test.changed);
        EXPECT_EQ(notices, test.after);
    }
    EXPECT_EQ(refused_text("sales", "no grant"),
              "Live changes on sales are off: the server refused the subscribe -- no grant. If the schema is not shared "
              "with you, Share it (or ask its Owner to) and reconnect");
}

TEST(DataSlotLive, NoticesBecomeTextsAndTheNewestIsPrintedOncePerGeneration) {
    DataSaid said;
    auto seam = std::make_shared<FakeSeamArm>();
    auto workspace = std::make_unique<FakeDataWorkspace>();
    FakeDataWorkspace& board = *workspace;
    DataSlot slot = DataSlot::go_live(std::move(workspace), seam, said.fn());
    // Going live says a line of its own before any pump, so the notices below are counted from the
    // second line.
    ASSERT_EQ(said.lines.size(), 1u);
    EXPECT_TRUE(said.lines[0].starts_with("[data] live: the Data section reads seam v2"));

    // Two notices arrive in one pump. Both enter the workspace's list, but only the newer one, the
    // refusal, is said, so the line count goes from 1 to 2.
    seam->notices = {SchemaDropped{"sales", "/tmp/sales.zip", "file:///tmp/sales.zip", 12},
                     SubscribeRefused{"sales", "A"}};
    EXPECT_TRUE(slot.pump(1));
    EXPECT_EQ(board.notice_list.front(), "Drop schema sales: dropped; the audit trail and the last describe were "
                                         "exported to /tmp/sales.zip -- file:///tmp/sales.zip (12 audit rows)");
    ASSERT_EQ(said.lines.size(), 2u);
    EXPECT_EQ(said.lines[1], "[data] " + refused_text("sales", "A"));

    seam->notices = {SubscribeRefused{"sales", "A"}};  // the same refusal again: nothing moves
    EXPECT_FALSE(slot.pump(2));
    EXPECT_EQ(said.lines.size(), 2u);

    seam->notices = {DropFailed{"sales", "locked"}};
    EXPECT_TRUE(slot.pump(3));
    EXPECT_EQ(said.lines.back(), "[data] Drop schema sales: locked");
    // On the live arm a drop is only submitted, so there is no error to return yet. Success or
    // failure comes later as a SchemaDropped or DropFailed notice.
    EXPECT_FALSE(slot.drop_schema("sales"));
    EXPECT_EQ(said.lines.back(), "[data] drop schema sales: seamDropSchema submitted (request 41)");

    // On a live slot the tick follows the arm's readiness, with no waiting work needed;
    // has_pending below is what follows the workspace.
    EXPECT_FALSE(slot.tick());
    seam->ready = true;
    EXPECT_TRUE(slot.tick());
    EXPECT_FALSE(slot.next_deadline({}, 0ns));  // live answers wake the loop on their own
    // The Data section's busy mark: a signed-in seam with nothing pending lets the Studio idle.
    EXPECT_FALSE(slot.has_pending());
    board.waiting = true;
    EXPECT_TRUE(slot.has_pending());
}

TEST(DataSlotMock, AFailedDropBecomesANoticeAndIsAnswered) {
    ManualClock clock;
    DataSaid said;
    auto workspace = std::make_unique<FakeDataWorkspace>();
    FakeDataWorkspace& board = *workspace;
    DataSlot slot = DataSlot::mock(std::move(workspace), clock, said.fn());
    // The mock answers a drop at once, so the error is returned to the caller and also posted as a
    // notice, with the view generation raised once.
    const auto error = slot.drop_schema("no_such_schema");
    ASSERT_TRUE(error);
    EXPECT_EQ(board.notice_list.back(), "Drop schema no_such_schema: " + *error);
    EXPECT_EQ(board.view, 1u);
    slot.pump(5);
    EXPECT_EQ(said.lines.back(), "[data] Drop schema no_such_schema: " + *error);
    // Only the explicit pump reached the workspace; the drop did not pump it.
    EXPECT_EQ(board.pumps, 1);
}

TEST(DataSlotMock, DeadlineAndTickFollowWaitingWork) {
    ManualClock clock;
    auto workspace = std::make_unique<FakeDataWorkspace>();
    FakeDataWorkspace& board = *workspace;
    DataSlot slot = DataSlot::mock(std::move(workspace), clock);
    const auto now = std::chrono::steady_clock::time_point{} + 3s;
    EXPECT_FALSE(slot.next_deadline(now, 0ns));
    EXPECT_FALSE(slot.tick());
    board.waiting = true;
    // An interval of 0 falls back to 16.667 ms, while a given interval such as the 8 ms below is
    // used as it is. Both count from now, and only while work is waiting.
    EXPECT_EQ(slot.next_deadline(now, 0ns), now + 16'667'000ns);
    EXPECT_EQ(slot.next_deadline(now, 8ms), now + 8ms);
    EXPECT_TRUE(slot.tick());
}

TEST(DataSlotPreparation, InlineWithoutAPoolWarnsOnceAndOnlyAfterPreparing) {
    test_support::LogCapture log;
    ManualClock clock;
    auto workspace = std::make_unique<FakeDataWorkspace>();
    FakeDataWorkspace& board = *workspace;
    DataSlot slot = DataSlot::mock(std::move(workspace), clock);
    slot.pump(1);
    EXPECT_FALSE(log.contains("no worker pool"));  // nothing to prepare, nothing to confess

    // The workspace prepares its own queue; a preparation that panics ends that round, reported,
    // and the slot goes on pumping.
    board.queue("1", 10);
    // This one throws in the middle of the round. "1" has been adopted by then, and "3" was
    // already taken from the queue, so it is lost and never shows up in the adopted list.
    board.queue("2", -1);
    board.queue("3", 5);
    // The round counts as a change although it ended in an exception, which the slot catches.
    EXPECT_TRUE(slot.pump(2));
    board.queue("1", 20);
    slot.pump(3);
    EXPECT_EQ(board.adopted, (std::vector<std::string>{"1: 10", "1: 20"}));
    const auto warnings = log.matching("no worker pool");
    // Two pumps had work to prepare without a pool, yet the warning appears once.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].target, "velmar_client::data_slot");
    EXPECT_EQ(warnings[0].message, DataSlot::kInlineWarning);
}

TEST(DataSlotPreparation, APoolPreparesOffThreadAndTheNextPumpAdopts) {
    test_support::LogCapture log;
    // These three are used by the wake hook on the pool's side, so they are declared before the
    // pool and the slot and outlive both.
    std::mutex lock;
    std::condition_variable woke;
    int wakes = 0;
    auto pool = ui_shell::WorkerPool::start(2, "slot-test", [&] {
        std::lock_guard guard(lock);
        ++wakes;
        woke.notify_all();
    });
    ManualClock clock;
    auto workspace = std::make_unique<FakeDataWorkspace>();
    FakeDataWorkspace& board = *workspace;
    DataSlot slot = DataSlot::mock(std::move(workspace), clock);
    slot.set_worker(pool);
    // Both preparations belong to tab "7", and the second one throws. With two workers, their
    // order is what the test has to prove.
    board.queue("7", 3);
    board.queue("7", -1);
    slot.pump(1);
    {
        std::unique_lock guard(lock);
        // The predicate covers a wake that came before the wait began. The inner block then
        // releases the lock, so a later wake is not held up while the slot is pumped.
        ASSERT_TRUE(woke.wait_for(guard, 10s, [&] { return wakes > 0; }));
    }
    // Both jobs ran on one lane; the second may post a while after the first woke us.
    test_support::wait_until([&] {
        slot.pump(2);
        return board.adopted.size() == 2;
    });
    // Both results are kept, in the order they were queued. On a pool a throwing preparation comes
    // back as an error for its own tab, unlike the inline case, where it ends the round and leaves
    // no entry.
    EXPECT_EQ(board.adopted, (std::vector<std::string>{"7: 3", "7: the worker panicked while building the result"}));
    EXPECT_FALSE(log.contains("no worker pool"));
}

}  // namespace
}  // namespace velmar::velmar_client
