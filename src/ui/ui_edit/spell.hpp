#pragma once
// Which words of an edited line a spelling checker sees: `spell_words` cuts a line into
// candidate words and `spell_push_word` keeps those worth checking (no digits, apostrophes
// trimmed, at least two characters). The kit has no dictionary; the owner's checker decides.
//   std::vector<WordRange> words = spell_words(line);
//   for (auto [start, end] : words) if (!accept(line.substr(start, end - start))) ...
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar::ui_edit {

using WordRange = std::pair<std::size_t, std::size_t>;  // byte offsets in the line, end exclusive

// Appends the candidate's range without surrounding apostrophes unless the filter drops it.
void spell_push_word(std::vector<WordRange>& words, std::size_t start, std::size_t end, std::string_view line,
                     bool has_digit);

// The filtered words of one line, in order.
std::vector<WordRange> spell_words(std::string_view line);

}  // namespace velmar::ui_edit
