#include "base/json/string_in_place.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/json/text_helpers.hpp"
#include "base/utf8.hpp"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

#if defined(__SSE2__)
// One bit a byte of a 64-byte block for each byte class a string's check needs.
struct BlockBits {
    std::uint64_t quote = 0;
    std::uint64_t backslash = 0;
    std::uint64_t special = 0;  // below 0x20 or beyond ASCII
};
[[gnu::always_inline]] inline BlockBits classify(const char* block) {
    BlockBits out;
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
    for (unsigned part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const auto bits = [](__m128i mask) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(mask)));
        };
        out.quote |= bits(_mm_cmpeq_epi8(bytes, quote)) << (16 * part);
        out.backslash |= bits(_mm_cmpeq_epi8(bytes, backslash)) << (16 * part);
        // As signed bytes, everything from 0x80 on is below 0x20 too.
        out.special |= bits(_mm_cmplt_epi8(bytes, space)) << (16 * part);
    }
    return out;
}
// The bytes just after each run of backslashes of odd length, that is the bytes the runs'
// last backslashes escape (a run of two is one escaped backslash). `ends_open`: the block's
// last run reaches its end, so what it escapes lies in the next block.
[[gnu::always_inline]] inline std::uint64_t escaped_bytes(std::uint64_t backslash, bool& ends_open) {
    constexpr std::uint64_t kEven = 0x5555555555555555ull, kOdd = ~kEven;
    const std::uint64_t starts = backslash & ~(backslash << 1);
    const std::uint64_t even_starts = starts & kEven, odd_starts = starts & kOdd;
    const std::uint64_t even_carries = backslash + even_starts;
    std::uint64_t odd_carries = 0;
    ends_open = __builtin_add_overflow(backslash, odd_starts, &odd_carries);
    const std::uint64_t even_ends = even_carries & ~backslash, odd_ends = odd_carries & ~backslash;
    return (even_ends & kOdd) | (odd_ends & kEven);
}
#endif

// From `at`, at the start of a plain run, an escape or a character: the place of the closing
// quote (checked as string_end does), or `size` for a string that does not read. Blocks of
// 64 bytes are taken whole where every byte is ASCII and every escape a single character but
// `\\u`; one that holds anything else is read a character at a time.
std::size_t string_rest(std::string_view text, std::size_t at) noexcept;

}  // namespace

std::optional<std::size_t> string_end(std::string_view text, std::size_t quote) noexcept {
    const std::size_t end = string_rest(text, quote + 1);
    if (end >= text.size()) return std::nullopt;
    return end;
}

namespace {

enum class Step : std::uint8_t { kMore, kFault, kEnd };

// One step of the character-at-a-time check: `at` moves past a plain run and the character or
// escape after it, or to the closing quote (kEnd).
Step string_step(std::string_view text, std::size_t& at) noexcept {
    const std::size_t size = text.size();
    {
        at = plain_run_end(text, at);
        if (at >= size) return Step::kFault;
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '"') return Step::kEnd;
        if (byte >= 0x80) {
            const std::size_t length = utf8::sequence_length(text, at);
            if (length == 0) return Step::kFault;
            at += length;
            return Step::kMore;
        }
        if (byte != '\\' || at + 1 >= size) return Step::kFault;  // a control byte, or the text ends
        const char escape = text[at + 1];
        at += 2;
        switch (escape) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return Step::kMore;
            case 'u': {
                const std::int32_t unit = hex4(text, at);
                if (unit < 0 || is_low_surrogate(unit)) return Step::kFault;
                at += 4;
                if (is_high_surrogate(unit)) {
                    if (at + 1 >= size || text[at] != '\\' || text[at + 1] != 'u') return Step::kFault;
                    if (!is_low_surrogate(hex4(text, at + 2))) return Step::kFault;
                    at += 6;
                }
                return Step::kMore;
            }
            default: return Step::kFault;
        }
    }
}

#if defined(__SSE2__)
// The check of one classified block at `at`: kPlain with `at` moved past the bytes that check
// (all 64, or those before a run of backslashes whose escape crosses the block's end: in a text
// of escaped quotes, one block in five), kQuote with `at` moved to the closing quote, kSlow for
// a block to read a character at a time.
enum class Block : std::uint8_t { kPlain, kQuote, kSlow };
[[gnu::always_inline]] inline Block check_block(const BlockBits& bits, const char* block, std::size_t& at) {
    bool ends_open = false;
    const std::uint64_t escaped = escaped_bytes(bits.backslash, ends_open);
    const std::uint64_t quotes = bits.quote & ~escaped;
    // The bytes of the string in this block: up to its closing quote, if that is here.
    const std::uint64_t inside = quotes != 0 ? (quotes & (0 - quotes)) - 1 : ~std::uint64_t{0};
    if ((bits.special & inside) != 0) return Block::kSlow;
    // The first byte of the run of backslashes the block ends with, where its escape is open.
    std::size_t taken = 64;
    if (quotes == 0 && ends_open) {
        if (bits.backslash == ~std::uint64_t{0}) return Block::kSlow;
        taken = 64 - static_cast<std::size_t>(__builtin_clzll(~bits.backslash));
    }
    for (std::uint64_t odd = escaped & inside & ~bits.quote; odd != 0; odd &= odd - 1) {  // escapes other than \"
        switch (block[__builtin_ctzll(odd)]) {
            case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
            default: return Block::kSlow;  // `\\u` and faults, read a character at a time
        }
    }
    if (quotes == 0) {
        at += taken;
        return Block::kPlain;
    }
    at += static_cast<std::size_t>(__builtin_ctzll(quotes));
    return Block::kQuote;
}

// Whole blocks from `at` while they check: where they stopped, `closed` when at the closing quote.
std::size_t narrow_blocks(std::string_view text, std::size_t at, bool& closed) noexcept {
    while (at + 64 <= text.size()) {
        const Block block = check_block(classify(text.data() + at), text.data() + at, at);
        if (block == Block::kPlain) continue;
        closed = block == Block::kQuote;
        break;
    }
    return at;
}

// The same with 32-byte registers, where the processor has them: half the steps a block.
[[gnu::target("avx2")]] inline BlockBits classify_wide(const char* block) {
    BlockBits out;
    const __m256i quote = _mm256_set1_epi8('"'), backslash = _mm256_set1_epi8('\\'), space = _mm256_set1_epi8(0x20);
    for (unsigned part = 0; part < 2; ++part) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * part));
        const unsigned shift = 32 * part;
        out.quote |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, quote)))} << shift;
        out.backslash |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, backslash)))}
                         << shift;
        // Signed, as in classify.
        out.special |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(space, bytes)))} << shift;
    }
    return out;
}
[[gnu::target("avx2")]] std::size_t wide_blocks(std::string_view text, std::size_t at, bool& closed) noexcept {
    while (at + 64 <= text.size()) {
        const Block block = check_block(classify_wide(text.data() + at), text.data() + at, at);
        if (block == Block::kPlain) continue;
        closed = block == Block::kQuote;
        break;
    }
    return at;
}
#endif

std::size_t string_rest(std::string_view text, std::size_t at) noexcept {
    const std::size_t size = text.size();
#if defined(__SSE2__)
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
#endif
    for (;;) {
#if defined(__SSE2__)
        bool closed = false;
        at = wide ? wide_blocks(text, at, closed) : narrow_blocks(text, at, closed);
        if (closed) return at;
#endif
        // A block with anything else, or the text's last bytes: read a character at a time, to
        // the end of the block.
        const std::size_t until = at + 64;
        do {
            const Step step = string_step(text, at);
            if (step == Step::kFault) return size;
            if (step == Step::kEnd) return at;
        } while (at < until);
    }
}

}  // namespace

#if defined(__SSE2__)
namespace {

// What each single-character escape stands for, by the byte after its backslash.
constexpr std::array<char, 256> kUnescaped = [] {
    std::array<char, 256> out{};
    for (const char c : {'"', '\\', '/'}) out[static_cast<unsigned char>(c)] = c;
    out['b'] = '\b';
    out['f'] = '\f';
    out['n'] = '\n';
    out['r'] = '\r';
    out['t'] = '\t';
    return out;
}();

// Copies `count` bytes sixteen a step; up to fifteen bytes past `to + count` are written too.
[[gnu::always_inline]] inline void copy_run(char* to, const char* from, std::size_t count) {
    for (std::size_t at = 0; at < count; at += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    }
}

// The escapes of 64-byte blocks from `at` resolved while `at` stays 64 bytes short of `end` and
// what is written stays sixteen bytes or more behind what is read: each block's escapes are
// found at once, and each costs one run copy and one byte, with no test a byte. A block whose
// escapes are not all single characters after a single backslash (a `\u`, a run of backslashes,
// one at the block's end) stops the step there. `at` and `out` say where it stopped.
void resolve_blocks(char* data, std::size_t size, std::size_t end, std::size_t& at, std::size_t& out) {
    std::size_t run = at;  // the plain bytes from here on are still to be copied
    const __m128i backslash = _mm_set1_epi8('\\'), u = _mm_set1_epi8('u');
    // Run copies read up to fifteen bytes past the block's last escape.
    while (at + 64 <= end && at + 64 + 16 <= size && run - out >= 16) {
        std::uint64_t escapes = 0, us = 0;
        for (unsigned part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 16 * part));
            escapes |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash))))
                       << (16 * part);
            us |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, u)))) << (16 * part);
        }
        if (escapes == 0) {
            at += 64;
            continue;
        }
        if ((escapes & (escapes << 1)) != 0 || (escapes >> 63) != 0 || (us & (escapes << 1)) != 0) break;
        for (; escapes != 0; escapes &= escapes - 1) {
            const std::size_t escape = at + static_cast<std::size_t>(__builtin_ctzll(escapes));
            copy_run(data + out, data + run, escape - run);
            out += escape - run;
            data[out++] = kUnescaped[static_cast<unsigned char>(data[escape + 1])];
            run = escape + 2;
        }
        at += 64;
    }
    std::memmove(data + out, data + run, at - run);
    out += at - run;
}

// One 64-byte block's bytes a step, the backslashes of its escapes dropped by a shuffle eight
// bytes at a time and the letters of `\b` `\f` `\n` `\r` `\t` swapped for what they stand for: the
// cost follows the text's length, not its count of escapes (an answer inside an envelope has an
// escaped quote every few bytes). The whole block is loaded before anything is written, and what
// is written never passes its end. A block with a `\u` or a run of backslashes stops the step
// there; one whose last byte is a backslash is taken but for that byte.
struct DropTable {
    std::array<std::array<std::uint8_t, 16>, 256> shuffle{};  // for the eight bits of bytes to drop
    std::array<std::uint8_t, 256> kept{};
};
constexpr DropTable kDropTable = [] {
    DropTable out;
    for (unsigned drop = 0; drop < 256; ++drop) {
        unsigned to = 0;
        for (unsigned from = 0; from < 8; ++from) {
            if (((drop >> from) & 1u) == 0) out.shuffle[drop][to++] = static_cast<std::uint8_t>(from);
        }
        out.kept[drop] = static_cast<std::uint8_t>(to);
        for (; to < 16; ++to) out.shuffle[drop][to] = 0x80;
    }
    return out;
}();

[[gnu::target("ssse3")]] void resolve_blocks_shuffled(char* data, std::size_t end, std::size_t& at, std::size_t& out) {
    const __m128i backslash = _mm_set1_epi8('\\'), quote = _mm_set1_epi8('"'), u = _mm_set1_epi8('u');
    constexpr char kLetters[] = {'b', 'f', 'n', 'r', 't'};
    constexpr char kMeant[] = {'\b', '\f', '\n', '\r', '\t'};
    while (at + 64 <= end) {
        __m128i chunk[4];
        std::uint64_t escapes = 0, quotes = 0, us = 0;
        for (unsigned part = 0; part < 4; ++part) {
            chunk[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 16 * part));
            const auto bits = [&](__m128i match) {
                return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk[part], match))))
                       << (16 * part);
            };
            escapes |= bits(backslash);
            quotes |= bits(quote);
            us |= bits(u);
        }
        if ((escapes & (escapes << 1)) != 0 || (us & (escapes << 1)) != 0) break;
        const bool last_open = (escapes >> 63) != 0;  // its escape is the next block's first
        const std::uint64_t escaped = escapes << 1;
        if ((escaped & ~quotes & ~escapes) != 0) {
            // Escapes other than `\"`: a `\\` or `\/` stands for its own letter, the others swapped.
            __m128i before = _mm_setzero_si128();
            for (__m128i& part : chunk) {
                const __m128i after_backslash = _mm_cmpeq_epi8(_mm_alignr_epi8(part, before, 15), backslash);
                before = part;
                for (std::size_t letter = 0; letter < std::size(kLetters); ++letter) {
                    const __m128i swap = _mm_and_si128(after_backslash, _mm_cmpeq_epi8(part, _mm_set1_epi8(kLetters[letter])));
                    part = _mm_or_si128(_mm_andnot_si128(swap, part), _mm_and_si128(swap, _mm_set1_epi8(kMeant[letter])));
                }
            }
        }
        for (unsigned group = 0; group < 8; ++group) {
            const auto drop = static_cast<unsigned>((escapes >> (8 * group)) & 0xff);
            const __m128i part = (group & 1u) != 0 ? _mm_srli_si128(chunk[group / 2], 8) : chunk[group / 2];
            const __m128i kept = _mm_shuffle_epi8(
                part, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kDropTable.shuffle[drop].data())));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(data + out), kept);
            out += kDropTable.kept[drop];
        }
        if (last_open) {
            // The next step starts at that backslash, which a shuffle's spare bytes may have
            // covered: what was written ends before it.
            data[at + 63] = '\\';
            at += 63;
            continue;
        }
        at += 64;
    }
}

}  // namespace
#endif

std::size_t resolve_in_place(std::string& text, std::size_t quote, std::size_t end) noexcept {
    char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t out = 0;
    std::size_t at = quote + 1;
#if defined(__SSE2__)
    static const bool shuffles = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
#endif
    while (at < end) {
#if defined(__SSE2__)
        // Sixteen bytes a step while what is written stays sixteen bytes or more behind what is
        // read: a store then covers nothing that is still to be read. The gap only grows, as no
        // escape is shorter than what it stands for.
        if (shuffles) {
            resolve_blocks_shuffled(data, end, at, out);
            if (at >= end) break;
        }
        if (at - out >= 16) {
            resolve_blocks(data, size, end, at, out);
            if (at >= end) break;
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
        // At a backslash; string_end has checked every escape. Most escape a quote.
        const char escape = data[at + 1];
        at += 2;
        if (escape == '"') [[likely]] {
            data[out++] = '"';
            continue;
        }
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
