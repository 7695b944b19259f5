/*
 * Drives a workspace through scripted backend outcomes to pin how the catalogue, the row dock and
 * the change counters react. Each test pumps the rig so that requests reach the fake backend,
 * answers them by the job number that last() finds for an op, and reads the workspace's state. The
 * order matters: a job has no number until a pump has sent it, so asking last() too early gives 0
 * or an older job. The closing test runs its cases on one shared rig, so they build on each other.
 */
#include <gtest/gtest.h>

#include <functional>

#include "agentdata/sql_workspace/tests/workspace_fixture.hpp"

namespace velmar::sql_workspace {
namespace {

using testing_fake::WorkspaceRig;
using testing_fake::page_of;
namespace out = agentdata::outcome;
using agentdata::SchemaAccess;

agentdata::CatalogSchema catalogue_schema(std::string name, std::vector<agentdata::CatalogRelation> relations) {
    agentdata::CatalogSchema schema;
    schema.name = std::move(name);
    schema.my_level = SchemaAccess::kEditor;
    schema.relations = std::move(relations);
    return schema;
}

agentdata::SchemaListing listing_with_key(std::string schema, std::string table, std::vector<std::string> key) {
    agentdata::SchemaListing listing;
    listing.name = std::move(schema);
    agentdata::TableDesc desc;
    desc.name = std::move(table);
    desc.primary_key = std::move(key);
    listing.tables.push_back(std::move(desc));
    return listing;
}

// The expected tab shows that the choice does not follow listing order: b comes first in the
// catalogue, yet a.t opens, and inside a the table t is taken although the view v is listed before
// it.
TEST(SqlWorkspaceCatalogue, TheFirstListingOpensItsFirstTableOnce) {
    WorkspaceRig rig;
    rig.pump();
    agentdata::Catalog catalog;
    catalog.schemas.push_back(catalogue_schema("b", {{std::nullopt, "zz", agentdata::SqlRelationKind::kTable}}));
    catalog.schemas.push_back(catalogue_schema("a", {{std::nullopt, "v", agentdata::SqlRelationKind::kView},
                                                     {std::nullopt, "t", agentdata::SqlRelationKind::kTable}}));
    rig.answer(out::Catalog{catalog, rig.backend.last("catalog")});
    ASSERT_EQ(rig.workspace.tabs().size(), 1u);
    EXPECT_EQ(rig.workspace.selected_relation(), (RelationRef{"a", "t"}));
    rig.pump();
    EXPECT_EQ(rig.backend.ops(), (std::vector<std::string>{"catalog", "describe", "query"}));
    EXPECT_EQ(rig.backend.calls.back().text, "SELECT *\nFROM \"a\".\"t\"");

    // The same catalogue arrives again under a new job number; a tab count still at 1 shows that
    // only the first arrival opens a table by itself.
    rig.workspace.refresh_catalogue();
    rig.pump();
    rig.answer(out::Catalog{catalog, rig.backend.last("catalog")});
    EXPECT_EQ(rig.workspace.tabs().size(), 1u);
}

TEST(SqlWorkspaceCatalogue, FailuresShareOneNoticeAndAChangeWaitsForTheRunningListing) {
    WorkspaceRig rig;
    rig.pump();
    // Queued ahead of the failure, so both wait in the queue together: the change wants a new
    // listing while the first one is still in flight.
    rig.backend.outcomes.push_back(out::Changed{"s", "t"});
    rig.answer(out::Failed{{"offline", agentdata::DataErrorKind::kUnavailable}, rig.backend.last("catalog")});
    EXPECT_TRUE(rig.workspace.stale_relations().contains(RelationRef{"s", "t"}));
    ASSERT_EQ(rig.workspace.notices().size(), 1u);
    EXPECT_EQ(rig.workspace.catalogue_error()->kind, 5);
    rig.pump();  // the deferred refresh went out once the failed listing ended
    EXPECT_EQ(std::ranges::count(rig.backend.ops(), "catalog"), 2);
    EXPECT_EQ(std::ranges::count(rig.backend.ops(), "cancel"), 0);

    rig.answer(out::Failed{{"offline", agentdata::DataErrorKind::kUnavailable}, rig.backend.last("catalog")});
    EXPECT_EQ(rig.workspace.notices(), (std::vector<std::string>{"Catalogue failed: offline"}));
    rig.workspace.refresh_catalogue();
    rig.pump();
    rig.answer(out::Failed{{"timeout", agentdata::DataErrorKind::kTimeout}, rig.backend.last("catalog")});
    EXPECT_EQ(rig.workspace.notices(), (std::vector<std::string>{"Catalogue failed: timeout"}));
}

TEST(SqlWorkspaceCatalogue, ADroppedSchemaIsReportedByTheNextListing) {
    WorkspaceRig rig;
    rig.pump();
    agentdata::Catalog both;
    both.schemas = {catalogue_schema("a", {}), catalogue_schema("gone", {})};
    rig.answer(out::Catalog{both, rig.backend.last("catalog")});
    // This outcome carries no job number; the pump after it sends the new listing, and the lack of
    // gone in its answer produces the notice.
    rig.answer(out::SchemaGone{"gone"});
    rig.pump();
    agentdata::Catalog left;
    left.schemas = {catalogue_schema("a", {})};
    rig.answer(out::Catalog{left, rig.backend.last("catalog")});
    EXPECT_EQ(rig.workspace.notices().back(), "schema gone was dropped -- it is no longer listed");
}

TEST(SqlWorkspaceCatalogue, ADescriptionFillsKeyColumnsForTheNextRead) {
    WorkspaceRig rig;
    const TabId tab = rig.workspace.new_tab("s");
    rig.workspace.run(tab, "SELECT * FROM t");
    rig.pump();
    rig.answer(out::Page{page_of(0, 2, false), rig.backend.last("query")});
    // The page was built before a description of s had arrived, so there was no key to place in
    // its columns.
    EXPECT_TRUE(rig.run(tab).raw_page->key_positions.empty());
    rig.workspace.open_relation("s", "other");  // asks for the description of s
    rig.pump();
    rig.answer(out::Listing{listing_with_key("s", "t", {"id"}), rig.backend.last("describe")});
    EXPECT_EQ(rig.run(tab).key_columns, (std::vector<std::string>{"id"}));
}

TEST(SqlWorkspaceDock, KeyedRowsAskForTheirHistoryAndLateAnswersAreStale) {
    // key is what the description reports for t, and history is the text the fake backend records,
    // schema.table and then the row's key; nullptr means that no history may be asked for.
    struct Case { std::vector<std::string> key; const char* statement; const char* history; };
    const Case cases[] = {
        {{"id"}, "SELECT * FROM t", "s.t 5"},
        {{"id", "name"}, "SELECT * FROM t", "s.t [5,\"r5\"]"},
        {{"id"}, "SELECT 1 AS id, 'x' AS name", nullptr},  // no FROM target: the row index is the key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        WorkspaceRig rig;
        // Opening a relation of s requests the schema's description, which has to be answered
        // before the run below so that the page is built with its key.
        rig.workspace.open_relation("s", "unused");
        rig.pump();
        rig.answer(out::Listing{listing_with_key("s", "t", c.key), rig.backend.last("describe")});
        const TabId tab = rig.workspace.new_tab("s");
        rig.workspace.run(tab, c.statement);
        rig.pump();
        rig.answer(out::Page{page_of(0, 10, false), rig.backend.last("query")});
        // Rows of page_of(0, 10, false) have ids from 0, so row 5 holds id 5 and name r5: a single
        // key is sent as 5, the composite one as the array [5,"r5"].
        rig.workspace.open_row_dock(tab, 5);
        rig.pump();
        const RowDock& dock = rig.workspace.row_dock();
        EXPECT_TRUE(dock.is_open());
        ASSERT_EQ(dock.values.size(), 2u);
        // Id and row index are both 5 here, so the key alone cannot tell them apart; the empty
        // relation and the lack of a history call are what show that the index was used.
        if (!c.history) {
            EXPECT_EQ(dock.relation, "");
            EXPECT_EQ(dock.key, (std::vector{agentdata::Value::integer(5)}));
            EXPECT_FALSE(dock.loading);
            EXPECT_NE(rig.backend.calls.back().op, "history");
            continue;
        }
        EXPECT_EQ(rig.backend.calls.back().text, c.history);
        // Kept before the dock moves to row 7, since last("history") then gives the newer job. The
        // old answer is queued first, and only the one for the newer job may fill the dock.
        const JobId first = rig.backend.last("history");
        rig.workspace.open_row_dock(tab, 7);
        rig.pump();
        rig.backend.outcomes.push_back(out::History{{agentdata::AuditRow{"old"}}, first});
        rig.answer(out::History{{agentdata::AuditRow{"new"}}, rig.backend.last("history")});
        EXPECT_EQ(rig.workspace.stale_results(), 1u);
        ASSERT_EQ(rig.workspace.row_dock().history.size(), 1u);
        EXPECT_EQ(rig.workspace.row_dock().history[0].author, "new");
    }
}

TEST(SqlWorkspaceDock, AnAppliedWriteRereadsTheRelationTabClosesTheDockAndRefreshes) {
    WorkspaceRig rig;
    // A write is refused until a catalogue has given the level on s, so the listing has to be
    // loaded first.
    rig.load_catalogue();
    rig.workspace.open_relation("s", "t");
    rig.pump();
    const TabId relation_tab = *rig.workspace.current_tab();
    rig.answer(out::Page{page_of(0, 3, false), rig.backend.last("query")});
    rig.workspace.open_row_dock(relation_tab, 0);
    const TabId writer = rig.workspace.new_tab("s");
    rig.workspace.run(writer, "UPDATE t SET name = 'x'");
    rig.pump();
    // Marks where the calls caused by the answer begin; taken after the pump that sent the write,
    // so the execute is not counted among them.
    const std::size_t calls = rig.backend.calls.size();
    rig.answer(out::Executed{3, std::nullopt, rig.backend.last("execute")});
    rig.pump();
    const std::vector<std::string> ops = rig.backend.ops();
    const std::vector<std::string> after(ops.begin() + static_cast<std::ptrdiff_t>(calls), ops.end());
    EXPECT_EQ(after, (std::vector<std::string>{"query", "catalog"}));
    EXPECT_EQ(rig.backend.calls[calls].statement.offset, 0u);
    EXPECT_FALSE(rig.workspace.row_dock().is_open());

    const std::uint64_t dock_generation = rig.workspace.generations().dock;
    rig.workspace.open_row_dock(relation_tab, std::nullopt);  // already closed
    EXPECT_EQ(rig.workspace.generations().dock, dock_generation);
}

TEST(SqlWorkspaceDock, AnOutcomeForAClosedTabIsStale) {
    WorkspaceRig rig;
    rig.load_catalogue();
    const TabId tab = rig.workspace.new_tab("s");
    rig.workspace.run(tab, "DELETE FROM t");
    rig.pump();
    rig.workspace.close_tab(tab);
    // Read after the close, so that only the late answer could move the counter between here and
    // the last check.
    const std::uint64_t results = rig.workspace.generations().results;
    rig.answer(out::Executed{1, std::nullopt, rig.backend.last("execute")});
    EXPECT_EQ(rig.workspace.stale_results(), 1u);
    EXPECT_EQ(rig.workspace.generations().results, results);
}

}  // namespace
}  // namespace velmar::sql_workspace

namespace velmar::sql_workspace {
namespace {

// The pane redraws a part only when that part's counter moved: each change must move its own.
TEST(SqlWorkspaceGenerations, EachChangeMovesItsPartsCounter) {
    using Counter = std::uint64_t Generations::*;
    struct Case {
        const char* what;
        std::function<void(WorkspaceRig&)> change;
        Counter part;
    };
    // Order matters, as the cases share one rig: the description comes before the run so that the
    // new page is keyed, the docked row needs that page, and its history can be answered only
    // after the dock has sent a request.
    const Case cases[] = {
        {"a listing", [](WorkspaceRig& rig) { rig.answer(out::Catalog{testing_fake::catalog_of({{"s", SchemaAccess::kEditor}}), rig.backend.last("catalog")}); },
         &Generations::catalogue},
        {"a description", [](WorkspaceRig& rig) { rig.answer(out::Listing{listing_with_key("s", "t", {"id"}), rig.backend.last("describe")}); },
         &Generations::catalogue},
        {"a new tab", [](WorkspaceRig& rig) { rig.workspace.new_tab("s"); }, &Generations::tabs},
        {"a run", [](WorkspaceRig& rig) {
             rig.workspace.run(1, "SELECT * FROM t");  // now with the key the description gave
             rig.pump();
             rig.answer(out::Page{page_of(0, 3, false), rig.backend.last("query")});
         },
         &Generations::results},
        {"a notice", [](WorkspaceRig& rig) { rig.workspace.run(1, ""); }, &Generations::notices},
        {"the link", [](WorkspaceRig& rig) { rig.answer(out::Session{1}); }, &Generations::link},
        {"a docked row", [](WorkspaceRig& rig) { rig.workspace.open_row_dock(1, 0); }, &Generations::dock},
        {"its history", [](WorkspaceRig& rig) { rig.answer(out::History{{}, rig.backend.last("history")}); }, &Generations::dock},
        {"a dropped schema", [](WorkspaceRig& rig) { rig.answer(out::SchemaGone{"s"}); }, &Generations::catalogue},
        {"a changed relation", [](WorkspaceRig& rig) { rig.answer(out::Changed{"s", "t"}); }, &Generations::stale},
    };
    WorkspaceRig rig;
    rig.pump();
    rig.workspace.open_relation("s", "t");  // tab 1, its read and a description of s in flight
    rig.pump();
    rig.answer(out::Page{page_of(0, 3, false), rig.backend.last("query")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, so the values to compare with stay put while the workspace changes.
        const Generations before = rig.workspace.generations();
        c.change(rig);
        // Sends what the change queued; the history case needs this, because it answers the
        // request that docking row 0 left behind.
        rig.pump();
        const Generations& after = rig.workspace.generations();
        EXPECT_GT(after.*c.part, before.*c.part);
        EXPECT_GT(after.generation, before.generation);
    }
}

}  // namespace
}  // namespace velmar::sql_workspace
