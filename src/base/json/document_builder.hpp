#pragma once
// The document builder the toolkit's sources share (document.cpp, quick_builder.cpp); not part
// of the toolkit's API.
#include <array>
#include <cassert>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/json/document.hpp"
#include "base/key_index.hpp"
#include "base/json/reader_steps.hpp"
#include "base/json/text_helpers.hpp"

namespace velmar::json {

namespace detail {

// The values of open containers wait on one stack a thread; a container's slice moves into the
// node arena when it closes, so its children lie side by side. Keys and values of an object
// alternate on the stack, as they lie in its members.
inline std::vector<DocNode>& node_stack() {
    thread_local std::vector<DocNode> stack;
    return stack;
}

// Strings with escapes are resolved here before they are placed; kept by the thread, so that
// small documents read one after another do not allocate it each time.
inline std::string& escaped_text() {
    thread_local std::string text;
    return text;
}

// A stack grown by one huge container is let go rather than held by the thread.
inline constexpr std::size_t kKeptStack = std::size_t{1} << 16;

// The quick pass's stack: sized once a thread and used as a buffer, never cleared.
inline constexpr std::size_t kQuickStack = 1024;
inline std::vector<DocNode>& quick_stack() {
    thread_local std::vector<DocNode> stack(kQuickStack);
    return stack;
}

}  // namespace detail

class DocumentBuilder {
public:
    DocumentBuilder(Reader& in, Document& doc)
        : in_(in), doc_(doc), stack_(detail::node_stack()), scratch_(detail::escaped_text()),
          source_end_(in.text_.data() + in.text_.size()) {}
    ~DocumentBuilder() {
        stack_.clear();
        if (stack_.capacity() > detail::kKeptStack) std::vector<DocNode>().swap(stack_);
        if (scratch_.capacity() > detail::kKeptStack) std::string().swap(scratch_);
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
    // resolved in a buffer of its own; the bytes before `plain_end` are known to be plain. False
    // for what it leaves to read_string_into: a fault, a surrogate pair, a text too long for the
    // buffer.
    bool quick_escaped(std::size_t& pos, std::size_t plain_end, DocNode& out);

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
        std::unique_ptr<KeyIndex> index;
        const auto key_at = [&](std::size_t member) { return stack_[mark + 2 * member].text(); };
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
                found = index->find_or_add(name, count, key_at);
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
            if (!index && count + 1 == kIndexFrom) {
                index = std::make_unique<KeyIndex>();
                for (std::size_t i = 0; i < count; ++i) index->find_or_add(stack_[mark + 2 * i].text(), i, key_at);
                index->find_or_add(name, count, key_at);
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

}  // namespace velmar::json
