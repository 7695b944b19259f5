// What the Wire section asks of the App's wire slot: the paint-time step that selects the landed
// feed.
#include <gtest/gtest.h>

#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "feeds/wire/wire_model.hpp"
#include "feeds/wire_pane/wire_pane.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

constexpr std::uint64_t kHelpersNowMs = 1'700'000'000'000;

TEST(HeldSlotHelpers, ShowingTheWireSelectsTheLandedFeedOnce) {
    App app{platform::Waker{}, nullptr, nullptr};
    for (int pump = 0; pump < 20; ++pump) app.wire->land_decoded(kHelpersNowMs + pump * 1000);
    const wire::WireModel* feeds = slot_feeds(*app.wire);
    ASSERT_TRUE(feeds);
    ASSERT_FALSE(feeds->entries.empty());
    const std::string landed = feeds->entries.back().id;
    app.wire->handle()->write("test landing")->landed_key = landed;

    wire_pane::WirePane pane(ui_paint::testing_fonts::fonts());
    EXPECT_EQ(show_wire(*app.wire, pane, nullptr, 0, ui_paint::testing_fonts::fonts()), feeds->changed);
    EXPECT_EQ(pane.selected(), landed);
    EXPECT_EQ(app.wire->take_landed_key(), std::nullopt) << "the landed key is taken by the show";
    // A later show without a landing keeps the user's selection.
    pane.select(std::nullopt, ui_paint::testing_fonts::fonts());
    show_wire(*app.wire, pane, nullptr, 0, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(pane.selected(), std::nullopt);
}

}  // namespace
}  // namespace velmar::velmar_client
