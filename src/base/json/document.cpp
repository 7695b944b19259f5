#include "base/json/document.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>


#include "base/json/document_builder.hpp"
#include "base/json/packed_value.hpp"
#include "base/json/text_helpers.hpp"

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
    // The tree's values and keys use the same two words and tags as these nodes: scalars and
    // short texts are copied word for word, longer texts and containers get allocations of
    // their own, each container's sized once. Every node is written into its null slot.
    // A container's children go to `visit` (child node, its slot).
    const auto fill = [](const DocNode& node, Value& out, const auto& visit) -> void {
        switch (node.tag()) {
            case Tag::kNull:
            case Tag::kFalse:
            case Tag::kTrue:
            case Tag::kInt:
            case Tag::kUint:
                out.words_[0] = node.low_;
                out.words_[1] = node.high_ & (std::uint64_t{0xFF} << 56);
                return;
            case Tag::kNumberInline:
            case Tag::kStringInline:
                out.words_[0] = node.low_;
                out.words_[1] = node.high_;
                return;
            case Tag::kNumber: out.set_text(Value::Tag::kNumberInline, Value::Tag::kNumber, node.text()); return;
            case Tag::kString: out.set_text(Value::Tag::kStringInline, Value::Tag::kString, node.text()); return;
            case Tag::kArray: {
                new (&out.array_) Array();
                out.words_[1] = Value::tagged(Value::Tag::kArray);
                Value* slot = out.array_.extend(node.count());
                for (const DocNode& item : node.elements()) visit(item, *slot++);
                return;
            }
            case Tag::kObject: {
                // Keys are unique already: members go in without the lookup insert() makes.
                new (&out.object_) Object();
                out.words_[1] = Value::tagged(Value::Tag::kObject);
                Member* next = out.object_.members_.extend(node.count());
                for (const DocMember& member : node.members()) {
                    Member& slot = *next++;
                    // A member is its key node followed by its value node.
                    const DocNode& key = *reinterpret_cast<const DocNode*>(&member);
                    if (key.tag() == Tag::kStringInline) {
                        slot.key.words_[0] = key.low_;
                        slot.key.words_[1] = key.high_;
                    } else {
                        detail::make_text(slot.key.words_, Key::kInline, Key::kHeap, key.text());
                    }
                    visit(member.value(), slot.value);
                }
                return;
            }
        }
    };
    // Shallow trees are filled by recursion, as nearly all are; a subtree deeper than that
    // (only nodes packed from a tree built in code can be) is filled from a list of slots.
    constexpr int kPlainDepth = 64;
    std::vector<std::pair<const DocNode*, Value*>> deep;
    const auto recurse = [&](const auto& self, const DocNode& node, Value& out, int depth) -> void {
        if (depth >= kPlainDepth) {
            deep.emplace_back(&node, &out);
            return;
        }
        fill(node, out, [&](const DocNode& child, Value& slot) { self(self, child, slot, depth + 1); });
    };
    Value out;
    recurse(recurse, *this, out, 0);
    while (!deep.empty()) {
        const auto [node, slot] = deep.back();
        deep.pop_back();
        fill(*node, *slot, [&](const DocNode& child, Value& child_slot) { deep.emplace_back(&child, &child_slot); });
    }
    return out;
}

}  // namespace velmar::json
