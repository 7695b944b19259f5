#include <gtest/gtest.h>

#include "lang/sql_lexer/sql_lexer.hpp"
#include "ui/highlight/sql_highlighter.hpp"
#include "ui/highlight/tests/highlight_test_support.hpp"

namespace velmar::highlight {
namespace {

using testing_support::describe;
using Items = std::vector<std::string>;

// The lexer's own cases live with it; here each token kind must land on its palette colour and
// the lexer's line state must pass through unchanged.
TEST(SqlHighlighter, ColoursEveryTokenKindAndCarriesTheLexerState) {
    const SqlHighlighter sql;
    std::uint32_t state = 0;
    EXPECT_EQ(describe(sql, "SELECT null, 1.5 FROM t WHERE a = $1::int -- x", 0, &state),
              (Items{"Keyword:SELECT", "Literal:null", "Punctuation:,", "Number:1.5", "Keyword:FROM",
                     "Keyword:WHERE", "Punctuation:=", "Special:$1", "Special:::int", "Comment:-- x"}));
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(describe(sql, "'s' 'open", 0, &state), (Items{"String:'s'", "Invalid:'open"}));
    EXPECT_EQ(describe(sql, "/* a /* b", 0, &state), (Items{"Comment:/* a /* b"}));
    EXPECT_EQ(state, sql_lexer::line_state(sql_lexer::Mode::kBlockComment, 2));
    EXPECT_EQ(describe(sql, "*/ */ x", state, &state), (Items{"Comment:*/ */"}));
    EXPECT_EQ(state, 0u);
}

}  // namespace
}  // namespace velmar::highlight
