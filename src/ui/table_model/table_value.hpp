#pragma once
// The value of one table cell and its texts: what a cell shows, how a column's number format
// code reads, how two values order when groups are sorted, and the key form of a grouping value.
//
//   TableValue price = TableValue::real(3.0);
//   table_value_text(price);                               // "3"
//   cell_number_text(price, parse_number_format("DP2"));   // "3.00"
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace velmar::table {

class TableValue {
public:
    // Codes as the table stores them.
    enum class Kind : std::uint8_t { kEmpty = 0, kText, kInt, kFloat, kBool, kNotAvailable };

    TableValue() = default;  // Empty
    static TableValue empty() { return TableValue{}; }
    static TableValue text(std::string text) { return TableValue{Payload{std::in_place_index<1>, std::move(text)}}; }
    static TableValue integer(std::int64_t value) { return TableValue{Payload{std::in_place_index<2>, value}}; }
    static TableValue real(double value) { return TableValue{Payload{std::in_place_index<3>, value}}; }
    static TableValue boolean(bool value) { return TableValue{Payload{std::in_place_index<4>, value}}; }
    // A total that cannot be computed; shown as "n/a".
    static TableValue not_available() { return TableValue{Payload{std::in_place_index<5>, NotAvailableTag{}}}; }

    Kind kind() const noexcept { return static_cast<Kind>(payload_.index()); }
    bool is_number() const noexcept { return kind() == Kind::kInt || kind() == Kind::kFloat; }
    const std::string& as_text() const { return std::get<1>(payload_); }
    std::int64_t as_int() const { return std::get<2>(payload_); }
    double as_float() const { return std::get<3>(payload_); }
    bool as_bool() const { return std::get<4>(payload_); }

    // The group index's form of a grouping value: Empty and NotAvailable meet as Empty.
    TableValue to_key() const;
    // Numbers first (an Int by its exact value against a Float, NaN after every other number),
    // then everything else by cell text, byte by byte. A strict weak ordering, so it can sort.
    static std::weak_ordering compare(const TableValue& a, const TableValue& b);
    // True when the value's cell text is exactly `text`; numbers are compared without allocating.
    bool equals_text(std::string_view text) const;

    // Same variant and same content; floats by bit pattern (so NaN keys meet and 0 and -0 differ).
    friend bool operator==(const TableValue& a, const TableValue& b);

private:
    struct NotAvailableTag {};
    using Payload = std::variant<std::monostate, std::string, std::int64_t, double, bool, NotAvailableTag>;
    explicit TableValue(Payload payload) : payload_(std::move(payload)) {}
    Payload payload_;
};

// Hash matching operator==, for maps keyed by grouping values.
std::size_t hash_value(const TableValue& value) noexcept;

// The plain cell text: "" for Empty, "n/a" for NotAvailable, integers in decimal, floats as the
// shortest text that reads back the same in plain notation (2.0 gives "2"; "NaN", "inf", "-inf").
std::string table_value_text(const TableValue& value);

struct NumberFormat {
    enum class Kind : std::uint8_t { kNone = 0, kPercent = 1, kFixed = 2 };
    Kind kind = Kind::kNone;
    std::uint8_t decimals = 0;  // 0..9
    friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

// "PC<d>" is percent and "DP<d>" fixed with d decimals; anything after the digit is ignored,
// anything else is no format.
NumberFormat parse_number_format(std::string_view code);
// Int and Float under a format get the formatted text; everything else its plain cell text.
std::string cell_number_text(const TableValue& value, NumberFormat format);

}  // namespace velmar::table
