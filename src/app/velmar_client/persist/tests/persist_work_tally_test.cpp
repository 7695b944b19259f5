// The held work of a window's data-view tabs, counted over the tabs that changed: at every step of
// a dashboard's life it is the number a walk over every tab gives, held panels included.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/velmar_client/persist/data_exchange.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/persist/work_tally.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

// Compares the tally, which recounts from notes of changed tabs, with a full walk over every tab
// after each step of a scripted sequence. The tabs, the exchange and the tally all share one
// TabWork: tabs note changes on it and the tally watches it, so a tab built without it would go
// uncounted. Steps act on the same panels one after another, and each relies on the state the
// earlier ones left. The shared list has to be declared before the panels and the tally, because
// both take it in their initialisers.
class WorkTallyTest : public testing::Test {
protected:
    ExchangeStep pump() {
        ExchangeWindow root;
        for (dashboard_view::Panel& panel : panels_) root.push_back(&panel);
        // The pointers are gathered anew for every pump, because steps erase panels and pointers
        // from an earlier round could dangle.
        return exchange_.exchange(std::span(&root, 1), true, {});
    }
    void settle() {
        // Stops as soon as nothing is pending, or after twelve rounds. Running out of rounds is no
        // failure here; a step that needs a certain state checks it itself.
        for (int round = 0; round < 12 && pump().pending; ++round) {}
    }
    // The id must name a tab that is on some panel, since the result is dereferenced at once. The
    // cast only lifts the const added by the lookup, as panels_ itself is not const.
    DvTab& tab(const char* id) { return const_cast<DvTab&>(*testing_dvtab::tab_named(panels_, id)); }
    // Takes a position in panels_, not an id, so the same number means another dashboard once an
    // earlier one has been erased. A surface that is no dock throws std::bad_cast.
    docking::Dock& dock(std::size_t panel) { return dynamic_cast<dashboard_view::DockSurface&>(*panels_[panel].surface).dock(); }
    // The panel's first pane, out of its dock.
    std::unique_ptr<docking::DockPanel> take_pane(std::size_t panel) { return dock(panel).remove(dock(panel).leaf_ids().front()); }
    tabpane::TabPane& first_pane(std::size_t panel) {
        return dynamic_cast<tabpane::TabPane&>(*dock(panel).panel(dock(panel).leaf_ids().front()));
    }
    std::uint64_t walked() const { return PersistHost::queued_work(panels_); }

    std::shared_ptr<TabWork> work_ = std::make_shared<TabWork>();
    std::vector<dashboard_view::Panel> panels_ =
        testing_dvtab::position_dashboards({"t-a", "t-b", "t-c", "t-d"}, work_);
    velmar_dataview::MockService service_{"20260913"};
    DataExchange exchange_{service_, true, [](std::string_view) {}};
    WorkTally tally_{work_->watch()};
};

TEST_F(WorkTallyTest, CountsWhatAWalkOfEveryTabCounts) {
    // Set before the first pump, so that the exchange's own changes are noted from the start.
    exchange_.set_tab_work(work_);
    std::shared_ptr<ui_shell::WorkerPool> pool = ui_shell::WorkerPool::start(1, "tally-test", [] {});
    // A tab outside these dashboards notes on the same list; it counts for none of them.
    testing_dvtab::ServedTab stray(testing_dvtab::positions_config(), "t-stray", [&] {
        DvTabServices services = testing_dvtab::served_services();
        services.work = work_;
        return services;
    }());

    struct Step {
        const char* what;
        std::function<void()> act;
        // Without this, a step meant to leave work waiting would pass with both counts at 0.
        bool some_work;  // whether anything is left held
    };
    const Step kSteps[] = {
        {"opened: every tab's first request waits", [] {}, true},
        {"two dashboards held, the others answered",
         [&] {
             // Held before settling: t-a and t-b get their answers while the first requests of t-c
             // and t-d keep waiting.
             panels_[2].held = panels_[3].held = true;
             settle();
         },
         true},
        {"a held tab asked again", [&] { tab("t-c").adapter().submit(); tab("t-c").reprime(); }, true},
        {"an awake tab asked again, its request not yet out",
         [&] {
             // No pump follows within this step, so the request is still waiting when the counts
             // are compared.
             tab("t-a").adapter().submit();
             tab("t-a").reprime();
         },
         true},
        {"that request goes out and waits for its answer", [&] { pump(); }, true},
        {"an awake tab's build on a pool, answered, not landed",
         [&] {
             tab("t-b").attach_pool(pool);
             // Stops at the first moment the build is owed, since further pumps could land it and
             // lose the state under test.
             for (int round = 0; round < 12 && !tab("t-b").owes_landing(); ++round) pump();
             ASSERT_TRUE(tab("t-b").owes_landing());
         },
         true},
        {"its dashboard held with the build still out", [&] { panels_[1].held = true; }, true},
        {"the exchange lands the held tab's build",
         [&] {
             // The build runs on a worker thread, so the number of pumps it takes is not fixed. A
             // failed ASSERT inside a lambda returns from that lambda only, and the comparison
             // after the step still runs.
             ASSERT_TRUE(test_support::wait_until([&] {
                 pump();
                 return !tab("t-b").owes_landing();
             }));
         },
         true},
        {"the stray tab takes input", [&] { stray.tab->reprime(); }, true},
        {"a held dashboard closes with its waiting tab", [&] { panels_.erase(panels_.begin() + 2); }, true},
        {"every dashboard let go and answered",
         [&] {
             // One dashboard was erased in the step before, so this lets go of the three that are
             // left: t-a, t-b and t-d.
             for (dashboard_view::Panel& panel : panels_) panel.held = false;
             // The pool's build lands on a later pump than the answer.
             ASSERT_TRUE(test_support::wait_until([&] {
                 pump();
                 return walked() == 0;
             }));
         },
         false},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The walk is taken once, before the tally is asked, and serves as the reference for both
        // counts.
        const std::uint64_t walk = walked();
        EXPECT_EQ(tally_.count(panels_), walk);
        EXPECT_EQ(walk > 0, step.some_work);
        // The first count may use up the notes of what changed, so a second one shows that the
        // total is kept and not rebuilt from notes alone.
        EXPECT_EQ(tally_.count(panels_), walk) << "asked again with nothing changed";
    }
}

// Tabs change dashboards without a note of their own: the count follows them as the walk does,
// whichever dashboard is looked at again first.
TEST_F(WorkTallyTest, FollowsTabsCarriedBetweenDashboards) {
    exchange_.set_tab_work(work_);
    panels_[2].held = panels_[3].held = true;
    settle();
    // Gives the held t-c a fresh request, so the pane carried about below has work that the count
    // must follow.
    tab("t-c").adapter().submit();
    tab("t-c").reprime();
    // The third dashboard holds two panes: t-c's, and t-d's from the fourth.
    ASSERT_TRUE(panels_[2].surface->insert(take_pane(3), dock(2).leaf_ids().front(), docking::Side::kRight));
    EXPECT_EQ(tally_.count(panels_), walked());

    struct Step {
        const char* what;
        std::function<void()> act;
        // Checked only when true; a step that leaves it false makes no claim that the count is 0.
        bool waits = false;  // a tab still holds work
    };
    const Step kSteps[] = {
        {"a held dashboard's pane, its tab waiting, placed beside an awake dashboard's",
         [&] { ASSERT_TRUE(panels_[0].surface->insert(take_pane(2), dock(0).leaf_ids().front(), docking::Side::kRight)); },
         true},
        {"the other pane of the dashboard it left closes", [&] { take_pane(2).reset(); }, true},
        {"the carried tab served in its new dashboard", [&] { pump(); }},
        {"an awake dashboard's pane takes in another's tab",
         [&] {
             // The last leaf is taken so that the front one, which holds t-a, stays for the step
             // that replaces t-a's component.
             std::unique_ptr<docking::DockPanel> pane = dock(0).remove(dock(0).leaf_ids().back());
             // The whole pane goes in as a payload, so its tabs join the second dashboard's pane
             // instead of becoming a pane beside it.
             first_pane(1).take_payload(std::move(pane), dock(1).style(), ui_paint::testing_fonts::fonts());
         }},
        {"an awake dashboard's tab given a fresh component that waits",
         [&] {
             DvTabServices services = testing_dvtab::served_services();
             // The new tab has to note on the same list as the one it replaces, or the tally would
             // not learn of its first request.
             services.work = work_;
             ASSERT_TRUE(first_pane(0).replace_component(
                 "t-a", DvTab::open("t-a", "dataview.v1", testing_dvtab::positions_config(), std::move(services),
                                    ui_paint::testing_fonts::fonts())));
         },
         true},
        {"the exchange pumps on", [&] { settle(); }},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        step.act();
        const std::uint64_t walk = walked();
        EXPECT_EQ(tally_.count(panels_), walk);
        if (step.waits) EXPECT_GT(walk, 0u);
        // Repeated after each move, so that a tab carried between dashboards is neither lost nor
        // counted twice once the notes are spent.
        EXPECT_EQ(tally_.count(panels_), walk) << "asked again with nothing changed";
    }
}

}  // namespace
}  // namespace velmar::velmar_client
