/*
 * Reduces a feed snapshot to one status kind, then maps that kind to a sentence, an icon name and
 * a colour role. Failures are read from the same two lists, errors and error_messages, by the
 * kind, the one-line detail and the notice lines, so these must keep agreeing on what counts as a
 * failure. The remaining functions build the centred notice and the footer from flags passed in,
 * and format counts, zoom and local time as labels.
 */
#include "dataview/dataview_pane/status.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "ui/chart/scale.hpp"
#include "ui/ui_core/count_label.hpp"

namespace velmar::dataview_pane {

namespace {
// A middle dot between two spaces, four bytes in UTF-8. footer_text relies on the byte length when
// it trims the last one.
constexpr const char* kDot = " \xC2\xB7 ";
}

std::string status_text(StatusKind kind, const std::string& as_of, std::optional<SourceKind> source,
                        const std::optional<std::string>& failure_detail) {
    // The conditional makes a temporary string, and binding it to a const reference keeps it alive
    // until the function returns.
    const std::string& time = as_of.empty() ? std::string(kPlaceholder) : as_of;
    switch (kind) {
        case StatusKind::kIdle:
            // An absent source compares unequal to kWaiting, so a view without a followed feed
            // reads "No data loaded".
            return source == SourceKind::kWaiting ? "Following \xC2\xB7 awaiting the first event" : "No data loaded";
        case StatusKind::kRequesting: return "Requesting data\xE2\x80\xA6";
        case StatusKind::kCached: return "Cached \xC2\xB7 not refreshed since " + time;
        case StatusKind::kRefreshing: return "Refreshing \xC2\xB7 showing data as of " + time;
        case StatusKind::kFailed: {
            std::string text = "Refresh failed \xC2\xB7 showing data as of " + time;
            // Only this kind uses the detail. With no known time and the detail "timeout", the
            // text ends in a dash, the dot and "timeout".
            if (failure_detail) text += kDot + *failure_detail;
            return text;
        }
        case StatusKind::kLive: return "Live \xC2\xB7 last push " + time;
        case StatusKind::kDataAsOf: return "Data as of " + time;
    }
    return {};
}

const char* status_icon(StatusKind kind) {
    switch (kind) {
        case StatusKind::kRequesting:
        case StatusKind::kRefreshing: return "arrows-clockwise";
        case StatusKind::kCached: return "warning";
        case StatusKind::kFailed: return "x-circle";
        case StatusKind::kLive: return "wave-sine";
        case StatusKind::kIdle:
        case StatusKind::kDataAsOf: break;
    }
    return "clock-counter-clockwise";
}

ColourRole status_role(StatusKind kind) {
    switch (kind) {
        case StatusKind::kRequesting:
        case StatusKind::kCached:
        case StatusKind::kRefreshing: return ColourRole::kCaution;
        case StatusKind::kFailed: return ColourRole::kError;
        case StatusKind::kLive: return ColourRole::kLive;
        case StatusKind::kIdle:
        case StatusKind::kDataAsOf: break;
    }
    return ColourRole::kMuted;
}

StatusKind status_kind_for(const FeedSnapshot& snapshot) {
    // Without an answer there is nothing to call stale or failed, so errors are not consulted: a
    // first request that failed gives kIdle, and its errors reach the user through notice_lines.
    if (!snapshot.answer_spec) return snapshot.requesting ? StatusKind::kRequesting : StatusKind::kIdle;
    const bool in_flight = snapshot.requesting || snapshot.refreshing;
    // Requests in flight are tested before errors, so a retry after a failure reads as refreshing,
    // not as still failed. Failure in turn outranks cached, and cached outranks live.
    if (in_flight) return StatusKind::kRefreshing;
    if (!snapshot.errors.empty() || !snapshot.error_messages.empty()) return StatusKind::kFailed;
    if (snapshot.cached) return StatusKind::kCached;
    // Live data needs at least one counted update; a live snapshot with count 0 still reads as
    // "Data as of".
    return snapshot.live && snapshot.count != 0 ? StatusKind::kLive : StatusKind::kDataAsOf;
}

std::optional<std::string> failure_detail(const FeedSnapshot& snapshot) {
    if (!snapshot.errors.empty()) return snapshot.errors.front();
    if (!snapshot.error_messages.empty()) return "metadata: " + snapshot.error_messages.front();
    return std::nullopt;
}

std::vector<std::string> notice_lines(const FeedSnapshot& snapshot) {
    std::vector<std::string> lines;
    if (snapshot.errors.empty() && snapshot.error_messages.empty()) return lines;
    // The extra two are the heading and the retry hint: two errors and one metadata message make
    // five lines.
    lines.reserve(snapshot.errors.size() + snapshot.error_messages.size() + 2);
    lines.emplace_back("Submit failed");
    for (const std::string& error : snapshot.errors) lines.push_back(error);
    for (const std::string& message : snapshot.error_messages) lines.push_back("metadata: " + message);
    lines.emplace_back("(right-click \xE2\x86\x92 Refresh to retry)");
    return lines;
}

std::optional<std::string> notice_for(const FeedSnapshot& snapshot, bool has_notice_lines, bool empty_result,
                                      bool awaiting_new_spec, bool filter_active) {
    // With neither a feed nor an answer, the only notice is the one for a running request, and
    // existing notice lines suppress even that. Otherwise only an empty result speaks, and not
    // while a new spec is awaited, when the emptiness belongs to the earlier one.
    if (!snapshot.source && !snapshot.answer_spec) {
        if (has_notice_lines) return std::nullopt;
        if (snapshot.requesting) return "Requesting data";
        return std::nullopt;
    }
    if (empty_result && !awaiting_new_spec) return filter_active ? kNoMatchText : kNoRowsText;
    return std::nullopt;
}

std::string footer_text(bool filter_active, std::uint64_t rows_cut, bool totals_missing,
                        const std::vector<std::string>& sort_overrides) {
    std::string text;
    if (filter_active) {
        text += fmt::format("filtered: {} cut", rows_cut);
        if (totals_missing) text += " (some totals n/a)";
        text += kDot;
    }
    if (!sort_overrides.empty()) {
        text += "sort override: ";
        for (std::size_t name = 0; name < sort_overrides.size(); ++name) {
            if (name > 0) text += ", ";
            text += sort_overrides[name];
        }
        text += kDot;
    }
    // Each part above ends with the separator, so the last one is cut here. A filter with 12 rows
    // cut and no overrides builds "filtered: 12 cut" plus the dot and leaves "filtered: 12 cut".
    // With no parts the text is empty and nothing is cut.
    if (text.ends_with(kDot)) text.resize(text.size() - std::char_traits<char>::length(kDot));
    return text;
}

// The value passes through double, which holds whole numbers exactly up to 2^53; larger counts may
// be rounded.
std::string grouped_decimal(std::uint64_t value) { return chart::tick_label(static_cast<double>(value), 1.0); }

std::string rows_text(std::uint64_t rows) { return grouped_decimal(rows) + " rows"; }

// Rounds to the nearest whole percent, so 1.25 gives "125%" and float noise does not drop a
// percent as truncation would.
std::string zoom_text(float zoom) { return fmt::format("{}%", static_cast<long>(std::lround(zoom * 100.0f))); }

std::optional<std::string> badge_text(std::uint64_t count, std::uint64_t cap) {
    if (count == 0) return std::nullopt;
    return ui_core::CountLabel{static_cast<std::int64_t>(count), static_cast<std::int64_t>(cap)}.text();
}

std::string as_of_text(std::int64_t ms_since_epoch) {
    // Integer division drops the milliseconds: 1999 becomes second 1.
    const std::time_t seconds = static_cast<std::time_t>(ms_since_epoch / 1000);
    std::tm local{};
    // A time whose year the calendar cannot hold (std::chrono::year's) shows no clock.
    if (!localtime_r(&seconds, &local)) return {};
    // tm_year counts from 1900; the long long constant widens the sum, so it cannot overflow int
    // before the range test.
    const long long year = 1900LL + local.tm_year;
    if (year < static_cast<int>(std::chrono::year::min()) || year > static_cast<int>(std::chrono::year::max())) return {};
    return fmt::format("{:02}:{:02}:{:02}", local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace velmar::dataview_pane
