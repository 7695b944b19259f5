// The pump's ports answered from the slots the App holds: the data slot's catalogue and drops
// for the ask drains, the wire slot's landing and listing revision for the wire step.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/tests/dvtab_fixtures.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "app/velmar_client/slots/held_slots.hpp"

namespace velmar::velmar_client {
namespace {

constexpr std::uint64_t kPortsNowMs = 1'700'000'000'000;

TEST(AppPorts, TheAskDrainsReachTheDataSlot) {
    App app{platform::Waker{}, nullptr, nullptr};
    AppAskPorts ports(app);
    EXPECT_FALSE(ports.catalogue_schemas()) << "no catalogue before the first answer";
    EXPECT_FALSE(ports.data_live());
    for (int pump = 0; pump < 20 && !ports.catalogue_schemas(); ++pump) app.data->pump(kPortsNowMs + pump);
    const std::optional<std::vector<std::string>> schemas = ports.catalogue_schemas();
    ASSERT_TRUE(schemas);
    ASSERT_FALSE(schemas->empty());

    // A refused mock drop answers its text, which the slot also posts as the Data section's notice.
    const std::optional<std::string> refused = ports.drop_schema("no-such-schema");
    ASSERT_TRUE(refused);
    const sql_workspace::SqlWorkspace* workspace = slot_workspace(*app.data);
    ASSERT_TRUE(workspace);
    const std::vector<std::string>& notices = workspace->notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "Drop schema no-such-schema: " + *refused);
}

TEST(AppPorts, TheWireStepLandsOnTheWireSlot) {
    App app{platform::Waker{}, nullptr, nullptr};
    AppWirePorts ports(app);
    EXPECT_TRUE(ports.wire_on_mock());
    const std::uint64_t before = ports.listing_revisions().first;
    bool moved = false;
    for (int pump = 0; pump < 20; ++pump) moved |= ports.land_decoded(kPortsNowMs + pump * 1000);
    EXPECT_TRUE(moved);
    EXPECT_GT(ports.listing_revisions().first, before) << "the listing revision follows the feeds' listing";
    EXPECT_FALSE(ports.take_created_subscription()) << "nothing was promoted";
    EXPECT_FALSE(ports.take_seeded_form_closed());
}

// A card's Publish and Open in Studio › Wire, filed with the window's card host, reach the wire
// step's hand-off: the card waits for the subscription it is published as.
TEST(AppPorts, TheCardHostsPicksReachTheStudioHandOff) {
    App app{platform::Waker{}, nullptr, nullptr};
    std::vector<std::string> lines;
    app.say = [&](std::string_view line) { lines.emplace_back(line); };
    app.windows.emplace_back();
    auto cards = std::make_unique<DvHost>(testing_dvtab::client_kinds(), 1);
    DvHost& host = *cards;
    app.windows.front().hosted = std::move(cards);
    app.windows.emplace_back();  // a window without a card host has nothing to hand over

    const dataview::FeedAddress feed = dataview::FeedAddress::make("desk", "fills");
    host.accept_outcome({.kind = DialogOutcome::Kind::kPublish, .publish = {"t-pos", 7, "Positions", testing_dvtab::positions_view()}});
    host.accept_outcome({.kind = DialogOutcome::Kind::kOpenInWire, .address = feed});
    AppWirePorts ports(app);
    WireOutcomes outcomes;
    outcomes.run(ports);

    EXPECT_EQ(outcomes.pending(), (PendingPromotion{7, "Positions", "t-pos"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[wire] publish as feed: 'Positions' on Dashboard -> the Wire section's New Subscription, seeded"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[wire] open in Studio \u203a Wire: desk \u00b7 fills"), lines.end());
    EXPECT_FALSE(host.take_publish()) << "taken by the step";
    EXPECT_FALSE(host.take_open_in_wire());
    EXPECT_FALSE(ports.repoint_card(7, "t-pos", feed)) << "no viewer shows dashboard 7";
}

}  // namespace
}  // namespace velmar::velmar_client
