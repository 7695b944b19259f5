// The filter pop-over's draft: rows read from a filter and written back in the wildcards text,
// what Apply stores, and the shown values; the inspector's limit and filter writes.
#include <gtest/gtest.h>

#include "dataview/configure_model/filter_draft.hpp"
#include "dataview/configure_model/inspector_edits.hpp"

namespace velmar::configure_model {
namespace {

using dataview::WildcardExpr;

// Takes a WireFilter through the pop-over's cycle: load turns it into editable rows and checks,
// the test changes those, and apply builds the filter to store. Wildcards that do not fit a plain
// list of rows with one connective are held as verbatim text instead, and come back unchanged. The
// inspector tests then write limits and filters to a FieldSpec, where each call returns a new
// field and the caller must keep the result.
WireFilter filter_of(const char* wildcards) {
    WireFilter filter;
    filter.wildcards = WildcardExpr::parse(wildcards);
    return filter;
}

TEST(FilterDraft, RowsWriteTheWildcardsText) {
    struct Case {
        std::vector<TermRow> rows;
        bool all;
        const char* text;  // "" for no wildcards
    };
    // A bare term means contains, "^" marks the start, "$" the end, both together the whole text,
    // and "!" negates. Rows join with "|" for any and "&" for all. A row with no text is left out,
    // and if no other row remains there is no expression at all.
    const Case cases[] = {
        {{{TermKind::kIs, "foo", true}}, false, "!^foo$"},
        {{{TermKind::kContains, "abc", false}, {TermKind::kStarts, "xyz", false}}, false, "abc|^xyz"},
        {{{TermKind::kContains, "abc", false}, {TermKind::kStarts, "xyz", false}}, true, "abc&^xyz"},
        {{{TermKind::kEnds, "ltd", false}, {TermKind::kContains, "", false}}, false, "ltd$"},
        {{{TermKind::kContains, "", false}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FilterDraft draft;
        draft.load({});
        // Rows are set after load, since load fills them from the filter it is given.
        draft.rows = c.rows;
        draft.all_terms = c.all;
        const WireFilter applied = draft.apply();
        EXPECT_EQ(applied.wildcards_text(), c.text);
        // Checked apart from the text, because a filter without wildcards also reads as "".
        EXPECT_EQ(applied.wildcards.has_value(), *c.text != '\0');
        if (!applied.wildcards) continue;
        FilterDraft again;
        again.load(applied);
        // Reading back gives one row for each term written, so the fourth case goes in with two
        // rows and returns with one.
        EXPECT_EQ(again.rows.size(), std::ranges::count_if(c.rows, [](const TermRow& r) { return !r.text.empty(); }));
    }
}

TEST(FilterDraft, VerbatimTextsSurviveAndPlainTextsReadAsOneTerm) {
    // None of these can be shown as rows: the first mixes both connectives, the others hold an
    // empty term. An empty expression is still an expression, unlike a filter with none.
    for (const char* text : {"a|b&c", "", "a||b", "^"}) {
        SCOPED_TRACE(text);
        FilterDraft draft;
        draft.load(filter_of(text));
        EXPECT_TRUE(draft.rows.empty());
        ASSERT_TRUE(draft.verbatim);
        EXPECT_EQ(draft.apply().wildcards_text(), text);
    }
    FilterDraft plain;
    plain.load(filter_of("desk"));
    ASSERT_EQ(plain.rows.size(), 1u);
    EXPECT_EQ(plain.rows[0], (TermRow{TermKind::kContains, "desk", false}));
    // A single term has no connective to read, so the draft stays at "any".
    EXPECT_FALSE(plain.all_terms);
}

TEST(FilterDraft, ApplyWritesBoundaryAndConnectiveOnlyWhereTheyApply) {
    FilterDraft draft;
    WireFilter opened;
    opened.limit = 5;
    draft.load(opened);
    EXPECT_FALSE(draft.either);
    EXPECT_FALSE(draft.exclude);
    // Applying an unedited draft must add nothing: the unset parts stay unset, and the limit,
    // which has no row here, is carried through.
    const WireFilter untouched = draft.apply();
    EXPECT_FALSE(untouched.wildcards || untouched.values_boundary || untouched.logical);
    EXPECT_EQ(untouched.limit, 5);

    draft.exclude = true;
    draft.toggle_value("EUR");
    const WireFilter values_only = draft.apply();
    EXPECT_EQ(values_only.values_boundary, dataview::ValuesBoundary::kExclusive);
    // The connective joins values with terms, and there are no terms yet.
    EXPECT_FALSE(values_only.logical);

    draft.rows = {{TermKind::kStarts, "E", false}};
    draft.either = true;
    EXPECT_EQ(draft.apply().logical, dataview::FilterLogical::kOr);
    // The second toggle unchecks EUR. Exclude and either are still set on the draft, but with no
    // value chosen they have nothing to act on and are not written.
    draft.toggle_value("EUR");
    const WireFilter none_checked = draft.apply();
    EXPECT_TRUE(none_checked.values.empty());
    EXPECT_FALSE(none_checked.values_boundary || none_checked.logical);
}

TEST(FilterDraft, ShownValuesKeepChosenOnesTheDataLacks) {
    FilterDraft draft;
    WireFilter opened;
    opened.values = {"GBP", "EUR"};
    draft.load(opened);
    const std::vector<std::string> source{"EUR", "USD"};
    // The data's values come first in their own order, then the chosen ones it lacks: GBP is first
    // in the filter but last here. The two flags are missing from the data and chosen.
    EXPECT_EQ(draft.displayed(source),
              (std::vector<DisplayedValue>{{"EUR", false, true}, {"USD", false, false}, {"GBP", true, true}}));
    draft.toggle_value("USD");
    draft.reset();
    EXPECT_EQ(draft.draft.values, opened.values) << "Reset returns to the opening filter";
}

TEST(InspectorEdits, LimitsReadKeyByKeyAndOverflowIsRefused) {
    FieldSpec field = FieldSpec::from_id("desk");
    const LimitText one = read_limit("1");
    field = field_with_limit(field, one.value);
    EXPECT_EQ(field.filter_spec->limit, 1);
    // Each text replaces the limit as a whole, so typing "1" and then "12" leaves 12.
    field = field_with_limit(field, read_limit("12").value);
    EXPECT_EQ(field.filter_spec->limit, 12);
    // An overflowing text is marked and keeps the limit in force.
    const LimitText huge = read_limit("99999999999999999999");
    EXPECT_FALSE(huge.valid);
    EXPECT_TRUE(read_limit("").valid);
    // An empty text is valid and means no limit. The result is not assigned, so the field keeps 12
    // for the checks below.
    EXPECT_FALSE(field_with_limit(field, read_limit("").value).filter_spec) << "nothing else left: no filter";

    WireFilter result;
    result.values = {"A"};
    const FieldSpec filtered = field_with_filter(field, result);
    EXPECT_EQ(filtered.filter_spec->limit, 12) << "the pop-over never changes the limit";
    // An empty result leaves the filter absent and does not store an empty one.
    EXPECT_FALSE(field_with_filter(FieldSpec::from_id("x"), WireFilter{}).filter_spec);
}

TEST(InspectorEdits, SubjectTakesTheCataloguesTypeAndTheLayoutsPlacements) {
    dataview::DataViewSpec spec;
    spec.columns = {FieldSpec::from_id("trade_date")};
    const dataview::ConfigDraft draft = dataview::ConfigDraft::from_spec(spec);
    FieldSpec catalogue = FieldSpec::from_id("trade_date");
    catalogue.type = "date";
    // The draft's entry has no type, so "Daily" can only come from the catalogue's "date". The
    // pivot flag is off, which leaves row groupings and columns as the places offered.
    const auto subject = inspector_subject(draft, FieldList::kColumns, 0, catalogue);
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->options.formats.front(), "Daily");
    EXPECT_FALSE(subject->field.type) << "the draft's own entry is edited, not the merged one";
    EXPECT_EQ(subject->placements, (std::vector<FieldList>{FieldList::kRowGroupings, FieldList::kColumns}));
    EXPECT_EQ(subject->options.limit_caption, "Row cap, applied before grouping");
    // The list has one entry, so index 1 names no subject.
    EXPECT_FALSE(inspector_subject(draft, FieldList::kColumns, 1, std::nullopt));
}

}  // namespace
}  // namespace velmar::configure_model
