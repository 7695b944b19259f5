/*
 * Builds the one-line texts for a view and a schedule, and finds feeds by scanning the listed
 * entries from the front. The two text functions return owned strings, while the two lookups
 * return a pointer or references into the caller's span, so their results last only as long as
 * that storage.
 */
#include "feeds/feed_service/feed_summary.hpp"

#include "feeds/feed_service/cron_expr.hpp"

namespace velmar::feed_service {
namespace {

void append_names(std::string& out, std::span<const dataview::FieldSpec> fields, std::string_view separator) {
    bool first = true;
    for (const dataview::FieldSpec& field : fields) {
        if (!first) out += separator;
        out += field.display_name();
        first = false;
    }
}

}  // namespace

std::string dataview_summary_line(const DataViewSpec& spec) {
    // One column grouping is enough to make the view a pivot, and its value fields are then read
    // from pivot_columns instead of columns.
    const bool pivot = !spec.column_groupings.empty();
    std::string groupings;
    append_names(groupings, spec.row_groupings, " › ");
    if (pivot) {
        // Without row groupings the text starts at the cross, as in "× Month", with no blank
        // before it.
        if (!groupings.empty()) groupings += ' ';
        groupings += "× ";
        append_names(groupings, spec.column_groupings, " › ");
    }
    std::string values;
    append_names(values, pivot ? spec.pivot_columns : spec.columns, ", ");

    std::string line = pivot ? "Pivot" : "Tree";
    for (const std::string* part : {&groupings, &values}) {
        if (part->empty()) continue;
        line += " · ";
        line += *part;
    }
    return line;
}

std::string schedule_label(const FeedSchedule& schedule) {
    if (std::holds_alternative<FeedSchedule::Live>(schedule.value)) return "live";
    if (std::holds_alternative<FeedSchedule::Once>(schedule.value)) return "once";
    if (const auto* other = std::get_if<FeedSchedule::Other>(&schedule.value)) return other->word;
    // The three other alternatives have returned by now, so this get cannot throw.
    const std::string& expression = std::get<FeedSchedule::Cron>(schedule.value).expression;
    std::string words = CronExpr::describe(expression);
    // A cron listed without an expression gives an empty label, since the empty text is returned
    // as it stands.
    if (words.empty() || words == CronExpr::kInvalid) return expression;
    return words;
}

const FeedEntry* find_feed_row(std::span<const FeedEntry> entries, std::string_view channel, std::string_view topic) {
    for (const FeedEntry& entry : entries)
        if (entry.status.healthy() && entry.address.channel == channel && entry.address.topic == topic) return &entry;
    return nullptr;
}

std::vector<std::reference_wrapper<const FeedEntry>> signals_on_channel(std::span<const FeedEntry> entries,
                                                                        std::string_view channel) {
    std::vector<std::reference_wrapper<const FeedEntry>> signals;
    for (const FeedEntry& entry : entries)
        if (entry.signal && entry.status.healthy() && entry.address.channel == channel) signals.emplace_back(entry);
    return signals;
}

}  // namespace velmar::feed_service
