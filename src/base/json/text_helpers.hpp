#pragma once
// Small helpers shared by the reader's sources; not part of the toolkit's API.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmar::json {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits of a whole number (sign excluded) as a magnitude; false when beyond 64 bits.
inline bool parse_magnitude(std::string_view digits, std::uint64_t& out) {
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return ec == std::errc() && end == digits.data() + digits.size();
}

// An integer token as the trees keep it: a signed word when it fits, an unsigned one for positive
// values past the signed range; none when it fits neither (the tree then keeps the number's text).
struct IntegerWord {
    std::uint64_t bits = 0;  // two's complement of the value when signed
    bool is_unsigned = false;
};
inline bool integer_word(std::string_view text, bool negative, IntegerWord& out) {
    std::uint64_t magnitude = 0;
    if (!parse_magnitude(negative ? text.substr(1) : text, magnitude)) return false;
    if (!negative) {
        out = {magnitude, magnitude > static_cast<std::uint64_t>(INT64_MAX)};
        return true;
    }
    if (magnitude > (std::uint64_t{1} << 63)) return false;
    out = {0 - magnitude, false};
    return true;
}

// A whole number written at `at` (an optional minus, then digits) with at most 18 digits and no
// leading zero, read in one pass: what follows the digits (a point, an exponent, more) is the
// caller's to judge from `end`.
struct ShortInteger {
    std::uint64_t magnitude = 0;
    std::size_t end = 0;  // just past the digits
    bool negative = false;
};
inline bool short_integer(std::string_view text, std::size_t at, ShortInteger& out) {
    out.negative = at < text.size() && text[at] == '-';
    at += out.negative ? 1 : 0;
    const std::size_t digits_at = at;
    std::uint64_t magnitude = 0;
    const std::size_t stop = std::min(text.size(), digits_at + 19);
    for (; at < stop; ++at) {
        const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
        if (digit > 9) break;
        magnitude = magnitude * 10 + digit;
    }
    const std::size_t digits = at - digits_at;
    if (digits == 0 || digits >= 19 || (text[digits_at] == '0' && digits > 1)) return false;
    out.magnitude = magnitude;
    out.end = at;
    return true;
}
// Whether a number's digits end at `at`: no digit, point or exponent follows.
inline bool integer_ends(std::string_view text, std::size_t at) {
    return at >= text.size() || (!is_digit(text[at]) && text[at] != '.' && text[at] != 'e' && text[at] != 'E');
}

// A number written as an optional minus, at most 15 digits and an optional point (no exponent)
// read as the nearest double without a general conversion: the digits and the power of ten are
// both exact doubles, so their one correctly rounded division is the nearest value. False for
// anything else, which the caller converts in full.
inline bool short_decimal(std::string_view text, double& out) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    at += negative ? 1 : 0;
    std::uint64_t digits = 0;
    int count = 0, fraction = -1;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (is_digit(c)) {
            digits = digits * 10 + static_cast<unsigned>(c - '0');
            ++count;
            if (fraction >= 0) ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || count > 15) return false;
    double value = static_cast<double>(digits);
    if (fraction > 0) value /= kPowers[fraction];
    out = negative ? -value : value;
    return true;
}

// Index of the first byte from `at` on that is no JSON whitespace, or the text's size.
inline std::size_t skip_space(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        // Every JSON whitespace byte is at most a space: anything above is the next token.
        if (c > ' ' || (c != ' ' && c != '\n' && c != '\r' && c != '\t')) return at;
        ++at;
    }
    return at;
}

// One bit a key, by length and last byte, for the set of keys an object has read so far: a key
// whose bit is clear cannot repeat one before it, and most objects never search their members.
inline std::uint64_t key_bit(std::string_view key) {
    const unsigned last = key.empty() ? 0u : static_cast<unsigned char>(key.back());
    return std::uint64_t{1} << ((key.size() * 7 + last) & 63);
}

// Whether a byte may be copied as it stands inside a string: printable ASCII but the quote and
// the backslash.
inline bool is_plain_string_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
}

#if defined(__SSE2__)
// The bytes that end a plain run, sixteen of each, loaded from memory where they are used: left
// as constants, the compiler rebuilt each one in a register at every use in the document
// builder's loop (three instructions), having no register free to keep it.
struct alignas(16) StopBytes {
    unsigned char quote[16], backslash[16], space[16];
};
inline constexpr StopBytes kStopBytes = [] {
    StopBytes bytes{};
    for (int i = 0; i < 16; ++i) {
        bytes.quote[i] = '"';
        bytes.backslash[i] = '\\';
        bytes.space[i] = 0x20;
    }
    return bytes;
}();
[[gnu::always_inline]] inline __m128i splat(const unsigned char (&bytes)[16]) {
    // A volatile load stays a load: the compiler cannot fold it back into a constant it rebuilds.
    return *reinterpret_cast<const volatile __m128i*>(bytes);
}
#endif

// Index of the first byte from `at` on that is not a plain string byte, or the text's size.
[[gnu::always_inline]] inline std::size_t plain_run_end(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
    // Sixteen bytes a step: a byte below 0x20 as a signed char is a control byte or not ASCII.
    const __m128i quote = splat(kStopBytes.quote), backslash = splat(kStopBytes.backslash),
                  space = splat(kStopBytes.space);
    while (at + 16 <= text.size()) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                          _mm_cmplt_epi8(bytes, space));
        const int mask = _mm_movemask_epi8(stop);
        if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        at += 16;
    }
#endif
    while (at < text.size() && is_plain_string_byte(text[at])) ++at;
    return at;
}

// A key without escapes at the opening quote `at`, and its colon: the key, with `quote_end` just
// past its closing quote and `value_at` just past the colon. None for anything else, which the
// Reader then reads with its own texts for what is wrong.
struct PlainKey {
    std::string_view key;
    std::size_t quote_end = 0;
    std::size_t value_at = 0;
};
inline bool plain_key_at(std::string_view text, std::size_t at, PlainKey& out) {
    const std::size_t end = plain_run_end(text, at + 1);
    if (end >= text.size() || text[end] != '"') return false;
    const std::size_t colon = skip_space(text, end + 1);
    if (colon >= text.size() || text[colon] != ':') return false;
    out = {text.substr(at + 1, end - at - 1), end + 1, colon + 1};
    return true;
}

}  // namespace velmar::json
