/*
 * Lower-cases UTF-8 text and orders texts by their lowered form, calling utf8proc directly to
 * decode, map and encode. Text beyond ASCII is split into units up front, so that a capital sigma
 * can be judged by the letters around it, and is then written out unit by unit.
 */
#include "base/unicode.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmar::unicode {
namespace {

// One decoded code point and where its bytes sit; `code_point` is negative for a stray byte.
struct Unit {
    std::int32_t code_point;
    std::size_t begin;
    std::size_t size;
};

std::vector<Unit> decode(std::string_view text) {
    std::vector<Unit> units;
    units.reserve(text.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        utf8proc_int32_t code_point = -1;
        // The remaining byte count is passed so that a sequence cut short at the end of the text
        // is reported as an error and not read past.
        const utf8proc_ssize_t read =
            utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &code_point);
        // utf8proc reports malformed input as a negative number; that byte becomes a unit of its
        // own and decoding resumes at the next one.
        if (read <= 0) {
            units.push_back({-1, at, 1});
            ++at;
        } else {
            units.push_back({code_point, at, static_cast<std::size_t>(read)});
            at += static_cast<std::size_t>(read);
        }
    }
    return units;
}

void append_utf8(std::string& out, std::int32_t code_point) {
    utf8proc_uint8_t buffer[4];
    // Four bytes hold the longest encoding. A negative code point encodes to size 0 and would
    // vanish from the output, so to_lower copies stray bytes itself.
    const utf8proc_ssize_t size = utf8proc_encode_char(code_point, buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
}

bool is_cased(std::int32_t code_point) {
    if (code_point < 0) return false;
    switch (utf8proc_category(code_point)) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
            return true;
        default:
            // Catches cased characters that are no letters by category, such as the circled
            // capital A, U+24B6, which lower-cases to U+24D0.
            return utf8proc_tolower(code_point) != code_point || utf8proc_toupper(code_point) != code_point;
    }
}

bool is_case_ignorable(std::int32_t code_point) {
    if (code_point < 0) return false;
    switch (code_point) {
        case '\'': case '.': case ':': case 0x00B7: case 0x0387: case 0x05F4: case 0x2018:
        case 0x2019: case 0x2024: case 0xFE13: case 0xFE52: case 0xFE55: case 0xFF07:
        case 0xFF0E: case 0xFF1A:
            return true;
        default:
            break;
    }
    // Combining accents, format characters such as the soft hyphen, and modifier letters and
    // symbols are skipped when looking for the neighbouring letter.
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
    // In "ΑΣ." the letter before is cased and the full stop is skipped, so the sigma is final; in
    // "ΑΣ.Β" the search goes on to Β and it is not. A sigma standing alone has no cased letter
    // before it and is not final either.
    bool cased_before = false;
    for (std::size_t back = index; back-- > 0;) {
        if (is_case_ignorable(units[back].code_point)) continue;
        cased_before = is_cased(units[back].code_point);
        break;
    }
    if (!cased_before) return false;
    for (std::size_t ahead = index + 1; ahead < units.size(); ++ahead) {
        if (is_case_ignorable(units[ahead].code_point)) continue;
        return !is_cased(units[ahead].code_point);
    }
    return true;
}

}  // namespace

std::string to_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // ASCII has no sigma and no one-to-many mapping, so this path gives the same result without
    // building units.
    if (ascii) {
        for (char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        return out;
    }
    const std::vector<Unit> units = decode(text);
    for (std::size_t index = 0; index < units.size(); ++index) {
        const Unit& unit = units[index];
        if (unit.code_point < 0) {
            out.append(text.substr(unit.begin, unit.size));
        } else if (unit.code_point == 0x0130) {
            // The one unconditional one-to-many lower-case mapping: dotted capital I.
            out.push_back('i');
            append_utf8(out, 0x0307);
        } else if (unit.code_point == 0x03A3) {
            append_utf8(out, ends_word(units, index) ? 0x03C2 : 0x03C3);
        } else {
            append_utf8(out, utf8proc_tolower(unit.code_point));
        }
    }
    return out;
}

int compare_lowered(std::string_view a, std::string_view b) {
    const int order = to_lower(a).compare(to_lower(b));
    // compare promises only the sign of its result, so it is folded to exactly -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace velmar::unicode
