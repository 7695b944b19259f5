#pragma once
// Checks and words for a schedule's cron text: six or seven fields split at white space, seconds
// first, then minutes, hours, day of month, month, day of week and an optional year. Day-of-week
// numbers run from 1 (Sunday) to 7 (Saturday). An expression is always held as its text; there is
// no parsed form, because the backend runs and validates the schedule and reports its next fire.
//
//   if (auto checked = CronExpr::parse(field_text); !checked) show_error(checked.error());
//   else show_hint(CronExpr::describe(field_text));
//
// Pure: reads only its arguments, keeps no state, may run on any thread.
#include <expected>
#include <string>
#include <string_view>

namespace velmar::feed_service {

struct NewSubscription;

struct CronExpr {
    // Description of a text with fewer than six fields; callers compare with it to show the raw
    // expression instead.
    static constexpr std::string_view kInvalid = "Invalid expression";

    // Checks the shape only: the field count and that one day field is left open ("?" or "*").
    // The contents of the fields are the backend's business. Errors are shown to the user as
    // they stand: "Expression is empty", "Expected at least 6 fields", "Expected at most 7
    // fields", "Day-of-month and day-of-week cannot both be specified (one must be '?')".
    static std::expected<void, std::string> parse(std::string_view text);

    // One line of English words for any text; never fails. A blank text gives "", fewer than six
    // fields give kInvalid, past seven fields the year is left out, and what a step does not
    // recognise is repeated as written.
    static std::string describe(std::string_view text);

    // The steps of `describe`, one field each.
    // A seconds or minutes field with its unit word ("second" or "minute").
    static std::string unit_words(std::string_view field, std::string_view unit);
    static std::string hour_words(std::string_view field);
    // 1..12 as "JAN".."DEC"; anything else unchanged.
    static std::string month_name(std::string_view field);
    // 1..7 as "SUN".."SAT"; anything else (0 and names included) unchanged.
    static std::string day_name(std::string_view field);
};

inline constexpr std::string_view kScheduleOnlyError =
    "this type publishes on a schedule only -- choose a cron, not live";

// Refuses a live publication (no cron text) of a type that publishes on a schedule only; any cron
// text, even an empty one, passes: its validity is CronExpr::parse's concern.
std::expected<void, std::string> check_schedule_only(const NewSubscription& request);

}  // namespace velmar::feed_service
