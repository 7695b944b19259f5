/*
 * Checks the three-way comparison of two view specs: same, equivalent when the differences affect
 * only how the view is shown, and different when they affect the data behind it. The table applies
 * one edit per case to a fresh copy of a common spec and compares it with an unedited one. A
 * second test covers words the sort order type does not know.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "dataview/dataview/spec/equivalence.hpp"

namespace velmar::dataview {
namespace {

DataViewSpec trades_spec() {
    DataViewSpec spec;
    spec.name = "Trades";
    spec.data_spec.type = "Trade";
    spec.data_spec.properties.emplace("book", PropertyValue(PropertyValue::Vanilla{"B1"}));
    FieldSpec date = FieldSpec::from_id("tradeDate");
    date.format = "Daily";
    spec.row_groupings = {date, FieldSpec::from_id("desk")};
    FieldSpec notional = FieldSpec::from_id("notional");
    notional.format = "DP2";
    // A filter that is present but empty serves two cases: dropping it is equivalent, since it
    // filters nothing, while giving it a limit makes the specs different.
    notional.filter_spec = WireFilter{};
    spec.columns = {notional, FieldSpec::from_id("pnl")};
    return spec;
}

TEST(SpecEquivalence, ShownPartsAreEquivalentDataPartsDifferent) {
    using Edit = std::function<void(DataViewSpec&)>;
    // The same member can fall on either side depending on its list: a new format on a column is
    // equivalent, on a row grouping it is different. An explicit sort order of kNone is also
    // different from an unset one, although neither sorts.
    const std::tuple<const char*, Edit, SpecMatch> kCases[] = {
        {"nothing", [](DataViewSpec&) {}, SpecMatch::kSame},
        {"rename", [](DataViewSpec& s) { s.name = "Trades today"; }, SpecMatch::kEquivalent},
        {"description", [](DataViewSpec& s) { s.description = "all books"; }, SpecMatch::kEquivalent},
        {"category", [](DataViewSpec& s) { s.category = "Risk"; }, SpecMatch::kEquivalent},
        {"chart", [](DataViewSpec& s) { s.chart_spec = ChartCarry(ChartSpec{}); }, SpecMatch::kEquivalent},
        {"column format", [](DataViewSpec& s) { s.columns[0].format = "DP0"; }, SpecMatch::kEquivalent},
        {"grouping format", [](DataViewSpec& s) { s.row_groupings[0].format = "Monthly"; }, SpecMatch::kDifferent},
        {"hidden field", [](DataViewSpec& s) { s.columns[1].hidden = true; }, SpecMatch::kEquivalent},
        {"field name", [](DataViewSpec& s) { s.row_groupings[1].name = "Desk"; }, SpecMatch::kEquivalent},
        {"cell colours", [](DataViewSpec& s) { s.columns[1].cell_type = WireCellType{.type = "Bar", .color = "Red"}; },
         SpecMatch::kEquivalent},
        {"empty filter dropped", [](DataViewSpec& s) { s.columns[0].filter_spec.reset(); }, SpecMatch::kEquivalent},
        {"filter with a limit", [](DataViewSpec& s) { s.columns[0].filter_spec->limit = 5; }, SpecMatch::kDifferent},
        {"sort order NONE", [](DataViewSpec& s) { s.columns[1].sort_order = SortOrder(SortOrder::Known::kNone); },
         SpecMatch::kDifferent},
        {"property value",
         [](DataViewSpec& s) { s.data_spec.properties["book"] = PropertyValue(PropertyValue::Vanilla{"B2"}); },
         SpecMatch::kDifferent},
        {"moved field", [](DataViewSpec& s) { std::swap(s.columns[0], s.columns[1]); }, SpecMatch::kDifferent},
        {"field to another list",
         [](DataViewSpec& s) {
             // The copy has to come before the pop, because back() refers to the element that is
             // about to be removed.
             s.column_groupings.push_back(s.row_groupings.back());
             s.row_groupings.pop_back();
         },
         SpecMatch::kDifferent},
        {"show totals", [](DataViewSpec& s) { s.show_totals = true; }, SpecMatch::kDifferent},
    };
    for (const auto& [name, edit, expected] : kCases) {
        SCOPED_TRACE(name);
        // Both specs are built anew in each round, so an edit cannot leak into the next case.
        DataViewSpec current = trades_spec();
        DataViewSpec applied = trades_spec();
        edit(applied);
        EXPECT_EQ(spec_equivalence(current, applied), expected);
    }
}

TEST(SpecEquivalence, TheSameUnknownWordsAreTheSame) {
    DataViewSpec current = trades_spec();
    current.columns[1].sort_order = SortOrder::from_wire("Up");
    DataViewSpec applied = current;
    EXPECT_EQ(spec_equivalence(current, applied), SpecMatch::kSame);
    // Unknown words are kept as spelled and compared by exact case, so "Up" and "up" are
    // different.
    applied.columns[1].sort_order = SortOrder::from_wire("up");
    EXPECT_EQ(spec_equivalence(current, applied), SpecMatch::kDifferent);
}

}  // namespace
}  // namespace velmar::dataview
