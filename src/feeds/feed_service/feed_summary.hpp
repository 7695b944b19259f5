#pragma once
// One-line texts and lookups over feeds for the feeds pane, the create form, the hub and the
// studio. Pure; called on the frame thread while rows and lists are built.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "feeds/feed_service/publication.hpp"

namespace velmar::feed_service {

// "Pivot · Fund × Month · PnL, Risk", "Tree · Fund › Book · Exposure", "Tree": the kind, the
// groupings and the value fields, each field by its display name; empty parts are left out.
std::string dataview_summary_line(const DataViewSpec& spec);

// "live", "once", the cron's description (the expression itself when it cannot be described),
// or the listed word.
std::string schedule_label(const FeedSchedule& schedule);

// The first healthy entry, signal or subscription, at exactly this channel and topic.
const FeedEntry* find_feed_row(std::span<const FeedEntry> entries, std::string_view channel, std::string_view topic);

// The healthy signals posting to exactly this channel, in list order; valid while the list is
// unchanged.
std::vector<std::reference_wrapper<const FeedEntry>> signals_on_channel(std::span<const FeedEntry> entries,
                                                                        std::string_view channel);

}  // namespace velmar::feed_service
