/*
 * Gives demo cell values their text form and their order, and builds row sorting and filter tests
 * on top of these. Filters work on text, so a caller first renders a cell with cell_text and
 * passes the result to filter_keep, which uses term_matches for each wildcard term. Sorting works
 * on the stored values through pointers, where null stands for a cell the row lacks.
 */
#include "dataview/velmar_dataview/mock/cells.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <fmt/core.h>

namespace velmar::velmar_dataview {

using dataview::SortOrder;
using dataview::WildcardTerm;

std::string number_text(double number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
    // The bound keeps the cast inside the 64-bit range, where every whole double of this size
    // converts exactly: 1500.0 gives "1500", while 0.25 falls through to to_chars.
    if (std::fabs(number) < 1e15 && number == std::trunc(number)) {
        return fmt::format("{}", static_cast<std::int64_t>(number));  // -0.0 becomes 0
    }
    // Fixed notation of the shortest round trip; the smallest subnormal needs about 330 bytes.
    char buffer[400];
    // to_chars writes no terminating null, so the string must be built from the returned end
    // pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string cell_text(const CellValue& value) {
    if (const double* number = std::get_if<double>(&value)) return number_text(*number);
    return std::get<std::string>(value);
}

std::string cell_text(const DataRow& row, const std::string& field) {
    const auto found = row.find(field);
    // A missing field and a stored empty text look the same from here on, to filters as well.
    return found == row.end() ? std::string{} : cell_text(found->second);
}

std::weak_ordering compare_cells(const CellValue* a, const CellValue* b) {
    if (a == nullptr || b == nullptr) {
        // At least one pointer is null here, so equality means both cells are absent.
        if (a == b) return std::weak_ordering::equivalent;
        return a == nullptr ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    const double* x = std::get_if<double>(a);
    const double* y = std::get_if<double>(b);
    if (x != nullptr && y != nullptr) {
        // NaN needs its own rank: with plain < and > it would tie with both 1 and 2 although 1 <
        // 2, and the sorts require ties to be transitive.
        const bool x_nan = std::isnan(*x), y_nan = std::isnan(*y);
        if (x_nan || y_nan) {
            if (x_nan && y_nan) return std::weak_ordering::equivalent;
            return x_nan ? std::weak_ordering::greater : std::weak_ordering::less;
        }
        if (*x < *y) return std::weak_ordering::less;
        if (*x > *y) return std::weak_ordering::greater;
        return std::weak_ordering::equivalent;
    }
    if ((x == nullptr) != (y == nullptr)) {
        return x != nullptr ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    // Both are texts by now, so "10" comes before "9".
    return std::get<std::string>(*a).compare(std::get<std::string>(*b)) <=> 0;
}

void sort_rows_by(std::vector<DataRow>& rows, const std::string& field, const SortOrder& order) {
    const bool ascending = order.is(SortOrder::Known::kAscending);
    if (!ascending && !order.is(SortOrder::Known::kDescending)) return;
    auto value_of = [&field](const DataRow& row) -> const CellValue* {
        const auto found = row.find(field);
        return found == row.end() ? nullptr : &found->second;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const DataRow& a, const DataRow& b) {
        // Descending swaps the operands instead of negating the result, which keeps the comparison
        // strict and leaves ties in their earlier order.
        return ascending ? compare_cells(value_of(a), value_of(b)) < 0
                         : compare_cells(value_of(b), value_of(a)) < 0;
    });
}

bool term_matches(const WildcardTerm& term, std::string_view text) {
    bool matches = false;
    if (term.anchored_start && term.anchored_end) {
        matches = text == term.text;
    } else if (term.anchored_start) {
        matches = text.starts_with(term.text);
    } else if (term.anchored_end) {
        matches = text.ends_with(term.text);
    } else {
        matches = text.find(term.text) != std::string_view::npos;
    }
    // The inequality flips the result for a negated term: a hit becomes false and a miss true.
    return matches != term.negated;
}

bool filter_keep(const dataview::WireFilter& filter, std::string_view text, std::string_view field,
                 std::vector<std::string>& warnings) {
    // Stays empty when there is no wildcard test to apply, which differs from a test that failed.
    std::optional<bool> wildcard_result;
    if (filter.wildcards) {
        if (const std::string* plain = filter.wildcards->plain()) {
            std::string warning =
                fmt::format("uninterpretable wildcards '{}' on '{}' ignored by the mock", *plain, field);
            // This runs once per row, so without the search each row would add the same warning.
            if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) {
                warnings.push_back(std::move(warning));
            }
        } else {
            const dataview::WildcardTerms& parsed = *filter.wildcards->terms();
            auto matches = [text](const WildcardTerm& term) { return term_matches(term, text); };
            wildcard_result = parsed.joiner == dataview::WildcardJoiner::kAny
                                  ? std::any_of(parsed.terms.begin(), parsed.terms.end(), matches)
                                  : std::all_of(parsed.terms.begin(), parsed.terms.end(), matches);
        }
    }
    // An empty value list is no test at all, so an exclusive boundary with no values drops
    // nothing.
    if (filter.values.empty()) return wildcard_result.value_or(true);

    bool values_result =
        std::find(filter.values.begin(), filter.values.end(), text) != filter.values.end();
    // With values {"AAPL"} and an exclusive boundary, "NVDA" is not found, and the flip turns that
    // into a pass.
    if (filter.values_boundary == dataview::ValuesBoundary::kExclusive) values_result = !values_result;
    if (!wildcard_result) return values_result;
    if (filter.logical == dataview::FilterLogical::kOr) return *wildcard_result || values_result;
    // Both tests must pass unless the filter says kOr.
    return *wildcard_result && values_result;
}

}  // namespace velmar::velmar_dataview
