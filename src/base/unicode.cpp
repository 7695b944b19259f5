/*
 * Trims, case-maps and compares UTF-8 text, with a byte-only shortcut where a text to be
 * case-mapped is pure ASCII. The trims return views into the caller's buffer, so the result lives
 * only as long as that buffer. Full lower-casing decodes the whole text into an array first, since
 * the sigma rule looks both ways from a position; the simple mappings need no context and go
 * through the text once. Nothing is kept between calls.
 */
#include "base/unicode.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/utf8.hpp"

namespace velmar::unicode {
namespace {

// One decoded code point and where its bytes sit; `code_point` is negative for a stray byte.
struct Unit {
    std::int32_t code_point;
    std::size_t begin;
    std::size_t size;
};

// The units cover the text without gap or overlap: "a\xFFb" gives {'a', 0, 1}, {-1, 1, 1}, {'b',
// 2, 1}.
std::vector<Unit> decode_units(std::string_view text) {
    std::vector<Unit> units;
    units.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const utf8::Decoded decoded = utf8::decode(text, at);
        // `at` is below the size here, so length 0 can only mean malformed bytes; stepping one
        // byte keeps the loop moving.
        if (decoded.length == 0) {
            units.push_back({-1, at, 1});
            ++at;
        } else {
            units.push_back({static_cast<std::int32_t>(decoded.code_point), at, decoded.length});
            at += decoded.length;
        }
    }
    return units;
}

// Letters count by category; other characters count when a mapping changes them, as U+2160 (Roman
// numeral one, a letter number) lower-cases to U+2170.
bool is_cased(std::int32_t code_point) {
    if (code_point < 0) return false;
    switch (utf8proc_category(code_point)) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
            return true;
        default:
            return utf8proc_tolower(code_point) != code_point || utf8proc_toupper(code_point) != code_point;
    }
}

bool is_case_ignorable(std::int32_t code_point) {
    if (code_point < 0) return false;
    // These are punctuation by category, so the second switch would miss them; listed here, an
    // apostrophe inside a word does not cut it in two.
    switch (code_point) {
        case '\'': case '.': case ':': case 0x00B7: case 0x0387: case 0x05F4: case 0x2018:
        case 0x2019: case 0x2024: case 0xFE13: case 0xFE52: case 0xFE55: case 0xFF07:
        case 0xFF0E: case 0xFF1A:
            return true;
        default:
            break;
    }
    switch (utf8proc_category(code_point)) {
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_ME:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_SK:
            return true;
        default:
            return false;
    }
}

// Final_Sigma: a capital sigma ends a word when a cased letter precedes it and none follows,
// skipping case-ignorable marks on both sides.
bool ends_word(const std::vector<Unit>& units, std::size_t index) {
    bool cased_before = false;
    // The test reads `back` before the decrement, so the body sees index - 1 down to 0, and index
    // 0 skips the loop without wrapping.
    for (std::size_t back = index; back-- > 0;) {
        if (is_case_ignorable(units[back].code_point)) continue;
        cased_before = is_cased(units[back].code_point);
        break;
    }
    if (!cased_before) return false;
    for (std::size_t ahead = index + 1; ahead < units.size(); ++ahead) {
        if (is_case_ignorable(units[ahead].code_point)) continue;
        // The first unit that is not ignorable decides; a space, a digit or a stray byte is not
        // cased and so ends the word.
        return !is_cased(units[ahead].code_point);
    }
    return true;
}

bool is_ascii(std::string_view text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass as ASCII without the
    // cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool is_white_space(char32_t code_point) noexcept {
    switch (code_point) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // The zero-width space U+200B lies just past this range and does not count.
            return code_point >= 0x2000 && code_point <= 0x200A;
    }
}

std::size_t white_space_length(std::string_view text, std::size_t at) noexcept {
    const utf8::Decoded decoded = utf8::decode(text, at);
    return decoded.length != 0 && is_white_space(decoded.code_point) ? decoded.length : 0;
}

std::string_view trim_end(std::string_view text) noexcept {
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t start = utf8::previous_start(text, end);
        // "a\xC2\xA0" with end 3 gives start 1 and length 2, so the no-break space goes; a
        // malformed byte has length 0 against a step of 1 and stops the trim.
        if (white_space_length(text, start) != end - start) break;
        end = start;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) noexcept {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t size = white_space_length(text, begin);
        if (size == 0) break;
        begin += size;
    }
    return trim_end(text.substr(begin));
}

std::string_view trim_ascii(std::string_view text, std::string_view space) noexcept {
    const std::size_t first = text.find_first_not_of(space);
    // Nothing is left to keep: the result is an empty view at the end of `text`.
    if (first == std::string_view::npos) return text.substr(text.size());
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool equals_ascii_ignoring_case(std::string_view a, std::string_view b) noexcept {
    // The size test must come first, because std::equal reads as many bytes from `b` as `a` has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string to_lower(std::string_view text) {
    if (is_ascii(text)) return ascii_lower(text);
    std::string out;
    // Only a first guess: U+0130 takes two bytes but becomes "i" plus U+0307, three bytes, so the
    // result can outgrow it.
    out.reserve(text.size());
    const std::vector<Unit> units = decode_units(text);
    for (std::size_t index = 0; index < units.size(); ++index) {
        const Unit& unit = units[index];
        if (unit.code_point < 0) {
            out.append(text.substr(unit.begin, unit.size));
        } else if (unit.code_point == 0x0130) {
            // The one unconditional one-to-many lower-case mapping: dotted capital I.
            out.push_back('i');
            utf8::append(out, 0x0307);
        } else if (unit.code_point == 0x03A3) {
            utf8::append(out, ends_word(units, index) ? 0x03C2 : 0x03C3);
        } else {
            utf8::append(out, static_cast<char32_t>(utf8proc_tolower(unit.code_point)));
        }
    }
    return out;
}

namespace {

// Each code point mapped on its own by `map` (a utf8proc case function); bytes that are no UTF-8
// stay as they are.
std::string map_each_code_point(std::string_view text, std::int32_t (*map)(std::int32_t)) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const utf8::Decoded decoded = utf8::decode(text, at);
        if (decoded.length == 0) {
            out += text[at++];
            continue;
        }
        utf8::append(out, static_cast<char32_t>(map(static_cast<std::int32_t>(decoded.code_point))));
        at += decoded.length;
    }
    return out;
}

}  // namespace

// Neighbours are not looked at: "ΟΣ" gives "οσ" here, "ος" from to_lower.
std::string to_lower_simple(std::string_view text) {
    return is_ascii(text) ? ascii_lower(text) : map_each_code_point(text, utf8proc_tolower);
}

std::string to_upper_simple(std::string_view text) {
    return is_ascii(text) ? ascii_upper(text) : map_each_code_point(text, utf8proc_toupper);
}

int compare_lowered(std::string_view a, std::string_view b) {
    // std::string compares bytes as unsigned, which for UTF-8 is code point order, so "z" sorts
    // before "é". Both texts are lowered afresh on each call, which adds up in a sort.
    const int order = to_lower(a).compare(to_lower(b));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace velmar::unicode
