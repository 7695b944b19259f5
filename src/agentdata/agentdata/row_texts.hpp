#pragma once
// Texts the SQL workspace builds from result, audit and catalogue records for the labels and the
// clipboard around its tables. Pure and total: out-of-range positions give empty texts, lists of
// unequal length are cut to the shorter one.
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "agentdata/agentdata/records.hpp"

namespace velmar::agentdata {

// "column: before → after" for each position whose values differ (matched by position, not by
// name; values of different kinds always differ, and a NaN never equals itself).
std::vector<std::string> change_lines(const ImagePairs& before, const ImagePairs& after);

// "HH:MM:SS · op · author", the time of day in UTC.
std::string history_heading(const AuditRow& entry);
// "row inserted", "row deleted", or the change lines joined with ", ".
std::string history_detail(const AuditRow& entry);

// The two texts of one history entry's labels: the heading, then the detail.
struct HistoryEntryTexts {
    std::string heading;
    std::string detail;
};
// One pair per entry, in entry order; the pane shapes both at the same size and weight.
std::vector<HistoryEntryTexts> history_entry_labels(std::span<const AuditRow> entries);

// (schema name, "v<version> · <tables and system tables> + <views>") in listing order.
std::vector<std::pair<std::string, std::string>> schema_summaries(const Catalog& catalog);

// One line per selected index, in selection order: the row's display texts joined by a tab, or
// an empty line for an index past the page.
std::vector<std::string> copied_row_lines(const std::vector<ValueRow>& rows,
                                          const std::vector<std::size_t>& selection);

// The docked row as (column name, value) pairs.
ImagePairs row_dock_pairs(const std::vector<ResultColumn>& columns, const ValueRow& values);

}  // namespace velmar::agentdata
