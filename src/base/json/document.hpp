#pragma once
// A parsed JSON text held in two arenas, one for nodes and one for string bytes, for replies that
// are only read: parsing allocates a block now and then, never a value, and the whole document
// is freed at once. Reading rules and error texts are those of parse(); to_value() gives the
// owning tree where one is wanted.
//
//   auto doc = json::Document::parse(body);
//   if (!doc) return std::unexpected(doc.error());
//   for (const json::DocNode& row : doc->root().elements()) {
//       if (const json::DocNode* id = row.find("id")) use(id->as_string());
//   }
//   auto listing = json::from_node<Listing>(doc->root());  // record readers read nodes too
//
// Nodes and strings stay valid while the document lives (moving it moves no node).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/reader.hpp"
#include "base/json/value.hpp"

namespace velmar::json {

class DocMember;

// One value of a document: 16 bytes. Strings of up to 14 bytes (most keys, short numbers) are
// kept inside the node itself.
class DocNode {
public:
    DocNode() = default;  // null
    Kind kind() const noexcept;
    bool is_null() const noexcept { return tag() == Tag::kNull; }
    bool is_bool() const noexcept { return tag() == Tag::kFalse || tag() == Tag::kTrue; }
    bool is_number() const noexcept { return tag() >= Tag::kInt && tag() <= Tag::kNumberInline; }
    bool is_integer() const noexcept { return tag() == Tag::kInt || tag() == Tag::kUint; }
    bool is_string() const noexcept { return tag() == Tag::kString || tag() == Tag::kStringInline; }
    bool is_array() const noexcept { return tag() == Tag::kArray; }
    bool is_object() const noexcept { return tag() == Tag::kObject; }

    // As Value's accessors of the same names.
    std::optional<bool> as_bool() const noexcept;
    std::optional<std::int64_t> as_i64() const noexcept;
    std::optional<std::uint64_t> as_u64() const noexcept;
    std::optional<double> as_f64() const noexcept;
    std::optional<float> as_f32() const noexcept;
    std::string number_text() const;
    std::optional<std::string_view> as_string() const noexcept;

    // Children; empty for other kinds.
    std::span<const DocNode> elements() const noexcept;
    std::span<const DocMember> members() const noexcept;
    // Member of an object / element of an array; nullptr when absent or of another kind.
    const DocNode* find(std::string_view key) const noexcept;
    const DocNode* at(std::size_t index) const noexcept;

    Value to_value() const;

private:
    friend class DocumentBuilder;
    friend class DocMember;
    friend class PackedValue;
    friend class NodePacker;
    enum class Tag : std::uint8_t {
        kNull, kFalse, kTrue,
        kInt, kUint, kNumber, kNumberInline,  // kNumber*: the written text of a non-integer
        kString, kStringInline, kArray, kObject,
    };
    static constexpr std::size_t kInlineMax = 14;  // bytes 0..13 text, 14 length, 15 tag

    // Two words: the low one holds a pointer, an integer or the first 8 bytes of an inline
    // text; the high one the count (bits 0-31) or the rest of an inline text (bits 0-47), the
    // inline length (bits 48-55) and the tag (bits 56-63). Built and copied as words, never
    // byte by byte, so a node is not stored in pieces and then read whole.
    DocNode(std::uint64_t low, std::uint64_t high) noexcept : low_(low), high_(high) {}
    // A text of at most kInlineMax bytes kept in the node itself, built byte by byte.
    static DocNode inline_text(Tag tag, std::string_view text) noexcept;
    // Whether the low word points at children or text bytes.
    bool holds_pointer() const noexcept {
        return (tag() == Tag::kNumber || tag() == Tag::kString || tag() == Tag::kArray ||
                tag() == Tag::kObject) && low_ != 0;
    }

    Tag tag() const noexcept { return static_cast<Tag>(high_ >> 56); }
    std::uint32_t count() const noexcept { return static_cast<std::uint32_t>(high_); }
    const void* pointer() const noexcept { return reinterpret_cast<const void*>(low_); }
    // The bytes of a string or of a number's text.
    std::string_view text() const noexcept {
        if (tag() == Tag::kStringInline || tag() == Tag::kNumberInline) {
            return {reinterpret_cast<const char*>(this), static_cast<std::size_t>((high_ >> 48) & 0xFF)};
        }
        return {static_cast<const char*>(pointer()), count()};
    }

    std::uint64_t low_ = 0;
    std::uint64_t high_ = 0;
};

class DocMember {
public:
    std::string_view key() const noexcept { return key_.text(); }
    const DocNode& value() const noexcept { return value_; }

private:
    friend class DocumentBuilder;
    friend class NodePacker;
    DocNode key_;  // a string node
    DocNode value_;
};

class Document {
public:
    // Reads one JSON text as parse() does: the same values, the same errors at the same places.
    static Result<Document> parse(std::string_view text);

    const DocNode& root() const noexcept { return *root_; }
    Value to_value() const { return root_->to_value(); }
    // Bytes held by both arenas, for measuring.
    std::size_t arena_bytes() const noexcept;
    // Whether some object gave a key twice (its first place and last value were kept), for
    // readers to whom a repeated key means more than that.
    bool repeated_keys() const noexcept { return repeated_keys_; }

private:
    friend class DocumentBuilder;
    friend class PackedValue;
    // A bump allocator over blocks that never move, so nodes may point at each other.
    class Arena {
    public:
        unsigned char* allocate(std::size_t bytes, std::size_t align);
        std::size_t bytes() const noexcept { return held_; }
        // Lets everything go but the current block (unless that is a huge one), for reuse.
        void reset() noexcept;
        // What was allocated since the last reset when it all lies in one block, else nothing.
        std::optional<std::span<const unsigned char>> sole_block() const noexcept {
            if (blocks_.empty()) return std::span<const unsigned char>();
            if (blocks_.size() > 1) return std::nullopt;
            return std::span<const unsigned char>(blocks_.front().get(), next_);
        }

    private:
        std::vector<std::unique_ptr<unsigned char[]>> blocks_;
        unsigned char* next_ = nullptr;
        unsigned char* end_ = nullptr;
        std::size_t next_block_ = 4096;
        std::size_t held_ = 0;
    };
    Document() = default;

    Arena nodes_;
    Arena strings_;
    const DocNode* root_ = nullptr;
    bool repeated_keys_ = false;
};

// What a node is called in an "invalid type" text, as describe(Value) names the same value.
std::string describe(const DocNode& node, FoundStyle style = FoundStyle::kLiteral);

// The compact form of a node, as write(node.to_value()) gives it without building the tree.
std::string write(const DocNode& node);
void write(const DocNode& node, std::string& out);

}  // namespace velmar::json
