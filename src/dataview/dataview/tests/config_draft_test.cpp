/*
 * Exercises the draft through which a view's configuration is edited: it is read from a spec,
 * changed across its four field lists, written back, and turned into sections, chips and inspector
 * options. Edits return a new draft, so a refused edit shows up as a result equal to the draft it
 * was called on. Some tests write `lists` by slot, where 0 is row groupings, 1 column groupings, 2
 * columns and 3 pivot columns; sections are shown in a different order, with pivot columns ahead
 * of columns. The last test covers the separate list of sort overrides.
 */
#include <gtest/gtest.h>

#include "dataview/dataview/config/config_draft.hpp"

namespace velmar::dataview {
namespace {

using L = FieldList;
using Agg = AggregationType::Known;

FieldSpec draft_field(const char* id, std::optional<ValueType::Known> returns = std::nullopt) {
    FieldSpec field = FieldSpec::from_id(id);
    if (returns) field.return_type = ValueType(*returns);
    return field;
}

ConfigDraft plain_draft() {
    DataViewSpec spec;
    spec.name = "Trades";
    spec.data_spec.type = "Trade";
    spec.row_groupings = {draft_field("desk")};
    spec.columns = {draft_field("a"), draft_field("b"), draft_field("c"), draft_field("d")};
    return ConfigDraft::from_spec(spec);
}

// Puts a space after each id, so the expected strings end in one. Comparing the whole string
// checks content and order together.
std::string ids_of(const ConfigDraft& draft, FieldList list) {
    std::string ids;
    for (const FieldSpec& field : draft.list(list)) ids += field.id + " ";
    return ids;
}

TEST(ConfigDraft, PivotFlagDecidesListsAndWhatIsWritten) {
    ConfigDraft draft = plain_draft();
    EXPECT_FALSE(draft.pivot);
    // With the flag off, both pivot lists refuse new entries, while the same field is accepted as
    // a row grouping.
    EXPECT_EQ(draft.add_entry(L::kColumnGroupings, draft_field("year")), draft);
    EXPECT_EQ(draft.add_entry(L::kPivotColumns, draft_field("year")), draft);
    EXPECT_EQ(ids_of(draft.add_entry(L::kRowGroupings, draft_field("year")), L::kRowGroupings), "desk year ");

    // Entries parked in the pivot lists are neither shown nor written while the flag is off.
    draft.lists[1] = {draft_field("year")};
    // Writing the slots directly gets past the refusal shown above, which is how fields can sit in
    // these lists while the flag is off.
    draft.lists[3] = {draft_field("qty")};
    const DataViewSpec spec = draft.to_spec();
    EXPECT_TRUE(spec.column_groupings.empty());
    EXPECT_TRUE(spec.pivot_columns.empty());
    EXPECT_EQ(spec.columns.size(), 4u);
    EXPECT_EQ(draft.sections({}).size(), 2u);

    draft.pivot = true;
    // Turning the flag on is enough to bring the parked grouping into the spec; it does not have
    // to be added again.
    EXPECT_EQ(draft.to_spec().column_groupings.size(), 1u);
    std::vector<std::string> titles;
    for (const DraftSection& section : draft.sections({})) titles.push_back(section.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Row groupings", "Column groupings", "Pivot columns", "Columns"}));
    // The flag survives a trip through the spec. plain_draft, whose spec fills neither pivot list,
    // came back with it off.
    EXPECT_TRUE(ConfigDraft::from_spec(draft.to_spec()).pivot);
}

TEST(ConfigDraft, EditsRefuseDuplicatesAndBadPlaces) {
    const ConfigDraft draft = plain_draft();
    // Identity is the id alone and spans the lists: the twin has another name and return type and
    // is aimed at the columns, yet it is refused because the row groupings already hold "desk".
    FieldSpec twin = draft_field("desk", ValueType::Known::kDouble);
    twin.name = "Another desk";
    EXPECT_EQ(draft.add_entry(L::kColumns, twin), draft);
    // Four columns occupy indexes 0 to 3, so 4 is the first bad one. A source index out of range
    // leaves the draft as it was instead of failing.
    EXPECT_EQ(draft.remove_entry(L::kColumns, 4), draft);
    EXPECT_EQ(draft.move_entry(L::kColumns, 9, L::kRowGroupings, 0), draft);
    // Moves obey the same flag as additions: a pivot list is no valid target while pivot is off.
    EXPECT_EQ(draft.move_entry(L::kColumns, 0, L::kPivotColumns, 0), draft);
    EXPECT_EQ(draft.replace_entry(L::kRowGroupings, 1, draft_field("x")), draft);
    // The id is not in the draft and no field comes with it, so there is nothing to place.
    EXPECT_EQ(draft.place_field("ghost", std::nullopt, L::kColumns, 0), draft);

    EXPECT_EQ(ids_of(draft.remove_entry(L::kColumns, 1), L::kColumns), "a c d ");
    // The target index is counted before the entry is taken out. Moving b from 1 to 3 means "in
    // front of d", and once b has left its old place it lands at index 2.
    EXPECT_EQ(ids_of(draft.move_entry(L::kColumns, 1, L::kColumns, 3), L::kColumns), "a c b d ");
    EXPECT_EQ(ids_of(draft.move_entry(L::kColumns, 3, L::kColumns, 0), L::kColumns), "d a b c ");
    // A target index past the end appends, unlike a source index past the end, which refuses the
    // move.
    EXPECT_EQ(ids_of(draft.move_entry(L::kRowGroupings, 0, L::kColumns, 99), L::kColumns), "a b c d desk ");
    EXPECT_EQ(ids_of(draft.place_field("new", draft_field("new"), L::kColumns, 1), L::kColumns), "a new b c d ");
    // Here c is already a column, so its presence elsewhere in the draft does not block the
    // placement as it would block add_entry.
    EXPECT_EQ(ids_of(draft.place_field("c", draft_field("c"), L::kRowGroupings, 0), L::kRowGroupings), "c desk ");

    FieldSpec renamed = draft_field("other");
    renamed.name = "Alpha";
    const ConfigDraft replaced = draft.replace_entry(L::kColumns, 0, renamed);
    // The replacement carries the id "other", but the entry keeps "a" and takes over just the
    // name. Replacing therefore cannot bring in a duplicate id.
    EXPECT_EQ(replaced.list(L::kColumns)[0].id, "a");
    EXPECT_EQ(replaced.list(L::kColumns)[0].name, "Alpha");
    EXPECT_EQ(replaced.find_entry("c"), (EntryPlace{L::kColumns, 2}));
}

TEST(ConfigDraft, NumbersEnteringTheColumnsSum) {
    ConfigDraft draft = plain_draft();
    // Pushed straight into the row groupings, so the field reaches the columns through move_entry
    // with no aggregation chosen yet.
    draft.lists[0].push_back(draft_field("qty", ValueType::Known::kInt));
    const ConfigDraft moved = draft.move_entry(L::kRowGroupings, 1, L::kColumns, 0);
    EXPECT_EQ(moved.list(L::kColumns)[0].aggregation_type, AggregationType(Agg::kSum));
    // Leaving the columns does not undo the sum that entering them set.
    const ConfigDraft back = moved.move_entry(L::kColumns, 0, L::kRowGroupings, 1);
    EXPECT_EQ(back.list(L::kRowGroupings)[1].aggregation_type, AggregationType(Agg::kSum));

    ConfigDraft within = plain_draft();
    within.lists[2][0].return_type = ValueType(ValueType::Known::kDouble);
    // Reordering inside the columns is not entering them, so no sum is added. The target 2 becomes
    // index 1 after the removal, which is where the entry is read.
    EXPECT_FALSE(within.move_entry(L::kColumns, 0, L::kColumns, 2).list(L::kColumns)[1].aggregation_type);

    for (const auto returns : {ValueType::Known::kString, ValueType::Known::kBoolean}) {
        EXPECT_FALSE(plain_draft().add_entry(L::kColumns, draft_field("s", returns)).list(L::kColumns)[4].aggregation_type);
    }
    // An explicit kNone counts as a choice already made, so the default sum does not overwrite it
    // even though the field is numeric.
    FieldSpec counted = draft_field("n", ValueType::Known::kLong);
    counted.aggregation_type = AggregationType(Agg::kNone);
    EXPECT_EQ(plain_draft().add_entry(L::kColumns, counted).list(L::kColumns)[4].aggregation_type,
              AggregationType(Agg::kNone));
}

TEST(ConfigDraft, SectionsAndShapingChips) {
    ConfigDraft draft = plain_draft();
    draft.lists[0][0].filter_spec = WireFilter{.limit = 5};
    draft.lists[0][0].sort_order = SortOrder(SortOrder::Known::kAscending);
    draft.lists[0][0].sort_idx = 2;
    draft.lists[2][1].filter_spec = WireFilter{.values = {"x", "y"}, .limit = 5};
    draft.lists[2][1].hidden = true;
    draft.lists[2][1].name = "Bee";
    draft.lists[2][2].sort_order = SortOrder(SortOrder::Known::kNone);
    draft.lists[2][2].sort_idx = 3;
    draft.lists[2][3].aggregation_type = AggregationType::from_wire("");

    const std::vector<std::string> marked{"a", "desk"};
    const auto sections = draft.sections(marked);
    ASSERT_EQ(sections.size(), 2u);
    // The marker is built from three parts: an up arrow for ascending, the sort index 2, and a
    // degree sign because "desk" is among the marked ids.
    EXPECT_EQ(sections[0].entries[0].sort_marker, "\u21912\u00b0");
    EXPECT_EQ(sections[1].entries[0].sort_marker, "\u00b0");  // marked without a sort
    // This column has sort index 3 but the order kNone, and an index without a real order shows
    // nothing.
    EXPECT_EQ(sections[1].entries[2].sort_marker, "");
    EXPECT_EQ(sections[1].entries[3].aggregation, "");
    EXPECT_EQ(sections[1].entries[1].label, "Bee");
    EXPECT_EQ(sections[1].entries[1].role, 2);
    EXPECT_EQ(sections[1].entries[1].chips.size(), 2u);  // the hidden flag travels apart
    EXPECT_TRUE(sections[1].entries[1].hidden);

    // The number before the kind follows the kind, not a running count: values 0, limit 1, hidden
    // 2. That is why desk's single chip has 1. The same limit of 5 reads "Top 5" on a grouping and
    // "cap 5" on a column.
    const std::vector<ShapingChip> expected{
        {"desk", "desk", "Top 5", L::kRowGroupings, 0, 1, ChipKind::kLimit},
        {"b", "Bee", "keep 2 values", L::kColumns, 1, 0, ChipKind::kValues},
        {"b", "Bee", "cap 5", L::kColumns, 1, 1, ChipKind::kLimit},
        {"b", "Bee", "hidden", L::kColumns, 1, 2, ChipKind::kHidden},
    };
    EXPECT_EQ(draft.shaping_chips(), expected);

    // Taking a chip off the strip: find, drop the chip, write back in place.
    const auto place = draft.find_entry("b");
    // Stops the test here if the id is not found, because the next lines dereference the result.
    ASSERT_TRUE(place);
    const FieldSpec& entry = draft.list(place->list)[place->index];
    const ConfigDraft unhidden = draft.replace_entry(place->list, place->index, entry.without_chip(ChipKind::kHidden));
    EXPECT_EQ(unhidden.shaping_chips().size(), 3u);
}

TEST(ConfigDraft, InspectorOptionsFollowTypeAndList) {
    using A = std::vector<AggregationType>;
    DataViewSpec spec;
    FieldSpec day = draft_field("day", ValueType::Known::kDouble);
    // The type word outweighs the numeric return type: this double is offered min and max but no
    // sum, and date formats such as "Daily".
    day.type = "date";
    FieldSpec custom = draft_field("Custom.margin", ValueType::Known::kDouble);
    custom.cell_type = WireCellType{.type = "SignedBar"};
    // A limit of -1 stands for no limit, so the inspector options below report none.
    custom.filter_spec = WireFilter{.limit = -1};
    spec.row_groupings = {day, draft_field("trader", ValueType::Known::kString)};
    spec.columns = {custom, draft_field("qty", ValueType::Known::kInt)};
    const ConfigDraft draft = ConfigDraft::from_spec(spec);

    const auto date = draft.inspector_options(L::kRowGroupings, 0);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->aggregations, (A{Agg::kNone, Agg::kMin, Agg::kMax, Agg::kCount, Agg::kDistinct}));
    EXPECT_EQ(date->formats.front(), "Daily");
    EXPECT_EQ(date->limit_caption, "Top N groups at this level");
    EXPECT_EQ(draft.inspector_options(L::kRowGroupings, 1)->aggregations,
              (A{Agg::kNone, Agg::kConcat, Agg::kDistinct, Agg::kCount}));

    const auto margin = draft.inspector_options(L::kColumns, 0);
    EXPECT_EQ(margin->aggregations.back(), AggregationType(Agg::kCode));
    EXPECT_EQ(margin->formats.size(), 13u);
    EXPECT_TRUE(margin->bar);
    EXPECT_FALSE(margin->limit);
    EXPECT_EQ(margin->limit_caption, "Row cap, applied before grouping");
    EXPECT_TRUE(draft.inspector_options(L::kColumns, 1)->formats.empty());
    // Two columns end at index 1, so index 2 yields no options at all, which differs from options
    // with an empty format list.
    EXPECT_FALSE(draft.inspector_options(L::kColumns, 2));

    ConfigDraft pivoted = draft;
    // The flag alone matters here: both pivot lists are empty, yet kCalculate is now offered after
    // kCode.
    pivoted.pivot = true;
    const auto calculated = pivoted.inspector_options(L::kColumns, 0)->aggregations;
    EXPECT_EQ(A(calculated.end() - 2, calculated.end()), (A{Agg::kCode, Agg::kCalculate}));
}

TEST(SortKeys, PutKeepsOneEntryAFieldLatestLast) {
    SortKeys keys;
    keys.put({"a", SortOrder(SortOrder::Known::kAscending), 1});
    keys.put({"b", SortOrder(SortOrder::Known::kAscending), 2});
    // Bypasses put to plant a second "a". The next put has to clear both old entries before
    // appending, turning a, b, a into b, a.
    keys.entries.push_back({"a", SortOrder(SortOrder::Known::kDescending), 1});
    keys.put({"a", SortOrder(SortOrder::Known::kNone), std::nullopt});
    ASSERT_EQ(keys.entries.size(), 2u);
    EXPECT_EQ(keys.entries[0].id, "b");
    // An order of kNone is stored as an entry of its own, without an index, and does not delete
    // the key.
    EXPECT_EQ(keys.entries[1], (SortOverride{"a", SortOrder(SortOrder::Known::kNone), std::nullopt}));
}

}  // namespace
}  // namespace velmar::dataview
