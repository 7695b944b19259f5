#pragma once
// What a followed feed's trouble reads as, in the tab's status line and in the card's menu and
// dialog alike: the end of a feed (its schedule cancelled, its last run failed, the user's
// access gone) or a failure to follow it at all.
//   status.banner = feed_problem_text(FeedFollow{.ended = FeedEnd{FeedEndReason::kAccessLost}});
#include <cstdint>
#include <optional>
#include <string>

namespace velmar::dataview_pane {

enum class FeedEndReason : std::uint8_t { kScheduleCancelled = 0, kLastRunFailed = 1, kAccessLost = 2 };

struct FeedEnd {
    FeedEndReason reason = FeedEndReason::kScheduleCancelled;
    std::string failure;  // what the last run reported; only for kLastRunFailed
};

// How following a feed is going: an end, or another failure's text, or neither.
struct FeedFollow {
    std::optional<FeedEnd> ended;
    std::optional<std::string> failure;
};

std::string feed_ended_notice(const FeedEnd& end);
// None while the feed is followed without trouble; an end wins over a failure.
std::optional<std::string> feed_problem_text(const FeedFollow& follow);

struct FeedStatus;
// The tab's status line for a followed feed: the catalogue's two texts, the last update's local
// time and the problem text, which the pane shows as its banner.
FeedStatus feed_status_line(std::optional<std::string> display_name, std::optional<std::string> detail,
                            std::optional<std::int64_t> last_update_ms, const FeedFollow& follow);

}  // namespace velmar::dataview_pane
