// Replacing a data-view tab's specification reports how far the change reaches: nothing, a local
// re-derivation from the rows held, or a new question to the data service; on a pool, the tables'
// column fits are measured by a job.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_client {
namespace {

TEST(DvTabApplySpec, ClassifiesTheChangeAndAsksTheServiceOnlyWhenStructural) {
    const dataview::DataViewSpec stored = testing_dvtab::positions_view();
    dataview::DataViewSpec renamed = stored;
    renamed.name = stored.name + " (mine)";
    dataview::DataViewSpec regrouped = stored;
    regrouped.show_totals = !stored.show_totals;
    regrouped.include_leaves = !stored.include_leaves;
    if (!regrouped.columns.empty()) regrouped.columns.pop_back();

    const std::tuple<const char*, dataview::DataViewSpec, SubmitClass, bool> kCases[] = {
        // name                   new specification  class                       asks the service
        {"the same view", stored, SubmitClass::kUnchanged, false},
        {"a new name only", renamed, SubmitClass::kCosmetic, false},
        {"other columns", regrouped, SubmitClass::kStructural, true},
    };
    for (const auto& [name, spec, expected, asks] : kCases) {
        SCOPED_TRACE(name);
        testing_dvtab::ServedTab served(testing_dvtab::positions_config());
        served.serve();
        ASSERT_FALSE(served.tab->adapter().has_pending());
        EXPECT_EQ(served.tab->apply_spec(spec), expected);
        EXPECT_EQ(served.tab->adapter().has_pending(), asks);
    }

    testing_dvtab::ServedTab empty(std::nullopt);
    EXPECT_EQ(empty.tab->apply_spec(stored), SubmitClass::kStructural) << "a tab that stored no view";
    EXPECT_EQ(submit_class_word(SubmitClass::kCosmetic), "Cosmetic");
    ASSERT_TRUE(empty.tab->config_half());
    EXPECT_NE(empty.tab->config_half()->find(stored.name), std::string::npos) << "the new view is what it saves";
}

}  // namespace
}  // namespace velmar::velmar_client


namespace velmar::velmar_client {
namespace {

TEST(DvTabTableJobs, OnAPoolFitAllColumnsIsMeasuredByAJobAndLandsOnALaterFrame) {
    auto pool = ui_shell::WorkerPool::start(1, "dvtab-fit-test", [] {});
    testing_dvtab::ServedTab served(testing_dvtab::positions_config());
    DvTab& tab = *served.tab;
    tab.attach_pool(pool);
    served.serve();
    ASSERT_TRUE(test_support::wait_until([&] { return tab.land_jobs() || tab.pane().current_build() != nullptr; }));

    constexpr tabpane::Rect kFitArea{0.0f, 0.0f, 1000.0f, 600.0f};
    const auto paint = [&] {
        ui_paint::Painter painter;
        ui_paint::Records records;
        tab.paint(painter, records, kFitArea, ui_paint::testing_fonts::fonts());
    };
    const auto click = [&](tabpane::Point at, std::uint32_t buttons) {
        tab.drag_move(at);
        tab.press(at, buttons);
        tab.release();
    };
    paint();
    click({300.0f, 300.0f}, DvTab::kSecondaryPress);
    paint();
    const std::vector<ui_core::MenuItem>& items = tab.pane().actions_menu().items;
    const auto fit = std::find_if(items.begin(), items.end(), [](const ui_core::MenuItem& item) { return item.id == "fit-columns"; });
    ASSERT_NE(fit, items.end());
    const ui_paint::Rect entry = tab.pane().menu_entry_rect(static_cast<std::size_t>(fit - items.begin()));
    click({entry.x + entry.width / 2.0f, entry.y + entry.height / 2.0f}, 0);

    EXPECT_TRUE(test_support::wait_until([&] {
        paint();
        return tab.land_jobs();
    })) << "the measured widths come back from the pool";
}

}  // namespace
}  // namespace velmar::velmar_client
