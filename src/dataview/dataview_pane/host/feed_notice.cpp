/*
 * Builds the user-facing sentence for a feed in trouble and fills the tab's status record with it.
 * The calls nest: feed_status_line asks feed_problem_text, which passes an end on to
 * feed_ended_notice.
 */
#include "dataview/dataview_pane/host/feed_notice.hpp"

#include <fmt/format.h>

#include "dataview/dataview_pane/pane.hpp"

namespace velmar::dataview_pane {

std::string feed_ended_notice(const FeedEnd& end) {
    switch (end.reason) {
        case FeedEndReason::kScheduleCancelled:
            return "This feed has ended \xE2\x80\x94 its schedule was cancelled.";
        case FeedEndReason::kLastRunFailed:
            // The failure text goes in as a format argument, so braces inside it are printed as
            // they are.
            return fmt::format("This feed has ended \xE2\x80\x94 its last run failed: {}", end.failure);
        case FeedEndReason::kAccessLost:
            return "This feed has ended for you \xE2\x80\x94 you no longer have access to its channel.";
    }
    // Reached only by a value outside the three enumerators; feed_problem_text would then return a
    // set but empty string, not none.
    return {};
}

std::optional<std::string> feed_problem_text(const FeedFollow& follow) {
    if (follow.ended) return feed_ended_notice(*follow.ended);
    if (follow.failure) return fmt::format("The feed could not be followed: {}", *follow.failure);
    return std::nullopt;
}

FeedStatus feed_status_line(std::optional<std::string> display_name, std::optional<std::string> detail,
                            std::optional<std::int64_t> last_update_ms, const FeedFollow& follow) {
    FeedStatus status;
    status.display_name = std::move(display_name);
    status.catalogue_detail = std::move(detail);
    if (last_update_ms) status.last_push = as_of_text(*last_update_ms);
    status.banner = feed_problem_text(follow);
    return status;
}

}  // namespace velmar::dataview_pane
