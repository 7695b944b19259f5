/*
 * Keeps change records in an audit table that lives in the same RowMap as the data, and turns them
 * back into AuditRow values for one row's history. Writing formats the time as UTC text and
 * derives the next id from the stored rows, so no counter is held here; reading parses that text
 * again, so the two time conversions must agree to the second. Both rest on day-number arithmetic
 * over 400-year cycles of 146097 days.
 */
#include "agentdata/agentdata/audit.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "agentdata/agentdata/sqlish.hpp"
#include "base/decimal.hpp"

namespace velmar::agentdata::mock {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (months counted from March).
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps the month formula below free of leap cases.
    year -= month <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down; yoe then
    // stays within 0 to 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yoe = year - era * 400;
    const std::int64_t mp = (month + 9) % 12;  // March is 0
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2000-03-01 era is 5 and doe is 0, giving 5 * 146097 - 719468 = 11017.
    return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, using the same March-based year.
void civil_from_days(std::int64_t z, std::int64_t& year, unsigned& month, unsigned& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that the division by 365 can't run into the next
    // year: doe 146096, the last day of an era, gives 145999 / 365 = 399 and not 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2);
}

std::int64_t read_piece(std::string_view piece) { return velmar::parse_decimal<std::int64_t>(piece).value_or(0); }

// The result has at least one piece, even for empty text, so callers may read index 0 unchecked.
// The pieces are views into text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return pieces;
}

// Starts at 0, so an empty table, negative ids and cells that hold no number all give 0.
std::int64_t largest_id(const std::vector<Row>& rows) {
    double largest = 0;
    for (const Row& row : rows) {
        const Cell* cell = row.find("id");
        if (!cell) continue;
        std::optional<double> number;
        if (auto value = cell->value.as_int()) number = static_cast<double>(*value);
        else if (auto value = cell->value.as_float()) number = *value;
        else if (const std::string* text = cell->value.as_numeric()) {
            double parsed = 0;
            const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), parsed);
            if (error == std::errc{} && end == text->data() + text->size()) number = parsed;
        }
        if (number && *number > largest) largest = *number;
    }
    if (std::isnan(largest)) return 0;
    // As a double this literal rounds to 2^63, the first value that the cast below could not
    // represent.
    if (largest >= 9223372036854775807.0) return INT64_MAX - 1;  // the +1 must not overflow
    return static_cast<std::int64_t>(largest);
}

}  // namespace

std::string format_audit_time(std::int64_t ms) {
    // Both divisions round down, so times before 1970 stay right: -1 ms becomes second -1, day -1
    // and second_of_day 86399, printed as 1969-12-31 23:59:59.
    const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const std::int64_t second_of_day = seconds - days * 86400;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(days, year, month, day);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, second_of_day / 3600,
                       second_of_day / 60 % 60, second_of_day % 60);
}

std::int64_t parse_audit_time(std::string_view text) {
    const std::size_t cut = text.find_first_of("T ");
    const std::string_view date = text.substr(0, cut);
    std::string_view time = "00:00:00";
    if (cut != std::string_view::npos) {
        const std::string_view rest = text.substr(cut + 1);
        time = rest.substr(0, rest.find_first_of("T "));
    }
    const auto date_pieces = split(date, '-');
    const auto time_pieces = split(time, ':');
    const std::int64_t year = read_piece(date_pieces[0]);
    // Absent pieces take the start of the period, so "2024" alone reads as 2024-01-01 00:00:00.
    const std::int64_t month = date_pieces.size() > 1 ? read_piece(date_pieces[1]) : 1;
    const std::int64_t day = date_pieces.size() > 2 ? read_piece(date_pieces[2]) : 1;
    const std::int64_t hours = read_piece(time_pieces[0]);
    const std::int64_t minutes = time_pieces.size() > 1 ? read_piece(time_pieces[1]) : 0;
    const std::int64_t secs = time_pieces.size() > 2 ? read_piece(time_pieces[2]) : 0;
    // Out-of-range months carry into years so that month 13 reads as January of the next year.
    const std::int64_t months0 = month - 1;
    // Rounds down as well: month 0 gives months0 -1 and carry -1, which is December of the
    // previous year.
    const std::int64_t carry = months0 >= 0 ? months0 / 12 : -((-months0 + 11) / 12);
    // The day is added as an offset from the first of the month, so April 31 reads as May 1.
    const std::int64_t days = days_from_civil(year + carry, months0 - carry * 12 + 1, 1) + (day - 1);
    return (days * 86400 + hours * 3600 + minutes * 60 + secs) * 1000;
}

bool audit_row_matches(const Row& row, std::string_view table, std::string_view row_id) {
    return row.get("table_name").to_display_text() == table &&
           row.get("row_id").to_display_text() == row_id;
}

std::string key_text(const Row& row, std::span<const std::string> primary_key) {
    if (primary_key.empty()) return {};
    RowKey key;
    for (const std::string& column : primary_key) key.values.push_back(row.get(column));
    return key.to_text();
}

void append_audit_row(RowMap& rows, std::int64_t at_ms, std::string_view author, AuditOp op,
                      std::string_view table, std::string_view row_id, const Row* before,
                      const Row* after) {
    auto& audit = rows[std::string(kAuditTable)];
    // Indexed by the numeric value of op, so the order must follow AuditOp; from_audit_cells
    // compares against the same words.
    static constexpr std::string_view kOps[] = {"insert", "update", "delete"};
    Row row;
    row.cells = {
        {"id", Value::integer(largest_id(audit) + 1)},
        {"at", Value::text(format_audit_time(at_ms))},
        {"author", Value::text(std::string(author))},
        {"op", Value::text(std::string(kOps[static_cast<int>(op)]))},
        {"table_name", Value::text(std::string(table))},
        {"row_id", Value::text(std::string(row_id))},
        {"before", before ? Value::text(row_image(*before)) : Value()},
        {"after", after ? Value::text(row_image(*after)) : Value()},
    };
    audit.push_back(std::move(row));
}


std::vector<AuditRow> read_audit_history(const RowMap& rows, std::string_view table,
                                         std::string_view row_id,
                                         std::span<const std::string> columns) {
    std::vector<AuditRow> history;
    const auto audit = rows.find(kAuditTable);
    if (audit == rows.end()) return history;
    for (const Row& row : audit->second)
        if (audit_row_matches(row, table, row_id)) history.push_back(AuditRow::from_audit_cells(row, columns));
    // Rows are appended as changes happen, so reversing them gives the newest first without
    // comparing times.
    std::reverse(history.begin(), history.end());
    return history;
}

}  // namespace velmar::agentdata::mock

namespace velmar::agentdata {

AuditRow AuditRow::from_audit_cells(const Row& cells, std::span<const std::string> columns) {
    AuditRow out;
    out.author = cells.get("author").to_display_text();
    out.at = mock::parse_audit_time(cells.get("at").to_display_text());
    const std::string op = cells.get("op").to_display_text();
    // Text other than the two tested words reads as an update.
    out.op = op == "insert" ? AuditOp::kInsert : op == "delete" ? AuditOp::kDelete : AuditOp::kUpdate;
    auto image = [&](std::string_view name) -> std::optional<ImagePairs> {
        auto decoded = sqlish::decode_row_image(cells.get(name), columns);
        if (!decoded) return std::nullopt;
        ImagePairs pairs;
        for (Cell& cell : *decoded) pairs.emplace_back(std::move(cell.column), std::move(cell.value));
        return pairs;
    };
    out.before = image("before");
    out.after = image("after");
    return out;
}

}  // namespace velmar::agentdata
