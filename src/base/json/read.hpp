#pragma once
// The record readers as headers see them: json::read<T> and json::from_value<T> declared without
// the record templates (record.hpp) behind them, which cost several seconds in every unit that
// parses them. A component lists its records' fields in its own .cpp and instantiates the readers
// it offers there, once:
//
//   // feed_records.cpp
//   #include "base/json/record.hpp"
//   constexpr auto json_fields(json::Tag<FeedRef>) { return json::record("FeedRef", ...); }
//   ...
//   VELMAR_JSON_READ(velmar::feeds::FeedRef);        // json::read<FeedRef>(text)
//   VELMAR_JSON_FROM_VALUE(velmar::feeds::FeedRef);  // json::from_value<FeedRef>(tree)
//   VELMAR_JSON_FROM_NODE(velmar::feeds::FeedRef);   // json::from_node<FeedRef>(doc.root())
//
// Callers that include only this header link against those instantiations. The record's header
// says that they exist, so that a unit that reads records of its own (and so sees record.hpp)
// does not try to instantiate another component's readers without their fields:
//
//   // feed_records.hpp, after the namespace
//   VELMAR_JSON_EXTERN_READ(velmar::feeds::FeedRef);
#include <string_view>

#include "base/json/reader.hpp"
#include "base/json/value.hpp"

namespace velmar::json {

// How a tree is read: what "invalid type" texts call the value met.
struct TreeOptions {
    FoundStyle found = FoundStyle::kLiteral;
};

// Reads a whole JSON text as T (a record, a list of records, any type with a form): only
// whitespace may follow the value.
template <class T>
Result<T> read(std::string_view text, ReadOptions options = {});

// Reads T from a parsed tree. Errors carry no position.
template <class T>
Result<T> from_value(const Value& value, TreeOptions options = {});

// Reads T from a node of a parsed Document (document.hpp), as from_value reads the same tree.
class DocNode;
template <class T>
Result<T> from_node(const DocNode& node, TreeOptions options = {});

}  // namespace velmar::json

#define VELMAR_JSON_EXTERN_READ(...)                                                           \
    extern template ::velmar::json::Result<__VA_ARGS__> velmar::json::read<__VA_ARGS__>(       \
        std::string_view, ::velmar::json::ReadOptions)
#define VELMAR_JSON_EXTERN_FROM_VALUE(...)                                                     \
    extern template ::velmar::json::Result<__VA_ARGS__> velmar::json::from_value<__VA_ARGS__>( \
        const ::velmar::json::Value&, ::velmar::json::TreeOptions)
#define VELMAR_JSON_EXTERN_FROM_NODE(...)                                                      \
    extern template ::velmar::json::Result<__VA_ARGS__> velmar::json::from_node<__VA_ARGS__>(  \
        const ::velmar::json::DocNode&, ::velmar::json::TreeOptions)
