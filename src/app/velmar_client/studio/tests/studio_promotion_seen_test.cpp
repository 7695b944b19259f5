// A view handed to the Studio to publish opens the Wire section's seeded form; the section's next
// paint marks the promotion seen on the App's wire slot, once, for the landing step to take.
#include <gtest/gtest.h>

#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::testing_fonts::fonts;

TEST(StudioPromotion, TheWirePaintMarksAHandedOverPromotionSeenOnce) {
    std::unique_ptr<WireSlot> wire = mock_wire_slot(nullptr);
    StudioServices services;
    services.wire = [&wire] { return wire.get(); };
    services.now_ms = [] { return std::uint64_t{1'765'000'000'000}; };
    services.say = [](std::string_view) {};
    const StudioLinkQueue links = services.links;
    StudioHost studio([] { return ui_paint::Theme::light_palette(); }, std::move(services));
    studio.layout(1200.0f, 700.0f, HeaderMetrics{{48.0f, 0.0f, 16.0f, 22.0f, 0.0f}}, fonts());
    const auto paint = [&] {
        test_support::RecordingSink sink;
        studio.paint(sink, {0, 0, 1200, 700}, 1.0f, fonts());
    };
    paint();
    EXPECT_FALSE(wire->take_promotion_seen()) << "nothing handed over yet";

    wire::ViewOffer offer;
    offer.dashboard = "Risk";
    offer.title = "Positions";
    links->push(studio_link::SeedSubscription{offer});
    paint();
    EXPECT_EQ(studio.studio().current(), StudioSection::kWire);
    EXPECT_TRUE(wire->take_promotion_seen());
    paint();
    EXPECT_FALSE(wire->take_promotion_seen()) << "one promotion, one mark";
}

}  // namespace
}  // namespace velmar::velmar_client
