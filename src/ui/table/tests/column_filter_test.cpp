/*
 * Checks how filter text becomes alternatives of terms, how those terms match a cell's text, and
 * how a filter spec is compiled against a header tree. A parsed query goes through prepare()
 * before it is compared or matched, and shape() flattens the prepared form into nested strings so
 * that a whole query can be compared at once.
 */
#include <gtest/gtest.h>

#include "src/ui/table/tests/header_fixtures.hpp"
#include "ui/table_model/column_filter.hpp"

namespace velmar::table {
namespace {

// Each alternative as its terms, a term as its flags and text: "!^x$" for negated, anchored x.
std::vector<std::vector<std::string>> shape(const FilterQuery& query) {
    std::vector<std::vector<std::string>> out;
    for (const auto& alternative : query.alternatives) {
        // The reference stays good for the whole inner loop, because out grows again only with the
        // next alternative.
        auto& terms = out.emplace_back();
        for (const FilterTerm& term : alternative) {
            terms.push_back(std::string(term.negate ? "!" : "") + (term.anchor_start ? "^" : "") + term.text +
                            (term.anchor_end ? "$" : ""));
        }
    }
    return out;
}

TEST(FilterQuery, Syntax) {
    using Shape = std::vector<std::vector<std::string>>;
    // The text splits at | into alternatives and at & into terms. Blanks are trimmed, a term with
    // no text left is dropped, and so is an alternative left without terms: "a & ! | b" loses its
    // bare marker and gives a or b.
    const std::pair<const char*, Shape> cases[] = {
        {"eur|usd", {{"eur"}, {"usd"}}},
        {"eur&usd", {{"eur", "usd"}}},
        {"eur||usd", {{"eur"}, {"usd"}}},  // the empty alternative vanishes
        {"&&&", {}},
        {"|||", {}},
        {"  !Paris  ", {{"!paris"}}},
        {"^Paris$", {{"^paris$"}}},
        {"!^word$", {{"!^word$"}}},
        {"^!word", {{"^!word"}}},  // markers come off in their order only
        {"!", {}},
        {"^", {}},
        {"$", {}},
        {"a & ! | b", {{"a"}, {"b"}}},
        {"ÉCOLE", {{"école"}}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(shape(parse_filter_query(text).prepare()), expected);
    }
    // The flag belongs to a term, not to the query: the accented first alternative leaves x marked
    // as ASCII.
    EXPECT_TRUE(parse_filter_query("ÉCOLE|x").prepare().alternatives[1][0].ascii);
    EXPECT_FALSE(parse_filter_query("ÉCOLE").prepare().alternatives[0][0].ascii);
}

TEST(FilterQuery, Matching) {
    struct Case {
        const char* query;
        const char* value;
        bool passes;
    };
    const Case cases[] = {
        {"", "anything", true},
        {"par", "PARIS", true},
        {"^par", "Paris", true},
        {"^ris", "Paris", false},
        {"ris$", "Paris", true},
        {"^paris$", "PARIS", true},
        {"^paris$", "Parisian", false},
        {"!lon", "Paris", true},
        {"!lon", "London", false},
        {"par & !lyon", "Paris", true},
        {"lyon | nice", "Nice", true},
        {"lyon & nice", "Nice", false},
        {"école", "ÉCOLE NORMALE", true},  // a non-ASCII term matches the value lower-cased
        {"ecole", "ÉCOLE", false},
        {"^Ab$", "ab", true},
        {"^Ab$", "AB", true},
        {"^Ab$", "abc", false},
        {"k", "\u212A", false},  // an ASCII term folds ASCII only: not the Kelvin sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.query << " on " << c.value);
        EXPECT_EQ(match_filter_text(parse_filter_query(c.query).prepare().alternatives, c.value), c.passes);
    }
}

TEST(FilterSpec, EmptinessAndCompilation) {
    // Emptiness is judged by what the texts parse to: separators and a bare marker count as
    // nothing, though neither string is empty.
    EXPECT_TRUE((FilterSpec{" | & ", {{"a", "!"}}, std::nullopt}.is_empty()));
    EXPECT_FALSE((FilterSpec{"", {{"a", "x"}}, std::nullopt}.is_empty()));

    const HeaderTree tree = pivot_column_tree(testing_header::pivot_columns());
    FilterSpec spec;
    // The literals are split after \x1f because a hex escape takes in every hex digit that
    // follows, and the a of amt is one.
    spec.columns = {{"desk", "x"},                 // the tree column takes no query
                    {"book", "b1|b2"},
                    {"2025\x1f" "amt", ">"},       // that one measure leaf only
                    {"gone", "x"},                 // no such column
                    {"2024\x1f" "qty", " & "}};    // parses to nothing
    spec.level = 2;
    const CompiledFilter compiled = compile_filter(spec, tree);
    EXPECT_FALSE(compiled.global);  // no global text, though columns have queries
    ASSERT_EQ(compiled.columns.size(), 2u);
    EXPECT_EQ(compiled.columns[0].first, ColumnRef::column(0));
    EXPECT_EQ(compiled.columns[0].second.alternatives.size(), 2u);
    // The second pivot path, 2025, and its first measure, amt.
    EXPECT_EQ(compiled.columns[1].first, ColumnRef::pivot(1, 0));
    EXPECT_EQ(compiled.level, 2);

    // Compiling again with the same columns shows that only the text decides whether there is a
    // global query.
    spec.text = "Eur";
    EXPECT_EQ(shape(*compile_filter(spec, tree).global), (std::vector<std::vector<std::string>>{{"eur"}}));
}

}  // namespace
}  // namespace velmar::table
