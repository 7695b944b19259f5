/*
 * Packs a subtree, given as document nodes or as a Value, into one heap block owned by a
 * PackedValue, while the root node stays outside the block. packed_block() measures the tree,
 * allocates that many bytes and walks the tree again to copy it, nodes from the front and long
 * texts behind them. Both walks must reach the same sizes, because copying relies on the measured
 * total. Data already laid out as nodes and texts is instead copied bytewise, and rebase() then
 * shifts each pointer to its new place.
 */
#include "base/json/packed_value.hpp"

#include <cstring>
#include <utility>
#include <vector>

namespace velmar::json {

// Copies a tree of nodes or a Value into one block: the nodes below the root first, each
// container's children side by side as the document keeps them, then the bytes of the texts
// too long to stay inside a node. The block's size is measured in a first walk.
class NodePacker {
public:
    using Tag = DocNode::Tag;

    // What the block must hold: nodes below the root (the root is not counted) and bytes of texts
    // longer than 14.
    struct Size {
        std::size_t nodes = 0;
        std::size_t bytes = 0;
    };

    // Both walks keep the containers still to visit on a list, not the call stack: a Value built
    // in code may nest without limit, and so may the nodes packed from one.
    template <class Tree>
    static Size measure(const Tree& root) {
        Size size;
        std::vector<const Tree*> work{&root};
        while (!work.empty()) {
            // This refers to the tree and not to the list, so measure_one may grow the list while
            // the node is in use.
            const Tree& node = *work.back();
            work.pop_back();
            measure_one(node, size, work);
        }
        return size;
    }

    // Nodes come first so that they get the block's alignment, which text bytes do not need. With
    // 3 nodes, texts start at byte 48. The block may be null when the root needs nothing outside
    // itself.
    NodePacker(unsigned char* block, std::size_t nodes)
        : next_node_(reinterpret_cast<DocNode*>(block)), next_byte_(block + nodes * sizeof(DocNode)) {}

    template <class Tree>
    DocNode copy(const Tree& root) {
        DocNode out;
        // Each entry pairs a source with the slot it fills. Slots are in the block or are `out`
        // itself, so they stay put while the list grows.
        std::vector<std::pair<const Tree*, DocNode*>> work{{&root, &out}};
        while (!work.empty()) {
            // Taken by value, since pop_back ends the entry and copy_one may push over it.
            const auto [node, slot] = work.back();
            work.pop_back();
            *slot = copy_one(*node, work);
        }
        return out;
    }

private:
    using DocWork = std::vector<const DocNode*>;
    using ValueWork = std::vector<const Value*>;

    static void measure_one(const DocNode& node, Size& size, DocWork& work) {
        switch (node.tag()) {
            case Tag::kNumber:
            // Only texts kept outside their node cost bytes; inline ones fall to the default case.
            case Tag::kString: size.bytes += node.count(); break;
            case Tag::kArray:
                size.nodes += node.count();
                for (const DocNode& item : node.elements()) work.push_back(&item);
                break;
            case Tag::kObject:
                // A member is two nodes, key and value. The count is widened before doubling, as
                // 2^31 members would wrap to 0 in 32 bits.
                size.nodes += 2 * std::size_t{node.count()};
                for (const DocMember& member : node.members()) {
                    // Keys are visited too, because a long key needs text bytes of its own.
                    work.push_back(&member.key_);
                    work.push_back(&member.value());
                }
                break;
            default: break;
        }
    }

    static void measure_one(const Value& value, Size& size, ValueWork& work) {
        if (const auto text = value.as_string()) {
            // The same limit as in text_node(): 14 bytes cost nothing here, 15 cost 15.
            if (text->size() > DocNode::kInlineMax) size.bytes += text->size();
        } else if (const Array* array = value.as_array()) {
            size.nodes += array->size();
            for (const Value& item : *array) work.push_back(&item);
        } else if (const Object* object = value.as_object()) {
            size.nodes += 2 * object->size();
            for (const Member& member : *object) {
                // A key here is a string and not a Value, so it cannot wait on the list and is
                // measured at once.
                if (member.key.size() > DocNode::kInlineMax) size.bytes += member.key.size();
                work.push_back(&member.value);
            }
        } else if (value.is_number() && !value.is_integer()) {
            const std::size_t length = value.number_text().size();
            if (length > DocNode::kInlineMax) size.bytes += length;
        }
    }

    // One node; a container takes its slice and leaves its children on `work`.
    DocNode copy_one(const DocNode& node, std::vector<std::pair<const DocNode*, DocNode*>>& work) {
        switch (node.tag()) {
            case Tag::kNumber:
            // The high word is reused, as tag and length stay the same and only the pointer
            // changes.
            case Tag::kString: return text(node.high_, node.text());
            case Tag::kArray: {
                const auto items = node.elements();
                // The whole slice is taken before any child is copied, which keeps siblings
                // adjacent even though their own children are placed later.
                DocNode* slice = take_nodes(items.size());
                for (std::size_t index = 0; index < items.size(); ++index) work.emplace_back(&items[index], &slice[index]);
                return pointing(node.high_, slice);
            }
            case Tag::kObject: {
                const auto members = node.members();
                DocNode* slice = take_nodes(2 * members.size());
                for (std::size_t index = 0; index < members.size(); ++index) {
                    work.emplace_back(&members[index].key_, &slice[2 * index]);
                    work.emplace_back(&members[index].value(), &slice[2 * index + 1]);
                }
                return pointing(node.high_, slice);
            }
            // Nulls, booleans, integers and inline texts hold no pointer, so the 16 bytes are the
            // whole value.
            default: return node;
        }
    }

    DocNode copy_one(const Value& value, std::vector<std::pair<const Value*, DocNode*>>& work) {
        switch (value.kind()) {
            case Kind::kNull: return DocNode();
            case Kind::kBool: return bare(*value.as_bool() ? Tag::kTrue : Tag::kFalse, 0);
            case Kind::kNumber:
                // Signed is tried first, leaving kUint for integers that as_i64() declines. -1 is
                // stored as a word with all 64 bits set.
                if (auto number = value.as_i64()) return bare(Tag::kInt, static_cast<std::uint64_t>(*number));
                if (auto number = value.as_u64()) return bare(Tag::kUint, *number);
                return text_node(Tag::kNumberInline, Tag::kNumber, value.number_text());
            case Kind::kString: return text_node(Tag::kStringInline, Tag::kString, *value.as_string());
            case Kind::kArray: {
                const Array& items = *value.as_array();
                DocNode* slice = take_nodes(items.size());
                for (std::size_t index = 0; index < items.size(); ++index) work.emplace_back(&items[index], &slice[index]);
                return pointing(tagged(Tag::kArray, items.size()), slice);
            }
            case Kind::kObject: break;
        }
        const std::span<const Member> members = value.as_object()->members();
        DocNode* slice = take_nodes(2 * members.size());
        for (std::size_t index = 0; index < members.size(); ++index) {
            // Written now, because the list takes only Values; the member's value follows in the
            // odd slot.
            slice[2 * index] = text_node(Tag::kStringInline, Tag::kString, members[index].key);
            work.emplace_back(&members[index].value, &slice[2 * index + 1]);
        }
        return pointing(tagged(Tag::kObject, members.size()), slice);
    }

public:
    // Moves the pointers of `node` from children at `nodes_from` and texts at `strings_from` to
    // the same places at `nodes_to` and `strings_to`.
    static void rebase(DocNode& node, const unsigned char* nodes_from, const unsigned char* strings_from,
                       unsigned char* nodes_to, unsigned char* strings_to) {
        // Numbers and strings kept outside the node, and containers: one test of a bit mask.
        constexpr std::uint32_t kPointing = 1u << static_cast<unsigned>(Tag::kNumber) |
                                            1u << static_cast<unsigned>(Tag::kString) |
                                            1u << static_cast<unsigned>(Tag::kArray) |
                                            1u << static_cast<unsigned>(Tag::kObject);
        // The mask has bits 5, 7, 9 and 10 set, so kString (7) passes and kInt (3) returns. The &
        // 31 keeps the shift within the mask's width. A zero low word is an empty container, which
        // must stay null.
        if ((kPointing >> (static_cast<unsigned>(node.tag()) & 31u) & 1u) == 0 || node.low_ == 0) return;
        const auto* at = static_cast<const unsigned char*>(node.pointer());
        // Children and texts have separate bases because the two sources may be separate
        // allocations.
        const bool children = node.tag() == Tag::kArray || node.tag() == Tag::kObject;
        unsigned char* moved = children ? nodes_to + (at - nodes_from) : strings_to + (at - strings_from);
        node.low_ = reinterpret_cast<std::uintptr_t>(moved);
    }

private:
    // The count must fit bits 0-31, where count() reads it. An array of 3 gives
    // 0x0900000000000003.
    static std::uint64_t tagged(Tag tag, std::size_t count) {
        return (std::uint64_t{static_cast<std::uint8_t>(tag)} << 56) | count;
    }
    static DocNode bare(Tag tag, std::uint64_t word) { return DocNode(word, tagged(tag, 0)); }
    // Empty containers point nowhere, as the builder leaves them.
    static DocNode pointing(std::uint64_t high, const void* to) {
        // The cast drops the tag and leaves the count. Without the zero, an empty container would
        // carry the cursor's address and rebase() would treat it as a pointer.
        return DocNode(static_cast<std::uint32_t>(high) == 0 ? 0 : reinterpret_cast<std::uintptr_t>(to), high);
    }

    // Slots are handed out unfilled; the caller must write each or queue it on the work list.
    DocNode* take_nodes(std::size_t count) {
        DocNode* out = next_node_;
        next_node_ += count;
        return out;
    }
    // No terminator is written, so the length in `high` must equal the bytes copied.
    DocNode text(std::uint64_t high, std::string_view bytes) {
        unsigned char* out = next_byte_;
        std::memcpy(out, bytes.data(), bytes.size());
        next_byte_ += bytes.size();
        return DocNode(reinterpret_cast<std::uintptr_t>(out), high);
    }
    DocNode text_node(Tag inline_tag, Tag tag, std::string_view bytes) {
        if (bytes.size() <= DocNode::kInlineMax) return DocNode::inline_text(inline_tag, bytes);
        return text(tagged(tag, bytes.size()), bytes);
    }

    DocNode* next_node_;
    unsigned char* next_byte_;
};

namespace {
// `bytes` is the total, nodes included: an array of two short strings and one of 20 characters
// gives 3 nodes and 48 + 20 = 68 bytes.
template <class Tree>
std::unique_ptr<unsigned char[]> packed_block(const Tree& tree, DocNode& root, std::size_t& nodes,
                                              std::size_t& bytes) {
    const NodePacker::Size size = NodePacker::measure(tree);
    nodes = size.nodes;
    bytes = size.nodes * sizeof(DocNode) + size.bytes;
    std::unique_ptr<unsigned char[]> block;
    // A scalar or short text leaves the block null, with the root holding everything.
    if (bytes > 0) block = std::make_unique_for_overwrite<unsigned char[]>(bytes);
    root = NodePacker(block.get(), size.nodes).copy(tree);
    return block;
}
}  // namespace

// In the body: members initialised after block_ would overwrite what packing measured.
PackedValue::PackedValue(const DocNode& node) { block_ = packed_block(node, root_, nodes_, bytes_); }

PackedValue::PackedValue(const Value& value) { block_ = packed_block(value, root_, nodes_, bytes_); }

// Pointers in `root` and `nodes` must lead into the two spans, since rebase() keeps only their
// offsets from the span starts.
PackedValue::PackedValue(const DocNode& root, std::span<const unsigned char> nodes,
                         std::span<const unsigned char> strings)
    : root_(root), nodes_(nodes.size() / sizeof(DocNode)), bytes_(nodes.size() + strings.size()) {
    if (bytes_ == 0) return;
    block_ = std::make_unique_for_overwrite<unsigned char[]>(bytes_);
    unsigned char* nodes_to = block_.get();
    unsigned char* strings_to = nodes_to + nodes.size();
    // memcpy must not be given a null pointer even for zero bytes, and an empty span may have one.
    if (!nodes.empty()) std::memcpy(nodes_to, nodes.data(), nodes.size());
    if (!strings.empty()) std::memcpy(strings_to, strings.data(), strings.size());
    NodePacker::rebase(root_, nodes.data(), strings.data(), nodes_to, strings_to);
    auto* moved = reinterpret_cast<DocNode*>(nodes_to);
    // A flat pass reaches nodes at every depth, keys included, and moves each once; a second move
    // would shift a pointer that is already right.
    for (std::size_t index = 0; index < nodes_; ++index)
        NodePacker::rebase(moved[index], nodes.data(), strings.data(), nodes_to, strings_to);
}

// Splits the other block where its nodes end: with 3 nodes and 68 bytes, 48 bytes of nodes and 20
// of text.
PackedValue::PackedValue(const PackedValue& other)
    : PackedValue(other.root_, {other.block_.get(), other.nodes_ * sizeof(DocNode)},
                  {other.block_.get() + other.nodes_ * sizeof(DocNode), other.bytes_ - other.nodes_ * sizeof(DocNode)}) {}

// The heap block keeps its address when its owner changes, so no pointer needs rebasing.
PackedValue::PackedValue(PackedValue&& other) noexcept
    : root_(other.root_), block_(std::move(other.block_)), nodes_(other.nodes_), bytes_(other.bytes_) {
    // The source becomes null, as its root would otherwise point into a block it no longer owns.
    other.root_ = DocNode();
    other.nodes_ = other.bytes_ = 0;
}

PackedValue& PackedValue::operator=(const PackedValue& other) {
    // The copy is complete before anything here changes, so a failed allocation leaves the old
    // value in place.
    if (this != &other) *this = PackedValue(other);
    return *this;
}

PackedValue& PackedValue::operator=(PackedValue&& other) noexcept {
    // Without this test, moving onto itself would reset the root below and lose the value.
    if (this == &other) return *this;
    root_ = other.root_;
    block_ = std::move(other.block_);
    nodes_ = other.nodes_;
    bytes_ = other.bytes_;
    other.root_ = DocNode();
    other.nodes_ = other.bytes_ = 0;
    return *this;
}

}  // namespace velmar::json
