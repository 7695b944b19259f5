#pragma once
// The next-run label of a scheduled feed: its next fire time in the user's time zone, as the
// feeds list and the detail show it ("Thu 18 Dec 07:00"). Zones come from the tz database.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "feeds/feed_service/publication.hpp"

namespace velmar::wire_pane {

// "Www DD Mon HH:MM" of `fire_ms` in `zone`; an unknown zone counts as UTC.
std::string local_fire_text(std::int64_t fire_ms, std::string_view zone);

// The label of an entry with a recurring schedule and a known next fire not before `now_ms`;
// none for a live feed, a feed with no next fire, or one whose next fire has passed.
std::optional<std::string> next_run_label(const feed_service::FeedEntry& entry, std::int64_t now_ms,
                                          std::string_view zone);

}  // namespace velmar::wire_pane
