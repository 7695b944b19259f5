/*
 * Drives the mock database through its public calls, with a clock set by hand, and checks the
 * outcomes it queues. A request returns a job id, a pump makes the answer available, and taking
 * the outcomes hands it over; dropping a schema reports its result directly. Each test gets a
 * freshly seeded database, so the row counts, token numbers and batch numbers it expects depend
 * only on its own earlier statements. Reordering statements within a test therefore changes the
 * expected values.
 */
#include <gtest/gtest.h>

#include "agentdata/agentdata/audit.hpp"
#include "agentdata/agentdata/mock_database.hpp"
#include "base/clock.hpp"

namespace velmar::agentdata {
namespace {

using namespace std::chrono_literals;

// `clock` has to stay declared before `db`: members are initialised in declaration order, and `db`
// is built with the clock.
class MockDatabaseTest : public ::testing::Test {
protected:
    // 2026-09-10 12:00:00 UTC
    ManualClock clock{std::chrono::system_clock::time_point(1789041600000ms)};
    MockDatabase db{mock::seed(), clock};

    // Pumps, takes the queued outcomes and returns the one carrying this job id. Notices such as
    // Session have no job and are passed over; other jobs' answers taken in the same call are
    // lost, so tests use this for one request at a time.
    JobOutcome answer(JobId job) {
        db.pump(5);
        for (JobOutcome& outcome : db.take_outcomes())
            if (job_of(outcome) == job) return outcome;
        ADD_FAILURE() << "no answer for job " << job;
        // ADD_FAILURE does not stop the test and a value must still be returned. A caller that
        // then asks for another alternative gets an exception from `std::get`.
        return outcome::Session{};
    }
    JobOutcome execute(std::string_view sql, std::optional<std::string> token = std::nullopt) {
        return answer(db.execute("timelog", sql, token));
    }
};

TEST_F(MockDatabaseTest, DeliversAtTheNextPumpInOrder) {
    const JobId catalog = db.catalog();
    const JobId describe = db.describe("timelog");
    // Job ids start at 0, so 0 is a real job and cannot stand for "none".
    EXPECT_EQ(catalog, 0u);
    EXPECT_EQ(describe, 1u);
    db.pump(1);
    auto outcomes = db.take_outcomes();
    // Two requests give three outcomes because the first pump puts a Session notice ahead of the
    // answers.
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(std::get<outcome::Session>(outcomes[0]).state, 1);
    const Catalog& cat = std::get<outcome::Catalog>(outcomes[1]).catalog;
    ASSERT_EQ(cat.schemas.size(), 1u);
    const CatalogSchema& schema = cat.schemas[0];
    EXPECT_EQ(schema.version, 2u);
    EXPECT_EQ(schema.confirm_threshold, 50u);
    EXPECT_EQ(schema.asset, "Library/Dravolt/Timelog");
    EXPECT_FALSE(schema.may_approve);
    ASSERT_EQ(schema.relations.size(), 6u);
    EXPECT_EQ(schema.relations[0].name, "_audit");
    EXPECT_EQ(schema.relations[0].kind, SqlRelationKind::kSystem);
    EXPECT_EQ(schema.relations[1].rows, 400u);
    EXPECT_EQ(schema.relations[4].name, "report_month");
    // The view reports no row count at all, which differs from a count of zero.
    EXPECT_EQ(schema.relations[4].rows, std::nullopt);
    EXPECT_EQ(std::get<outcome::Listing>(outcomes[2]).listing.tables.back().name, "task");

    const JobId late = db.query("timelog", "SELECT * FROM person", 0, 50);
    // Cancelled before any pump, so the request is dropped while still queued and leaves the
    // database idle.
    db.cancel(late);
    db.pump(2);
    EXPECT_TRUE(db.take_outcomes().empty());  // no second Session, cancelled job never answered
    EXPECT_FALSE(db.is_busy());
}

TEST_F(MockDatabaseTest, PagesQueries) {
    // Ids start at 1, so skipping 380 rows makes 381 the first. The page holds 381 to 395, and
    // five of the 400 rows remain, hence `more`. The closing semicolon does not make this a second
    // statement.
    auto first = std::get<outcome::Page>(answer(db.query("timelog", "SELECT id FROM entry ORDER BY id;", 380, 15)));
    EXPECT_EQ(first.page.rows.size(), 15u);
    EXPECT_TRUE(first.page.more);
    EXPECT_EQ(first.page.executed_as, "timelog_browser");
    EXPECT_EQ(first.page.rows[0][0], Value::integer(381));
    // Only 396 to 400 are left after 395 rows: a short page, with nothing more to fetch.
    auto last = std::get<outcome::Page>(answer(db.query("timelog", "SELECT id FROM entry ORDER BY id", 395, 15)));
    EXPECT_EQ(last.page.rows.size(), 5u);
    EXPECT_FALSE(last.page.more);
    auto missing = std::get<outcome::Failed>(answer(db.query("other", "SELECT 1", 0, 5)));
    EXPECT_EQ(missing.error, (DataError{"schema \"other\" does not exist", DataErrorKind::kNotFound}));
}

TEST_F(MockDatabaseTest, LargeWritesNeedASingleUseTokenForTheirText) {
    // Exactly at the threshold of 50, which still runs without confirmation; the 51 rows below,
    // ids 350 to 400, are the first count that asks.
    const std::string fifty = "UPDATE entry SET note = 'x' WHERE id <= 50";
    EXPECT_EQ(std::get<outcome::Executed>(execute(fifty)).affected, 50u);

    const std::string big = "DELETE FROM entry WHERE id > 349";  // 51 rows
    auto confirm = std::get<outcome::NeedsConfirm>(execute(big));
    EXPECT_EQ(confirm.token, "confirm-1");
    EXPECT_EQ(confirm.estimate, 51u);
    // Asking again issues a new token without cancelling the older one: confirm-1 is still
    // accepted further down.
    EXPECT_EQ(std::get<outcome::NeedsConfirm>(execute(big)).token, "confirm-2");

    const DataError refused{"confirm token is not valid for this statement", DataErrorKind::kRefused};
    // A single added space makes it a different text, so the token does not fit. The refusal does
    // not use the token up.
    EXPECT_EQ(std::get<outcome::Failed>(execute(big + " ", "confirm-1")).error, refused);
    // One row would need no confirmation, yet a token that was never issued is refused and the row
    // stays.
    EXPECT_EQ(std::get<outcome::Failed>(execute("DELETE FROM entry WHERE id = 1", "confirm-9")).error, refused);
    const auto done = std::get<outcome::Executed>(execute(big, "confirm-1"));
    EXPECT_EQ(done.affected, 51u);
    // The fifty-row update took batch-1. The confirmation requests and refusals in between used no
    // number.
    EXPECT_EQ(done.audit_batch, "batch-2");
    // The text is the same but the token is spent. The rows are already gone by now, so without
    // the token check this would pass as a write of nothing.
    EXPECT_EQ(std::get<outcome::Failed>(execute(big, "confirm-1")).error, refused);
    EXPECT_EQ(db.seed().rows.at("entry").size(), 349u);

    // A write matching nothing commits at once and spends a batch number.
    EXPECT_EQ(std::get<outcome::Executed>(execute("DELETE FROM entry WHERE id = 9999")).audit_batch, "batch-3");
}

TEST_F(MockDatabaseTest, MultiStatementTextIsRefusedWhole) {
    // The mock evaluates single statements only; nothing of a longer text runs.
    EXPECT_EQ(std::get<outcome::Failed>(execute("SELECT 1; DELETE FROM entry")).error.kind,
              DataErrorKind::kRefused);
    EXPECT_EQ(db.seed().rows.at("entry").size(), 400u);
}

TEST_F(MockDatabaseTest, ViewersCannotWrite) {
    db.set_level(SchemaAccess::kViewer);
    EXPECT_EQ(std::get<outcome::Failed>(execute("DELETE FROM timelog.entry WHERE id = 1")).error,
              (DataError{"permission denied for table entry", DataErrorKind::kPermissionDenied}));
    // VACUUM names no table, so the message falls back to the word "relation".
    EXPECT_EQ(std::get<outcome::Failed>(execute("VACUUM")).error.message,
              "permission denied for table relation");
    EXPECT_EQ(db.seed().rows.at("entry").size(), 400u);
    EXPECT_EQ(db.drop_schema("timelog").error().kind, DataErrorKind::kPermissionDenied);
}

TEST_F(MockDatabaseTest, WritesAreAuditedWithTheRequestTime) {
    // NULL ids are filled in from the next free number. The seed holds 30 tasks, so the new rows
    // sit at indexes 30 and 31 with ids 31 and 32.
    EXPECT_EQ(std::get<outcome::Executed>(
                  execute("INSERT INTO task (id, project_id, title) VALUES (NULL, '2', 'a'), (NULL, 3, 'b')"))
                  .affected, 2u);
    const auto& tasks = db.seed().rows.at("task");
    EXPECT_EQ(tasks[30].get("id"), Value::integer(31));
    EXPECT_EQ(tasks[31].get("id"), Value::integer(32));
    EXPECT_EQ(tasks[30].get("project_id"), Value::integer(2));  // coerced from text
    EXPECT_TRUE(tasks[30].get("created_at").is_null());

    // One hour on, so the insert and the later writes carry different times and each audit row can
    // be matched to its request.
    clock.set_wall(std::chrono::system_clock::time_point(1789045200000ms));
    execute("UPDATE task SET title = 'c' WHERE id = 31");
    execute("DELETE FROM task WHERE id IN (4, 31)");

    const auto history = std::get<outcome::History>(answer(db.history("timelog", "task", "31"))).rows;
    // History comes newest first, so the insert is last, at index 2.
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].op, AuditOp::kDelete);
    EXPECT_EQ(history[1].op, AuditOp::kUpdate);
    EXPECT_EQ(history[2].op, AuditOp::kInsert);
    EXPECT_EQ(history[2].at, 1789041600000);
    EXPECT_EQ(history[0].at, 1789045200000);
    EXPECT_EQ(history[1].author, "you");
    // Stops the test here if an image is absent, since the next lines dereference both.
    ASSERT_TRUE(history[1].before && history[1].after);
    EXPECT_EQ(history[1].before->at(2), (std::pair<std::string, Value>{"title", Value::text("a")}));
    EXPECT_EQ(history[1].after->at(2), (std::pair<std::string, Value>{"title", Value::text("c")}));
    EXPECT_FALSE(history[2].before);

    // Deleting rows 4 and 31 writes row 4's audit row first; task 4 also has a seeded entry.
    const auto four = std::get<outcome::History>(answer(db.history("timelog", "task", "4"))).rows;
    ASSERT_EQ(four.size(), 2u);
    EXPECT_EQ(four[0].op, AuditOp::kDelete);
    EXPECT_EQ(four[1].author, "timelog-agent");
    // A row without audit entries gives an empty history, not a failure.
    EXPECT_TRUE(std::get<outcome::History>(answer(db.history("timelog", "task", "2"))).rows.empty());
    const auto& audit = db.seed().rows.at("_audit");
    // The five changes above take audit ids 4 to 8: two inserts, one update, two deletes. Index 6
    // is therefore id 7, the delete of task 4. Row ids are stored as text.
    EXPECT_EQ(audit.back().get("id"), Value::integer(8));
    EXPECT_EQ(audit[6].get("row_id"), Value::text("4"));
}

TEST_F(MockDatabaseTest, WriteTargetsAreVetted) {
    const std::pair<const char*, DataError> kCases[] = {
        {"DELETE FROM _audit", {"relation \"_audit\" is a system table and cannot be written", DataErrorKind::kRefused}},
        {"UPDATE report_month SET hours = 1", {"cannot write to view \"report_month\"", DataErrorKind::kRefused}},
        {"CREATE TABLE x (a int)",
         {"the mock's toy dialect does not evaluate `CREATE` statements; the live data service runs it", DataErrorKind::kRefused}},
        {"INSERT INTO task (id) VALUES (1, 2)", {"INSERT has more expressions than target columns", DataErrorKind::kSyntax}},
        {"INSERT INTO task (nope) VALUES (1)", {"column \"nope\" does not exist", DataErrorKind::kNotFound}},
        {"UPDATE task SET nope = 1", {"column \"nope\" does not exist", DataErrorKind::kNotFound}},
        {"DELETE FROM task WHERE nope = 1", {"column \"nope\" does not exist", DataErrorKind::kNotFound}},
    };
    for (const auto& [sql, expected] : kCases) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(std::get<outcome::Failed>(execute(sql)).error, expected);
    }
    // Too few values is a syntax error as well; only the kind is fixed here, not the wording.
    EXPECT_EQ(std::get<outcome::Failed>(execute("INSERT INTO task (id, title) VALUES (1)")).error.kind,
              DataErrorKind::kSyntax);
    // Still batch-1, which shows that none of the rejected statements above spent a batch number.
    EXPECT_EQ(std::get<outcome::Executed>(execute("DELETE FROM entry WHERE id = 1")).audit_batch, "batch-1");
}

TEST_F(MockDatabaseTest, OwnerDropHidesTheSchemaForGood) {
    db.set_level(SchemaAccess::kOwner);
    ASSERT_TRUE(db.drop_schema("timelog"));
    // Taken without a pump: the drop queues its notice at once, and no Session notice precedes it.
    auto outcomes = db.take_outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(std::get<outcome::SchemaGone>(outcomes[0]).schema, "timelog");
    EXPECT_TRUE(std::get<outcome::Catalog>(answer(db.catalog())).catalog.schemas.empty());
    EXPECT_EQ(std::get<outcome::Failed>(answer(db.describe("timelog"))).error.kind, DataErrorKind::kNotFound);
    // Explaining still yields a plan after the drop, unlike describing, which reports the schema
    // as not found.
    EXPECT_TRUE(std::holds_alternative<outcome::Plan>(answer(db.explain("timelog", "SELECT * FROM task"))));
    EXPECT_EQ(db.drop_schema("timelog").error(),
              (DataError{"schema \"timelog\" does not exist", DataErrorKind::kNotFound}));
}

}  // namespace
}  // namespace velmar::agentdata
