#pragma once
// Reading helpers the specification records share on top of the JSON toolkit: the tree style of
// the specification's errors, an optional wrapper for field-specific forms, open words, text
// maps, and the "buffer one value, try its forms in turn" step of untagged values.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "dataview/dataview/spec/words.hpp"

namespace velmar::dataview {

// Specification records read from a parsed tree name null "unit value" and any number "number".
inline constexpr json::TreeOptions kSpecTree{json::FoundStyle::kUnitValue};

using TextMap = std::map<std::string, std::string>;  // ascending byte order of the keys

// null is absent, anything else is read by F (std::optional's own form uses Form<T>; this one
// takes a field-specific form).
template <class F>
struct OptionalOf {
    using Inner = decltype(F::read(std::declval<json::Reader&>()));
    using V = std::optional<typename Inner::value_type>;
    static json::Result<V> read(json::Reader& in) {
        auto is_null = in.null();
        if (!is_null) return std::unexpected(std::move(is_null.error()));
        if (*is_null) return V{};
        auto inner = F::read(in);
        if (!inner) return std::unexpected(std::move(inner.error()));
        return V{std::move(*inner)};
    }
    static json::Result<V> read(const json::Value& value, const json::TreeOptions& options) {
        if (value.is_null()) return V{};
        auto inner = F::read(value, options);
        if (!inner) return std::unexpected(std::move(inner.error()));
        return V{std::move(*inner)};
    }
};

// An object of strings into a sorted map; null gives the empty map, a repeated key the later
// value; another kind is "expected a map", a value of another kind "expected a string".
struct TextMapForm {
    static json::Result<TextMap> read(json::Reader& in);
    static json::Result<TextMap> read(const json::Value& value, const json::TreeOptions& options);
};

// One JSON value taken whole from text: its source text (for trying several readings) and where
// it ended (for errors that name the value as a whole).
struct BufferedValue {
    json::RawJson raw;
    std::size_t end = 0;
};
json::Result<BufferedValue> buffer_value(json::Reader& in);
// The buffered text as a tree (a repeated key keeps its last value); never fails for text that
// buffer_value accepted.
json::Value buffered_to_value(const BufferedValue& buffered);
// Whether the buffered text is a JSON object (begins with "{").
bool buffered_is_object(const BufferedValue& buffered);

// A list of texts as a JSON array.
json::Value strings_to_json(const std::vector<std::string>& texts);

}  // namespace velmar::dataview

namespace velmar::json {
// An open word: a JSON string (null and other kinds are "expected a string"), never refused for
// its text.
template <class Words>
struct Form<dataview::OpenWord<Words>> {
    using W = dataview::OpenWord<Words>;
    static Result<W> read(Reader& in) {
        auto text = in.string();
        if (!text) return std::unexpected(std::move(text.error()));
        return W::from_wire(*text);
    }
    static Result<W> read(const Value& value, const TreeOptions& options) {
        if (const auto text = value.as_string()) return W::from_wire(*text);
        return std::unexpected(
            Error{invalid_type_message(describe(value, options.found), "a string")});
    }
};
}  // namespace velmar::json
