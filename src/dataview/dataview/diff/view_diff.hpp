#pragma once
// What changed between the answer a view showed and the answer it is about to show: rows that
// appeared or disappeared, and cells whose value changed as the user sees it. A number counts as
// changed only at the displayed precision (both values rounded half up to the decimals of the
// column's number format); texts change when their bytes differ. Immutable once computed.
//
//   ViewDiff diff = ViewDiff::compute(*previous, *current, display_precision(spec));
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview {

using RowPath = std::vector<std::string>;  // labels from the top level down

struct CellKey {
    std::string column;                // for a pivot cell, the measure column's id
    std::optional<std::string> pivot;  // the pivot key of a pivot cell
    friend auto operator<=>(const CellKey&, const CellKey&) = default;
};

struct CellChange {
    std::optional<double> delta;  // present only when finite
    std::optional<CellValue> before;
    std::optional<CellValue> after;
    friend bool operator==(const CellChange&, const CellChange&) = default;
};

enum class ChangeKind : std::uint8_t { kAdded = 0, kRemoved = 1, kChanged = 2 };

struct RowChange {
    std::map<CellKey, CellChange> cells;
    ChangeKind kind = ChangeKind::kChanged;
    friend bool operator==(const RowChange&, const RowChange&) = default;
};

// The decimals a number format shows: "DP<n>" n, "PC<n>" n + 2, anything else 2 (n from 0 to 9,
// digits with one optional leading "+").
std::uint8_t format_precision(const std::optional<std::string>& format);
// The decimals a column shows, from its format.
std::uint8_t field_precision(const FieldSpec& field);

// The precision each column of a view is shown at; the diff compares numbers at it.
struct DisplayPrecision {
    static constexpr std::uint8_t kPerField = 2;  // each field at its own precision
    std::uint8_t mode = kPerField;
    std::uint8_t default_precision = 2;  // a field without an entry
    std::map<std::string, std::uint8_t, std::less<>> column_precision;  // columns, by field id
    std::map<std::string, std::uint8_t, std::less<>> pivot_precision;   // pivot columns
};

// One entry per column and pivot column; of two columns with one id the later one stands.
DisplayPrecision display_precision(const DataViewSpec& spec);

struct ViewDiff {
    std::map<RowPath, RowChange> rows;
    bool shape_changed = false;  // one answer is a tree, the other a pivot

    static ViewDiff compute(const ViewData& previous, const ViewData& current,
                            const DisplayPrecision& precision);
    // The build's diff step: options from the view's specification.
    static ViewDiff between(const ViewData& previous, const ViewData& current,
                            const DataViewSpec& spec);
    friend bool operator==(const ViewDiff&, const ViewDiff&) = default;
};

// Whether two numbers differ at `decimals` shown decimals (capped at 15).
bool numbers_differ(double before, double after, std::uint8_t decimals);

}  // namespace velmar::dataview
