// What a docked hub tab's tick asks of the tab pane: a change of key focus or of fonts, which no
// input, shell move or animation reports, asks for exactly one redraw.
#include <gtest/gtest.h>

#include <functional>

#include "base/clock.hpp"
#include "hub/hub_slot/hub_tab.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::hub_slot {
namespace {

TEST(HubTabRedraw, AFocusOrFontChangeAsksForOneRedraw) {
    HubTab tab(HubSlot::new_mock(), "hub-1", std::make_shared<test_support::SquareIcons>());
    const ManualClock clock;  // still: the caret never blinks between these ticks
    tab.set_clock(clock);
    // Settle: the first ticks may still animate the fresh pane.
    for (int frame = 0; frame < 200 && tab.tick(0.1); ++frame) {
    }
    ASSERT_FALSE(tab.tick(0.1)) << "an idle tab asks for nothing";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"key focus on", [&] { tab.set_key_focus(true); }},
        {"key focus off", [&] { tab.set_key_focus(false); }},
        {"new fonts", [&] { tab.refit_labels(ui_paint::testing_fonts::fonts()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(tab.tick(0.0));
        for (int frame = 0; frame < 200 && tab.tick(0.1); ++frame) {
        }
        EXPECT_FALSE(tab.tick(0.1)) << "once, not again";
    }
}

}  // namespace
}  // namespace velmar::hub_slot
