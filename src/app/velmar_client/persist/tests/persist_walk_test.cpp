// The reconcile walk the pump runs on every pass describes only the panels that moved since they
// were last walked, so its cost follows what changed, not how many dashboards are open; a walk
// before a command still describes every panel.
#include <gtest/gtest.h>

#include "app/velmar_client/tests/persist_host_fixture.hpp"

namespace velmar::velmar_client {
namespace {

TEST_F(PersistHostTest, ThePumpsWalkDescribesOnlyThePanelsThatMoved) {
    boot();
    open({"d-1", "d-2", "d-3"});
    const PanelId risk = panel_of("d-1"), desk = panel_of("d-2"), overview = panel_of("d-3");
    const auto views = [&] {
        return std::vector<int>{stage_.panel(risk).views_built, stage_.panel(desk).views_built,
                                stage_.panel(overview).views_built};
    };
    const auto walk = [&] {  // as the pump does, a quarter second after its last walk
        later(250);
        host_->reconcile_all(stage_.stage(), false);
    };
    walk();  // whatever landed is walked once
    const std::vector<int> settled = views();
    for (int pass = 0; pass < 5; ++pass) walk();
    EXPECT_EQ(views(), settled) << "unmoved panels were described again";

    stage_.panel(desk).retitle_first_tab("Desk (net)");
    walk();
    EXPECT_EQ(views(), (std::vector<int>{settled[0], settled[1] + 1, settled[2]}));
    EXPECT_TRUE(host_->records().at(desk).dirty()) << "the moved panel's change reached its record";

    // A content that cannot say whether it moved is described on every pass.
    stage_.panel(overview).no_revision = true;
    walk();
    walk();
    EXPECT_EQ(stage_.panel(overview).views_built, settled[2] + 2);

    // The walk before a command sees every panel as it stands.
    const std::vector<int> before = views();
    host_->reconcile_all(stage_.stage(), true);
    EXPECT_EQ(views(), (std::vector<int>{before[0] + 1, before[1] + 1, before[2] + 1}));
}

// Among many dashboards an unforced walk reads the panels noted active at once and the others a
// share a walk, in turn: a change nobody looks at is still reached within a few walks.
TEST_F(PersistHostTest, AmongManyPanelsAWalkReadsTheActiveOnesAndTheRestInTurn) {
    boot();
    std::vector<PanelId> ids;
    for (int count = 0; count < 600; ++count)
        ids.push_back(stage_.place_text(TextPlacement{.caption = "t" + std::to_string(count)}).first);
    const auto walk = [&] {
        later(250);
        host_->reconcile_all(stage_.stage(), false);
    };
    walk();  // every new panel is read
    const PanelId active = ids[100], aside = ids[599];
    EXPECT_EQ(stage_.panel(aside).views_built, 1);
    stage_.panel(active).drag_root_divider(0.3f);
    stage_.panel(aside).drag_root_divider(0.3f);
    host_->note_panel_active(active);
    walk();
    EXPECT_EQ(stage_.panel(active).views_built, 2) << "a panel noted active is read at the next walk";
    EXPECT_EQ(stage_.panel(aside).views_built, 1) << "outside this walk's share";
    walk();
    EXPECT_EQ(stage_.panel(aside).views_built, 2) << "reached in turn";
}

}  // namespace
}  // namespace velmar::velmar_client
