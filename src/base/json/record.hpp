#pragma once
// Record readers: a record lists its fields once (json_fields, found by argument-dependent
// lookup) and is then read from JSON text or from a parsed tree, in object or positional form.
// Each field's form (how its JSON is read) follows from the member's type unless given.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json/document.hpp"
#include "base/json/packed_value.hpp"
#include "base/json/read.hpp"
#include "base/json/reader.hpp"
#include "base/json/value.hpp"

namespace velmar::json {

// ---- Forms ---------------------------------------------------------------------------------
// A form reads one JSON value into a C++ value:
//   static Result<V> read(Reader& in);                                // from text
//   static Result<V> read(const Value& value, const TreeOptions&);    // from a tree (optional)
//   static Result<V> read(const DocNode& node, const TreeOptions&);   // from a document (optional;
//                                                                      // else through to_value())
// Form<T> is the form a member of type T gets by default; the named forms below are picked per
// field with field<FormName>(...).
template <class T>
struct Form;

namespace detail {
// Reads a document node through F: directly when F reads nodes, else through the tree.
template <class F>
concept ReadsNodes = requires(const DocNode& node, const TreeOptions& options) { F::read(node, options); };
template <class F>
concept ReadsTrees = requires(const Value& value, const TreeOptions& options) { F::read(value, options); };
template <class F>
auto read_from(const DocNode& node, const TreeOptions& options) {
    if constexpr (ReadsNodes<F>) {
        return F::read(node, options);
    } else {
        return F::read(node.to_value(), options);
    }
}
template <class F>
auto read_from(const Value& value, const TreeOptions& options) {
    return F::read(value, options);
}
// The elements and members of either kind of tree, for readers written once for both.
inline std::span<const Value> elements_of(const Value& value) {
    const Array* array = value.as_array();
    return array ? std::span<const Value>(*array) : std::span<const Value>();
}
inline std::span<const DocNode> elements_of(const DocNode& node) { return node.elements(); }
inline std::string_view key_of(const Member& member) { return member.key; }
inline std::string_view key_of(const DocMember& member) { return member.key(); }
inline const Value& value_of(const Member& member) { return member.value; }
inline const DocNode& value_of(const DocMember& member) { return member.value(); }
inline std::span<const Member> members_of(const Value& value) {
    const Object* object = value.as_object();
    return object ? std::span<const Member>(object->members()) : std::span<const Member>();
}
inline std::span<const DocMember> members_of(const DocNode& node) { return node.members(); }

// Reads through F into `out`, which holds its default value. Forms of large values provide
// read_into so that records are filled where they stand instead of being moved into place.
template <class F, class V>
Result<void> read_into(Reader& in, V& out) {
    if constexpr (requires { F::read_into(in, out); }) {
        return F::read_into(in, out);
    } else {
        auto value = F::read(in);
        if (!value) return std::unexpected(std::move(value.error()));
        out = std::move(*value);
        return {};
    }
}
}  // namespace detail

// Whole numbers in the typed style: a negative number for an unsigned type or a whole number
// beyond the type's range is "invalid value: integer `-1`, expected u64"; a fraction, an exponent
// or a number beyond 64 bits is "invalid type: floating point `12.0`, expected u64".
template <std::integral T>
struct StrictInt {
    static Result<T> read(Reader& in);
    static Result<T> read(const Value& value, const TreeOptions& options);
    static Result<T> read(const DocNode& node, const TreeOptions& options);
};

// Whole numbers read from their written text: a fraction, an exponent (even 5.0 or 1e3) or a
// value outside the type fails with "invalid number"; a value of another kind is "invalid type".
template <std::integral T>
struct IntText {
    static Result<T> read(Reader& in);
    static Result<T> read(const Value& value, const TreeOptions& options);
    static Result<T> read(const DocNode& node, const TreeOptions& options);
};

namespace detail {
// The name an integer type has in "expected u64" texts.
template <class T>
constexpr std::string_view int_name() {
    if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
    else if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    else return "i8";
}
// Non-template cores of the integer forms: the value as 128 bits of sign and magnitude.
Result<void> strict_int(Reader& in, std::string_view name, bool is_signed, std::int64_t min,
                        std::uint64_t max, std::uint64_t& magnitude, bool& negative);
Result<void> strict_int(const Value& value, const TreeOptions& options, std::string_view name,
                        bool is_signed, std::int64_t min, std::uint64_t max,
                        std::uint64_t& magnitude, bool& negative);
Result<void> strict_int(const DocNode& node, const TreeOptions& options, std::string_view name,
                        bool is_signed, std::int64_t min, std::uint64_t max,
                        std::uint64_t& magnitude, bool& negative);
Result<void> int_text(Reader& in, std::string_view name, bool is_signed, std::int64_t min,
                      std::uint64_t max, std::uint64_t& magnitude, bool& negative);
Result<void> int_text(const Value& value, const TreeOptions& options, std::string_view name,
                      bool is_signed, std::int64_t min, std::uint64_t max,
                      std::uint64_t& magnitude, bool& negative);
Result<void> int_text(const DocNode& node, const TreeOptions& options, std::string_view name,
                      bool is_signed, std::int64_t min, std::uint64_t max,
                      std::uint64_t& magnitude, bool& negative);
template <class T>
T from_magnitude(std::uint64_t magnitude, bool negative) {
    if (!negative) return static_cast<T>(magnitude);
    return static_cast<T>(static_cast<std::int64_t>(0 - magnitude));
}
template <class T>
constexpr std::int64_t int_min() {
    if constexpr (std::is_signed_v<T>) return std::numeric_limits<T>::min();
    else return 0;
}
}  // namespace detail

template <std::integral T>
Result<T> StrictInt<T>::read(Reader& in) {
    std::uint64_t magnitude = 0;
    bool negative = false;
    auto ok = detail::strict_int(in, detail::int_name<T>(), std::is_signed_v<T>,
                                 detail::int_min<T>(), std::numeric_limits<T>::max(), magnitude,
                                 negative);
    if (!ok) return std::unexpected(std::move(ok.error()));
    return detail::from_magnitude<T>(magnitude, negative);
}
namespace detail {
template <std::integral T, class Tree>
Result<T> strict_int_tree(const Tree& value, const TreeOptions& options) {
    std::uint64_t magnitude = 0;
    bool negative = false;
    auto ok = strict_int(value, options, int_name<T>(), std::is_signed_v<T>, int_min<T>(),
                         std::numeric_limits<T>::max(), magnitude, negative);
    if (!ok) return std::unexpected(std::move(ok.error()));
    return from_magnitude<T>(magnitude, negative);
}
template <std::integral T, class Tree>
Result<T> int_text_tree(const Tree& value, const TreeOptions& options) {
    std::uint64_t magnitude = 0;
    bool negative = false;
    auto ok = int_text(value, options, int_name<T>(), std::is_signed_v<T>, int_min<T>(),
                       std::numeric_limits<T>::max(), magnitude, negative);
    if (!ok) return std::unexpected(std::move(ok.error()));
    return from_magnitude<T>(magnitude, negative);
}
}  // namespace detail
template <std::integral T>
Result<T> StrictInt<T>::read(const Value& value, const TreeOptions& options) {
    return detail::strict_int_tree<T>(value, options);
}
template <std::integral T>
Result<T> StrictInt<T>::read(const DocNode& node, const TreeOptions& options) {
    return detail::strict_int_tree<T>(node, options);
}
template <std::integral T>
Result<T> IntText<T>::read(Reader& in) {
    std::uint64_t magnitude = 0;
    bool negative = false;
    auto ok = detail::int_text(in, detail::int_name<T>(), std::is_signed_v<T>,
                               detail::int_min<T>(), std::numeric_limits<T>::max(), magnitude,
                               negative);
    if (!ok) return std::unexpected(std::move(ok.error()));
    return detail::from_magnitude<T>(magnitude, negative);
}
template <std::integral T>
Result<T> IntText<T>::read(const Value& value, const TreeOptions& options) {
    return detail::int_text_tree<T>(value, options);
}
template <std::integral T>
Result<T> IntText<T>::read(const DocNode& node, const TreeOptions& options) {
    return detail::int_text_tree<T>(node, options);
}

// Text: a string, escapes resolved; anything else, null included, is "expected a string".
template <>
struct Form<std::string> {
    static Result<std::string> read(Reader& in) { return in.string(); }
    static Result<void> read_into(Reader& in, std::string& out) { return in.string_into(out); }
    static Result<std::string> read(const Value& value, const TreeOptions& options);
    static Result<std::string> read(const DocNode& node, const TreeOptions& options);
};
template <>
struct Form<bool> {
    static Result<bool> read(Reader& in) { return in.boolean(); }
    static Result<bool> read(const Value& value, const TreeOptions& options);
    static Result<bool> read(const DocNode& node, const TreeOptions& options);
};
// The unsigned integer of the wire records: the typed style.
template <>
struct Form<std::uint64_t> : StrictInt<std::uint64_t> {};
// Other integers read their text ("invalid number").
template <>
struct Form<std::int64_t> : IntText<std::int64_t> {};
template <>
struct Form<std::int32_t> : IntText<std::int32_t> {};
template <>
struct Form<std::uint32_t> : IntText<std::uint32_t> {};
// Any number, taken to the nearest float / double ("expected f32" / "expected f64" otherwise).
template <>
struct Form<float> {
    static Result<float> read(Reader& in);
    static Result<float> read(const Value& value, const TreeOptions& options);
    static Result<float> read(const DocNode& node, const TreeOptions& options);
};
template <>
struct Form<double> {
    static Result<double> read(Reader& in);
    static Result<double> read(const Value& value, const TreeOptions& options);
    static Result<double> read(const DocNode& node, const TreeOptions& options);
};
// Any JSON value, null included, as a tree.
template <>
struct Form<Value> {
    static Result<Value> read(Reader& in) { return in.value(); }
    static Result<Value> read(const Value& value, const TreeOptions&) { return value; }
    static Result<Value> read(const DocNode& node, const TreeOptions&) { return node.to_value(); }
};
// Any JSON value, null included, packed into one block (read as Form<Value> reads it).
template <>
struct Form<PackedValue> {
    static Result<PackedValue> read(Reader& in) { return PackedValue::read(in); }
    static Result<PackedValue> read(const Value& value, const TreeOptions&) { return PackedValue(value); }
    static Result<PackedValue> read(const DocNode& node, const TreeOptions&) { return PackedValue(node); }
};
template <>
struct Form<RawJson> {
    static Result<RawJson> read(Reader& in) { return in.raw(); }
    static Result<RawJson> read(const Value& value, const TreeOptions&) {
        return RawJson{write(value)};
    }
    static Result<RawJson> read(const DocNode& node, const TreeOptions&) {
        return RawJson{write(node.to_value())};
    }
};
// An object of string values; null gives the empty list ("expected an object of string values").
template <>
struct Form<StringValueObject> {
    static Result<StringValueObject> read(Reader& in);
    static Result<StringValueObject> read(const Value& value, const TreeOptions& options);
    static Result<StringValueObject> read(const DocNode& node, const TreeOptions& options);
};
// Optional: null is absent, anything else is read by the inner form.
template <class T>
struct Form<std::optional<T>> {
    static Result<std::optional<T>> read(Reader& in) {
        auto is_null = in.null();
        if (!is_null) return std::unexpected(std::move(is_null.error()));
        if (*is_null) return std::optional<T>{};
        auto inner = Form<T>::read(in);
        if (!inner) return std::unexpected(std::move(inner.error()));
        return std::optional<T>{std::move(*inner)};
    }
    static Result<void> read_into(Reader& in, std::optional<T>& out) {
        auto is_null = in.null();
        if (!is_null) return std::unexpected(std::move(is_null.error()));
        if (*is_null) return {};
        return detail::read_into<Form<T>>(in, out.emplace());
    }
    static Result<std::optional<T>> read(const Value& value, const TreeOptions& options)
        requires detail::ReadsTrees<Form<T>>
    {
        if (value.is_null()) return std::optional<T>{};
        auto inner = Form<T>::read(value, options);
        if (!inner) return std::unexpected(std::move(inner.error()));
        return std::optional<T>{std::move(*inner)};
    }
    static Result<std::optional<T>> read(const DocNode& node, const TreeOptions& options)
        requires detail::ReadsTrees<Form<T>> || detail::ReadsNodes<Form<T>>
    {
        if (node.is_null()) return std::optional<T>{};
        auto inner = detail::read_from<Form<T>>(node, options);
        if (!inner) return std::unexpected(std::move(inner.error()));
        return std::optional<T>{std::move(*inner)};
    }
};
// List: an array whose every element reads as T; null and other kinds are "expected a sequence".
template <class T>
struct Form<std::vector<T>> {
    static Result<std::vector<T>> read(Reader& in) {
        std::vector<T> out;
        if (auto ok = read_into(in, out); !ok) return std::unexpected(std::move(ok.error()));
        return out;
    }
    static Result<void> read_into(Reader& in, std::vector<T>& out) {
        if (auto entered = in.enter_array("a sequence"); !entered) return entered;
        for (;;) {
            auto more = in.next_element();
            if (!more) return std::unexpected(std::move(more.error()));
            if (!*more) return {};
            if (auto ok = detail::read_into<Form<T>>(in, out.emplace_back()); !ok) return ok;
        }
    }
    static Result<std::vector<T>> read(const Value& value, const TreeOptions& options)
        requires detail::ReadsTrees<Form<T>>
    {
        return read_tree(value, options);
    }
    static Result<std::vector<T>> read(const DocNode& node, const TreeOptions& options)
        requires detail::ReadsTrees<Form<T>> || detail::ReadsNodes<Form<T>>
    {
        return read_tree(node, options);
    }

private:
    template <class Tree>
    static Result<std::vector<T>> read_tree(const Tree& value, const TreeOptions& options) {
        if (!value.is_array()) {
            return std::unexpected(
                Error{invalid_type_message(describe(value, options.found), "a sequence")});
        }
        const auto items = detail::elements_of(value);
        std::vector<T> out;
        out.reserve(items.size());
        for (const Tree& item : items) {
            auto element = detail::read_from<Form<T>>(item, options);
            if (!element) return std::unexpected(std::move(element.error()));
            out.push_back(std::move(*element));
        }
        return out;
    }
};

// ---- Records -------------------------------------------------------------------------------

// What a record field whose key is missing (object form) or whose position is past the end of
// the array (positional form) gives: the member's default (from T{}), or the errors
// "missing field `key`" / "invalid length <position>, expected struct <Name> with <n> elements".
enum class Missing : std::uint8_t { kDefault, kRequired, kRequiredInArray };

template <class C, class M, class F>
struct Field {
    using Record = C;
    using Form = F;
    std::string_view key;
    M C::*member;
    Missing missing = Missing::kDefault;

    constexpr Field required() const { return {key, member, Missing::kRequired}; }
    // Defaulted in object form, required in positional form.
    constexpr Field required_in_array() const { return {key, member, Missing::kRequiredInArray}; }
};

// field("responseType", &SendReplyWire::response_type), or field<IntText<std::int64_t>>(...)
template <class F = void, class C, class M>
constexpr auto field(std::string_view key, M C::*member) {
    using FormT = std::conditional_t<std::is_void_v<F>, Form<M>, F>;
    return Field<C, M, FormT>{key, member, Missing::kDefault};
}

template <class C, class... Fields>
struct RecordFields {
    std::string_view name;  // "struct <name>" in texts
    std::tuple<Fields...> fields;
};

template <class First, class... Rest>
constexpr auto record(std::string_view name, First first, Rest... rest) {
    using C = typename First::Record;
    static_assert((std::is_same_v<C, typename Rest::Record> && ...),
                  "all fields of a record belong to one struct");
    return RecordFields<C, First, Rest...>{name, {first, rest...}};
}

// The tag through which json_fields is found next to the record's type.
template <class T>
struct Tag {};

template <class T>
concept Record = requires { json_fields(Tag<T>{}); };

namespace detail {
struct FieldEntry {
    std::string_view key;
    Missing missing;
    Result<void> (*read_text)(Reader& in, void* record);
    Result<void> (*read_tree)(const Value& value, const TreeOptions& options, void* record);
    Result<void> (*read_node)(const DocNode& node, const TreeOptions& options, void* record);
};
struct RecordEntry {
    std::string_view name;
    std::span<const FieldEntry> fields;
    // The record's own key matcher, when it has one (a static `match_key` giving the field's
    // position, or nothing for a member to skip); else keys are compared with the fields' names.
    std::optional<std::size_t> (*match)(std::string_view key) = nullptr;
};
Result<void> read_record(Reader& in, const RecordEntry& record, void* out);
Result<void> read_record(const Value& value, const TreeOptions& options, const RecordEntry& record,
                         void* out);
Result<void> read_record(const DocNode& node, const TreeOptions& options, const RecordEntry& record,
                         void* out);

template <class T>
inline constexpr auto kRecordFields = json_fields(Tag<T>{});

template <class T, std::size_t I>
Result<void> read_field_text(Reader& in, void* out) {
    constexpr auto desc = std::get<I>(kRecordFields<T>.fields);
    using F = typename decltype(desc)::Form;
    return detail::read_into<F>(in, static_cast<T*>(out)->*(desc.member));
}
template <class T, std::size_t I, class Tree>
Result<void> read_field_tree(const Tree& in, const TreeOptions& options, void* out) {
    constexpr auto desc = std::get<I>(kRecordFields<T>.fields);
    using F = typename decltype(desc)::Form;
    auto value = read_from<F>(in, options);
    if (!value) return std::unexpected(std::move(value.error()));
    static_cast<T*>(out)->*(desc.member) = std::move(*value);
    return {};
}
template <class T, std::size_t I>
constexpr auto tree_reader() {
    using F = typename std::tuple_element_t<I, decltype(kRecordFields<T>.fields)>::Form;
    if constexpr (ReadsTrees<F>) {
        return &read_field_tree<T, I, Value>;
    } else {
        return static_cast<Result<void> (*)(const Value&, const TreeOptions&, void*)>(nullptr);
    }
}
template <class T, std::size_t I>
constexpr auto node_reader() {
    using F = typename std::tuple_element_t<I, decltype(kRecordFields<T>.fields)>::Form;
    if constexpr (ReadsNodes<F> || ReadsTrees<F>) {
        return &read_field_tree<T, I, DocNode>;
    } else {
        return static_cast<Result<void> (*)(const DocNode&, const TreeOptions&, void*)>(nullptr);
    }
}
template <class T, std::size_t... I>
constexpr auto make_entries(std::index_sequence<I...>) {
    static_assert(sizeof...(I) <= 64, "a record has at most 64 fields (one bit each when read)");
    return std::array<FieldEntry, sizeof...(I)>{
        FieldEntry{std::get<I>(kRecordFields<T>.fields).key,
                   std::get<I>(kRecordFields<T>.fields).missing, &read_field_text<T, I>,
                   tree_reader<T, I>(), node_reader<T, I>()}...};
}
template <class T>
inline constexpr auto kFieldEntries = make_entries<T>(
    std::make_index_sequence<std::tuple_size_v<decltype(kRecordFields<T>.fields)>>{});
template <class T>
concept MatchesKeys = requires(std::string_view key) {
    { T::match_key(key) } -> std::same_as<std::optional<std::size_t>>;
};
template <class T>
constexpr auto key_matcher() {
    if constexpr (MatchesKeys<T>) {
        return static_cast<std::optional<std::size_t> (*)(std::string_view)>(&T::match_key);
    } else {
        return static_cast<std::optional<std::size_t> (*)(std::string_view)>(nullptr);
    }
}
template <class T>
inline constexpr RecordEntry kRecordEntry{kRecordFields<T>.name, kFieldEntries<T>, key_matcher<T>()};

}  // namespace detail

// The position of the record field named `key` (exact, case-sensitive), or nothing: what a
// record's `match_key` answers from its field list.
template <Record T>
constexpr std::optional<std::size_t> field_index(std::string_view key) {
    for (std::size_t i = 0; i < detail::kFieldEntries<T>.size(); ++i)
        if (detail::kFieldEntries<T>[i].key == key) return i;
    return std::nullopt;
}

// A record as a field of another record or element of a list: "{" object form, "[" positional
// form, anything else (null included) is "invalid type: ..., expected struct <Name>".
template <Record T>
struct Form<T> {
    static Result<T> read(Reader& in) {
        T out{};
        if (auto ok = detail::read_record(in, detail::kRecordEntry<T>, &out); !ok) {
            return std::unexpected(std::move(ok.error()));
        }
        return out;
    }
    static Result<void> read_into(Reader& in, T& out) {
        return detail::read_record(in, detail::kRecordEntry<T>, &out);
    }
    static Result<T> read(const Value& value, const TreeOptions& options) { return read_tree(value, options); }
    static Result<T> read(const DocNode& node, const TreeOptions& options) { return read_tree(node, options); }

private:
    template <class Tree>
    static Result<T> read_tree(const Tree& value, const TreeOptions& options) {
        T out{};
        if (auto ok = detail::read_record(value, options, detail::kRecordEntry<T>, &out); !ok) {
            return std::unexpected(std::move(ok.error()));
        }
        return out;
    }
};

template <class T>
Result<T> read(std::string_view text, ReadOptions options) {
    Reader in(text, options);
    auto out = Form<T>::read(in);
    if (!out) return out;
    if (auto end = in.finish(); !end) return std::unexpected(std::move(end.error()));
    return out;
}

template <class T>
Result<T> from_value(const Value& value, TreeOptions options) {
    return Form<T>::read(value, options);
}

template <class T>
Result<T> from_node(const DocNode& node, TreeOptions options) {
    return detail::read_from<Form<T>>(node, options);
}

}  // namespace velmar::json

// The one instantiation of a reader that read.hpp declares, written at file scope after the
// record's json_fields (see read.hpp).
#define VELMAR_JSON_READ(...)                                                                  \
    template ::velmar::json::Result<__VA_ARGS__> velmar::json::read<__VA_ARGS__>(              \
        std::string_view, ::velmar::json::ReadOptions)
#define VELMAR_JSON_FROM_VALUE(...)                                                            \
    template ::velmar::json::Result<__VA_ARGS__> velmar::json::from_value<__VA_ARGS__>(        \
        const ::velmar::json::Value&, ::velmar::json::TreeOptions)
#define VELMAR_JSON_FROM_NODE(...)                                                             \
    template ::velmar::json::Result<__VA_ARGS__> velmar::json::from_node<__VA_ARGS__>(         \
        const ::velmar::json::DocNode&, ::velmar::json::TreeOptions)
