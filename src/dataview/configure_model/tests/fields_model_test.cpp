// The Fields tab's model: the catalogue by category and search, sections that fade when the
// pivot flag changes, the selection, and the outcomes applied to a draft.
#include <tuple>

#include <gtest/gtest.h>

#include "dataview/configure_model/fields_model.hpp"

namespace velmar::configure_model {
namespace {

using dataview::ConfigDraft;
using dataview::FieldSpec;

// Drives FieldsModel without any drawing: a catalogue goes in through set_fields, a draft through
// load, and time through animate. The model does not edit the draft. It hands back an outcome,
// apply_fields_outcome turns that into a new draft, and the model learns of the change when that
// draft is loaded again. The last two tests need no model: they check the path and title helpers,
// then the header chips counted from a draft's field summaries.
FieldSpec catalogue_field_of(const char* id, std::optional<std::string> name, std::optional<std::string> category) {
    FieldSpec field = FieldSpec::from_id(id);
    field.name = std::move(name);
    field.category = std::move(category);
    return field;
}

// Market's two fields stand apart with desk between them, so a passing test proves real grouping.
// One category is missing and one is an empty string, two cases the model keeps apart. The last
// field has no name and must be shown by its id.
std::vector<FieldSpec> fields_catalogue() {
    return {catalogue_field_of("px", "Price", "Market"), catalogue_field_of("desk", "Desk", std::nullopt),
            catalogue_field_of("qty", "Quantity", "Market"), catalogue_field_of("blank", std::nullopt, "")};
}

ConfigDraft fields_draft(bool pivot) {
    dataview::DataViewSpec spec;
    spec.name = "Desks";
    spec.row_groupings = {FieldSpec::from_id("desk")};
    spec.columns = {FieldSpec::from_id("px")};
    ConfigDraft draft = ConfigDraft::from_spec(spec);
    // Set on the finished draft, so both variants hold the same lists and differ in this flag
    // alone.
    draft.pivot = pivot;
    return draft;
}

std::vector<std::string> available_labels(const FieldsModel& model) {
    std::vector<std::string> labels;
    // The brackets matter: + binds tighter than ?:, so without them a category row would give "# "
    // and lose its label.
    for (const AvailableRow& row : model.available()) labels.push_back((row.category ? "# " : "") + row.label);
    return labels;
}

// With no search text, categories come in the order the catalogue first names them. A missing
// category is listed under "Other", while the empty one keeps a heading of its own with no text.
TEST(FieldsModelCatalogue, GroupsByCategoryAndSearches) {
    FieldsModel model;
    EXPECT_FALSE(model.loaded());
    model.set_fields(fields_catalogue());
    EXPECT_EQ(available_labels(model),
              (std::vector<std::string>{"# Market", "Price", "Quantity", "# Other", "Desk", "# ", "blank"}));

    // "mark" is in no field name, so both rows come from the category match. "PRICE" matches one
    // field and keeps its heading but drops Quantity. When nothing matches, no bare heading is
    // left behind.
    const std::pair<const char*, std::vector<std::string>> searches[] = {
        {"  PRICE ", {"# Market", "Price"}},           // trimmed, any case
        {"mark", {"# Market", "Price", "Quantity"}},  // a category's name shows all of it
        {"zzz", {}},
    };
    for (const auto& [text, want] : searches) {
        SCOPED_TRACE(text);
        model.set_search(text);
        EXPECT_EQ(available_labels(model), want);
    }
    // Relies on the loop having ended with "zzz", which is what this text trims to.
    EXPECT_FALSE(model.set_search("zzz  ")) << "the same trimmed text changes nothing";

    // Letters beyond ASCII are alike in either case too.
    model.set_fields({catalogue_field_of("ecart", "\u00c9cart", "\u00c9carts")});
    // The second text is the telling one: folding ASCII letters alone would leave its small
    // accented letter unlike the capital in the name. The id has no accent, so it cannot be what
    // matched.
    for (const char* text : {"\u00c9CART", "\u00e9cart"}) {
        SCOPED_TRACE(text);
        model.set_search(text);
        EXPECT_EQ(available_labels(model), (std::vector<std::string>{"# \u00c9carts", "\u00c9cart"}));
    }
}

// One model goes through the whole cycle, and each step starts from the alpha the step before
// left, so the order and the times of the calls cannot be changed singly.
TEST(FieldsModelSections, LeavingSectionsFadeOutFirstAndComeBackFromWhereTheyStood) {
    FieldsModel model;
    model.load(fields_draft(true));
    // Column groupings and pivot columns are empty in this draft, so the count of four follows the
    // pivot flag and not the lists' contents.
    EXPECT_EQ(model.sections().size(), 4u);
    EXPECT_EQ(model.fade().kind, SectionTransition::Kind::kIdle) << "the first load fades nothing in";

    model.load(fields_draft(false));
    ASSERT_EQ(model.fade().kind, SectionTransition::Kind::kFadingOut);
    EXPECT_EQ(model.sections().size(), 4u) << "the leaving sections stay while they fade";
    // 0.09 brings the alpha from 1 to 0.5, so a whole fade takes 0.18 at an even pace. The later
    // figures rest on this.
    model.animate(0.09f);
    EXPECT_NEAR(model.section_alpha(FieldList::kColumnGroupings), 0.5f, 1e-4f);
    // Compared exactly, since a section that is not leaving must not be touched by the fade.
    EXPECT_EQ(model.section_alpha(FieldList::kColumns), 1.0f);

    model.load(fields_draft(true));  // back before the fade ended
    ASSERT_EQ(model.fade().kind, SectionTransition::Kind::kFadingIn);
    EXPECT_NEAR(model.section_alpha(FieldList::kPivotColumns), 0.5f, 1e-4f);
    // The second argument holds the fade: 0.05 would otherwise add about 0.28 to the alpha. The
    // result is still true, because the fade has yet to finish and needs further calls.
    EXPECT_TRUE(model.animate(0.05f, true));
    EXPECT_NEAR(model.section_alpha(FieldList::kPivotColumns), 0.5f, 1e-4f) << "held while rows glide";
    // Only the unheld time counts: 0.009 of 0.18 is 0.05, which takes 0.5 to 0.55.
    model.animate(0.009f);
    EXPECT_NEAR(model.section_alpha(FieldList::kPivotColumns), 0.55f, 1e-4f);
    EXPECT_TRUE(model.animate(0.0f, true));

    model.load(fields_draft(false));
    // Runs until animate reports that nothing is left to do. The hold argument must stay off here,
    // as held time does not move the fade and the loop would not end.
    while (model.animate(0.05f)) {
    }
    // The two leaving sections are dropped only once the fade is over; until then the count stays
    // at four.
    EXPECT_EQ(model.sections().size(), 2u);
    EXPECT_EQ(model.fade().kind, SectionTransition::Kind::kIdle);
}

TEST(FieldsModelOutcomes, SelectionDeleteAndTheDraft) {
    FieldsModel model;
    model.set_fields(fields_catalogue());
    ConfigDraft draft = fields_draft(false);
    model.load(draft);
    ASSERT_EQ(model.select_entry(FieldList::kColumns, 0), std::string("px"));
    // An index past the one entry gives no id and leaves px selected, which the delete further
    // down depends on.
    EXPECT_FALSE(model.select_entry(FieldList::kColumns, 5));

    model.set_mode(FieldsMode::kFollowedFeed);
    EXPECT_TRUE(model.delete_selected().empty()) << "a feed's fields are not removed here";
    model.set_mode(FieldsMode::kOwn);
    // The selection outlived both changes of mode. This call only describes the removal; the draft
    // still holds px until the outcome is applied.
    const FieldsOutcome remove = model.delete_selected();
    draft = apply_fields_outcome(draft, remove, model);
    EXPECT_FALSE(draft.find_entry("px"));
    model.load(draft);
    EXPECT_FALSE(model.selected()) << "a removed field is no longer selected";

    draft = apply_fields_outcome(draft, {FieldsOutcome::Add{"qty"}}, model);
    // The model has not been loaded since the first Add, so the duplicate must be found in the
    // draft passed in. Columns was empty after px went, hence a size of one.
    draft = apply_fields_outcome(draft, {FieldsOutcome::Add{"qty"}}, model);
    EXPECT_EQ(draft.list(FieldList::kColumns).size(), 1u) << "a field present already is not added twice";
    // px is no longer in the draft, so Place has to bring it in by its id as well as position it.
    // Index 0 puts it ahead of desk.
    draft = apply_fields_outcome(draft, {FieldsOutcome::Place{"px", FieldList::kRowGroupings, 0}}, model);
    EXPECT_EQ(draft.list(FieldList::kRowGroupings).front().id, "px");
    draft = apply_fields_outcome(draft, {FieldsOutcome::SetPivot{true}}, model);
    EXPECT_TRUE(draft.pivot);
}

TEST(FieldsModelPaths, RowPathsNameTheirSectionAndField) {
    // The literals in the third case are split because a hex escape takes every hex digit after
    // it: "\x1Fb" would be read as one longer escape. The "p" of "price" is no hex digit, so the
    // first case needs no split.
    constexpr std::tuple<std::string_view, std::string_view, std::string_view> kPaths[] = {
        // path                   field id    head
        {"Columns\x1Fprice", "price", "Columns"},
        {"Columns", "Columns", "Columns"},  // a section row
        {"a\x1F" "b\x1F" "c", "c", "a"},  // the id follows the last separator, the head ends at the first
        {"", "", ""},
    };
    for (const auto& [path, id, head] : kPaths) {
        EXPECT_EQ(field_id_of_path(path), id) << path;
        EXPECT_EQ(path_head(path), head) << path;
    }
    // The inverse of the two readers above: the head comes first, then the separator, then the
    // field id.
    EXPECT_EQ(row_path("Market", "px"), "Market\x1Fpx");
    // Titles must match exactly. Another case or a trailing blank gives no section, so a title
    // cannot be altered without altering the lookup.
    constexpr std::pair<std::string_view, std::optional<FieldList>> kTitles[] = {
        {"Row groupings", FieldList::kRowGroupings}, {"Column groupings", FieldList::kColumnGroupings},
        {"Columns", FieldList::kColumns},           {"Pivot columns", FieldList::kPivotColumns},
        {"columns", std::nullopt},                  {"COLUMNS", std::nullopt},
        {"Columns ", std::nullopt},                 {"", std::nullopt},
    };
    for (const auto& [title, kind] : kTitles) EXPECT_EQ(section_kind_of(title), kind) << title;
}

TEST(FieldsModelHeaders, CountsAndFirstFieldsComeFromTheSummaries) {
    // Columns: a (filter text, hidden), b (values and limit: two filter marks are one field),
    // c (limit); row groupings: r (filter). Summaries of other sections never count.
    const std::vector<dataview::FieldSummary> summaries{{0, 2, 0}, {2, 2, 0}, {0, 2, 1}, {0, 2, 1}, {1, 2, 1},
                                                        {1, 2, 2}, {0, 0, 0}};
    // Each summary reads kind, section, field index, with kinds 0 filter, 1 limit and 2 hidden.
    // Columns has three filter marks on fields 0, 1 and 1, hence "2 filters". A kind with no field
    // gets no chip, as the row groupings show.
    EXPECT_EQ(header_chips(FieldList::kColumns, summaries),
              (std::vector<HeaderChip>{{"2 filters", 0}, {"2 limits", 1}, {"1 hidden", 2}}));
    EXPECT_EQ(header_chips(FieldList::kRowGroupings, summaries), (std::vector<HeaderChip>{{"1 filter", 0}}));
    EXPECT_TRUE(header_chips(FieldList::kPivotColumns, summaries).empty());
    // The first limit in Columns is on field 1, as field 0 has none. A flag no field carries gives
    // nullopt, which must stay distinct from index 0.
    constexpr std::tuple<FieldList, std::uint8_t, std::optional<std::size_t>> kFirst[] = {
        {FieldList::kColumns, 0, 0}, {FieldList::kColumns, 1, 1}, {FieldList::kColumns, 2, 0},
        {FieldList::kRowGroupings, 0, 0}, {FieldList::kRowGroupings, 1, std::nullopt}};
    for (const auto& [section, flag, first] : kFirst)
        EXPECT_EQ(first_flagged_field(section, summaries, flag), first) << int(section) << " flag " << int(flag);

    // The draft's summaries: one a chip of a filter, one for hidden, over the lists in use only.
    dataview::ConfigDraft draft;
    dataview::FieldSpec limited = dataview::FieldSpec::from_id("b");
    limited.filter_spec = dataview::WireFilter{};
    limited.filter_spec->values = {"A", "B"};
    limited.filter_spec->limit = 5;
    dataview::FieldSpec hidden = dataview::FieldSpec::from_id("h");
    hidden.hidden = true;
    // The lists are indexed by the enum's value, the same number that stands second in a summary.
    draft.lists[static_cast<std::size_t>(FieldList::kColumns)] = {hidden, limited};
    draft.lists[static_cast<std::size_t>(FieldList::kPivotColumns)] = {hidden};  // not in use without the pivot flag
    // Summaries go field by field in list order, not by kind. The two values "A" and "B" make one
    // filter summary, and the limit follows as its own.
    EXPECT_EQ(draft.field_labels(), (std::vector<dataview::FieldSummary>{{2, 2, 0}, {0, 2, 1}, {1, 2, 1}}));
    draft.pivot = true;
    EXPECT_EQ(draft.field_labels().front(), (dataview::FieldSummary{2, 3, 0}));  // pivot columns come before columns
}

}  // namespace
}  // namespace velmar::configure_model
