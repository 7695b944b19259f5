#pragma once
// The Studio's Run, Data and Wire sections: each a pane of its feature over its model, and the
// apply step that turns the pane's outcomes into model calls, Studio requests or log lines. The
// panes never call the models themselves; every outcome marks its section dirty.
//
//   for (auto& action : run.pane.pointer_release(at)) runsection_apply(run, *outbox, action);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agentdata/sql_pane/actions.hpp"
#include "agentdata/sql_pane/pane.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "agents/agent/backend.hpp"
#include "agents/agent/workspace.hpp"
#include "agents/agents_pane/pane.hpp"
#include "app/velmar_client/persist/clipboard.hpp"
#include "app/velmar_client/studio/data_backend_host.hpp"
#include "app/velmar_client/studio/studio_out.hpp"
#include "feeds/velmar_wire/wire_feed.hpp"
#include "feeds/wire/wire_model.hpp"
#include "feeds/wire_pane/wire_pane.hpp"

namespace velmar::velmar_client {

inline constexpr std::string_view kStudioLogTarget = "velmar_client::studio";

struct RunSection {
    explicit RunSection(std::unique_ptr<agent::AgentBackend> backend) : backend(std::move(backend)) {}

    std::unique_ptr<agent::AgentBackend> backend;
    agent::AgentWorkspace workspace;
    agents_pane::AgentsPane pane;
    bool dirty = true;
};

struct DataSection {
    DataSection(DataBackendHost backend, ui_paint::FontSystem& fonts, ClipboardPut clipboard);

    DataBackendHost backend;
    sql_workspace::SqlWorkspace workspace;
    sql_pane::SqlPane pane;
    ClipboardPut clipboard;
    bool dirty = true;
};

struct WireSection {
    WireSection(std::unique_ptr<velmar_wire::WireFeedOps> feed, wire::WireModel model, ui_paint::FontSystem& fonts);

    std::unique_ptr<velmar_wire::WireFeedOps> feed;
    wire::WireModel model;
    wire_pane::WirePane pane;
    bool dirty = true;
};

void runsection_apply(RunSection& run, StudioOut& outbox, const agents_pane::AgentsPaneAction& action);
void datasection_apply(DataSection& data, StudioOut& outbox, const sql_pane::SqlPaneAction& action);
// The catalogue's asset of a schema, as (asset id, asset path); none before the catalogue
// arrives or when it lists no schema of that exact name.
std::optional<std::pair<std::string, std::string>> schema_asset(const DataSection& data, std::string_view schema);
// "Open in Define" on a schema: the Define section is asked to show the schema's asset.
void data_open_in_define(DataSection& data, StudioOut& outbox, std::string_view schema);
void wiresection_apply(WireSection& wire, StudioOut& outbox, wire::WireIntent intent);
// Takes the pane's queued intents and applies them in order; those queued while applying wait.
void wiresection_apply_queued(WireSection& wire, StudioOut& outbox);

}  // namespace velmar::velmar_client
