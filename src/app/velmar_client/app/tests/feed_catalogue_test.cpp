/*
 * Fills a feed catalogue from a channel list and a feed list, then checks that a label is found by
 * channel alone while a description needs channel and topic together. The revision is followed
 * across three refreshes, the last two with empty lists.
 */
#include <gtest/gtest.h>

#include "app/velmar_client/app/feed_catalogue.hpp"

namespace velmar::velmar_client {
namespace {

TEST(FeedCatalogue, LooksUpTheChannelsLabelAndThePairsDescription) {
    FeedCatalogue catalogue;
    // The repeated "prices" channel shows that the first entry wins: lookups give "Prices", not
    // "shadowed".
    catalogue.refresh({{{"prices", "Prices"}, {"prices", "shadowed"}},
                       {{"prices", "eod", "EOD", "end of day marks"}, {"rates", "eod", "Rates", "rates marks"}}});
    struct Case {
        const char* channel;
        const char* topic;
        std::optional<std::string> label, description;
    };
    // The feed's own name is no fallback for a label: "rates" has a feed called "Rates" but no
    // channel entry, so its label stays empty.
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
    catalogue.refresh({});
    catalogue.refresh({});
    EXPECT_EQ(catalogue.revision(), 3u);  // equal lists still count
}

}  // namespace
}  // namespace velmar::velmar_client
