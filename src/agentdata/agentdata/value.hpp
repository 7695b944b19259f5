#pragma once
// One cell of a result row, row key or audit image, and the SQL type classes of columns. The
// order of values (`compare`) is the one order used by sorting and by the SQL subset: numbers and
// booleans first (compared as exact decimals across kinds), then texts by bytes, then NULL.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmar::json {
class Value;
}

namespace velmar::agentdata {

// A number kept exactly as its decimal text, as received ("12.50", "1e3").
struct Numeric {
    std::string text;
    friend bool operator==(const Numeric&, const Numeric&) = default;
};

class Value {
public:
    enum class Kind : std::uint8_t { kNull, kText, kInt, kFloat, kNumeric, kBool };

    Value() = default;  // NULL
    static Value null() { return Value(); }
    static Value text(std::string text) { return Value(Data(std::in_place_index<1>, std::move(text))); }
    static Value integer(std::int64_t number) { return Value(Data(std::in_place_index<2>, number)); }
    static Value floating(double number) { return Value(Data(std::in_place_index<3>, number)); }
    static Value numeric(std::string text) { return Value(Data(std::in_place_index<4>, Numeric{std::move(text)})); }
    static Value boolean(bool flag) { return Value(Data(std::in_place_index<5>, flag)); }

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool is_null() const { return data_.index() == 0; }
    const std::string* as_text() const { return std::get_if<1>(&data_); }
    std::optional<std::int64_t> as_int() const;
    std::optional<double> as_float() const;
    const std::string* as_numeric() const;
    std::optional<bool> as_bool() const;

    // Shown in grids and written to CSV.
    std::string to_display_text() const;
    // A literal inside authored SQL.
    std::string to_sql_literal() const;
    // The value's form in the seam's requests and replies.
    json::Value to_json() const;
    static Value from_json(const json::Value& value);

    // The SQL order of values (the free `compare`): numbers and booleans, then texts, then NULL.
    static std::weak_ordering compare(const Value& a, const Value& b);
    // Structural equality (same kind and payload); `compare` is the SQL order.
    friend bool operator==(const Value&, const Value&) = default;

private:
    using Data = std::variant<std::monostate, std::string, std::int64_t, double, Numeric, bool>;
    explicit Value(Data data) : data_(std::move(data)) {}
    Data data_;
};

// The total order of values; NaN floats compare equal to any number.
std::weak_ordering compare(const Value& a, const Value& b);

// Exact comparison of two decimal texts ("-1.50e3"); nothing when either is not decimal.
std::optional<std::weak_ordering> compare_decimal(std::string_view a, std::string_view b);
// Whether `text` is a decimal number: optional "-", digits with at most one ".", optional exponent.
bool is_decimal_text(std::string_view text);
// A float literal as the standard reader takes it: no surrounding white space, an optional sign,
// digits with an optional fraction and exponent, or inf, infinity and nan in any case; no hex.
// Out-of-range texts saturate to infinity or zero.
std::optional<double> read_float_literal(const std::string& text);

// Shortest decimal text that reads back to the same double, in positional notation.
std::string shortest_positional(double number);

// How the pane shows a column.
enum class DisplayClass : std::uint8_t { kPlain = 0, kNumber = 1, kBoolean = 2, kUuid = 3, kJson = 4 };

struct ColumnType {
    enum class Kind : std::uint8_t {
        kText, kInt, kBigInt, kFloat, kNumeric, kBool, kTimestamp, kDate, kUuid, kJson, kOther
    };
    Kind kind = Kind::kText;
    std::string other_name;  // only for kOther: the trimmed name, case as given

    static ColumnType of(Kind kind) { return ColumnType{kind, {}}; }
    static ColumnType from_sql_name(std::string_view name);
    DisplayClass display_class() const;
    friend bool operator==(const ColumnType&, const ColumnType&) = default;
};

}  // namespace velmar::agentdata
