#pragma once
// A JSON value that owns its nodes and strings in one block: what a record keeps of a subtree it
// does not read field by field (a call's parameters, an event's properties). Reading one from
// text is one pass of the document builder and one allocation, where a Value allocates for every
// container and longer string and frees them one by one; it reads like any document node and
// becomes a Value where one is wanted.
//
//   std::optional<json::PackedValue> parameters;      // a record's member, read like a Value
//   if (const json::DocNode* limit = parameters->root().find("limit")) use(limit->as_i64());
//   json::Value tree = parameters->to_value();
//
// Reading rules and error texts are those of Value: the same text gives the same content (see
// to_value()) or the same error at the same place.
#include <cstddef>
#include <memory>
#include <span>

#include "base/json/document.hpp"

namespace velmar::json {

class PackedValue {
public:
    PackedValue() noexcept = default;  // null
    explicit PackedValue(const DocNode& node);  // copies the node and everything below it
    explicit PackedValue(const Value& value);
    PackedValue(const PackedValue& other);
    PackedValue(PackedValue&& other) noexcept;
    PackedValue& operator=(const PackedValue& other);
    PackedValue& operator=(PackedValue&& other) noexcept;
    ~PackedValue() = default;

    // Reads the value at the reader's position, as Reader::value() would.
    static Result<PackedValue> read(Reader& in);

    const DocNode& root() const noexcept { return root_; }
    Value to_value() const { return root_.to_value(); }
    // As the Values they give compare: members in the same order, numbers as held.
    bool operator==(const PackedValue& other) const { return to_value() == other.to_value(); }

private:
    friend class NodePacker;
    // Takes a root whose nodes and texts lie, without gaps, in `nodes` and `strings`.
    PackedValue(const DocNode& root, std::span<const unsigned char> nodes, std::span<const unsigned char> strings);

    DocNode root_;
    std::unique_ptr<unsigned char[]> block_;  // the nodes below the root, then string bytes
    std::size_t nodes_ = 0;                   // DocNodes at the start of the block
    std::size_t bytes_ = 0;                   // the whole block
};

}  // namespace velmar::json
