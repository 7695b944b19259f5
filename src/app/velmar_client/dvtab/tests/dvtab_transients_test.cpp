// A data-view tab's transients, as its pane asks about them and closes them when a press lands
// elsewhere: the actions menu counts while it is open, and dismissing closes it once.
#include <gtest/gtest.h>

#include "app/velmar_client/tests/dvtab_fixtures.hpp"

using namespace velmar;
using namespace velmar::velmar_client;

namespace {

TEST(DvTabTransients, TheOpenActionsMenuIsATransientThatDismissingCloses) {
    testing_dvtab::ServedTab served(testing_dvtab::positions_config());
    served.serve();
    DvTab& tab = *served.tab;
    constexpr tabpane::Rect kArea{40.0f, 30.0f, 700.0f, 520.0f};
    ui_paint::Painter painter;
    ui_paint::Records records;
    tab.paint(painter, records, kArea, ui_paint::testing_fonts::fonts());
    EXPECT_FALSE(tab.has_transient());
    EXPECT_FALSE(tab.dismiss_transient(0));

    const tabpane::Point inside{kArea.x + 200.0f, kArea.y + 200.0f};
    tab.press(inside, DvTab::kSecondaryPress);
    tab.release();
    ASSERT_TRUE(tab.pane().actions_menu().open);
    EXPECT_TRUE(tab.has_transient());
    EXPECT_TRUE(tab.dismiss_transient(0));
    EXPECT_FALSE(tab.pane().actions_menu().open);
    EXPECT_FALSE(tab.has_transient());
    EXPECT_FALSE(tab.dismiss_transient(0));
}

}  // namespace
