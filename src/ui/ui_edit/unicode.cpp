/*
 * Steps through UTF-8 text by character and by grapheme cluster, and sorts code points into
 * letters, numbers and word characters. Forward steps go through decode(), whose length is at
 * least 1, so each one makes progress. Offsets are bytes into the view passed in, and no state
 * outlives a call.
 */
#include "ui/ui_edit/unicode.hpp"

#include <utf8proc.h>

#include "base/utf8.hpp"

namespace velmar::ui_edit {

Decoded decode(std::string_view text, std::size_t at) noexcept {
    const utf8::Decoded decoded = utf8::decode(text, at);
    // Callers add the length to their offset, so a zero length from the base decoder is turned
    // into one replaced byte; a loop such as the one in count_chars() would otherwise never end.
    if (decoded.length == 0) return {utf8::kReplacement, 1};
    return {decoded.code_point, decoded.length};
}

std::size_t previous_char(std::string_view text, std::size_t at) noexcept {
    return utf8::previous_start(text, at);
}

std::size_t next_grapheme(std::string_view text, std::size_t at) noexcept {
    if (at >= text.size()) return text.size();
    // One state, starting at 0, must serve the whole scan: utf8proc needs it for rules that look
    // further back than one pair, such as splitting a run of regional indicators into flags of
    // two.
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
        // Stopping here keeps the result strictly before `at`. With "abc" and 2, the boundary
        // moves from 0 to 1, the next would be 2, and 1 is returned.
        if (next >= at) break;
        boundary = next;
    }
    return boundary;
}

bool is_alphabetic(char32_t code_point) noexcept {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(code_point))) {
        case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_NL:
        // Combining marks are included so that a letter with a separate accent does not break a
        // word in is_word_char().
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

std::size_t count_chars(std::string_view text) noexcept {
    std::size_t count = 0;
    // Counts decoded characters, not clusters: "e" followed by a combining acute accent gives 2,
    // though next_grapheme() crosses both in one step.
    for (std::size_t at = 0; at < text.size(); at += decode(text, at).length) ++count;
    return count;
}

}  // namespace velmar::ui_edit
