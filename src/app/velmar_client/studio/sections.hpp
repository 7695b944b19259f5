#pragma once
// The Studio's Run, Data and Wire sections: each a pane of its feature over its model, and the
// apply step that turns the pane's outcomes into model calls, Studio requests or log lines. The
// panes never call the models themselves; every outcome marks its section dirty. The sections
// hold no model of their own: they read the App's agent, data and wire slots (the agent
// workspace, the SQL workspace and the feeds model behind them), resolved at each use since
// start-up may swap a slot to its live arm.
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
#include "agents/agent/workspace.hpp"
#include "ui/markdown/look.hpp"
#include "agents/agents_pane/pane.hpp"
#include "app/velmar_client/deck/deck_page.hpp"
#include "app/velmar_client/shared/clipboard.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"
#include "app/velmar_client/studio/studio_out.hpp"
#include "feeds/wire/wire_model.hpp"
#include "feeds/wire_pane/wire_pane.hpp"

namespace velmar::velmar_client {

class AgentSlot;
class DataSlot;
class WireSlot;

inline constexpr std::string_view kStudioLogTarget = "velmar_client::studio";

// The built-in behaviour-tree palette as the agents pane's chart draws its nodes.
std::vector<treechart::NodeStyle> behaviour_tree_chart_styles();

// Where a section takes its text size and font, and what it last applied: the generation of
// those settings and whether the theme was dark. A section restyles only when either moved.
struct SectionLook {
    std::function<markdown::TextSettings()> settings = [] { return markdown::TextSettings{}; };
    std::optional<std::uint64_t> generation;  // none: the next refresh applies the settings
    bool dark = false;
};

struct RunSection {
    explicit RunSection(SlotSource<AgentSlot> slot) : source(std::move(slot)), pane(behaviour_tree_chart_styles()) {}

    AgentSlot& slot() const;
    // The agent workspace behind the slot, which the pane syncs from and its actions change.
    agent::AgentWorkspace& workspace() const;

    SlotSource<AgentSlot> source;
    agents_pane::AgentsPane pane;
    std::uint64_t seen_generation = 0;  // the workspace's generation last painted
    SectionLook look;
    bool dirty = true;
};

inline constexpr std::string_view kOpenInDefineNeedsLive =
    "Open in Define needs the live catalogue (the mock's schemas have no Define node)";

struct DataSection {
    DataSection(SlotSource<DataSlot> slot, ui_paint::FontSystem& fonts, ClipboardPut clipboard);

    DataSlot& slot() const;
    // The SQL workspace behind the slot, which the pane syncs from and its actions change.
    sql_workspace::SqlWorkspace& workspace() const;

    SlotSource<DataSlot> source;
    sql_pane::SqlPane pane;
    ClipboardPut clipboard;
    std::uint64_t seen_generation = 0;  // the workspace's generation last painted
    SectionLook look;
    bool dirty = true;
};

// Dark by the weighted 8-bit channels of the theme's background: the sections' panes and
// previews take their dark looks by it.
bool theme_is_dark(const ui_paint::Theme& theme);

struct WireSection {
    // The pane starts on the section's own settings (M, the first font) with the theme's darkness,
    // until the Studio's refresh binds the App's; size and header stay 0 until the first layout.
    WireSection(std::function<ui_paint::Palette()> theme, SlotSource<WireSlot> slot, StudioOutbox outbox,
                ui_paint::FontSystem& fonts);

    WireSlot& slot() const;
    // The feeds model behind the slot, which the pane syncs from and its intents go to.
    wire::WireModel& model() const;
    // The deck's size and header: the pane takes the area below the header's bar.
    void layout(float deck_width, float deck_height, const HeaderMetrics& header_metrics, ui_paint::FontSystem& fonts);

    wire_pane::WirePane pane;
    SlotSource<WireSlot> source;
    StudioOutbox outbox;
    std::function<ui_paint::Palette()> theme;
    std::uint64_t seen_changes = 0;  // the model's change counter last painted
    bool promotion_pending = false;   // a promotion from another section awaits its first paint here
    // Presses that left a text field with the keyboard and keys the pane took: each restarts the
    // caret's blink lit.
    std::uint64_t input_count = 0;
    SectionLook look;
    float width = 0.0f, height = 0.0f;  // as last laid out
    HeaderMetrics header;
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
