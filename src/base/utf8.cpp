/*
 * Steps through UTF-8 by whole characters, backwards or forwards, with sequence_length deciding
 * where each one ends.
 */
#include "base/utf8.hpp"

#include <algorithm>

namespace velmar::utf8 {

std::size_t previous_start(std::string_view text, std::size_t at) noexcept {
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && is_continuation(text[start])) --start;
    // In "a\x80" with `at` 2 the walk reaches 0, but 0 + 1 is not 2, so the stray byte's own
    // position, 1, is returned.
    return start + sequence_length(text, start) == at ? start : at - 1;
}

bool is_valid(std::string_view text) noexcept {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequence_length(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string_view first_chars(std::string_view text, std::size_t count) noexcept {
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken)
        at += std::max<std::size_t>(1, sequence_length(text, at));
    return text.substr(0, at);
}

}  // namespace velmar::utf8
