#include "base/json/string_in_place.hpp"

#include <cstdint>
#include <cstring>

#include "base/json/text_helpers.hpp"
#include "base/utf8.hpp"

namespace velmar::json {

namespace {

// Four hex digits at `at` as a code unit, or -1.
std::int32_t hex4(std::string_view text, std::size_t at) noexcept {
    if (text.size() - at < 4) return -1;
    std::int32_t unit = 0;
    for (std::size_t digit = 0; digit < 4; ++digit) {
        const char c = text[at + digit];
        int value = -1;
        if (c >= '0' && c <= '9') value = c - '0';
        else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
        if (value < 0) return -1;
        unit = unit * 16 + value;
    }
    return unit;
}

bool is_high_surrogate(std::int32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::int32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<std::size_t> string_end(std::string_view text, std::size_t quote) noexcept {
    const std::size_t size = text.size();
    std::size_t at = quote + 1;
    for (;;) {
        at = plain_run_end(text, at);
        if (at >= size) return std::nullopt;
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '"') return at;
        if (byte >= 0x80) {
            const std::size_t length = utf8::sequence_length(text, at);
            if (length == 0) return std::nullopt;
            at += length;
            continue;
        }
        if (byte != '\\' || at + 1 >= size) return std::nullopt;  // a control byte, or the text ends
        const char escape = text[at + 1];
        at += 2;
        switch (escape) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
            case 'u': {
                const std::int32_t unit = hex4(text, at);
                if (unit < 0 || is_low_surrogate(unit)) return std::nullopt;
                at += 4;
                if (is_high_surrogate(unit)) {
                    if (at + 1 >= size || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
                    if (!is_low_surrogate(hex4(text, at + 2))) return std::nullopt;
                    at += 6;
                }
                break;
            }
            default: return std::nullopt;
        }
    }
}

std::size_t resolve_in_place(std::string& text, std::size_t quote, std::size_t end) noexcept {
    char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t out = 0;
    std::size_t at = quote + 1;
    while (at < end) {
#if defined(__SSE2__)
        // Sixteen bytes a step while what is written stays sixteen bytes or more behind what is
        // read: a store then covers nothing that is still to be read. The gap only grows, as no
        // escape is shorter than what it stands for.
        if (at - out >= 16) {
            const __m128i backslash = _mm_set1_epi8('\\');
            bool escape = false;
            while (at < end && at + 16 <= size) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(data + out), bytes);
                const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash)));
                const std::size_t run = mask != 0 ? static_cast<std::size_t>(__builtin_ctz(mask)) : 16;
                if (at + run >= end) {
                    out += end - at;
                    at = end;
                    break;
                }
                out += run;
                at += run;
                if (run < 16) {
                    escape = true;
                    break;
                }
            }
            if (at >= end) break;
            if (!escape) {
                while (at < end && data[at] != '\\') data[out++] = data[at++];
                if (at >= end) break;
            }
        } else
#endif
        {
            while (at < end && data[at] != '\\') data[out++] = data[at++];
            if (at >= end) break;
        }
        // At a backslash; string_end has checked every escape.
        const char escape = data[at + 1];
        at += 2;
        switch (escape) {
            case 'b': data[out++] = '\b'; break;
            case 'f': data[out++] = '\f'; break;
            case 'n': data[out++] = '\n'; break;
            case 'r': data[out++] = '\r'; break;
            case 't': data[out++] = '\t'; break;
            case 'u': {
                const std::string_view view(data, size);
                auto code_point = static_cast<std::uint32_t>(hex4(view, at));
                at += 4;
                if (is_high_surrogate(static_cast<std::int32_t>(code_point))) {
                    const auto low = static_cast<std::uint32_t>(hex4(view, at + 2));
                    at += 6;
                    code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
                }
                out += utf8::encode_into(data + out, code_point);
                break;
            }
            default: data[out++] = escape; break;  // '"', '\\', '/'
        }
    }
    return out;
}

}  // namespace velmar::json
