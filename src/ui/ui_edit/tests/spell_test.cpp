/*
 * Checks how a line is cut into the words to be spell checked, first through spell_words on whole
 * lines, then through spell_push_word, which trims and filters one candidate range. Words are
 * reported as byte ranges with an exclusive end, while the minimum length is counted in
 * characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/panic.hpp"
#include "ui/ui_edit/spell.hpp"

namespace velmar::ui_edit {
namespace {

// Turns the byte ranges back into text, so the cases can list words instead of offsets.
std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words;
    for (auto [start, end] : spell_words(line)) words.emplace_back(line.substr(start, end - start));
    return words;
}

TEST(SpellWords, CutsAndFiltersALine) {
    const std::pair<std::string_view, std::vector<std::string>> kCases[] = {
        {"", {}},
        {"    ", {}},
        {"hello world", {"hello", "world"}},
        {"don't stop", {"don't", "stop"}},
        {"'quoted' words", {"quoted", "words"}},
        {"a I x 'a' ''''", {}},                          // one letter, or apostrophes only
        {"3rd abc123 2024 ok", {"ok"}},                  // anything with a digit is dropped
        {"caf\xC3\xA9 na\xC3\xAFve", {"caf\xC3\xA9", "na\xC3\xAFve"}},
        {"cafe\xCC\x81!", {"cafe\xCC\x81"}},             // a combining accent stays in its word
        {"\xD0\xB4\xD0\xB0 \xE6\x97\xA5\xE6\x9C\xAC", {"\xD0\xB4\xD0\xB0", "\xE6\x97\xA5\xE6\x9C\xAC"}},
        {"x\xC2\xB2y", {}},                              // superscript two is numeric
        {"end-of-line", {"end", "of", "line"}},
    };
    for (const auto& [line, expected] : kCases) EXPECT_EQ(words_of(line), expected) << line;
}

// No separator follows the last word, so the end of the line has to close it: "word" is 9 to 13.
TEST(SpellWords, LastWordEndsAtTheLineLength) {
    const std::string line = "trailing word";
    const auto words = spell_words(line);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words.back().second, line.size());
}

TEST(SpellPushWord, TrimsApostrophesAndCountsCharacters) {
    std::vector<WordRange> words;
    // The quoted part fills bytes 0 to 6 and trims to 2 to 4, "ok"; after the space, the Greek
    // letters fill 7 to 11.
    const std::string_view line = "''ok'' \xCE\xB1\xCE\xB2";  // Greek alpha beta: two characters, four bytes
    spell_push_word(words, 0, 6, line, false);
    spell_push_word(words, 7, 11, line, false);
    // Two bytes but a single character, so it is dropped: the length test must not count bytes.
    spell_push_word(words, 7, 9, line, false);   // one character only
    spell_push_word(words, 0, 6, line, true);    // has a digit
    EXPECT_EQ(words, (std::vector<WordRange>{{2, 4}, {7, 11}}));
}

TEST(SpellPushWord, ARangeOffItsLineStopsInEveryBuild) {
    std::vector<WordRange> words;
    const std::string_view line = "\xCE\xB1\xCE\xB2 ok";
    // The line is 7 bytes long. The ranges start inside the first letter, end inside the second,
    // run backwards, and end past the line.
    for (const auto& [start, end] : {std::pair<std::size_t, std::size_t>{1, 4}, {0, 3}, {4, 2}, {5, 9}}) {
        SCOPED_TRACE(testing::Message() << start << ".." << end);
        EXPECT_THROW(spell_push_word(words, start, end, line, false), Panic);
    }
    // Each bad range must be refused before anything is added to the list.
    EXPECT_TRUE(words.empty());
}

}  // namespace
}  // namespace velmar::ui_edit
