#include "base/unicode.hpp"

#include <utf8proc.h>

#include <cstdint>

namespace velmar::unicode {
namespace {

// The length of the valid UTF-8 sequence at `at` (0 when there is none) and its code point.
std::size_t utf8_length_at(std::string_view text, std::size_t at, std::int32_t& code_point) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at);
    const utf8proc_ssize_t read =
        utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - at), &code_point);
    return read <= 0 ? 0 : static_cast<std::size_t>(read);
}

}  // namespace

bool is_white_space(char32_t code_point) noexcept {
    switch (code_point) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return code_point >= 0x2000 && code_point <= 0x200A;
    }
}

std::string_view trim_end(std::string_view text) noexcept {
    std::size_t end = text.size();
    while (end > 0) {
        // Step back to the start of the last code point: continuation bytes are 10xxxxxx.
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::int32_t code_point = -1;
        const std::size_t size = utf8_length_at(text, start, code_point);
        if (size != end - start || !is_white_space(static_cast<char32_t>(code_point))) break;
        end = start;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) noexcept {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::int32_t code_point = -1;
        const std::size_t size = utf8_length_at(text, begin, code_point);
        if (size == 0 || !is_white_space(static_cast<char32_t>(code_point))) break;
        begin += size;
    }
    return trim_end(text.substr(begin));
}

}  // namespace velmar::unicode
