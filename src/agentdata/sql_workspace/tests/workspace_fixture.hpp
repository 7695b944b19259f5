#pragma once
// A workspace over the recording fake backend, with helpers that answer its jobs.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "agentdata/sql_workspace/tests/fake_backend.hpp"

namespace velmar::sql_workspace::testing_fake {

namespace out = agentdata::outcome;

inline agentdata::Catalog catalog_of(std::vector<std::pair<std::string, agentdata::SchemaAccess>> schemas) {
    agentdata::Catalog catalog;
    for (auto& [name, level] : schemas) {
        agentdata::CatalogSchema schema;
        schema.name = name;
        schema.my_level = level;
        schema.relations.push_back({std::nullopt, "t", agentdata::SqlRelationKind::kTable});
        catalog.schemas.push_back(std::move(schema));
    }
    return catalog;
}

// Columns id (int) and name (text); rows (first + k, "r<first + k>").
inline agentdata::QueryPage page_of(int first, int count, bool more) {
    agentdata::QueryPage page;
    page.columns = {{"id", agentdata::ColumnType::of(agentdata::ColumnType::Kind::kInt)},
                    {"name", agentdata::ColumnType::of(agentdata::ColumnType::Kind::kText)}};
    for (int k = 0; k < count; ++k)
        page.rows.push_back({agentdata::Value::integer(first + k), agentdata::Value::text("r" + std::to_string(first + k))});
    page.more = more;
    page.elapsed_ms = 7;
    page.executed_as = "analyst";
    return page;
}

struct WorkspaceRig {
    SqlWorkspace workspace;
    FakeBackend backend;

    void pump() { workspace.pump(backend, 0); }
    // Pumps, delivers `outcome`, pumps again so that it is applied, and prepares inline.
    void answer(agentdata::JobOutcome outcome) {
        backend.outcomes.push_back(std::move(outcome));
        pump();
        workspace.prepare_pending();
    }
    // Loads a catalogue with schema "s" (Editor) and no table, so that nothing opens by itself.
    void load_catalogue(agentdata::SchemaAccess level = agentdata::SchemaAccess::kEditor) {
        pump();
        agentdata::Catalog catalog;
        agentdata::CatalogSchema schema;
        schema.name = "s";
        schema.my_level = level;
        schema.relations.push_back({std::nullopt, "v", agentdata::SqlRelationKind::kView});
        catalog.schemas.push_back(schema);
        answer(out::Catalog{catalog, backend.last("catalog")});
    }
    const TabRun& run(TabId tab) const { return *workspace.tab_run(tab); }
};

}  // namespace velmar::sql_workspace::testing_fake
