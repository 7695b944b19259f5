// The wire side of the Hub page's feed menu over the offline feeds: a channel's subscriptions
// are offered for publishing (its signals are not), and each publication the mock recorded
// counts towards "Show changes". The page's header bar divides where the transcript's column starts.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/studio/hub_feeds.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"
#include "feeds/wire/wire_model.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

// Follows one channel through the lookup before and after publishing, with a signal added beside
// its subscription to show that the lookup tells the two apart.
TEST(HubFeedLookup, OffersTheChannelsSubscriptionsAndCountsTheRecordedPublications) {
    std::unique_ptr<WireSlot> slot = mock_wire_slot(nullptr);
    wire::WireModel& model = *edit_feeds(*slot);
    model.entries = velmar_wire::WireMock::seed_feeds();
    const auto subscription = std::ranges::find_if(model.entries, [](const auto& entry) { return entry.spec.has_value(); });
    ASSERT_NE(subscription, model.entries.end());
    // Copies, not references: the push_back below may reallocate the entries and leave the
    // iterator dangling.
    const std::string channel = subscription->address.channel, topic = subscription->address.topic, id = subscription->id;
    // A signal on the same channel: it has no view to publish.
    feed_service::FeedEntry signal;
    signal.id = "signal-on-channel";
    signal.address = {channel, "Heartbeat"};
    signal.signal = true;
    model.entries.push_back(signal);

    velmar_wire::WireMock& mock = *slot_offline_feed(*slot);
    // The lambda holds the slot by reference and asks for the pointer at each call, so the slot
    // has to outlive the lookup.
    const HubHost::FeedLookup lookup = wire_feed_lookup([&slot] { return slot.get(); });

    const hub_slot::FeedMenuInputs before = lookup(channel);
    EXPECT_NE(std::ranges::find(before.views, std::pair<std::string, std::string>{id, topic}), before.views.end());
    EXPECT_TRUE(std::ranges::none_of(before.views, [](const auto& view) { return view.first == "signal-on-channel"; }));
    EXPECT_TRUE(before.seeded.empty());
    EXPECT_TRUE(lookup("no-such-channel").views.empty());

    // Two publications of one subscription make a single seeded row with a count of 2, not two
    // rows.
    mock.publish_now(id);
    mock.publish_now(id);
    const hub_slot::FeedMenuInputs after = lookup(channel);
    ASSERT_EQ(after.seeded.size(), 1u);
    EXPECT_EQ(after.seeded.front().first, topic);
    EXPECT_EQ(after.seeded.front().second, 2u);
}

// Takes the publishing feeds from the slot itself and expects an enabled menu entry for each one.
TEST(HubFeedLookup, TheAppsWireSlotOffersTheFeedsPublishingOnTheChannel) {
    std::unique_ptr<WireSlot> slot = mock_wire_slot(nullptr);
    // No event loop runs here, so the test steps the slot by hand, a tick and then the landing of
    // decoded data, before it asks what is publishing.
    for (int turn = 0; turn < 4; ++turn) {
        slot->tick();
        slot->land_decoded(0);
    }
    std::string channel;
    std::vector<std::pair<std::string, std::string>> publishing;
    // Stops at the first channel with a publishing feed, so the channel and the list used below
    // belong together.
    for (const auto& entry : velmar_wire::WireMock::seed_feeds()) {
        publishing = slot->feeds_publishing(entry.address.channel);
        if (!publishing.empty()) {
            channel = entry.address.channel;
            break;
        }
    }
    // With an empty list the loop over the titles would check nothing and the test would still
    // pass.
    ASSERT_FALSE(publishing.empty()) << "the offline feed publishes on none of its channels";

    // The base lookup is empty, so the publishing feeds in the menu come from the slot.
    const HubHost::FeedLookup lookup = with_publishing({}, *slot);
    const std::vector<hub::MenuExtra> entries = hub_slot::feed_menu_entries(lookup(channel));
    for (const auto& [on, title] : publishing)
        EXPECT_TRUE(std::ranges::any_of(entries, [&](const hub::MenuExtra& extra) {
            return extra.label == "Show on dashboard · " + title && extra.enabled;
        })) << title;
    EXPECT_TRUE(lookup("no-such-channel").publishing.empty());
}

TEST(HubPageBar, DividesWhereTheTranscriptStarts) {
    HubHost page{[] { return ui_paint::Theme::light_palette(); }, hub_slot::HubSlot::new_mock()};
    constexpr float kBar = 48.0f;
    page.layout(900, 560, HeaderMetrics{{kBar, 0, 16, 22, 0}}, ui_paint::testing_fonts::fonts());
    test_support::RecordingSink sink;
    page.paint(sink, {0, 0, 900, 560}, 1.0f, ui_paint::testing_fonts::fonts());
    // Read after the layout and the paint, so it is the split of the frame just recorded.
    const float split = page.pane().middle_header_rect().x;
    ASSERT_GT(split, 0.0f);
    // Converted from the theme's linear colour so that it compares equal to the colour of a
    // recorded fill.
    const ui_paint::Rgba side = ui_paint::from_linear(ui_paint::Theme::light().panel);
    // The left part of the bar is the first fill at the origin with the bar's full height and the
    // panel's colour. Its width is not part of the search, so a wrong split fails on the width
    // below and not as a missing fill.
    const auto left = std::ranges::find_if(sink.ops, [&](const test_support::PaintOp& op) {
        return op.kind == test_support::PaintOp::Kind::kFillRect && op.rect.x == 0.0f && op.rect.y == 0.0f &&
               op.rect.height == kBar && op.colour == side;
    });
    ASSERT_NE(left, sink.ops.end());
    EXPECT_FLOAT_EQ(left->rect.width, split);
}

}  // namespace
}  // namespace velmar::velmar_client
