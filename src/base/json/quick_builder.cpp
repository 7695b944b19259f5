// The quick pass of the document builder: a text without faults read by one loop (see
// DocumentBuilder::quick).
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/json/document_builder.hpp"
#include "base/json/text_helpers.hpp"
#include "base/key_index.hpp"
#include "base/utf8.hpp"

// The quick pass is built for the baseline processor, for one with AVX2 and BMI2 and for one
// with AVX-512, and the loader picks the one this processor runs: the same code takes a tenth
// less time with three-operand vector forms and bit-field instructions.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
#define QUICK_CLONES __attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#else
#define QUICK_CLONES
#endif

namespace velmar::json {

namespace {

inline bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Four bytes as one word, to match a literal in one comparison.
inline std::uint32_t word_at(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}
constexpr std::uint32_t literal_word(const char (&text)[5]) {
    return std::uint32_t{static_cast<unsigned char>(text[0])} | std::uint32_t{static_cast<unsigned char>(text[1])} << 8 |
           std::uint32_t{static_cast<unsigned char>(text[2])} << 16 | std::uint32_t{static_cast<unsigned char>(text[3])} << 24;
}

// The keys of a wide object, checked for repeats when it closes rather than as each is read. A
// hash table probed at random per key grew slower per key the larger it got (once it outgrew
// the caches nearly every probe missed them); these are written in order and sorted in passes
// that read and write in order too.
struct WideKeys {
    struct Entry {
        std::uint32_t tag;     // 32 bits of the key's hash
        std::uint32_t member;  // the member's number in the object
    };
    std::vector<Entry> entries;
    std::vector<Entry> spare;  // the sort's other buffer

    void add(std::string_view key, std::size_t member) {
        entries.push_back({static_cast<std::uint32_t>(key_hash(key)), static_cast<std::uint32_t>(member)});
    }

    // Sorts the entries by tag, stably: a least-significant-digit radix sort, a byte a pass.
    void sort() {
        spare.resize(entries.size());
        for (unsigned shift = 0; shift < 32; shift += 8) {
            std::array<std::size_t, 257> starts{};
            for (const Entry& entry : entries) ++starts[((entry.tag >> shift) & 0xff) + 1];
            for (std::size_t digit = 1; digit < starts.size(); ++digit) starts[digit] += starts[digit - 1];
            for (const Entry& entry : entries) spare[starts[(entry.tag >> shift) & 0xff]++] = entry;
            entries.swap(spare);
        }
    }

    // Folds the repeated keys of the object's `count` members, laid out as key and value nodes
    // from `nodes`: a repeated key keeps its first place and takes its last value, as a reader
    // meeting the repeats one by one would leave it. Returns the members left.
    template <class SameKey>
    std::size_t fold(DocNode* nodes, std::size_t count, SameKey&& same_key) {
        sort();
        std::vector<bool> dropped;
        for (std::size_t run = 0; run < entries.size();) {
            std::size_t end = run + 1;
            while (end < entries.size() && entries[end].tag == entries[run].tag) ++end;
            // Within a run the members ascend (the sort is stable); each takes the first earlier
            // one of the same key, which takes its value.
            for (std::size_t later = run + 1; later < end; ++later) {
                const std::uint32_t member = entries[later].member;
                for (std::size_t earlier = run; earlier < later; ++earlier) {
                    const std::uint32_t first = entries[earlier].member;
                    if (!dropped.empty() && dropped[first]) continue;
                    if (!same_key(nodes[2 * member], nodes[2 * first])) continue;
                    if (dropped.empty()) dropped.assign(count, false);
                    nodes[2 * first + 1] = nodes[2 * member + 1];
                    dropped[member] = true;
                    break;
                }
            }
            run = end;
        }
        entries.clear();
        if (dropped.empty()) return count;
        std::size_t kept = 0;
        for (std::size_t member = 0; member < count; ++member) {
            if (dropped[member]) continue;
            nodes[2 * kept] = nodes[2 * member];
            nodes[2 * kept + 1] = nodes[2 * member + 1];
            ++kept;
        }
        return kept;
    }
};

}  // namespace

namespace {

#if defined(__SSE2__)
// A node's two words in one vector register: a text found by a vector load is made into its node
// there and stored from there, never split into two words and joined again.
using NodeBits = __m128i;
[[gnu::always_inline]] inline NodeBits node_bits(std::uint64_t low, std::uint64_t high) {
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}
[[gnu::always_inline]] inline void store_node(DocNode* at, NodeBits bits) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bits);
}
// Four nodes a step, the last step whole even past `count`: the caller leaves room for it on
// both sides, and a loop whose length follows the container's size guesses its end wrong.
constexpr std::size_t kCopySlack = 3;
[[gnu::always_inline]] inline void copy_nodes(DocNode* to, const DocNode* from, std::size_t count) {
    for (std::size_t i = 0; i < count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 2));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 1), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 2), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 3), d);
    }
}
#else
struct NodeBits {
    std::uint64_t low, high;
};
inline NodeBits node_bits(std::uint64_t low, std::uint64_t high) { return {low, high}; }
inline void store_node(DocNode* at, NodeBits bits) {
    std::memcpy(reinterpret_cast<unsigned char*>(at), &bits.low, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(at) + 8, &bits.high, 8);
}
constexpr std::size_t kCopySlack = 0;
inline void copy_nodes(DocNode* to, const DocNode* from, std::size_t count) {
    std::memcpy(static_cast<void*>(to), from, count * sizeof(DocNode));
}
#endif

#if defined(__SSE2__)
// A plain text of at most DocNode::kInlineMax bytes after the quote at `quote`, with sixteen
// bytes to read there: its length, its node's two words taken from the one load that found
// its end, and true. False for anything else, which the caller reads the long way from
// `quote + 1 + length`: the first byte that may end the text (sixteen on when none does).
// `tag`: the node's tag, its top byte.
[[gnu::always_inline]] inline bool short_plain_text(const char* quote, unsigned tag, std::size_t& length, NodeBits& node) {
    alignas(16) static constexpr unsigned char kKeep[32] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(quote + 1));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, splat(kStopBytes.quote)),
                                                   _mm_cmpeq_epi8(bytes, splat(kStopBytes.backslash))),
                                      _mm_cmplt_epi8(bytes, splat(kStopBytes.space)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if (mask == 0) {
        length = 16;
        return false;
    }
    length = static_cast<std::size_t>(__builtin_ctz(mask));
    if (length > 14 || quote[1 + length] != '"') return false;
    const __m128i kept = _mm_and_si128(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - length)));
    // Bytes 14 and 15, past the longest text kept, take its length and the tag.
    node = _mm_insert_epi16(kept, static_cast<int>(length | (tag << 8)), 7);
    return true;
}
#endif

// short_integer() eight digits a step, where sixteen bytes can be read after the sign: the
// same verdict and the same result, without a branch a digit.
inline std::uint64_t non_digits(std::uint64_t word) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kThrees = 0x3030303030303030;
    // A carry out of a byte of 0xFA or more reaches only the bytes after it, past the first
    // byte that is no digit.
    return (((word & kHigh) ^ kThrees) | (((word + 0x0606060606060606) & kHigh) ^ kThrees));
}
// The value of eight digits less '0' each, the first in the lowest byte; zero bytes lead.
inline std::uint64_t eight_digits(std::uint64_t digits) {
    digits = digits * 10 + (digits >> 8);
    return (((digits & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
            (((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >> 32;
}
[[gnu::always_inline]] inline bool quick_short_integer(std::string_view text, std::size_t at, ShortInteger& out) {
    const bool negative = at < text.size() && text[at] == '-';
    const std::size_t digits_at = at + (negative ? 1 : 0);
    if (text.size() - at < 17) return short_integer(text, at, out);
    constexpr std::uint64_t kZeros = 0x3030303030303030;
    static constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    std::uint64_t first, second;
    std::memcpy(&first, text.data() + digits_at, 8);
    std::memcpy(&second, text.data() + digits_at + 8, 8);
    std::size_t count;
    std::uint64_t magnitude;
    if (const std::uint64_t stop = non_digits(first); stop != 0) {
        count = static_cast<std::size_t>(__builtin_ctzll(stop)) / 8;
        if (count == 0) return false;
        magnitude = eight_digits((first - kZeros) << (8 * (8 - count)));
    } else {
        const std::uint64_t stop_after = non_digits(second);
        if (stop_after == 0) return short_integer(text, at, out);  // sixteen digits or more
        const std::size_t rest = static_cast<std::size_t>(__builtin_ctzll(stop_after)) / 8;
        count = 8 + rest;
        magnitude = eight_digits(first - kZeros) * kPowers[rest] +
                    (rest == 0 ? 0 : eight_digits((second - kZeros) << (8 * (8 - rest))));
    }
    if (text[digits_at] == '0' && count > 1) return false;
    out.negative = negative;
    out.magnitude = magnitude;
    out.end = digits_at + count;
    return true;
}

// The value of each hex digit, -1 for any other byte: four digits are read with one test.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
    std::array<std::int8_t, 256> digits{};
    for (int byte = 0; byte < 256; ++byte) {
        digits[byte] = byte >= '0' && byte <= '9'   ? static_cast<std::int8_t>(byte - '0')
                       : byte >= 'a' && byte <= 'f' ? static_cast<std::int8_t>(byte - 'a' + 10)
                       : byte >= 'A' && byte <= 'F' ? static_cast<std::int8_t>(byte - 'A' + 10)
                                                    : std::int8_t{-1};
    }
    return digits;
}();

// The byte each one-letter escape stands for, 0 for a letter that is none ('u' included).
constexpr std::array<char, 256> kEscapedBytes = [] {
    std::array<char, 256> bytes{};
    bytes['"'] = '"';
    bytes['\\'] = '\\';
    bytes['/'] = '/';
    bytes['b'] = '\b';
    bytes['f'] = '\f';
    bytes['n'] = '\n';
    bytes['r'] = '\r';
    bytes['t'] = '\t';
    return bytes;
}();
}  // namespace

QUICK_CLONES bool DocumentBuilder::quick_escaped(std::size_t& pos, std::size_t plain_end, DocNode& out) {
    constexpr std::size_t kRoom = 256;
    const std::string_view source = in_.text_;
    const char* const text = source.data();
    const std::size_t size = source.size();
    // Runs are copied sixteen bytes a step, the last step whole, and a letter beyond ASCII four
    // bytes at once: the buffer has room past the text for both.
    char buffer[kRoom + 16];
    std::size_t length = 0;
    std::size_t at = pos + 1;
    if (plain_end > at) {  // the run the caller has scanned already
        if (plain_end - at > kRoom) return false;
#if defined(__SSE2__)
        if (size - plain_end >= 16) {
            for (std::size_t step = 0; step < plain_end - at; step += 16) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + step),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + step)));
            }
        } else
#endif
        {
            std::memcpy(buffer, text + at, plain_end - at);
        }
        length = plain_end - at;
        at = plain_end;
    }
    for (;;) {
        // Where the source has the bytes, one load finds the next stop and copies the run before
        // it whole: the runs between escapes are short, and a call or a second pass over their
        // bytes cost more than they do.
#if defined(__SSE2__)
        if (size - at >= 32) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, splat(kStopBytes.quote)),
                                                           _mm_cmpeq_epi8(bytes, splat(kStopBytes.backslash))),
                                              _mm_cmplt_epi8(bytes, splat(kStopBytes.space)));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + length), bytes);
            const std::size_t run = mask == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(mask));
            if (length + run > kRoom) return false;
            length += run;
            at += run;
            if (mask == 0) continue;
        } else
#endif
        {
            const std::size_t end = plain_run_end(source, at);
            if (end >= size || length + (end - at) > kRoom) return false;
            std::memcpy(buffer + length, text + at, end - at);
            length += end - at;
            at = end;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '"') break;
        if (byte >= 0x80) {
            const std::size_t bytes = utf8::sequence_length(source, at);
            if (bytes == 0 || length + bytes > kRoom) return false;
            if (size - at >= 4) {
                std::memcpy(buffer + length, text + at, 4);
            } else {
                std::memcpy(buffer + length, text + at, bytes);
            }
            length += bytes;
            at += bytes;
            continue;
        }
        // A control byte, or a backslash at the end.
        if (byte != '\\' || at + 1 >= size || length + 4 > kRoom) return false;
        const auto escape = static_cast<unsigned char>(text[at + 1]);
        at += 2;
        if (escape != 'u') {
            const char replaced = kEscapedBytes[escape];
            if (replaced == 0) return false;
            buffer[length++] = replaced;
            continue;
        }
        if (size - at < 4) return false;
        const auto digit = [&](std::size_t index) {
            return static_cast<int>(kHexDigits[static_cast<unsigned char>(text[at + index])]);
        };
        const int d0 = digit(0), d1 = digit(1), d2 = digit(2), d3 = digit(3);
        if ((d0 | d1 | d2 | d3) < 0) return false;
        const auto unit = static_cast<std::uint32_t>(d0 << 12 | d1 << 8 | d2 << 4 | d3);
        if (unit >= 0xD800 && unit <= 0xDFFF) return false;  // pairs and strays
        at += 4;
        length += utf8::encode_into(buffer + length, unit);
    }
    if (length <= DocNode::kInlineMax) {
        out = text_node(Tag::kStringInline, Tag::kString, std::string_view(buffer, length), false);
    } else {
        // Copied in sixteen-byte steps, the last one ending with the text: memcpy of a length
        // known only here starts with a string move, which costs more than the whole copy.
        unsigned char* copy = doc_.strings_.allocate(length, 1);
#if defined(__SSE2__)
        std::size_t step = 0;
        for (; step + 16 <= length; step += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + step),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + step)));
        }
        if (step < length) {
            if (length >= 16) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + length - 16),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + length - 16)));
            } else {  // 15 bytes: two words that overlap
                std::memcpy(copy, buffer, 8);
                std::memcpy(copy + length - 8, buffer + length - 8, 8);
            }
        }
#else
        std::memcpy(copy, buffer, length);
#endif
        out = with_pointer(Tag::kString, copy, length);
    }
    pos = at + 1;
    return true;
}

QUICK_CLONES bool DocumentBuilder::quick(DocNode& root, bool whole) {
    struct Open {
        std::size_t mark;           // where its entries start on the stack
        std::uint64_t seen;         // key_bit of every key read so far
        WideKeys* wide;             // the keys of a large object, else null
        std::size_t replace;        // a repeated key's member whose value comes next, else npos
        bool object;
    };
    constexpr std::size_t kNone = ~std::size_t{0};
    constexpr std::size_t kIndexFrom = 24;  // as object() does
    [[maybe_unused]] constexpr unsigned kStringInlineTag = static_cast<std::uint8_t>(Tag::kStringInline);
    // The open containers, innermost at `top`: opening one writes its entry, closing one only
    // steps back (copying the entry in and out of a local cost more than reading it in place).
    // open[0] is the text's own level, below every container: it holds kRoot where a member's
    // number would be, so that one unlikely test after each value finds both a repeated key's
    // value and the end.
    constexpr std::size_t kRoot = kNone - 1;
    std::array<Open, kMaxDepth + 1> open;
    Open* top = open.data();
    *top = Open{0, 0, nullptr, kRoot, false};
    const int depth_room = kMaxDepth - in_.depth_;
    std::vector<std::unique_ptr<WideKeys>> wides;
    int depth = 0;
    const std::string_view source = in_.text_;
    const char* const text = source.data();
    const std::size_t size = source.size();
    // The place in the text. Its address is never taken (calls get a copy, `after_quote`), so
    // the compiler keeps it in a register rather than storing and reloading it at every token.
    std::size_t pos = in_.pos_;
    std::size_t after_quote = 0;
    // The node just read, as its two words together: kept as one DocNode it was stored in two
    // halves and loaded whole when pushed, which stalls on every value.
    NodeBits node = node_bits(0, 0);
    const auto set_node = [&](const DocNode& made) __attribute__((always_inline)) { node = node_bits(made.low_, made.high_); };
    char c = 0;
    // A stack of its own, used as a buffer with its top kept here: a push is one store.
    std::vector<DocNode>& stack = detail::quick_stack();
    DocNode* nodes = stack.data();
    std::size_t used = 0, room = stack.size();
    struct Shrink {  // one huge container's stack is let go rather than held by the thread
        std::vector<DocNode>& stack;
        ~Shrink() {
            if (stack.size() > detail::kKeptStack) std::vector<DocNode>(detail::kQuickStack).swap(stack);
        }
    } shrink{stack};
    // Container slices are cut from chunks of the node arena here, a few per small text.
    const std::size_t chunk = std::clamp<std::size_t>(2 * size, 256, std::size_t{1} << 16);
    unsigned char* chunk_at = nullptr;
    std::size_t chunk_left = 0;
    const auto slice_of = [&](std::size_t bytes) __attribute__((always_inline)) {
        // The copy may write kCopySlack nodes past the slice, into what the next slice takes.
        if (bytes + kCopySlack * sizeof(DocNode) > chunk_left) [[unlikely]] {
            chunk_left = std::max(bytes + kCopySlack * sizeof(DocNode), chunk);
            chunk_at = doc_.nodes_.allocate(chunk_left, alignof(DocNode));
        }
        unsigned char* out = chunk_at;
        chunk_at += bytes;
        chunk_left -= bytes;
        return out;
    };
    // Texts past the node's room that lie in the source go to chunks of the string arena, copied
    // sixteen bytes a step where the source has them (each copy may write up to 15 bytes past
    // its text, into what the next one takes).
    unsigned char* text_at = nullptr;
    std::size_t text_left = 0;
    const auto make_text = [&](Tag inline_tag, Tag tag, std::string_view made, bool in_source)
        __attribute__((always_inline)) -> DocNode {
        const std::size_t length = made.size();
        if (length <= DocNode::kInlineMax || !whole || !in_source ||
            static_cast<std::size_t>(text + size - made.data()) < length + 16) {
            return text_node(inline_tag, tag, made, in_source);
        }
        if (length + 16 > text_left) [[unlikely]] {
            text_left = std::max(length + 16, chunk);
            text_at = doc_.strings_.allocate(text_left, 1);
        }
#if defined(__SSE2__)
        for (std::size_t i = 0; i < length; i += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(text_at + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(made.data() + i)));
        }
#else
        std::memcpy(text_at, made.data(), length);
#endif
        const DocNode out = with_pointer(tag, text_at, length);
        text_at += length;
        text_left -= length;
        return out;
    };
    const auto push = [&](NodeBits bits) __attribute__((always_inline)) {
        if (used + kCopySlack == room) [[unlikely]] {  // the copy may read that far past the top
            stack.resize(2 * room);
            nodes = stack.data();
            room = stack.size();
        }
        // One 16-byte store, so that the copy into the arena loads it back whole without a
        // stall on two halves.
        store_node(nodes + used, bits);
        ++used;
    };

    // The next byte that is no whitespace, '\0' at the end. Most tokens follow the last at once.
    const auto next = [&]() __attribute__((always_inline)) -> char {
        if (pos < size && static_cast<unsigned char>(text[pos]) > ' ') [[likely]] return text[pos];
        while (pos < size && is_space(text[pos])) ++pos;
        return pos < size ? text[pos] : '\0';
    };

value:
    c = next();
    switch (c) {
        case '"': {
            std::size_t scanned = 0;  // bytes after the quote that hold no end of the text
#if defined(__SSE2__)
            if (size - pos > 16) {
                std::size_t length;
                if (short_plain_text(text + pos, kStringInlineTag, length, node)) [[likely]] {
                    pos += length + 2;
                    goto after_value;
                }
                scanned = length;
            }
#endif
            const std::size_t end = plain_run_end(source, pos + 1 + scanned);
            if (end < size && text[end] == '"') [[likely]] {
                set_node(make_text(Tag::kStringInline, Tag::kString, std::string_view(text + pos + 1, end - pos - 1), true));
                pos = end + 1;
            } else if (DocNode escaped; quick_escaped(after_quote = pos, end, escaped)) {
                pos = after_quote;
                set_node(escaped);
            } else {
                in_.pos_ = pos;
                scratch_.clear();
                if (!in_.read_string_into(scratch_)) return false;
                pos = in_.pos_;
                set_node(text_node(Tag::kStringInline, Tag::kString, scratch_, false));
            }
            goto after_value;
        }
        case '{':
        case '[': {
            if (depth >= depth_room) return false;
            ++pos;
            const bool object = c == '{';
            const char first = next();
            if (first == (object ? '}' : ']')) {
                ++pos;
                set_node(with_pointer(object ? Tag::kObject : Tag::kArray, nullptr, 0));
                goto after_value;
            }
            *++top = Open{used, 0, nullptr, kNone, object};
            ++depth;
            if (object) goto key;
            goto value;
        }
        case 'n':
            if (size - pos < 4 || word_at(text + pos) != literal_word("null")) return false;
            pos += 4;
            set_node(bare(Tag::kNull));
            goto after_value;
        case 't':
            if (size - pos < 4 || word_at(text + pos) != literal_word("true")) return false;
            pos += 4;
            set_node(bare(Tag::kTrue));
            goto after_value;
        case 'f':
            if (size - pos < 5 || word_at(text + pos + 1) != literal_word("alse")) return false;
            pos += 5;
            set_node(bare(Tag::kFalse));
            goto after_value;
        default: {
            if (c != '-' && !is_digit(c)) return false;
            ShortInteger integer;
            if (quick_short_integer(source, pos, integer)) {
                std::size_t at = integer.end;
                if (integer_ends(source, at)) {
                    pos = at;
                    set_node(with_word(Tag::kInt, integer.negative ? 0 - integer.magnitude : integer.magnitude));
                    goto after_value;
                }
                if (text[at] == '.') {
                    const std::size_t fraction_at = ++at;
                    while (at < size && is_digit(text[at])) ++at;
                    if (at > fraction_at && (at >= size || (text[at] != 'e' && text[at] != 'E'))) {
                        set_node(make_text(Tag::kNumberInline, Tag::kNumber, std::string_view(text + pos, at - pos), true));
                        pos = at;
                        goto after_value;
                    }
                }
            }
            in_.pos_ = pos;
            auto token = in_.read_number();
            if (!token) return false;
            pos = in_.pos_;
            IntegerWord word;
            if (token->integer && integer_word(token->text, token->negative, word)) {
                set_node(with_word(word.is_unsigned ? Tag::kUint : Tag::kInt, word.bits));
            } else {
                set_node(make_text(Tag::kNumberInline, Tag::kNumber, token->text, true));
            }
            goto after_value;
        }
    }

key: {
    if (next() != '"') return false;
    std::string_view name;
    bool in_source = true;
    NodeBits key_node;
#if defined(__SSE2__)
    std::size_t length = 0;
    if (size - pos > 16) {
        if (short_plain_text(text + pos, kStringInlineTag, length, key_node)) [[likely]] {
            name = std::string_view(text + pos + 1, length);
            pos += length + 2;
            goto key_read;
        }
    }
#else
    const std::size_t length = 0;
#endif
    if (const std::size_t end = plain_run_end(source, pos + 1 + length); end < size && text[end] == '"') [[likely]] {
        name = std::string_view(text + pos + 1, end - pos - 1);
        pos = end + 1;
    } else {
        in_.pos_ = pos;
        scratch_.clear();
        if (!in_.read_string_into(scratch_)) return false;
        pos = in_.pos_;
        name = scratch_;
        in_source = false;
    }
    {
        const DocNode made = make_text(Tag::kStringInline, Tag::kString, name, in_source);
        key_node = node_bits(made.low_, made.high_);
    }
key_read:
    if (next() != ':') return false;
    ++pos;
    Open& object = *top;
    const std::size_t count = (used - object.mark) / 2;
    push(key_node);
    const std::uint64_t bit = key_bit(name);
    // A key seen before (perhaps) or a wide object: the rare cases, in one test.
    if ((object.seen & bit) == 0 && count + 1 < kIndexFrom) [[likely]] {
        object.seen |= bit;
        goto value;
    }
    std::size_t found = count;
    const std::size_t mark = object.mark;
    if (object.wide != nullptr) {
        object.wide->add(name, count);  // its repeats are folded when it closes
    } else if (object.seen & bit) {
        for (std::size_t i = 0; i < count; ++i) {
            if (same_key(nodes[used - 1], nodes[object.mark + 2 * i])) {
                found = i;
                break;
            }
        }
    }
    object.seen |= bit;
    if (found != count) {
        doc_.repeated_keys_ = true;
        --used;
        object.replace = found;
        goto value;
    }
    if (object.wide == nullptr && count + 1 == kIndexFrom) {
        object.wide = wides.emplace_back(std::make_unique<WideKeys>()).get();
        for (std::size_t i = 0; i < count; ++i) object.wide->add(nodes[mark + 2 * i].text(), i);
        object.wide->add(name, count);
    }
    goto value;
}

after_value: {
    Open& container = *top;
    if (container.replace != kNone) [[unlikely]] {
        if (container.replace == kRoot) {
            if (whole && (next() != '\0' || pos < size)) return false;  // trailing characters
            in_.pos_ = pos;
            store_node(&root, node);
            return true;
        }
        store_node(nodes + container.mark + 2 * container.replace + 1, node);
        container.replace = kNone;
    } else {
        push(node);
    }
    c = next();
    if (c == ',') {
        ++pos;
        if (container.object) goto key;
        goto value;
    }
    if (c != (container.object ? '}' : ']')) return false;
    ++pos;
    if (container.wide != nullptr) {
        const std::size_t members = (used - container.mark) / 2;
        const std::size_t kept = container.wide->fold(
            nodes + container.mark, members, [](const DocNode& key, const DocNode& other) { return same_key(key, other); });
        if (kept != members) doc_.repeated_keys_ = true;
        used = container.mark + 2 * kept;
    }
    const std::size_t count = used - container.mark;
    DocNode* slice;
    if (whole) [[likely]] {
        slice = reinterpret_cast<DocNode*>(slice_of(count * sizeof(DocNode)));
        // Most slices hold a few nodes: copied in place, not through a call.
        copy_nodes(slice, nodes + container.mark, count);
    } else {
        // A packed value copies its arena whole: no room is left unused between slices.
        slice = reinterpret_cast<DocNode*>(doc_.nodes_.allocate(count * sizeof(DocNode), alignof(DocNode)));
        std::memcpy(static_cast<void*>(slice), nodes + container.mark, count * sizeof(DocNode));
    }
    used = container.mark;
    const Tag tag = container.object ? Tag::kObject : Tag::kArray;
    set_node(with_pointer(tag, slice, container.object ? count / 2 : count));
    --depth;
    --top;
    goto after_value;
}
}

}  // namespace velmar::json
