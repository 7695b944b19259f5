#include <gtest/gtest.h>

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <sstream>

#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"
#include "ui/tabpane/registry.hpp"

namespace velmar::dashboard_view {
namespace {

using fakes::FakeSurface;
using ui_paint::testing_fonts::fonts;

TEST(ViewerSettings, LogsEveryAcceptedBudgetValue) {
    struct Case {
        std::map<std::string, std::string> env;
        bool has_pool;
        ViewerSettings expected;
        std::string lines;
    };
    const Case cases[] = {
        {{}, true, {}, ""},
        {{{"DASH_RASTER_K", "8"}, {"DASH_GLASS_G", "2"}, {"DASH_RASTER_MS", "4.5"}},
         true,
         {.raster_k = 8, .glass_cap = 2, .raster_ms = 4.5f},
         "[viewer] raster budget K = 8 (DASH_RASTER_K)\n[viewer] glass cap G = 2 (DASH_GLASS_G)\n"
         "[viewer] raster allowance = 4.5 ms (DASH_RASTER_MS)\n"},
        {{{"DASH_RASTER_K", "lots"}, {"DASH_RASTER_MS", "x"}}, true, {}, ""},  // unparsable: defaults, silently
        {{{"DASH_CUTS", "inline"}, {"DASH_FILL", "1"}, {"DASH_DIRECT_DRAW", "off"}},
         true,
         {.fill = true, .direct_draw = false, .cuts_inline = true},
         ""},
        {{{"DASH_CUT_SLOW_MS", "-1"}}, false, {.cuts_inline = true}, ""},  // no pool: inline cuts
        {{{"DASH_CUT_SLOW_MS", "12"}}, true, {.cut_slow_ms = 12.0f}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::ostringstream lines;
        const ViewerSettings got = read_viewer_settings(
            [&](const char* name) -> std::optional<std::string> {
                auto found = c.env.find(name);
                return found == c.env.end() ? std::nullopt : std::optional<std::string>(found->second);
            },
            c.has_pool, lines);
        EXPECT_EQ(lines.str(), c.lines);
        EXPECT_EQ(got.raster_k, c.expected.raster_k);
        EXPECT_EQ(got.glass_cap, c.expected.glass_cap);
        EXPECT_EQ(got.raster_ms, c.expected.raster_ms);
        EXPECT_EQ(got.fill, c.expected.fill);
        EXPECT_EQ(got.direct_draw, c.expected.direct_draw);
        EXPECT_EQ(got.cuts_inline, c.expected.cuts_inline);
        EXPECT_EQ(got.cut_slow_ms, c.expected.cut_slow_ms);
    }
}

Panel painted_panel(std::string caption, FakeSurface** surface = nullptr) {
    FakeSurface* painted = nullptr;
    Panel panel = fakes::fake_panel(std::move(caption), &painted);
    painted->rects = {{0, 0, 300, 200}, {10, 10, 40, 20}};
    if (surface) *surface = painted;
    return panel;
}

struct StageTest : ::testing::Test {
    std::shared_ptr<RetainedPool> pool = std::make_shared<RetainedPool>();
    std::ostringstream lines;
    Stage make(ViewerSettings settings, std::size_t panels) {
        Stage stage(settings, pool, fonts());
        stage.flat_records = true;  // the renderer shows flat records, as the application reports
        for (std::size_t index = 0; index < panels; ++index) stage.add_panel(fonts(), painted_panel(fmt::format("p{}", index)));
        return stage;
    }
};

TEST_F(StageTest, StageAndItsExtentFollowTheWindow) {
    Stage stage = make({.cuts_inline = true}, 0);
    const ViewerFrame out = stage.frame({0, 0, 1600, 900}, 1.0f, lines);
    EXPECT_EQ(out.stage, (SurfaceRect{0, 48, 1600, 852}));
    EXPECT_EQ(out.stage_extent, (std::array<std::uint32_t, 2>{1792, 1024}));
    EXPECT_EQ(lines.str(),
              "[viewer] stage extent 1792x1024 texels (~2 MB for the flat/selected surface; previews at the ring's "
              "front extent)\n");
    stage.frame({0, 0, 1600, 900}, 1.0f, lines);  // unchanged: no second line
    const std::string written = lines.str();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1);

    // A 4K window on a renderer that takes 2048 texels a side; a cap below 1024 counts as 1024.
    stage.set_texture_cap(2048, true);
    EXPECT_EQ(stage.frame({0, 0, 3840, 2160}, 1.0f, lines).stage_extent, (std::array<std::uint32_t, 2>{2048, 2048}));
    stage.set_texture_cap(512, true);
    EXPECT_EQ(stage.frame({0, 0, 3840, 2160}, 1.0f, lines).stage_extent, (std::array<std::uint32_t, 2>{1024, 1024}));
}

TEST_F(StageTest, BudgetServesGlassFirstThenWithinTheAllowanceAndCarriesTheRest) {
    Stage stage = make({.raster_k = 8, .glass_cap = 3, .raster_ms = 6.0f, .cuts_inline = true}, 10);
    for (std::size_t index = 0; index < 10; ++index) {
        PanelKit& kit = stage.panel_kits()[index];
        kit.forced = true;  // all face the eye, so only glass and the allowance decide
        kit.has_records = index >= 4;
        kit.raster_cost_ms = 2.5f;
    }
    const ViewerFrame first = stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    ASSERT_EQ(first.recorded.size(), 5u);
    for (std::size_t served = 0; served < 3; ++served) EXPECT_LT(first.recorded[served], 4u) << "glass first";
    for (std::size_t served = 3; served < 5; ++served) EXPECT_GE(first.recorded[served], 4u);
    // 2.5 + 2.5 fit in 6 ms, a third 2.5 does not: it waits as the carry.
    ASSERT_TRUE(stage.viewer().budget_carry);
    const std::size_t carried = *stage.viewer().budget_carry;
    EXPECT_GE(carried, 4u);
    EXPECT_EQ(std::count(first.recorded.begin(), first.recorded.end(), carried), 0);

    // Next frame: the last glass panel, then the carried one.
    const ViewerFrame second = stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    ASSERT_GE(second.recorded.size(), 2u);
    EXPECT_LT(second.recorded[0], 4u);
    EXPECT_EQ(second.recorded[1], carried);
    // Recorded panels landed inline and are no longer glass.
    for (std::size_t index : first.recorded) EXPECT_TRUE(stage.panel_kits()[index].has_records);
}

TEST_F(StageTest, SettingsTakenAfterConstructionRuleTheBudgetAndTheCuts) {
    Stage stage = make({}, 4);
    stage.set_settings({.raster_k = 8, .glass_cap = 1, .raster_ms = 6.0f, .cuts_inline = true});
    for (PanelKit& kit : stage.panel_kits()) {
        kit.forced = true;
        kit.raster_cost_ms = 1.0f;
    }
    const ViewerFrame out = stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    ASSERT_EQ(out.recorded.size(), 1u) << "one glass panel a frame";
    EXPECT_TRUE(stage.panel_kits()[out.recorded[0]].has_records) << "cut inline, landed in the frame";
}

TEST_F(StageTest, CutsRunOnAWorkerAndLandOnTheFrameThread) {
    Stage stage = make({.cuts_inline = false}, 3);
    std::mutex lock;
    std::condition_variable woken;
    std::uint64_t wakes = 0;
    auto workers = ui_shell::WorkerPool::start(2, "cut-test", [&] {
        std::lock_guard guard(lock);
        ++wakes;
        woken.notify_all();
    });

    std::uint64_t landed = 0, expected_wakes = 0;
    for (int round = 0; round < 10; ++round) {
        for (Panel& panel : stage.panels()) panel.dirty = true;
        const ViewerFrame out = stage.frame({0, 0, 1280, 800}, 1.0f, lines);
        EXPECT_EQ(stage.cuts_in_flight(), out.recorded.size());
        stage.dispatch_cuts(*workers);
        expected_wakes += out.recorded.size();
        {
            std::unique_lock guard(lock);
            woken.wait(guard, [&] { return wakes >= expected_wakes; });
        }
        landed += stage.land_cuts(lines);
        EXPECT_EQ(stage.cuts_in_flight(), 0u);
    }
    EXPECT_EQ(landed, stage.frame_stats().landings);
    EXPECT_EQ(stage.frame_stats().latency_count, landed);
    EXPECT_EQ(stage.frame_stats().dropped, 0u);
    for (const PanelKit& kit : stage.panel_kits()) EXPECT_EQ(kit.layers[0].cut_geometry->generation, kit.layers[0].job_number);
}

TEST_F(StageTest, ALateCutOfAnOlderRecordIsDropped) {
    Stage stage = make({.cuts_inline = false}, 1);
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    std::vector<CutJob> old_jobs = stage.take_cut_jobs();
    ASSERT_EQ(old_jobs.size(), 1u);
    stage.panels()[0].dirty = true;
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    run_cut_job(std::move(old_jobs[0]));  // generation 1 arrives after generation 2 was asked for
    EXPECT_EQ(stage.land_cuts(lines), 0u);
    EXPECT_EQ(stage.frame_stats().dropped, 1u);
    EXPECT_EQ(stage.cuts_in_flight(), 1u);
    for (CutJob& job : stage.take_cut_jobs()) run_cut_job(std::move(job));
    EXPECT_EQ(stage.land_cuts(lines), 1u);
    EXPECT_EQ(stage.panel_kits()[0].layers[0].cut_geometry->generation, 2u);
}

TEST_F(StageTest, AResultReplacedInTheMailboxBeforeLandingCountsAsDropped) {
    Stage stage = make({.cuts_inline = false}, 1);
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    std::vector<CutJob> old_jobs = stage.take_cut_jobs();
    stage.panels()[0].dirty = true;
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    std::vector<CutJob> new_jobs = stage.take_cut_jobs();
    ASSERT_EQ(old_jobs.size(), 1u);
    ASSERT_EQ(new_jobs.size(), 1u);
    run_cut_job(std::move(new_jobs[0]));
    run_cut_job(std::move(old_jobs[0]));  // finishes last, after the newer one is waiting
    EXPECT_EQ(stage.land_cuts(lines), 1u);
    EXPECT_EQ(stage.frame_stats().dropped, 1u) << "the landing never saw it, but it was dropped";
    EXPECT_EQ(stage.panel_kits()[0].layers[0].cut_geometry->generation, 2u);
}

// Two cuts of one panel run side by side on the pool; the older may finish last. It must not take
// the newer one's place in the mailbox, or the panel waits for a landing that never comes.
TEST_F(StageTest, AnOlderCutFinishingLastLeavesTheNewerToLand) {
    Stage stage = make({.cuts_inline = false}, 1);
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    std::vector<CutJob> older = stage.take_cut_jobs();
    stage.panels()[0].dirty = true;
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    std::vector<CutJob> newer = stage.take_cut_jobs();
    ASSERT_EQ(older.size(), 1u);
    ASSERT_EQ(newer.size(), 1u);
    run_cut_job(std::move(newer[0]));
    run_cut_job(std::move(older[0]));
    EXPECT_EQ(stage.land_cuts(lines), 1u);
    EXPECT_EQ(stage.cuts_in_flight(), 0u);
    EXPECT_EQ(stage.panel_kits()[0].layers[0].cut_geometry->generation, 2u);
}

// A cut lands on its own panel after the panels were reordered, and the cut of a panel that
// left the stage no longer counts as in flight nor lands anywhere.
TEST_F(StageTest, CutsFindTheirPanelsAfterTheRingChanged) {
    Stage stage = make({.cuts_inline = false}, 3);
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    std::vector<CutJob> jobs = stage.take_cut_jobs();
    ASSERT_EQ(jobs.size(), 3u);
    ASSERT_EQ(stage.cuts_in_flight(), 3u);
    const std::uint64_t left = stage.panels()[0].id;
    ASSERT_TRUE(stage.remove_panel(0));
    EXPECT_EQ(stage.cuts_in_flight(), 2u);
    stage.move_panel(0, 1);
    for (CutJob& job : jobs) run_cut_job(std::move(job));
    EXPECT_TRUE(stage.cut_waiting());
    EXPECT_EQ(stage.land_cuts(lines), 2u);
    EXPECT_FALSE(stage.cut_waiting());
    EXPECT_EQ(stage.cuts_in_flight(), 0u);
    for (std::size_t index = 0; index < stage.panels().size(); ++index) {
        EXPECT_NE(stage.panels()[index].id, left);
        const DirectLayer& layer = stage.panel_kits()[index].layers[0];
        EXPECT_TRUE(stage.panel_kits()[index].has_records) << index;
        EXPECT_EQ(layer.cut_geometry->generation, layer.job_number) << index;
    }
}

// A window opens on past its veil's fade until its panels' first content is drawn: a cut that
// lands meanwhile (a data view's first rows, say) is shown by the next frame built, not after
// the frame in flight. Once a frame leaves nothing owed, later cuts take the ordinary path.
TEST_F(StageTest, AWindowOpensUntilItsPanelsFirstContentIsDrawn) {
    FakeSurface* surface = nullptr;
    Stage stage = make({.cuts_inline = false}, 0);
    stage.add_panel(fonts(), painted_panel("data", &surface));
    const auto land_all = [&] {
        for (CutJob& job : stage.take_cut_jobs()) run_cut_job(std::move(job));
        stage.land_cuts(lines);
    };
    stage.start_fade_in();
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    ASSERT_TRUE(stage.window_shown());
    stage.viewer().fade_in() = dashboard::Blend::absent();  // the fade is over
    surface->owes = true;
    EXPECT_TRUE(stage.opening()) << "the first cut has not landed";
    land_all();
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    EXPECT_TRUE(stage.opening()) << "the data view still waits for its rows";
    surface->owes = false;
    stage.panels()[0].dirty = true;
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    EXPECT_EQ(stage.cuts_in_flight(), 1u);
    EXPECT_TRUE(stage.opening()) << "the rows' cut is under way";
    land_all();
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    EXPECT_FALSE(stage.opening()) << "every panel's first content is drawn";
    stage.panels()[0].dirty = true;
    stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    EXPECT_EQ(stage.cuts_in_flight(), 1u);
    EXPECT_FALSE(stage.opening()) << "a later cut does not open the window again";
}

TEST_F(StageTest, ADockedDashboardIsDrawnFlatOnceUntilItChanges) {
    Stage stage = make({.cuts_inline = true}, 2);
    stage.viewer().selected = 1;
    stage.viewer().docked = true;
    stage.viewer().zoom().blend = dashboard::Blend::at_rest(1.0f);
    const ViewerFrame first = stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    ASSERT_TRUE(first.flat);
    EXPECT_TRUE(first.recorded.empty());  // docked: the budget records nothing on the ring
    // The dirty flag the flat page took is carried over for the ring's record.
    EXPECT_TRUE(stage.panel_kits()[1].content_changed);
    EXPECT_FALSE(stage.panel_kits()[0].content_changed);
    const std::uint64_t generation = first.flat->generation;
    EXPECT_EQ(stage.frame({0, 0, 1280, 800}, 1.0f, lines).flat->generation, generation);
    stage.panels()[1].dirty = true;
    EXPECT_EQ(stage.frame({0, 0, 1280, 800}, 1.0f, lines).flat->generation, generation + 1);

    // A flashed pane's highlight rides in the scene over the page, which is not recorded again;
    // the scene's pane bounds are the page's panes, one each, not what is lit.
    auto& surface = static_cast<FakeSurface&>(*stage.panels()[1].surface);
    surface.lit = {Highlight{{10, 60, 200, 100}, {0.2f, 0.4f, 1.0f, 1.0f}, {6, 6, 6, 6}, 0.5f}};
    surface.pane_rects = {{{0, 48, 640, 752}, 7}, {{640, 48, 640, 752}, 8}};
    const ViewerFrame lit = stage.frame({0, 0, 1280, 800}, 1.0f, lines);
    EXPECT_EQ(lit.flat->generation, generation + 1);
    const dashboard::Scene scene = stage.scene(lit, 1, {1280, 800}, 1.0f);
    ASSERT_EQ(scene.kind, dashboard::SceneKind::kFlat);
    ASSERT_EQ(scene.rounded_rects.size(), 1u);
    EXPECT_EQ(scene.rounded_rects[0], (dashboard::FlatHighlight{10, 60, 200, 100, 0.2f, 0.4f, 1.0f, 0.5f, 6, 6, 6, 6}));
    EXPECT_EQ(scene.bounds, (std::vector<dashboard::PaneBounds>{{0, 48, 640, 752}, {640, 48, 640, 752}}));

    // A forced panel is drawn again every frame, changed or not.
    stage.panel_kits()[1].forced = true;
    EXPECT_EQ(stage.frame({0, 0, 1280, 800}, 1.0f, lines).flat->generation, generation + 2);
    EXPECT_EQ(stage.frame({0, 0, 1280, 800}, 1.0f, lines).flat->generation, generation + 3);

    // Zooming out, the page is no longer settled: no pane bounds and no highlights.
    stage.viewer().docked = false;
    const dashboard::Scene leaving = stage.scene(stage.frame({0, 0, 1280, 800}, 1.0f, lines), 1, {1280, 800}, 1.0f);
    EXPECT_EQ(leaving.kind, dashboard::SceneKind::kStaged);
    EXPECT_TRUE(leaving.bounds.empty());
    EXPECT_TRUE(leaving.rounded_rects.empty());
}

// A tab kind that keeps the config it was made with and records what the restore offers it.
class RecordingTab : public tabpane::Component {
public:
    RecordingTab(std::string type_id, std::string instance, tabpane::SavedHalf config,
                 std::vector<std::string>& offered)
        : type_id_(std::move(type_id)), instance_(std::move(instance)), config_(std::move(config)),
          offered_(offered) {}
    std::optional<tabpane::Description> describe() const override { return tabpane::Description{type_id_, instance_}; }
    tabpane::SavedHalf config_half() const override { return config_; }
    void restore_personal(tabpane::SavedHalf) override { offered_.push_back(fmt::format("personal:{}", instance_)); }
    void adopt_foreign(tabpane::SavedHalf, std::uint64_t) override {
        offered_.push_back(fmt::format("foreign:{}", instance_));
    }

private:
    std::string type_id_;
    std::string instance_;
    tabpane::SavedHalf config_;
    std::vector<std::string>& offered_;
};

// What the restore makes its panes and components from, recording what it was asked for.
struct RestoreKit {
    RestoreKit() {
        registry.register_kind("kind", "Kind", [this](auto&, const tabpane::TabStyle&, std::string_view id,
                                                      tabpane::SavedHalf config) {
            made.push_back(fmt::format("{}={}", id, config ? *config : "none"));
            return std::make_unique<RecordingTab>("kind", std::string(id), std::move(config), offered);
        });
        // Its config half is not what it was given: a component that saves text that is not JSON.
        registry.register_kind("broken", "Broken", [this](auto&, const tabpane::TabStyle&, std::string_view id,
                                                          tabpane::SavedHalf) {
            return std::make_unique<RecordingTab>("broken", std::string(id),
                                                  std::make_shared<const std::string>(R"({"a":1} stray)"), offered);
        });
        services.panes.style_source = [this](const docking::DockStyle& dock) {
            styles.push_back(dock);
            return tabpane::TabStyle::derive(dock, tabpane::tab_size_preset(1, false));
        };
    }
    std::map<std::string, json::Value, std::less<>> restore(Panel& panel, const dashboard_persist::DefinitionDoc& doc,
                                                            const dashboard_persist::DashboardViewState& view = {},
                                                            const dashboard_persist::JsonMap& foreign = {}) {
        return Panel::restore(panel, doc, view, foreign, registry, services, fonts(), lines);
    }
    tabpane::ComponentRegistry registry;
    tabpane::TabServices services;
    std::vector<std::string> made;
    std::vector<std::string> offered;
    std::vector<docking::DockStyle> styles;
    std::ostringstream lines;
};

dashboard_persist::TabDef tab_def(const char* title, const char* type_id, const char* instance) {
    return {title, type_id, instance, {}};
}

TEST(RestorePanel, ARefusedDashboardOpensEmptyAndKeepsItsPanel) {
    FakeSurface* surface = nullptr;
    Panel panel = painted_panel("Sales", &surface);
    panel.dashboard = "dash-7";
    panel.dirty = false;
    surface->refuse = true;
    dashboard_persist::DefinitionDoc doc;
    doc.root = dashboard_persist::Node{dashboard_persist::Panel{}};
    RestoreKit kit;
    const auto configs = kit.restore(panel, doc);
    EXPECT_TRUE(configs.empty());
    EXPECT_EQ(kit.lines.str(),
              "[restore] content refused the restore door -- 'Sales' opens empty (degrade, never panic)\n");
    EXPECT_TRUE(panel.dirty);
    EXPECT_EQ(panel.dashboard, std::optional<std::string>("dash-7"));

    // The panel stays on the stage as the dashboard's placeholder.
    Stage stage(ViewerSettings{.cuts_inline = true}, std::make_shared<RetainedPool>(), fonts());
    stage.add_panel(fonts(), std::move(panel));
    ASSERT_EQ(stage.panels().size(), 1u);
    EXPECT_EQ(stage.panels()[0].dashboard, std::optional<std::string>("dash-7"));
}

TEST(RestorePanel, BuildsTabsFromTheRegistryAndAppliesTheUsersView) {
    Panel panel = Panel::docked("Ops", [](std::uint64_t, const docking::DockStyle&) { return nullptr; });
    panel.surface->set_rect({0, 0, 800, 600});
    dashboard_persist::DefinitionDoc doc;
    doc.root = dashboard_persist::Node{dashboard_persist::Panel{{tab_def("A", "kind", "t1"),
                                                                 tab_def("B", "broken", "t2"),
                                                                 tab_def("C", "nobody.v9", "t3"),
                                                                 tab_def("D", "kind", "t4")},
                                                                {}}};
    doc.config["t1"] = *json::parse(R"({ "a": 1 })");
    doc.config["t2"] = *json::parse("{}");
    doc.config["t3"] = *json::parse(R"({"b": [1, 2]})");
    dashboard_persist::DashboardViewState view;
    view.selected[""] = "t2";
    view.component["t2"] = dashboard_persist::personal_text("{}");
    dashboard_persist::JsonMap foreign;
    foreign["t1"] = *json::parse("{}");
    foreign["t2"] = *json::parse("{}");
    foreign["t9"] = *json::parse("{}");  // no tab has it: dropped without a word
    RestoreKit kit;

    const auto configs = kit.restore(panel, doc, view, foreign);
    // Each component gets its entry as compact JSON, none without one.
    EXPECT_EQ(kit.made, (std::vector<std::string>{R"(t1={"a":1})", "t4=none"}));
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(json::write(configs.at("t1")), R"({"a":1})");
    // A type id nobody registered still stands as a tab that keeps its configuration.
    EXPECT_EQ(json::write(configs.at("t3")), R"({"b":[1,2]})");
    EXPECT_EQ(kit.lines.str(),
              fmt::format("[restore] a component's config half is not JSON ({}) -- treated as absent (degrade, loudly)\n",
                          json::parse(R"({"a":1} stray)").error().text()));

    const std::vector<docking::PanelId> panes = panel.surface->pane_ids();
    ASSERT_EQ(panes.size(), 1u);
    const docking::DockPanel& pane = *panel.surface->content_of(panes[0]);
    std::vector<std::string> titles;
    for (const docking::TabRecord& tab : pane.tabs_info().tabs) titles.push_back(tab.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(pane.selected_instance(), std::optional<std::string>("t2"));
    // The user's own half wins over the foreign value of the same instance.
    EXPECT_EQ(kit.offered, (std::vector<std::string>{"personal:t2", "foreign:t1"}));
}

TEST(RestorePanel, PanesAreMadeWithTheSurfacesOwnDockStyle) {
    Panel panel = Panel::docked("Ops", [](std::uint64_t, const docking::DockStyle&) { return nullptr; });
    SurfaceLook look = panel.surface->look();
    look.dock.pad = 5.0f;
    look.dock.packed_colour = 0xFF102030u;
    panel.surface->apply_look(look);
    dashboard_persist::DefinitionDoc doc;
    doc.root = dashboard_persist::Node{dashboard_persist::Split{dashboard_persist::SplitAxis::kH, 0.5f,
                                                                dashboard_persist::Node{dashboard_persist::Panel{}},
                                                                dashboard_persist::Node{dashboard_persist::Panel{}}, {}}};
    RestoreKit kit;
    kit.restore(panel, doc);
    EXPECT_EQ(panel.surface->pane_ids().size(), 2u);
    ASSERT_FALSE(kit.styles.empty());
    for (const docking::DockStyle& dock : kit.styles) {
        EXPECT_EQ(dock.pad, 5.0f);
        EXPECT_EQ(dock.packed_colour, 0xFF102030u);
    }
}

}  // namespace
}  // namespace velmar::dashboard_view

namespace velmar::dashboard_view {
namespace {

// The renderer holds each published frame's records until the next frame replaces it, then
// gives back those it held last: after a warm-up, recording needs no fresh record.
TEST(SteadyState, RecordsCirculateWithoutMisses) {
    auto pool = std::make_shared<RetainedPool>();
    Stage stage(ViewerSettings{.cuts_inline = true}, pool, fonts());
    for (int count = 0; count < 4; ++count) {
        stage.add_panel(fonts(), painted_panel("p"));
        stage.panel_kits().back().forced = true;
    }
    std::ostringstream lines;
    std::vector<SharedRecord> held;
    std::uint32_t warm = 0;
    for (int round = 0; round < 40; ++round) {
        for (Panel& panel : stage.panels()) panel.dirty = true;
        stage.frame({0, 0, 1280, 800}, 1.0f, lines);
        for (SharedRecord& record : held) {
            if (record.use_count() == 1) pool->give_back(std::move(*record));
        }
        held.clear();
        for (const PanelKit& kit : stage.panel_kits()) held.push_back(kit.layers[0].cut_geometry);
        if (round == 10) warm = stage.misses();
    }
    EXPECT_GT(warm, 0u);
    EXPECT_EQ(stage.misses(), warm);
}

}  // namespace
}  // namespace velmar::dashboard_view

namespace velmar::dashboard_view {
namespace {

// The same through the scenes a renderer holds: each frame's scene replaces the last one, whose
// records come back to the pool, and the viewer's own handles do not keep them from it.
TEST(SteadyState, ReplacedScenesGiveTheirRecordsBackAndNoFrameMakesOne) {
    for (const bool docked : {false, true}) {
        SCOPED_TRACE(docked ? "docked flat" : "on the ring");
        dashboard_gfx::CurrentFrames frames;
        Stage stage(ViewerSettings{.cuts_inline = true}, frames.pool, fonts());
        stage.flat_records = true;  // the renderer shows flat records, as the application reports
        for (int count = 0; count < 4; ++count) {
            stage.add_panel(fonts(), painted_panel("p"));
            stage.panel_kits().back().forced = true;
        }
        if (docked) {
            stage.viewer().selected = 1;
            stage.viewer().docked = true;
            stage.viewer().zoom().blend = dashboard::Blend::at_rest(1.0f);
        }
        std::ostringstream lines;
        std::uint32_t warm = 0;
        std::uint64_t returned = 0;
        for (int round = 0; round < 40; ++round) {
            for (Panel& panel : stage.panels()) panel.dirty = true;
            const ViewerFrame frame = stage.frame({0, 0, 1280, 800}, 1.0f, lines);
            dashboard_gfx::PublishedFrame published;
            published.scene = std::make_shared<const dashboard::Scene>(stage.scene(frame, 1, {1280, 800}, 1.0f));
            returned += dashboard_gfx::replace_frame(frames, dashboard_gfx::TargetId{1}, std::move(published)).returned;
            if (round == 10) warm = stage.misses();
        }
        EXPECT_GT(warm, 0u);
        EXPECT_EQ(stage.misses(), warm);
        EXPECT_GE(returned, 39u) << "every replaced scene gives back what it alone held";
    }
}

TEST(SlowCut, IsReportedWithItsModeAndStillLands) {
    Stage stage(ViewerSettings{.cuts_inline = true, .cut_slow_ms = 0.0f}, std::make_shared<RetainedPool>(), fonts());
    stage.add_panel(fonts(), painted_panel("Sales"));
    stage.panel_kits()[0].forced = true;
    std::ostringstream lines;
    stage.frame({0, 0, 800, 600}, 1.0f, lines);
    const std::string written = lines.str();
    EXPECT_NE(written.find("[perf] SLOW cut (inline): panel 0 'Sales' "), std::string::npos) << written;
    EXPECT_NE(written.find(" covers -> "), std::string::npos);
    EXPECT_EQ(stage.frame_stats().landings, 1u);
    // The kit keeps the landed cut's figures: the ones the line gives.
    const DirectLayer& layer = stage.panel_kits()[0].layers[0];
    const std::string figures = fmt::format("{} pieces in a {}x{} grid, {} steps, {} visits (worst {})", layer.cut_pieces,
                                            layer.cut_grid[0], layer.cut_grid[1], layer.cut_steps, layer.cut_visits,
                                            layer.cut_worst);
    EXPECT_NE(written.find(figures), std::string::npos) << figures << " in " << written;
    EXPECT_NE(written.find(fmt::format("{} covers -> {} promoted", layer.cut_covers[0], layer.cut_covers[1])),
              std::string::npos);
    EXPECT_GT(layer.cut_grid[0], 0u);
}

}  // namespace
}  // namespace velmar::dashboard_view
