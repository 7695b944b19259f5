/*
 * Turns filters into chips and checks their wording, grouping and order, the one-line summary,
 * what is left of a field once a chip is removed, and which typed terms are accepted. One helper
 * builds a field around a filter with chosen parts, and another reduces its chips for a given list
 * to plain texts, so a table can compare them. Expected chips come in the order terms, values,
 * limit. The summary joins the first two and leaves the limit out.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "dataview/dataview/spec/field_spec.hpp"

namespace velmar::dataview {
namespace {

// The filter is attached even when every argument is empty. That makes the negative limit case a
// field with a filter but no chips, while the "no filter" case uses from_id alone.
FieldSpec chip_field(std::optional<std::string> wildcards, std::vector<std::string> values,
                     std::optional<ValuesBoundary> boundary, std::optional<std::int64_t> limit) {
    FieldSpec field = FieldSpec::from_id("desk");
    WireFilter filter;
    if (wildcards) filter.wildcards = WildcardExpr::parse(*wildcards);
    filter.values = std::move(values);
    filter.values_boundary = boundary;
    filter.limit = limit;
    field.filter_spec = filter;
    return field;
}

std::vector<std::string> chip_texts(const FieldSpec& field, FieldList list) {
    std::vector<std::string> texts;
    for (const FilterChip& chip : field.filter_chips(list)) texts.push_back(chip.text);
    return texts;
}

TEST(FieldChips, TextsByListAndSummary) {
    using Texts = std::vector<std::string>;
    const auto exclusive = ValuesBoundary::kExclusive;
    // The two grouping lists share one expectation and the two column lists the other; they differ
    // just in the limit's wording, so 3 gives "Top 3" against "cap 3". Zero still makes a chip, a
    // negative limit makes none.
    const std::tuple<const char*, FieldSpec, Texts, Texts, std::string> kCases[] = {
        // name, field, chips as a row grouping, chips as a column, summary
        {"limit only", chip_field(std::nullopt, {}, std::nullopt, 5), {"Top 5"}, {"cap 5"}, "None"},
        {"limit zero", chip_field(std::nullopt, {}, std::nullopt, 0), {"Top 0"}, {"cap 0"}, "None"},
        {"negative limit", chip_field(std::nullopt, {}, std::nullopt, -1), {}, {}, "None"},
        {"everything", chip_field("!^Eq$|Rates", {"A", "B"}, exclusive, 3),
         {"filter: !^Eq$|Rates", "drop 2 values", "Top 3"}, {"filter: !^Eq$|Rates", "drop 2 values", "cap 3"},
         "filter: !^Eq$|Rates \u00b7 drop 2 values"},
        {"inclusive values", chip_field(std::nullopt, {"x"}, ValuesBoundary::kInclusive, std::nullopt),
         {"keep 1 values"}, {"keep 1 values"}, "keep 1 values"},
        {"unparsed terms as written", chip_field("a|b&c", {}, std::nullopt, std::nullopt), {"filter: a|b&c"},
         {"filter: a|b&c"}, "filter: a|b&c"},
        {"no filter", FieldSpec::from_id("desk"), {}, {}, "None"},
    };
    for (const auto& [name, field, grouping, column, summary] : kCases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(chip_texts(field, FieldList::kRowGroupings), grouping);
        EXPECT_EQ(chip_texts(field, FieldList::kColumnGroupings), grouping);
        EXPECT_EQ(chip_texts(field, FieldList::kColumns), column);
        EXPECT_EQ(chip_texts(field, FieldList::kPivotColumns), column);
        EXPECT_EQ(field.filter_summary(), summary);
    }
    // Values without a boundary still make a chip. Terms and values share group 0, while the limit
    // stands in group 1.
    const auto chips = chip_field("a", {"v"}, std::nullopt, 1).filter_chips(FieldList::kColumns);
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ((std::tuple{chips[0].group, chips[0].kind}), (std::tuple{std::uint8_t{0}, ChipKind::kText}));
    EXPECT_EQ((std::tuple{chips[1].group, chips[1].kind}), (std::tuple{std::uint8_t{0}, ChipKind::kValues}));
    EXPECT_EQ((std::tuple{chips[2].group, chips[2].kind}), (std::tuple{std::uint8_t{1}, ChipKind::kLimit}));
}

TEST(FieldChips, RemovingAChipDropsAFilterLeftEmpty) {
    FieldSpec values_only = chip_field(std::nullopt, {"A", "B"}, ValuesBoundary::kExclusive, std::nullopt);
    // The exclusive boundary set beside the values does not keep the filter alive: once they go,
    // the filter is unset, not left empty.
    EXPECT_FALSE(values_only.without_chip(ChipKind::kValues).filter_spec);

    FieldSpec terms_and_or = chip_field("abc", {}, std::nullopt, std::nullopt);
    // A non-default logical counts as content, so here the filter survives the loss of its terms.
    terms_and_or.filter_spec->logical = FilterLogical::kOr;
    const FieldSpec kept = terms_and_or.without_chip(ChipKind::kText);
    ASSERT_TRUE(kept.filter_spec);
    EXPECT_EQ(*kept.filter_spec, (WireFilter{.logical = FilterLogical::kOr}));

    FieldSpec hidden = chip_field(std::nullopt, {}, std::nullopt, 4);
    hidden.hidden = true;
    const FieldSpec shown = hidden.without_chip(ChipKind::kHidden);
    EXPECT_FALSE(shown.hidden);
    EXPECT_EQ(shown.filter_spec, hidden.filter_spec);
    // Both removals start from the same field, since without_chip returns a changed copy: one
    // clears the flag and keeps the limit, the other does the reverse.
    const FieldSpec uncapped = hidden.without_chip(ChipKind::kLimit);
    EXPECT_TRUE(uncapped.hidden);
    EXPECT_FALSE(uncapped.filter_spec);

    EXPECT_EQ(FieldSpec::from_id("x").without_chip(ChipKind::kValues), FieldSpec::from_id("x"));
}

TEST(FieldChips, PopoverTermsRefuseTheMarks) {
    const WildcardTerm plain{.text = "Rates", .anchored_start = true};
    // The second argument supplies the negation, while the anchor already on the term is carried
    // over.
    const auto accepted = WildcardTerm::accept(plain, true);
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->negated);
    EXPECT_TRUE(accepted->anchored_start);
    // Each text holds a character that the expression syntax reserves. Written out and parsed
    // again, "a|b" would come back as two terms instead of one.
    for (const char* text : {"Rates$", "a|b", "a&b", "!x", "x^y"}) {
        EXPECT_FALSE(WildcardTerm::accept(WildcardTerm{.text = text}, false)) << text;
    }
}

}  // namespace
}  // namespace velmar::dataview
