/*
 * Checks the names a feed catalogue gives for a channel and topic after a refresh, and the lines a
 * docked browser shows with and without rows.
 */
#include <gtest/gtest.h>

#include "app/velmar_client/slots/feed_catalogue.hpp"

namespace velmar::velmar_client {
namespace {

TEST(FeedCatalogue, LooksUpTheChannelsLabelAndThePairsDescription) {
    FeedCatalogue catalogue;
    // The channel "prices" comes twice with different labels, and the first entry wins. "rates"
    // has a described topic but no channel entry, so label and description can each be missing
    // without the other.
    catalogue.refresh({{{"prices", "Prices"}, {"prices", "shadowed"}},
                       {{"prices", "eod", "EOD", "end of day marks"}, {"rates", "eod", "Rates", "rates marks"}}});
    struct Case {
        const char* channel;
        const char* topic;
        std::optional<std::string> label, description;
    };
    const Case cases[] = {
        {"prices", "eod", "Prices", "end of day marks"},
        {"prices", "intraday", "Prices", std::nullopt},  // a channel match alone
        {"rates", "eod", std::nullopt, "rates marks"},
        {"nowhere", "x", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + "/" + c.topic);
        const FeedCatalogue::Names names = catalogue.lookup(dataview::FeedAddress::make(c.channel, c.topic));
        EXPECT_EQ(names.label, c.label);
        EXPECT_EQ(names.description, c.description);
    }
    // Together with the refresh at the top, these two calls make three, one revision each.
    catalogue.refresh({});
    catalogue.refresh({});
    EXPECT_EQ(catalogue.revision(), 3u);  // equal lists still count
}

// The heading is always there: no rows give it and a hint, 2 lines, and one row adds a title and a
// detail, 3 lines. Secondary lines keep the colour's low three bytes and lower the top one from FF
// to AA.
TEST(FeedCatalogue, DockedBrowserListsTheRowsOrTheHint) {
    const std::vector<DockedLine> empty = docked_browser_lines({}, 0xFF102030u);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty[1].text, "no listing yet: open the drawer [B] once, then spawn again");
    EXPECT_EQ(empty[0].colour, 0xAA102030u);

    const std::vector<DockedLine> listed = docked_browser_lines({{"Rates", "3 panels"}}, 0xFF102030u);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1].text, "Rates");
    EXPECT_FLOAT_EQ(listed[1].size, 13.0f);
    EXPECT_EQ(listed[1].colour, 0xFF102030u);
    EXPECT_EQ(listed[2].colour, 0xAA102030u);
}

}  // namespace
}  // namespace velmar::velmar_client
