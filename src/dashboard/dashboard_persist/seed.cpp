/*
 * Builds a MockStore filled with a fixed set of users and dashboards. Small helpers assemble
 * layouts and view specifications, document joins them into one definition, and insert or
 * add_version puts it straight into the store's records. Users come first, then the dashboards,
 * whose ids are issued in call order, so moving an insert changes the ids of those after it. A
 * mistake in the seed data ends the process. The last step pumps the mock until the notice queued
 * by add_version has been dealt with.
 */
#include <cassert>
#include <cstdlib>
#include <cstdio>

#include "base/log_line.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"

namespace velmar::dashboard_persist {
namespace {

using json::Array;
using json::Object;
using json::Value;

constexpr std::string_view kFund = "QEN Diversified Core";

// Seeding runs before the store's clock has ever been read: every seeded time is the clock's zero,
// which the browser shows as no date at all.
constexpr std::uint64_t kSeedClock = 0;

Value fund_ids() { return Object{{"values", Array{Value(kFund)}}}; }

// `name` is the title inside the view specification and is independent of the tab's title: the tab
// "Exposure" holds the view "Exposure by strategy".
Value position_view(std::string_view name) {
    return Object{
        {"name", name},
        {"includeLeaves", true},
        {"showTotals", true},
        {"dataSpec", Object{{"type", "Position"}, {"properties", Object{{"fundIds", fund_ids()}}}}},
        {"rowGroupings", Array{Object{{"id", "Position.strategy"}, {"name", "Strategy"}, {"delimiter", "|"}}}},
        {"columns", Array{Object{{"id", "Position.exposure"}, {"name", "Exposure"}, {"aggregationType", "SUM"},
                                 {"format", "DP0"}, {"cellType", Object{{"type", "SignedBar"}}}},
                          Object{{"id", "Position.marketValue"}, {"name", "Market Value"}, {"aggregationType", "SUM"},
                                 {"format", "DP0"}}}},
    };
}

// Differs from position_view in its data type, its single column and a date range beside the fund
// filter. The range is given in relative terms, so the seed does not age.
Value pnl_view(std::string_view name) {
    return Object{
        {"name", name},
        {"includeLeaves", true},
        {"showTotals", true},
        {"dataSpec", Object{{"type", "DailyPnl"},
                            {"properties", Object{{"fundIds", fund_ids()},
                                                  {"dateRange", Object{{"dateFrom", "P5D"}, {"dateTo", "today"}}}}}}},
        {"rowGroupings", Array{Object{{"id", "DailyPnl.strategy"}, {"name", "Strategy"}, {"delimiter", "|"}}}},
        {"columns", Array{Object{{"id", "DailyPnl.totalPnl"}, {"name", "P&L"}, {"aggregationType", "SUM"},
                                 {"format", "DP0"}, {"cellType", Object{{"type", "SignedBar"}}}}}},
    };
}

// Fixes the type to dataview.v1, which fits the configuration that document writes. A tab of
// another type is built as a TabDef directly, as "Heat" is below.
TabDef tab(std::string title, std::string instance_id) { return TabDef{std::move(title), "dataview.v1", std::move(instance_id), {}}; }

Node panel(std::vector<TabDef> tabs) { return Node{Panel{std::move(tabs), {}}}; }

Node split(SplitAxis axis, float fraction, Node a, Node b) {
    return Node{Split{axis, fraction, NodeBox(std::move(a)), NodeBox(std::move(b)), {}}};
}

// Each spec is stored under its tab's instance id and wrapped in a "dataViewSpec" member. The ids
// need to be distinct only within one document, which is why "i-1" recurs in each dashboard. If an
// id is listed twice, the later spec wins.
DefinitionDoc document(Node root, std::vector<std::pair<std::string, Value>> specs) {
    DefinitionDoc doc;
    doc.format = kCurrentFormat;
    doc.root = std::move(root);
    for (auto& [instance_id, spec] : specs) doc.config.insert_or_assign(instance_id, Object{{"dataViewSpec", std::move(spec)}});
    return doc;
}

// The log is flushed before the abort, which runs no destructors and could otherwise lose the
// message that explains it.
[[noreturn]] void broken_seed(const std::string& message) {
    log::line("dashboard_persist", message);
    log::flush();
    std::abort();
}

// An id that is already listed keeps its first display name, so seeding it again adds no second
// row.
void seed_user(Store& store, std::string id, std::string display) {
    for (const auto& user : store.users)
        if (user.first == id) return;
    store.users.emplace_back(std::move(id), std::move(display));
}

// Adds a dashboard with a single version, authored by its owner. No change notice is queued here,
// unlike in add_version.
DashboardDocId insert(MockStore& mock, std::uint64_t at, std::string owner, std::string name, std::string description,
                      Visibility visibility, DefinitionDoc doc) {
    Store& store = mock.store();
    // Checked before an id is issued. The comparison ignores case within one owner, so "Risk" and
    // "risk" would clash for desk.head but not between desk.head and pm.
    if (store.name_clash(owner, name, std::nullopt)) broken_seed("seed: duplicate name " + name + " for " + owner);
    StoredDoc stored;
    stored.id = store.issue_id();
    stored.owner = owner;
    stored.name = std::move(name);
    stored.description = std::move(description);
    stored.visibility = visibility;
    stored.created = at;
    // `owner` is moved from here, so it has to be copied into stored.owner first.
    stored.versions.push_back(StoredVersion{std::move(owner), at, std::move(doc), {}});
    store.docs.push_back(std::move(stored));
    return store.docs.back().id;
}

// The new version goes to the end, because the last entry is the one that summaries and copies
// treat as the newest. `stored` points into the store's vector, so nothing may be added to `docs`
// while it is in use.
void add_version(MockStore& mock, std::uint64_t at, std::string_view id, std::string author, DefinitionDoc doc) {
    StoredDoc* stored = mock.store().find(id);
    if (!stored) broken_seed("seed_version: unknown id");
    stored->versions.push_back(StoredVersion{std::move(author), at, std::move(doc), {}});
    mock.queue_changed(stored->id);
}

}  // namespace

MockStore seed_corpus() {
    MockStore mock("desk.head");
    seed_user(mock.store(), "desk.head", "Desk Head");
    seed_user(mock.store(), "pm", "Portfolio Manager");
    seed_user(mock.store(), "trader", "Flow Trader");

    insert(mock, kSeedClock, "desk.head", "Risk", "House risk overview", Visibility::kOrganisation,
           document(split(SplitAxis::kH, 0.62f, panel({tab("Exposure", "i-1"), tab("Limits", "i-2")}),
                          panel({tab("Alerts", "i-3")})),
                    {{"i-1", position_view("Exposure by strategy")},
                     {"i-2", position_view("Limits")},
                     {"i-3", pnl_view("Alerts \u2014 P&L")}}));
    insert(mock, kSeedClock, "desk.head", "FX Desk", "Private scratchpad", Visibility::kPrivate,
           document(panel({tab("Majors", "i-1")}), {{"i-1", position_view("Majors")}}));
    const DashboardDocId overview =
        insert(mock, kSeedClock, "pm", "PM Overview", "Desk P&L, shared", Visibility::kOrganisation,
               document(split(SplitAxis::kV, 0.5f, panel({tab("PnL", "i-1")}), panel({tab("Positions", "i-2")})),
                        {{"i-1", pnl_view("Desk P&L")}, {"i-2", position_view("Positions")}}));
    // Gives PM Overview a second version: the divider moves from 0.5 to 0.38 and an Attribution
    // tab joins the first panel. It is the one seeded dashboard with a history.
    add_version(mock, kSeedClock, overview, "pm",
                document(split(SplitAxis::kV, 0.38f, panel({tab("PnL", "i-1"), tab("Attribution", "i-3")}),
                               panel({tab("Positions", "i-2")})),
                         {{"i-1", pnl_view("Desk P&L")},
                          {"i-3", pnl_view("Attribution")},
                          {"i-2", position_view("Positions")}}));
    insert(mock, kSeedClock, "pm", "Draft ideas", "", Visibility::kPrivate,
           document(panel({tab("Scratch", "i-1")}), {{"i-1", position_view("Scratch")}}));
    DefinitionDoc flows = document(panel({tab("Flows", "i-1"), TabDef{"Heat", "heatmap.v2", "i-2", {}}}),
                                   {{"i-1", pnl_view("Flows")}});
    // Set directly because document would wrap it in "dataViewSpec", which is the shape for data
    // views and not for this heatmap tab.
    flows.config.insert_or_assign("i-2", Object{{"palette", "inferno"}, {"rows", 40}});
    insert(mock, kSeedClock, "trader", "Flow Monitor", "Cross-desk flows", Visibility::kOrganisation, std::move(flows));

    // Settle the seeding's own change notice so that the host's first pump sees nothing.
    for (std::uint64_t clock = 0; clock < 4; ++clock) {
        // Each round pumps first and then discards the replies, so what the pump produced does not
        // reach the host.
        mock.pump(clock);
        mock.take_replies();
    }
    return mock;
}

}  // namespace velmar::dashboard_persist
