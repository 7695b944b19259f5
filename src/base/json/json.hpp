#pragma once
// The JSON toolkit: a tree (value.hpp), a single-pass reader (reader.hpp), a read-only document
// in arenas for large replies (document.hpp) and record readers (record.hpp). Include this one
// header.
//
// A record reader is one function next to the struct, listing its fields in declared order
// (which is also the order of the positional form):
//
//   struct FeedRef { std::string channel; std::string topic; };
//   constexpr auto json_fields(json::Tag<FeedRef>) {
//       return json::record("FeedRef",
//                           json::field("channel", &FeedRef::channel).required(),
//                           json::field("topic", &FeedRef::topic).required());
//   }
//   struct CreateWire { std::string correlation_id; std::optional<FeedRef> feed; };
//   constexpr auto json_fields(json::Tag<CreateWire>) {
//       return json::record("CreateWire",
//                           json::field("correlationId", &CreateWire::correlation_id),
//                           json::field("feed", &CreateWire::feed));
//   }
//
//   auto call = json::read<CreateWire>(text);   // whole text; std::expected<CreateWire, Error>
//   if (!call) log::warn("velmar", "undecodable CreateDashboardViewRequest: {}", call.error());
//   auto same = json::from_value<CreateWire>(tree);  // from a parsed json::Value
//
// Rules: "{" reads the object form (keys matched byte for byte after unescaping, any order,
// unknown keys skipped without recursion, a known key twice is "duplicate field `k`"), "[" the
// positional form (short arrays leave fields missing; a surplus value is "trailing characters"
// from text, "invalid length N, expected fewer elements in array" from a tree). A missing field
// keeps the default of T{} unless marked required() (or required_in_array(), for fields that
// may be left out of the object form only); nesting stops at 127 levels, counting skipped values
// unless ReadOptions{.limit_skipped_depth = false} is passed to read().
// Forms follow the member type: std::string (text), std::optional<X> (null is absent),
// std::vector<X> (a sequence), bool, std::uint64_t (strict unsigned), other integers (read from
// their text, "invalid number"), float/double (nearest), json::Value (any value), PackedValue
// (any value in one block, for subtrees a record keeps whole), RawJson,
// StringValueObject, and nested records. Pick another with json::field<FormType>(key, member);
// a form is any type with static Result<V> read(Reader&) (and read(const Value&, const
// TreeOptions&) for trees). A form written by hand walks the text itself:
//
//   struct ChildrenForm {  // an object whose repeated keys all count, in document order
//       static json::Result<std::vector<Child>> read(json::Reader& in) {
//           if (auto ok = in.enter_object("a map of grouping value to node"); !ok) return ...;
//           std::vector<Child> out;
//           for (;;) {
//               auto key = in.next_key();            // Result<optional<string_view>>
//               if (!key) return std::unexpected(key.error());
//               if (!*key) return out;               // after "}"
//               Child& child = out.emplace_back();
//               child.name = **key;                  // copy before reading the value
//               auto node = json::Form<Node>::read(in);
//               ...
//           }
//       }
//   };
//   json::field<ChildrenForm>("children", &NodeDto::children)
//
// Message helpers (invalid_type_message, unknown_variant_message, untagged_enum_message, ...)
// give the standard texts; Reader::error() adds the position.
#include "base/json/document.hpp"
#include "base/json/packed_value.hpp"
#include "base/json/record.hpp"
#include "base/json/reader.hpp"
#include "base/json/value.hpp"
