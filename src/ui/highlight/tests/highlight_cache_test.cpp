/*
 * Runs HighlightCache over small in-memory texts and checks which lines get lexed, not how they
 * are coloured. A test changes source.lines first, then reports the change with on_edit, then
 * calls run. The output is cleared in between because run appends to it.
 */
#include <gtest/gtest.h>

#include "lang/sql_lexer/sql_lexer.hpp"
#include "ui/highlight/highlight_cache.hpp"
#include "ui/highlight/sql_highlighter.hpp"
#include "ui/highlight/yaml_highlighter.hpp"
#include "ui/highlight/tests/highlight_test_support.hpp"

namespace velmar::highlight {
namespace {

using testing_support::VectorSource;

std::vector<std::size_t> lexed_lines(const std::vector<LineSpans>& output) {
    std::vector<std::size_t> lines;
    for (const auto& [line, spans] : output) lines.push_back(line);
    return lines;
}

TEST(HighlightCache, BudgetSpreadsALargeTextOverRuns) {
    VectorSource source;
    source.lines.assign(5000, "key: value");
    HighlightCache cache(std::make_unique<YamlHighlighter>(), source.lines.size());
    std::vector<LineSpans> output;
    EXPECT_TRUE(cache.run(source, 2000, output));
    EXPECT_TRUE(cache.run(source, 2000, output));
    EXPECT_FALSE(cache.run(source, 2000, output));
    EXPECT_EQ(output.size(), 5000u);
    EXPECT_FALSE(cache.run(source, 2000, output));
}

TEST(HighlightCache, EditRelexesUntilStatesConverge) {
    VectorSource source;
    source.lines = {"SELECT 1", "FROM t", "WHERE a = 1", "ORDER BY a", "LIMIT 5"};
    HighlightCache cache(std::make_unique<SqlHighlighter>(), source.lines.size());
    std::vector<LineSpans> output;
    EXPECT_FALSE(cache.run(source, std::nullopt, output));

    // Typing inside one line stops at the next line, whose start state is unchanged.
    source.lines[1] = "FROM tasks";
    cache.on_edit(1, 1, 1);
    output.clear();
    EXPECT_FALSE(cache.run(source, std::nullopt, output));
    EXPECT_EQ(lexed_lines(output), (std::vector<std::size_t>{1}));

    // Opening a block comment re-lexes down to the end; closing it again converges.
    source.lines[1] = "FROM /* tasks";
    cache.on_edit(1, 1, 1);
    output.clear();
    cache.run(source, std::nullopt, output);
    EXPECT_EQ(lexed_lines(output), (std::vector<std::size_t>{1, 2, 3, 4}));
    EXPECT_EQ(cache.states()[4], sql_lexer::line_state(sql_lexer::Mode::kBlockComment, 1));

    source.lines.insert(source.lines.begin() + 3, "*/");
    cache.on_edit(3, 0, 1);
    output.clear();
    cache.run(source, std::nullopt, output);
    EXPECT_EQ(lexed_lines(output), (std::vector<std::size_t>{3, 4, 5}));
    EXPECT_EQ(cache.states()[5], 0u);
}

TEST(HighlightCache, UnreportedEditStartsOver) {
    VectorSource source;
    source.lines = {"a: 1", "b: 2"};
    HighlightCache cache(std::make_unique<YamlHighlighter>(), 2);
    std::vector<LineSpans> output;
    cache.run(source, std::nullopt, output);
    source.lines.push_back("c: 3");
    cache.on_edit(0, 1, 1);
    output.clear();
    cache.run(source, std::nullopt, output);
    EXPECT_EQ(lexed_lines(output), (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace velmar::highlight
