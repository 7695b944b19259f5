#include "base/json/document.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <unordered_map>


#include "base/json/packed_value.hpp"
#include "base/json/reader_steps.hpp"
#include "base/json/text_helpers.hpp"
#include "base/utf8.hpp"

namespace velmar::json {

namespace {

// Blocks double up to this size; past it a document wastes at most one block an arena.
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

template <class F>
F float_of_text(std::string_view text, F huge) {
    if constexpr (std::is_same_v<F, double>) {
        if (double quick; short_decimal(text, quick)) return quick;
    }
    F out{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves out unset on overflow and underflow: pick the limit by exponent.
        const auto e = text.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && text[e + 1] == '-';
        out = tiny ? F{0} : huge;
        if (text[0] == '-') out = -out;
    }
    return out;
}

}  // namespace

// ---- Arena ----------------------------------------------------------------------------------

unsigned char* Document::Arena::allocate(std::size_t bytes, std::size_t align) {
    auto at = reinterpret_cast<std::uintptr_t>(next_);
    at = (at + align - 1) & ~(std::uintptr_t{align} - 1);
    if (next_ == nullptr || at + bytes > reinterpret_cast<std::uintptr_t>(end_)) {
        const std::size_t size = std::max(bytes, next_block_);
        next_block_ = std::min(next_block_ * 2, kLargestBlock);
        // Blocks are written before they are read: no zeroing pass over fresh pages.
        blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
        held_ += size;
        next_ = blocks_.back().get();
        end_ = next_ + size;
        at = reinterpret_cast<std::uintptr_t>(next_);  // new[] aligns for any node
    }
    unsigned char* out = reinterpret_cast<unsigned char*>(at);
    next_ = out + bytes;
    return out;
}

void Document::Arena::reset() noexcept {
    if (blocks_.empty()) return;
    if (blocks_.size() == 1) {
        next_ = blocks_.front().get();
        return;
    }
    const auto last = static_cast<std::size_t>(end_ - blocks_.back().get());
    std::unique_ptr<unsigned char[]> kept;
    if (last <= kLargestBlock) kept = std::move(blocks_.back());
    blocks_.clear();
    held_ = 0;
    next_ = end_ = nullptr;
    if (!kept) return;
    next_ = kept.get();
    end_ = next_ + last;
    held_ = last;
    blocks_.push_back(std::move(kept));
}

std::size_t Document::arena_bytes() const noexcept { return nodes_.bytes() + strings_.bytes(); }

// ---- Building -------------------------------------------------------------------------------

namespace {

// The values of open containers wait on one stack a thread; a container's slice moves into the
// node arena when it closes, so its children lie side by side. Keys and values of an object
// alternate on the stack, as they lie in its members.
std::vector<DocNode>& node_stack() {
    thread_local std::vector<DocNode> stack;
    return stack;
}

// Strings with escapes are resolved here before they are placed; kept by the thread, so that
// small documents read one after another do not allocate it each time.
std::string& escaped_text() {
    thread_local std::string text;
    return text;
}

// A stack grown by one huge container is let go rather than held by the thread.
constexpr std::size_t kKeptStack = std::size_t{1} << 16;

// The quick pass's stack: sized once a thread and used as a buffer, never cleared.
constexpr std::size_t kQuickStack = 1024;
std::vector<DocNode>& quick_stack() {
    thread_local std::vector<DocNode> stack(kQuickStack);
    return stack;
}

}  // namespace

class DocumentBuilder {
public:
    DocumentBuilder(Reader& in, Document& doc)
        : in_(in), doc_(doc), stack_(node_stack()), scratch_(escaped_text()),
          source_end_(in.text_.data() + in.text_.size()) {}
    ~DocumentBuilder() {
        stack_.clear();
        if (stack_.capacity() > kKeptStack) std::vector<DocNode>().swap(stack_);
        if (scratch_.capacity() > kKeptStack) std::string().swap(scratch_);
    }

    DocNode value() {
        const char c = in_.skip_to_next();
        if (in_.pos_ >= in_.text_.size()) {
            return failure(in_.error_at(in_.text_.size(), "EOF while parsing a value"));
        }
        switch (c) {
            case '"': return string(Tag::kStringInline, Tag::kString);
            case '{': return object();
            case '[': return array();
            case 'n':
                if (auto ok = in_.read_literal("ull"); !ok) return failure(std::move(ok.error()));
                return bare(Tag::kNull);
            case 't':
                if (auto ok = in_.read_literal("rue"); !ok) return failure(std::move(ok.error()));
                return bare(Tag::kTrue);
            case 'f':
                if (auto ok = in_.read_literal("alse"); !ok) return failure(std::move(ok.error()));
                return bare(Tag::kFalse);
            default:
                if (c == '-' || is_digit(c)) return number();
                return failure(in_.error("expected value"));
        }
    }

    // A node that stands for a failed read (the error is in error_).
    static constexpr std::uint64_t kFailedTag = std::uint64_t{0xFF} << 56;
    static bool failed(const DocNode& node) { return node.high_ == kFailedTag; }
    Error take_error() { return std::move(error_); }

    // The whole text at the pace of a text without faults: one loop with the open containers
    // on a list of its own, no error texts. Anything it does not take as it stands (a fault of
    // any kind, nesting at the limit) makes it give up with false, and the caller reads the
    // text again with value(), which finds the fault and its place. What it takes it builds as
    // value() would, node for node. `whole`: the value is the whole text (Document::parse),
    // else one value at the reader's place, which is left just after it (PackedValue::read).
    bool quick(DocNode& root, bool whole);
    std::size_t position() const noexcept { return in_.pos_; }
    void rewind(std::size_t at) noexcept { in_.pos_ = at; }

    const DocNode* place_root(const DocNode& root) {
        auto* slot = reinterpret_cast<DocNode*>(doc_.nodes_.allocate(sizeof(DocNode), alignof(DocNode)));
        std::memcpy(static_cast<void*>(slot), &root, sizeof root);
        return slot;
    }

private:
    using Tag = DocNode::Tag;

    // For quick(): a string with escapes or bytes beyond ASCII at its opening quote `pos`,
    // resolved in a buffer of its own. False for what it leaves to read_string_into: a fault,
    // a surrogate pair, a text too long for the buffer.
    bool quick_escaped(std::size_t& pos, DocNode& out);

    DocNode failure(Error error) {
        error_ = std::move(error);
        return DocNode(0, kFailedTag);
    }

    static DocNode bare(Tag tag) { return DocNode(0, std::uint64_t{static_cast<std::uint8_t>(tag)} << 56); }
    static DocNode with_word(Tag tag, std::uint64_t word) {
        return DocNode(word, std::uint64_t{static_cast<std::uint8_t>(tag)} << 56);
    }
    static DocNode with_pointer(Tag tag, const void* pointer, std::size_t count) {
        assert(count <= UINT32_MAX && "a document holds at most 2^32-1 bytes a string and values a container");
        return DocNode(reinterpret_cast<std::uintptr_t>(pointer),
                       (std::uint64_t{static_cast<std::uint8_t>(tag)} << 56) | count);
    }
    // Short texts stay in the node; longer ones are copied into the string arena.
    // `in_source`: the text lies in the source, which may be read a little past it.
    [[gnu::always_inline]] DocNode text_node(Tag inline_tag, Tag tag, std::string_view text, bool in_source) {
        if (text.size() <= DocNode::kInlineMax) {
            static_assert(std::endian::native == std::endian::little, "inline text is masked by shifts");
            const std::size_t size = text.size();
            std::uint64_t low = 0, high = 0;
            if (in_source && source_end_ - text.data() >= 16) {
                // Two fixed loads with the bytes past the text cleared beat a call to memcpy
                // for a handful of bytes; the source has them when not at its very end.
                std::memcpy(&low, text.data(), 8);
                std::memcpy(&high, text.data() + 8, 8);
                if (size < 8) {
                    low &= size == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * size);
                    high = 0;
                } else {
                    high &= size == 8 ? 0 : ~std::uint64_t{0} >> (64 - 8 * (size - 8));
                }
            } else {
                return DocNode::inline_text(inline_tag, text);
            }
            high |= (std::uint64_t{size} << 48) | (std::uint64_t{static_cast<std::uint8_t>(inline_tag)} << 56);
            return DocNode(low, high);
        }
        unsigned char* copy = doc_.strings_.allocate(text.size(), 1);
        std::memcpy(copy, text.data(), text.size());
        return with_pointer(tag, copy, text.size());
    }

    // At the opening quote. Text without escapes is copied straight from the source.
    DocNode string(Tag inline_tag, Tag tag) {
        const std::string_view source = in_.text_;
        const std::size_t at = plain_run_end(source, in_.pos_ + 1);
        if (at < source.size() && source[at] == '"') {
            const DocNode out = text_node(inline_tag, tag, source.substr(in_.pos_ + 1, at - in_.pos_ - 1), true);
            in_.pos_ = at + 1;
            return out;
        }
        scratch_.clear();
        if (auto ok = in_.read_string_into(scratch_); !ok) return failure(std::move(ok.error()));
        return text_node(inline_tag, tag, scratch_, false);
    }

    // Opens a container. The separators track their first member themselves (see
    // Reader::rewind_separator), so only the depth is kept here.
    bool enter() {
        if (in_.depth_ >= kMaxDepth) {
            auto refused = in_.push_depth();
            error_ = std::move(refused.error());
            return false;
        }
        ++in_.depth_;
        ++in_.pos_;
        return true;
    }

    DocNode number() {
        // Whole numbers of up to 18 digits, and fractions written with them and a point, are
        // read in one pass; anything else goes through the Reader's number grammar.
        const std::string_view source = in_.text_;
        ShortInteger integer;
        if (!short_integer(source, in_.pos_, integer)) return number_slow();
        std::size_t at = integer.end;
        if (integer_ends(source, at)) {
            in_.pos_ = at;
            return with_word(Tag::kInt, integer.negative ? 0 - integer.magnitude : integer.magnitude);
        }
        if (source[at] == '.') {
            const std::size_t fraction_at = ++at;
            while (at < source.size() && is_digit(source[at])) ++at;
            const bool ends = at >= source.size() || (source[at] != 'e' && source[at] != 'E');
            if (at > fraction_at && ends) {
                const std::string_view text = source.substr(in_.pos_, at - in_.pos_);
                in_.pos_ = at;
                return text_node(Tag::kNumberInline, Tag::kNumber, text, true);
            }
        }
        return number_slow();
    }

    DocNode number_slow() {
        auto token = in_.read_number();
        if (!token) return failure(std::move(token.error()));
        const std::string_view text = token->text;
        IntegerWord word;
        if (token->integer && integer_word(text, token->negative, word))
            return with_word(word.is_unsigned ? Tag::kUint : Tag::kInt, word.bits);
        return text_node(Tag::kNumberInline, Tag::kNumber, text, true);
    }

    // Moves the last `count` stack entries into the arena.
    const unsigned char* close(std::size_t mark) {
        const std::size_t count = stack_.size() - mark;
        if (count == 0) return nullptr;
        unsigned char* slice = doc_.nodes_.allocate(count * sizeof(DocNode), alignof(DocNode));
        std::memcpy(slice, stack_.data() + mark, count * sizeof(DocNode));
        stack_.resize(mark);
        return slice;
    }

    DocNode array() {
        if (!enter()) return DocNode(0, kFailedTag);
        const std::size_t mark = stack_.size();
        for (bool first = true;; first = false) {
            auto more = in_.array_next(first);
            if (!more) return failure(std::move(more.error()));
            if (!*more) break;
            const DocNode child = value();
            if (failed(child)) return child;
            stack_.push_back(child);
        }
        const std::size_t count = stack_.size() - mark;
        return with_pointer(Tag::kArray, close(mark), count);
    }

    static bool same_key(const DocNode& key, const DocNode& other) {
        if (key.tag() == Tag::kStringInline) return key.low_ == other.low_ && key.high_ == other.high_;
        return other.tag() == Tag::kString && other.text() == key.text();
    }
    // Whether `key` repeats the key node at stack index `at`.
    bool same_key(const DocNode& key, std::size_t at) const {
        const DocNode& other = stack_[at];
        if (key.tag() == Tag::kStringInline) return key.low_ == other.low_ && key.high_ == other.high_;
        return other.tag() == Tag::kString && other.text() == key.text();
    }

    DocNode object() {
        if (!enter()) return DocNode(0, kFailedTag);
        const std::size_t mark = stack_.size();
        // Large objects index their keys so a repeated key is found without a quadratic scan.
        constexpr std::size_t kIndexFrom = 24;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
        std::uint64_t seen_bits = 0;
        for (bool first = true;; first = false) {
            std::string_view name;
            bool in_source = true;  // false: the key may lie in the reader's scratch
            auto more = in_.object_next(first, name, in_source);
            if (!more) return failure(std::move(more.error()));
            if (!*more) break;
            // The key goes onto the stack at once and is read back from there: a node kept
            // aside while the members are searched was spilled and reloaded whole, which
            // stalls on its own two stores.
            const std::size_t count = (stack_.size() - mark) / 2;
            stack_.push_back(text_node(Tag::kStringInline, Tag::kString, name, in_source));
            std::size_t found = count;
            const std::uint64_t bit = key_bit(name);
            if (index) {
                auto it = index->find(std::string(name));
                if (it != index->end()) found = it->second;
            } else if (seen_bits & bit) {
                for (std::size_t i = 0; i < count; ++i) {
                    if (same_key(stack_.back(), mark + 2 * i)) {
                        found = i;
                        break;
                    }
                }
            }
            seen_bits |= bit;
            if (found != count) {
                // A repeated key keeps its place and takes the new value.
                doc_.repeated_keys_ = true;
                stack_.pop_back();
                const DocNode child = value();
                if (failed(child)) return child;
                stack_[mark + 2 * found + 1] = child;
                continue;
            }
            if (index) {
                index->emplace(std::string(name), count);
            } else if (count + 1 == kIndexFrom) {
                index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
                for (std::size_t i = 0; i < count; ++i) {
                    index->emplace(std::string(stack_[mark + 2 * i].text()), i);
                }
                index->emplace(std::string(name), count);
            }
            const DocNode child = value();
            if (failed(child)) return child;
            stack_.push_back(child);
        }
        const std::size_t count = (stack_.size() - mark) / 2;
        return with_pointer(Tag::kObject, close(mark), count);
    }

    Reader& in_;
    Document& doc_;
    std::vector<DocNode>& stack_;
    std::string& scratch_;  // strings with escapes
    const char* source_end_;
    Error error_;


};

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

}  // namespace

namespace {

#if defined(__SSE2__)
[[gnu::always_inline]] inline void store_node(DocNode* at, std::uint64_t low, std::uint64_t high) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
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
inline void store_node(DocNode* at, std::uint64_t low, std::uint64_t high) {
    std::memcpy(reinterpret_cast<unsigned char*>(at), &low, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(at) + 8, &high, 8);
}
constexpr std::size_t kCopySlack = 0;
inline void copy_nodes(DocNode* to, const DocNode* from, std::size_t count) {
    std::memcpy(static_cast<void*>(to), from, count * sizeof(DocNode));
}
#endif

#if defined(__SSE2__)
// A plain text of at most DocNode::kInlineMax bytes after the quote at `quote`, with sixteen
// bytes to read there: its length, its node's two words taken from the one load that found
// its end, and true. False for anything else, which the caller reads the long way.
[[gnu::always_inline]] inline bool short_plain_text(const char* quote, std::uint64_t tag_bits, std::size_t& length,
                                                    std::uint64_t& low, std::uint64_t& high) {
    alignas(16) static constexpr unsigned char kKeep[32] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(quote + 1));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                                      _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if (mask == 0) return false;
    length = static_cast<std::size_t>(__builtin_ctz(mask));
    if (length > 14 || quote[1 + length] != '"') return false;
    const __m128i kept = _mm_and_si128(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - length)));
    low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(kept));
    high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(kept, kept))) | (std::uint64_t{length} << 48) | tag_bits;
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
inline bool quick_short_integer(std::string_view text, std::size_t at, ShortInteger& out) {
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

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool DocumentBuilder::quick_escaped(std::size_t& pos, DocNode& out) {
    constexpr std::size_t kRoom = 256;
    const std::string_view source = in_.text_;
    const std::size_t size = source.size();
    char buffer[kRoom];
    std::size_t length = 0;
    std::size_t at = pos + 1;
    for (;;) {
        const std::size_t end = plain_run_end(source, at);
        if (end >= size || length + (end - at) > kRoom) return false;
        std::memcpy(buffer + length, source.data() + at, end - at);
        length += end - at;
        at = end;
        const auto byte = static_cast<unsigned char>(source[at]);
        if (byte == '"') break;
        if (byte >= 0x80) {
            const std::size_t bytes = utf8::sequence_length(source, at);
            if (bytes == 0 || length + bytes > kRoom) return false;
            std::memcpy(buffer + length, source.data() + at, bytes);
            length += bytes;
            at += bytes;
            continue;
        }
        // A control byte, or a backslash at the end.
        if (byte != '\\' || at + 1 >= size || length + 4 > kRoom) return false;
        const char escape = source[at + 1];
        at += 2;
        switch (escape) {
            case '"': buffer[length++] = '"'; break;
            case '\\': buffer[length++] = '\\'; break;
            case '/': buffer[length++] = '/'; break;
            case 'b': buffer[length++] = '\b'; break;
            case 'f': buffer[length++] = '\f'; break;
            case 'n': buffer[length++] = '\n'; break;
            case 'r': buffer[length++] = '\r'; break;
            case 't': buffer[length++] = '\t'; break;
            case 'u': {
                if (size - at < 4) return false;
                std::uint32_t unit = 0;
                for (int digit = 0; digit < 4; ++digit) {
                    const int value = hex_digit(source[at + digit]);
                    if (value < 0) return false;
                    unit = unit * 16 + static_cast<std::uint32_t>(value);
                }
                if (unit >= 0xD800 && unit <= 0xDFFF) return false;  // pairs and strays
                at += 4;
                length += utf8::encode_into(buffer + length, unit);
                break;
            }
            default: return false;
        }
    }
    out = text_node(Tag::kStringInline, Tag::kString, std::string_view(buffer, length), false);
    pos = at + 1;
    return true;
}

bool DocumentBuilder::quick(DocNode& root, bool whole) {
    using Index = std::unordered_map<std::string, std::size_t>;
    struct Open {
        std::size_t mark;           // where its entries start on the stack
        std::uint64_t seen;         // key_bit of every key read so far
        Index* index;               // the keys of a large object, else null
        std::size_t replace;        // a repeated key's member whose value comes next, else npos
        bool object;
    };
    constexpr std::size_t kNone = ~std::size_t{0};
    constexpr std::size_t kIndexFrom = 24;  // as object() does
    [[maybe_unused]] constexpr std::uint64_t kStringInlineBits = std::uint64_t{static_cast<std::uint8_t>(Tag::kStringInline)} << 56;
    // The innermost open container is `top`, kept in registers; those around it wait in `open`.
    std::array<Open, kMaxDepth> open;
    Open top{};
    std::vector<std::unique_ptr<Index>> indexes;
    int depth = 0;
    const std::string_view source = in_.text_;
    const char* const text = source.data();
    const std::size_t size = source.size();
    std::size_t pos = in_.pos_;
    // The node just read, as its two words: kept as one DocNode it was stored in two halves
    // and loaded whole when pushed, which stalls on every value.
    std::uint64_t node_low = 0, node_high = 0;
    const auto set_node = [&](const DocNode& made) __attribute__((always_inline)) {
        node_low = made.low_;
        node_high = made.high_;
    };
    char c = 0;
    // A stack of its own, used as a buffer with its top kept here: a push is one store.
    std::vector<DocNode>& stack = quick_stack();
    DocNode* nodes = stack.data();
    std::size_t used = 0, room = stack.size();
    struct Shrink {  // one huge container's stack is let go rather than held by the thread
        std::vector<DocNode>& stack;
        ~Shrink() {
            if (stack.size() > kKeptStack) std::vector<DocNode>(kQuickStack).swap(stack);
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
    const auto push = [&](std::uint64_t low, std::uint64_t high) __attribute__((always_inline)) {
        if (used + kCopySlack == room) [[unlikely]] {  // the copy may read that far past the top
            stack.resize(2 * room);
            nodes = stack.data();
            room = stack.size();
        }
        // One 16-byte store, so that the copy into the arena loads it back whole without a
        // stall on two halves.
        store_node(nodes + used, low, high);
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
#if defined(__SSE2__)
            if (std::size_t length; size - pos > 16 &&
                short_plain_text(text + pos, kStringInlineBits, length, node_low, node_high)) [[likely]] {
                pos += length + 2;
                goto after_value;
            }
#endif
            const std::size_t end = plain_run_end(source, pos + 1);
            if (end < size && text[end] == '"') [[likely]] {
                set_node(make_text(Tag::kStringInline, Tag::kString, std::string_view(text + pos + 1, end - pos - 1), true));
                pos = end + 1;
            } else if (DocNode escaped; quick_escaped(pos, escaped)) {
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
            if (depth + in_.depth_ >= kMaxDepth) return false;
            ++pos;
            const bool object = c == '{';
            const char first = next();
            if (first == (object ? '}' : ']')) {
                ++pos;
                set_node(with_pointer(object ? Tag::kObject : Tag::kArray, nullptr, 0));
                goto after_value;
            }
            if (depth > 0) open[depth - 1] = top;
            top = Open{used, 0, nullptr, kNone, object};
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
    DocNode key_node;
#if defined(__SSE2__)
    std::uint64_t key_low, key_high;
    std::size_t length;
    if (size - pos > 16 && short_plain_text(text + pos, kStringInlineBits, length, key_low, key_high)) [[likely]] {
        name = std::string_view(text + pos + 1, length);
        pos += length + 2;
        key_node = DocNode(key_low, key_high);
        goto key_read;
    }
#endif
    if (const std::size_t end = plain_run_end(source, pos + 1); end < size && text[end] == '"') [[likely]] {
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
    key_node = make_text(Tag::kStringInline, Tag::kString, name, in_source);
key_read:
    if (next() != ':') return false;
    ++pos;
    Open& object = top;
    const std::size_t count = (used - object.mark) / 2;
    push(key_node.low_, key_node.high_);
    std::size_t found = count;
    const std::uint64_t bit = key_bit(name);
    if (object.index != nullptr) {
        auto it = object.index->find(std::string(name));
        if (it != object.index->end()) found = it->second;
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
    if (object.index != nullptr) {
        object.index->emplace(std::string(name), count);
    } else if (count + 1 == kIndexFrom) {
        object.index = indexes.emplace_back(std::make_unique<Index>()).get();
        for (std::size_t i = 0; i < count; ++i) {
            object.index->emplace(std::string(nodes[object.mark + 2 * i].text()), i);
        }
        object.index->emplace(std::string(name), count);
    }
    goto value;
}

after_value: {
    if (depth == 0) {
        if (whole && (next() != '\0' || pos < size)) return false;  // trailing characters
        in_.pos_ = pos;
        root = DocNode(node_low, node_high);
        return true;
    }
    Open& container = top;
    if (container.replace != kNone) {
        nodes[container.mark + 2 * container.replace + 1] = DocNode(node_low, node_high);
        container.replace = kNone;
    } else {
        push(node_low, node_high);
    }
    c = next();
    if (c == ',') {
        ++pos;
        if (container.object) goto key;
        goto value;
    }
    if (c != (container.object ? '}' : ']')) return false;
    ++pos;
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
    if (depth > 0) top = open[depth - 1];
    goto after_value;
}
}

Result<Document> Document::parse(std::string_view text) {
    {
        Document doc;
        Reader in(text);
        DocumentBuilder builder(in, doc);
        DocNode root;
        if (builder.quick(root, true)) {
            doc.root_ = builder.place_root(root);
            return doc;
        }
    }
    // A fault somewhere: read again with the exact reader, which names it.
    Document doc;
    Reader in(text);
    DocumentBuilder builder(in, doc);
    const DocNode root = builder.value();
    if (builder.failed(root)) return std::unexpected(builder.take_error());
    if (auto end = in.finish(); !end) return std::unexpected(std::move(end.error()));
    doc.root_ = builder.place_root(root);
    return doc;
}

Result<PackedValue> PackedValue::read(Reader& in) {
    // One scratch document a thread, its arenas keeping their last block from one subtree to
    // the next: building allocates nothing once warm, and packing copies what was built.
    thread_local Document scratch;
    scratch.nodes_.reset();
    scratch.strings_.reset();
    DocNode root;
    bool quick = false;
    {
        DocumentBuilder builder(in, scratch);
        const std::size_t start = builder.position();
        quick = builder.quick(root, false);
        if (!quick) builder.rewind(start);
    }
    if (!quick) {
        // A fault somewhere: read again with the exact reader, which names it.
        scratch.nodes_.reset();
        scratch.strings_.reset();
        DocumentBuilder exact(in, scratch);
        root = exact.value();
        if (exact.failed(root)) return std::unexpected(exact.take_error());
    }
    // Usually each arena used one block: both are copied whole, else the tree is walked.
    const auto nodes = scratch.nodes_.sole_block();
    const auto strings = scratch.strings_.sole_block();
    if (nodes && strings) return PackedValue(root, *nodes, *strings);
    return PackedValue(root);
}

// ---- Nodes ----------------------------------------------------------------------------------

DocNode DocNode::inline_text(Tag tag, std::string_view text) noexcept {
    assert(text.size() <= kInlineMax && "an inline text fits in the node beside its length and tag");
    unsigned char bytes[16] = {};
    std::memcpy(bytes, text.data(), text.size());
    std::uint64_t low = 0, high = 0;
    std::memcpy(&low, bytes, 8);
    std::memcpy(&high, bytes + 8, 8);
    high |= (std::uint64_t{text.size()} << 48) | (std::uint64_t{static_cast<std::uint8_t>(tag)} << 56);
    return DocNode(low, high);
}

Kind DocNode::kind() const noexcept {
    switch (tag()) {
        case Tag::kNull: return Kind::kNull;
        case Tag::kFalse:
        case Tag::kTrue: return Kind::kBool;
        case Tag::kString:
        case Tag::kStringInline: return Kind::kString;
        case Tag::kArray: return Kind::kArray;
        case Tag::kObject: return Kind::kObject;
        default: return Kind::kNumber;
    }
}

std::optional<bool> DocNode::as_bool() const noexcept {
    if (!is_bool()) return std::nullopt;
    return tag() == Tag::kTrue;
}

std::optional<std::int64_t> DocNode::as_i64() const noexcept {
    if (tag() != Tag::kInt) return std::nullopt;
    std::int64_t out;
    std::memcpy(&out, &low_, sizeof out);
    return out;
}

std::optional<std::uint64_t> DocNode::as_u64() const noexcept {
    if (tag() == Tag::kInt) {
        const std::int64_t number = *as_i64();
        if (number < 0) return std::nullopt;
        return static_cast<std::uint64_t>(number);
    }
    if (tag() != Tag::kUint) return std::nullopt;
    std::uint64_t out;
    std::memcpy(&out, &low_, sizeof out);
    return out;
}

std::optional<double> DocNode::as_f64() const noexcept {
    if (tag() == Tag::kInt) return static_cast<double>(*as_i64());
    if (tag() == Tag::kUint) return static_cast<double>(*as_u64());
    if (tag() == Tag::kNumber || tag() == Tag::kNumberInline) return float_of_text(text(), HUGE_VAL);
    return std::nullopt;
}

std::optional<float> DocNode::as_f32() const noexcept {
    if (tag() == Tag::kInt) return static_cast<float>(*as_i64());
    if (tag() == Tag::kUint) return static_cast<float>(*as_u64());
    if (tag() == Tag::kNumber || tag() == Tag::kNumberInline) return float_of_text(text(), HUGE_VALF);
    return std::nullopt;
}

std::string DocNode::number_text() const {
    if (tag() == Tag::kInt) return std::to_string(*as_i64());
    if (tag() == Tag::kUint) return std::to_string(*as_u64());
    if (tag() == Tag::kNumber || tag() == Tag::kNumberInline) return std::string(text());
    return {};
}

std::optional<std::string_view> DocNode::as_string() const noexcept {
    if (!is_string()) return std::nullopt;
    return text();
}

std::span<const DocNode> DocNode::elements() const noexcept {
    if (tag() != Tag::kArray || count() == 0) return {};
    return {static_cast<const DocNode*>(pointer()), count()};
}

std::span<const DocMember> DocNode::members() const noexcept {
    if (tag() != Tag::kObject || count() == 0) return {};
    return {static_cast<const DocMember*>(pointer()), count()};
}

const DocNode* DocNode::find(std::string_view key) const noexcept {
    for (const DocMember& member : members()) {
        if (member.key() == key) return &member.value();
    }
    return nullptr;
}

const DocNode* DocNode::at(std::size_t index) const noexcept {
    const auto items = elements();
    return index < items.size() ? &items[index] : nullptr;
}

Value DocNode::to_value() const {
    switch (tag()) {
        case Tag::kNull: return Value();
        case Tag::kFalse: return Value(false);
        case Tag::kTrue: return Value(true);
        case Tag::kInt: return Value(*as_i64());
        case Tag::kUint: return Value(*as_u64());
        case Tag::kNumber:
        case Tag::kNumberInline: return Value(NumberText{std::string(text())});
        case Tag::kString:
        case Tag::kStringInline: return Value(std::string(text()));
        case Tag::kArray: {
            Array out;
            out.reserve(count());
            for (const DocNode& item : elements()) out.push_back(item.to_value());
            return Value(std::move(out));
        }
        case Tag::kObject: {
            // Keys are unique already: members go in without the lookup insert() makes.
            Object out;
            out.members_.reserve(count());
            for (const DocMember& member : members()) {
                out.members_.push_back(Member{std::string(member.key()), member.value().to_value()});
            }
            return Value(std::move(out));
        }
    }
    return Value();
}

}  // namespace velmar::json
