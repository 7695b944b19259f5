// The "Event" window's data pane across a lost and a returned worker pool: a result adopted
// without a pool leaves the tree table nothing to wait for, and once a pool is back the toggled
// groups are re-projected by the window's jobs again.
#include <gtest/gtest.h>

#include <string>

#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/tests/inspect_fixtures.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "hub/hub_slot/core.hpp"
#include "tests/support/fixtures.hpp"
#include "shell/ui_shell/worker_pool.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace velmar::velmar_client::inspect_fixtures;

namespace {

constexpr FrameRect kPoolWindowArea{0, 0, 900, 620};

// Desks, each with books below: groups that open and close.
std::string nested_answer(int trades) {
    return R"({"dataViewSpecDTO": {"name": "Desk books", "dataSpec": {"type": "Trade"},
              "rowGroupings": [{"id": "desk", "name": "Desk"}, {"id": "book", "name": "Book"}],
              "columns": [{"id": "trades", "name": "Trades"}]},
            "tree": {"columns": [{"id": "trades"}],
              "root": {"children": {
                "Rates": {"aggregates": [)" + std::to_string(trades) + R"(], "children": {
                  "Swaps": {"aggregates": [2]}, "Bonds": {"aggregates": [1]}}},
                "Credit": {"aggregates": [4], "children": {"Loans": {"aggregates": [4]}}}}}}})";
}

struct PooledWindow {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    InspectorWindow window{hub, satellite_fixtures::fonts(), satellite_fixtures::icons()};
    std::shared_ptr<ui_shell::WorkerPool> pool = ui_shell::WorkerPool::start(1, "inspect-pool-test", {});

    void inspect(std::uint64_t entry, int trades) {
        hub.shell().set_inspector_target({inspect_target_at(entry), nested_answer(trades)});
        window.take_show_request();
        ASSERT_TRUE(test_support::wait_until([&] {
            window.step(kPoolWindowArea, 0.016f, 1.0f);
            return window.landed_ask() == window.ask();
        }));
        window.step(kPoolWindowArea, 0.016f, 1.0f);
    }
    const dataview_pane::DataViewPane& pane() const { return *window.pane(); }
    // A click on the first row's caret: the first desk. Without the step after it, nothing the
    // click asked of the pool can have landed yet: results land only in a step.
    void click_first_group(bool then_step = true) {
        const ui_paint::Rect body = window.host().inspector().body_rect();
        const ui_paint::Rect table = pane().table_rect();
        const float x = body.x + table.x + 14.0f;
        const float y = body.y + table.y + pane().tree_table().header_height() +
                        0.5f * pane().tree_table().settings.row_height;
        window.press(x, y, false);
        window.release(x, y, 0);
        if (then_step) window.step(kPoolWindowArea, 0.016f, 1.0f);
    }
    // Closing a group is done at once, opening it waits for a re-projection.
    void close_and_open_first_group() {
        click_first_group();
        click_first_group();
    }
};

}  // namespace

TEST(InspectorPool, APoolLessAdoptWaitsForNothingAndAReturnedPoolReprojectsAgain) {
    PooledWindow rig;
    rig.window.attach_pool(rig.pool);
    rig.inspect(5101, 3);
    ASSERT_NE(rig.window.pane(), nullptr);
    // The window's own jobs land the opening while its frames run.
    rig.close_and_open_first_group();
    EXPECT_TRUE(test_support::wait_until([&] {
        rig.window.step(kPoolWindowArea, 0.016f, 1.0f);
        return !rig.pane().tree_table().toggles_deferred();
    })) << "with a pool the window's job re-projects the opened group";

    rig.window.attach_pool(nullptr);
    rig.inspect(5102, 5);  // adopted inline
    rig.close_and_open_first_group();
    EXPECT_FALSE(rig.pane().tree_table().toggles_deferred()) << "without a pool the tree table resolves a toggle itself";

    rig.window.attach_pool(rig.pool);
    rig.click_first_group();
    rig.click_first_group(false);
    ASSERT_TRUE(rig.pane().tree_table().toggles_deferred()) << "with the pool back the opening waits for a job";
    EXPECT_TRUE(test_support::wait_until([&] {
        rig.window.step(kPoolWindowArea, 0.016f, 1.0f);
        return !rig.pane().tree_table().toggles_deferred();
    })) << "the pane adopted without a pool hands its re-projections to the returned pool";
}
