/*
 * Cuts a line into runs of word characters and keeps the byte ranges worth checking. spell_words
 * decodes the line once, classifies each character and hands every finished run to
 * spell_push_word, which trims or drops it. A digit is part of a word, so it condemns the whole
 * run rather than splitting it.
 */
#include "ui/ui_edit/spell.hpp"


#include "base/panic.hpp"
#include "ui/ui_edit/unicode.hpp"

namespace velmar::ui_edit {
namespace {

struct WordClass {
    bool word = false;
    bool digit = false;
};

WordClass classify(char32_t c) noexcept {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return {true, false};
    if (c < 0xAA) {
        // An apostrophe joins, so "don't" stays one word.
        if (c == '\'') return {true, false};
        if (c >= '0' && c <= '9') return {true, true};
        return {};
    }
    if (c <= 0xB1) return {is_alphabetic(c), false};
    const bool alphabetic = is_alphabetic(c), numeric = is_numeric(c);
    return {alphabetic || numeric, numeric};
}

}  // namespace

void spell_push_word(std::vector<WordRange>& words, std::size_t start, std::size_t end, std::string_view line,
                     bool has_digit) {
    // A UTF-8 continuation byte (10xxxxxx) never starts a character.
    const auto on_boundary = [&](std::size_t at) { return at == line.size() || (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80; };
    // The bounds are tested first, so on_boundary never reads past the line.
    if (!(start <= end && end <= line.size() && on_boundary(start) && on_boundary(end)))
        panic("a spelling candidate is a range of its line on character boundaries");
    if (has_digit) return;
    while (start < end && line[start] == '\'') ++start;
    while (end > start && line[end - 1] == '\'') --end;
    // A run of apostrophes alone trims to nothing.
    if (start == end) return;
    // Characters are counted, not bytes: a lone "é" takes two bytes and is still dropped.
    if (count_chars(line.substr(start, end - start)) < 2) return;
    words.emplace_back(start, end);
}

// "it's 4pm ok" gives (0, 4) and (9, 11); "4pm" is dropped for its digit.
std::vector<WordRange> spell_words(std::string_view line) {
    std::vector<WordRange> words;
    bool open = false, has_digit = false;
    std::size_t start = 0;
    for (std::size_t at = 0; at < line.size();) {
        const Decoded decoded = decode(line, at);
        const WordClass kind = classify(decoded.code_point);
        if (kind.word) {
            if (!open) {
                open = true;
                start = at;
                has_digit = kind.digit;
            } else {
                has_digit = has_digit || kind.digit;
            }
        } else if (open) {
            spell_push_word(words, start, at, line, has_digit);
            open = false;
        }
        at += decoded.length;
    }
    // A word that reaches the end of the line has no separator to close it.
    if (open) spell_push_word(words, start, line.size(), line, has_digit);
    return words;
}

}  // namespace velmar::ui_edit
