#include "ui/ui_edit/unicode.hpp"

#include <utf8proc.h>

#include "base/unicode.hpp"

namespace velmar::ui_edit {

Decoded decode(std::string_view text, std::size_t at) noexcept {
    utf8proc_int32_t code_point = 0;
    const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                                         static_cast<utf8proc_ssize_t>(text.size() - at), &code_point);
    if (length <= 0) return {0xFFFD, 1};
    return {static_cast<char32_t>(code_point), static_cast<std::size_t>(length)};
}

std::size_t previous_char(std::string_view text, std::size_t at) noexcept {
    std::size_t start = at - 1;
    // Back over continuation bytes, at most three, to a lead byte.
    while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (start + decode(text, start).length != at) return at - 1;  // not one character: step a byte
    return start;
}

std::size_t next_grapheme(std::string_view text, std::size_t at) noexcept {
    if (at >= text.size()) return text.size();
    utf8proc_int32_t state = 0;
    Decoded current = decode(text, at);
    std::size_t position = at + current.length;
    while (position < text.size()) {
        const Decoded next = decode(text, position);
        if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(current.code_point),
                                             static_cast<utf8proc_int32_t>(next.code_point), &state))
            break;
        current = next;
        position += next.length;
    }
    return position;
}

std::size_t previous_grapheme(std::string_view text, std::size_t at) noexcept {
    // Boundaries depend on what precedes them, so walk forward from the line start.
    std::size_t boundary = 0;
    while (boundary < at) {
        const std::size_t next = next_grapheme(text, boundary);
        if (next >= at) break;
        boundary = next;
    }
    return boundary;
}

bool is_alphabetic(char32_t code_point) noexcept {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(code_point))) {
        case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_MN: case UTF8PROC_CATEGORY_MC:
            return true;
        default:
            return false;
    }
}

bool is_numeric(char32_t code_point) noexcept {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(code_point))) {
        case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
            return true;
        default:
            return false;
    }
}

bool is_word_char(char32_t code_point) noexcept {
    return is_alphabetic(code_point) || is_numeric(code_point) ||
           utf8proc_category(static_cast<utf8proc_int32_t>(code_point)) == UTF8PROC_CATEGORY_PC;
}

bool is_white_space(char32_t code_point) noexcept { return velmar::unicode::is_white_space(code_point); }

std::size_t count_chars(std::string_view text) noexcept {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += decode(text, at).length) ++count;
    return count;
}

}  // namespace velmar::ui_edit
