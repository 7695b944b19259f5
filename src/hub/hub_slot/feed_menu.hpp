#pragma once
// The menu of a channel's feeds that a double click on a transcript row opens in the deck's hub:
// publish one of the channel's views, show a feed publishing on it, or compare a feed's two latest
// publications. Keys join their parts with the unit separator U+001F; the App carries them out.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "hub/hub/feed_index.hpp"
#include "hub/hub/helpers.hpp"

namespace velmar::hub_slot {

inline constexpr std::string_view kKeySeparator = "\x1f";

struct FeedMenuInputs {
    std::string channel;                                        // the row's channel name
    std::vector<std::pair<std::string, std::string>> views;     // (view id, title) the wire feed lists
    std::vector<std::pair<std::string, std::string>> publishing;  // (channel, title) publishing on it
    std::vector<hub::FeedTopic> indexed;                        // the live feed index's topics
    std::vector<std::pair<std::string, std::size_t>> seeded;    // the mock's views: (name, events)
};

std::vector<hub::MenuExtra> feed_menu_entries(const FeedMenuInputs& inputs);

}  // namespace velmar::hub_slot
