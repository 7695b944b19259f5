#pragma once
// The JSON toolkit: a tree (value.hpp), a single-pass reader (reader.hpp) and record readers
// (record.hpp). Include this one header.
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
// keeps the default of T{} unless marked required(); nesting stops at 127 levels.
// Forms follow the member type: std::string (text), std::optional<X> (null is absent),
// std::vector<X> (a sequence), bool, std::uint64_t (strict unsigned), other integers (read from
// their text, "invalid number"), float/double (nearest), json::Value (any value), RawJson,
// StringValueObject, and nested records. Pick another with json::field<FormType>(key, member);
// a form is any type with static Result<V> read(Reader&) (and read(const Value&, const
// TreeOptions&) for trees).
#include "base/json/record.hpp"
#include "base/json/reader.hpp"
#include "base/json/value.hpp"
