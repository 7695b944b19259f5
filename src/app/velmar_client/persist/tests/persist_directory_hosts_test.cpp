// A new people directory reaches the Hub page of the root window's deck once a revision, so its
// authors' and members' photos follow the directory rather than only the persistence host's rows.
#include <gtest/gtest.h>

#include "access/principals/directory.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/persist/directory_hosts.hpp"
#include "app/velmar_client/tests/windows_fakes.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

TEST(DirectoryHosts, TheHubPageTakesEachNewDirectoryOnce) {
    window_fakes::WindowsFixture f;
    hub_of(f.app) = std::make_unique<hub_slot::HubSlot>(hub_slot::HubSlot::new_mock());
    principals::Directory directory;
    EXPECT_FALSE(hand_directory_to_hosts(f.app, &directory, 1)) << "a deck without a Hub page";

    MainDeck built = build_main_deck([] { return ui_paint::Theme::light_palette(); }, *hub_of(f.app),
                                     std::make_shared<test_support::SquareIcons>(), std::nullopt);
    HubHost& hub = *built.hub;
    f.app.windows.front().deck = std::move(built.deck);
    const auto paint = [&] {
        hub.layout(900, 560, HeaderMetrics{{48, 0, 16, 22, 0}}, ui_paint::testing_fonts::fonts());
        test_support::RecordingSink sink;
        hub.paint(sink, {0, 0, 900, 560}, 1.0f, ui_paint::testing_fonts::fonts());
    };
    paint();
    ASSERT_FALSE(hub.needs_paint());
    EXPECT_FALSE(hand_directory_to_hosts(f.app, &directory, 1)) << "a page made afterwards starts with it";

    EXPECT_TRUE(hand_directory_to_hosts(f.app, &directory, 2));
    EXPECT_TRUE(hub.needs_paint());
    paint();
    EXPECT_FALSE(hand_directory_to_hosts(f.app, &directory, 2)) << "the same revision changes nothing";
    EXPECT_FALSE(hub.needs_paint());

    // The hub reads its own copy: what the application's directory becomes later shows only with
    // the revision that hands it over.
    const std::uint64_t generation = hub_of(f.app)->shell().directory_generation;
    (void)directory.apply(principals::UsersAnswer{{principals::User{principals::PrincipalId::user("ann@velmar.example"), "Ann"}}});
    EXPECT_EQ(hub_of(f.app)->shell().directory->entries().size(), 0u);
    EXPECT_TRUE(hand_directory_to_hosts(f.app, &directory, 3));
    EXPECT_EQ(hub_of(f.app)->shell().directory->entries().size(), 1u);
    EXPECT_EQ(hub_of(f.app)->shell().directory_generation, generation + 1);
}

}  // namespace
}  // namespace velmar::velmar_client
