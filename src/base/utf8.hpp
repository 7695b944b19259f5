#pragma once
// UTF-8 encoding and strict decoding, inline because the JSON reader checks every multibyte
// character of every string with them. Decoding never guesses: what is malformed says so, and
// each caller keeps its own rule for such bytes (refuse them, step one byte, copy them through).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmar::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Unicode scalar values: up to U+10FFFF, surrogates excluded.
constexpr bool is_scalar(std::int64_t code_point) noexcept {
    return code_point >= 0 && code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
}

constexpr bool is_continuation(char byte) noexcept { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Writes the encoding of a scalar value to `out` (room for 4 bytes) and gives its length;
// callers with untrusted numbers check is_scalar first.
inline std::size_t encode_into(char* out, char32_t code_point) noexcept {
    if (code_point < 0x80) {
        out[0] = static_cast<char>(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code_point >> 6));
        out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code_point >> 12));
        out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code_point >> 18));
    out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 4;
}

// Appends the encoding of a scalar value; callers with untrusted numbers check is_scalar first.
inline void append(std::string& out, char32_t code_point) {
    char bytes[4];
    out.append(bytes, encode_into(bytes, code_point));
}

inline std::string encode(char32_t code_point) {
    std::string out;
    append(out, code_point);
    return out;
}

// Bytes of the well-formed sequence at `at` (< text.size()): 1 for ASCII, 0 for a stray or
// invalid lead byte, an overlong form, a surrogate, a value past U+10FFFF or a sequence cut short.
inline std::size_t sequence_length(std::string_view text, std::size_t at) noexcept {
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t index = 2; index < length; ++index) {
        if (!is_continuation(text[at + index])) return 0;
    }
    return length;
}

struct Decoded {
    char32_t code_point = kReplacement;  // U+FFFD where the bytes are malformed
    std::size_t length = 0;              // 0 where the bytes are malformed or `at` is the end
};

// The character at `at`.
inline Decoded decode(std::string_view text, std::size_t at) noexcept {
    if (at >= text.size()) return {};
    const std::size_t length = sequence_length(text, at);
    if (length == 0) return {};
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1) return {lead, 1};
    char32_t code_point = lead & (0x7F >> length);
    for (std::size_t index = 1; index < length; ++index) {
        code_point = (code_point << 6) | (static_cast<unsigned char>(text[at + index]) & 0x3F);
    }
    return {code_point, length};
}

// True when the whole text is well-formed UTF-8.
bool is_valid(std::string_view text) noexcept;

// The first `count` characters of the text (all of it when it has fewer); a malformed byte
// counts as one character.
std::string_view first_chars(std::string_view text, std::size_t count) noexcept;

// Start of the character that ends at `at` (> 0): the lead byte at most three bytes back when
// its sequence ends exactly there, else `at - 1`, so that a stray byte is a character of its own.
std::size_t previous_start(std::string_view text, std::size_t at) noexcept;

}  // namespace velmar::utf8
