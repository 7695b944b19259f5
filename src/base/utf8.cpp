#include "base/utf8.hpp"

namespace velmar::utf8 {

std::size_t previous_start(std::string_view text, std::size_t at) noexcept {
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && is_continuation(text[start])) --start;
    return start + sequence_length(text, start) == at ? start : at - 1;
}

}  // namespace velmar::utf8
