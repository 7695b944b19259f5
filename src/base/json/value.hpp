#pragma once
// The JSON tree: objects keep their members in document order, numbers keep the text they were
// written with unless they are whole numbers within 64 bits (held as integers, so -0 is 0 and
// 1.50 stays "1.50"). Values own their contents and are plain copyable values.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <concepts>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/core.h>

namespace velmar::json {

// A failed read. `message` is the reader's own text ("missing field `id`"); `line` and `column`
// are one-based and 0 when the error was not found in text (read from a parsed tree).
struct Error {
    std::string message;
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    // "<message> at line <l> column <c>", or the message alone without a position.
    std::string text() const;
    bool operator==(const Error&) const = default;
};

template <class T>
using Result = std::expected<T, Error>;

enum class Kind : std::uint8_t { kNull, kBool, kNumber, kString, kArray, kObject };

class Value;
struct Member;
using Array = std::vector<Value>;

// A number that is not a whole number within the signed or unsigned 64-bit range, as written.
struct NumberText {
    std::string text;
    bool operator==(const NumberText&) const = default;
};

// Members in document order. Setting a key that exists keeps its first place and takes the new
// value, which is also what the parser does with a repeated key.
class Object {
public:
    Object() = default;
    Object(std::initializer_list<Member> members);

    std::size_t size() const noexcept { return members_.size(); }
    bool empty() const noexcept { return members_.empty(); }
    const Value* find(std::string_view key) const noexcept;
    Value* find(std::string_view key) noexcept;
    Value& insert(std::string key, Value value);  // returns the stored value
    bool erase(std::string_view key);              // true when the key was there

    const std::vector<Member>& members() const noexcept { return members_; }
    std::vector<Member>::const_iterator begin() const noexcept;
    std::vector<Member>::const_iterator end() const noexcept;
    std::vector<Member>::iterator begin() noexcept;
    std::vector<Member>::iterator end() noexcept;

    bool operator==(const Object& other) const;  // same members in the same order

private:
    friend class TreeBuilder;
    friend class DocNode;
    std::vector<Member> members_;
};

class Value {
public:
    Value() noexcept = default;  // null
    Value(std::nullptr_t) noexcept {}
    Value(const Value&) = default;
    Value(Value&&) noexcept = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) noexcept = default;
    ~Value();  // frees nested arrays and objects without recursion, however deep
    Value(bool flag) noexcept : data_(flag) {}
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    Value(I number) noexcept {
        if constexpr (std::is_signed_v<I>) {
            data_.template emplace<std::int64_t>(number);
        } else if (static_cast<std::uint64_t>(number) <= static_cast<std::uint64_t>(INT64_MAX)) {
            data_.template emplace<std::int64_t>(static_cast<std::int64_t>(number));
        } else {
            data_.template emplace<std::uint64_t>(number);
        }
    }
    Value(double number);  // shortest text that reads back ("1.0", "0.1"); NaN and infinities are null
    Value(std::string text) noexcept : data_(std::move(text)) {}
    Value(std::string_view text) : data_(std::string(text)) {}
    Value(const char* text) : data_(std::string(text)) {}
    Value(Array elements) noexcept : data_(std::move(elements)) {}
    Value(Object members) noexcept : data_(std::move(members)) {}
    Value(NumberText number);  // the text must be a JSON number; whole 64-bit ones become integers

    // The value of a JSON number text ("12", "-0", "1.50"), or nothing when it is not one.
    static std::optional<Value> number(std::string_view json_number);

    Kind kind() const noexcept;
    bool is_null() const noexcept { return data_.index() == 0; }
    bool is_bool() const noexcept { return data_.index() == 1; }
    bool is_number() const noexcept { return data_.index() >= 2 && data_.index() <= 4; }
    bool is_integer() const noexcept { return data_.index() == 2 || data_.index() == 3; }
    bool is_string() const noexcept { return data_.index() == 5; }
    bool is_array() const noexcept { return data_.index() == 6; }
    bool is_object() const noexcept { return data_.index() == 7; }

    std::optional<bool> as_bool() const noexcept;
    std::optional<std::int64_t> as_i64() const noexcept;   // integers within the signed range
    std::optional<std::uint64_t> as_u64() const noexcept;  // integers from 0 to 2^64-1
    std::optional<double> as_f64() const noexcept;         // any number, nearest double
    std::optional<float> as_f32() const noexcept;          // any number, nearest 32-bit float
    std::string number_text() const;                      // as written / decimal; empty if no number
    const std::string* as_string() const noexcept { return std::get_if<std::string>(&data_); }
    std::string* as_string() noexcept { return std::get_if<std::string>(&data_); }
    const Array* as_array() const noexcept { return std::get_if<Array>(&data_); }
    Array* as_array() noexcept { return std::get_if<Array>(&data_); }
    const Object* as_object() const noexcept { return std::get_if<Object>(&data_); }
    Object* as_object() noexcept { return std::get_if<Object>(&data_); }

    // Member of an object / element of an array; nullptr when absent or of another kind.
    const Value* find(std::string_view key) const noexcept;
    Value* find(std::string_view key) noexcept;
    const Value* at(std::size_t index) const noexcept;
    Value* at(std::size_t index) noexcept;
    // RFC 6901 pointer ("" is the value itself, "/a/0/b~1c"); nullptr when nothing is there.
    const Value* pointer(std::string_view json_pointer) const;
    Value* pointer(std::string_view json_pointer);

    bool operator==(const Value& other) const;

private:
    friend class TreeBuilder;
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, NumberText, std::string, Array,
                 Object>
        data_;
};

struct Member {
    std::string key;
    Value value;
    bool operator==(const Member&) const = default;
};

// Same kind and content, as documents compare: strings byte for byte, numbers by their written
// text ("1" and "1.0" differ, as do 1.5 and 1.50), arrays in order, objects as sets of keys
// whatever their order. `==` is the stricter form that also wants members in the same order.
bool equal_ignoring_order(const Value& a, const Value& b);

inline std::vector<Member>::const_iterator Object::begin() const noexcept { return members_.begin(); }
inline std::vector<Member>::const_iterator Object::end() const noexcept { return members_.end(); }
inline std::vector<Member>::iterator Object::begin() noexcept { return members_.begin(); }
inline std::vector<Member>::iterator Object::end() noexcept { return members_.end(); }

// Reads one JSON text into a tree: only whitespace may surround the value, nesting is limited to
// 127 levels, a repeated key keeps its first place and its last value.
Result<Value> parse(std::string_view text);

// Compact form: no whitespace, members in order, numbers as held.
std::string write(const Value& value);
void write(const Value& value, std::string& out);
// Two-space indented form for files ("{\n  \"a\": 1\n}"; empty containers stay "{}" and "[]").
std::string write_pretty(const Value& value);
void write_pretty(const Value& value, std::string& out);
// Appends `text` as a quoted JSON string.
void write_string(std::string_view text, std::string& out);
// The text a double is written with: the shortest that reads back, with ".0" added to whole
// numbers ("1.0", "0.1", "1e+300"); "null" for NaN and infinities.
std::string format_f64(double number);

}  // namespace velmar::json

template <>
struct fmt::formatter<velmar::json::Error> : fmt::formatter<std::string_view> {
    auto format(const velmar::json::Error& error, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(error.text(), ctx);
    }
};
