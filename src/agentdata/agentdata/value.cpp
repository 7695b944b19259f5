/*
 * Gives a cell value its texts, its SQL literal and its place in the sort order, and maps SQL type
 * names to column kinds. Ordering runs in stages: compare() settles the kind groups by rank,
 * orders pairs of one native type directly, and sends other mixed numbers through compare_decimal,
 * which works on digit strings instead of rounding to double. order_doubles is the last resort for
 * infinities, NaN and numeric texts that do not parse. The same decimal parser decides whether a
 * numeric stands unquoted in SQL, so widening what parse_decimal accepts also widens what reaches
 * a statement bare.
 */
#include "agentdata/agentdata/value.hpp"

#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "base/unicode.hpp"

namespace velmar::agentdata {

// The number is the variant index, which kind() also casts straight to Kind, so the alternatives
// of Data and the enumerators of Kind must keep the same order. Asking for the wrong kind yields
// nothing; no conversion is made.
std::optional<std::int64_t> Value::as_int() const {
    if (auto* v = std::get_if<2>(&data_)) return *v;
    return std::nullopt;
}
std::optional<double> Value::as_float() const {
    if (auto* v = std::get_if<3>(&data_)) return *v;
    return std::nullopt;
}
const std::string* Value::as_numeric() const {
    if (auto* v = std::get_if<4>(&data_)) return &v->text;
    return nullptr;
}
std::optional<bool> Value::as_bool() const {
    if (auto* v = std::get_if<5>(&data_)) return *v;
    return std::nullopt;
}

std::string shortest_positional(double number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
    // The longest fixed forms come from the extremes of double: 309 digits before the point, or
    // about 325 characters for the tiniest fractions, so 400 is enough for a finite number.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                      std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

namespace {

// Picks the shorter of fixed and scientific form, so 1e300 becomes "1e+300" rather than 301
// digits. parse_decimal reads both forms; compare() keeps NaN and infinities away.
std::string shortest_general(double number) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    return std::string(buffer.data(), result.ptr);
}

std::string quote_sql_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('\'');
    for (char c : text) {
        // A quote inside the text is doubled, so it's becomes 'it''s' and the literal does not end
        // early.
        if (c == '\'') out.push_back('\'');
        out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

}  // namespace

std::string Value::to_display_text() const {
    switch (kind()) {
        case Kind::kNull: return {};
        case Kind::kText: return std::get<1>(data_);
        case Kind::kInt: return fmt::format("{}", std::get<2>(data_));
        case Kind::kNumeric: return std::get<4>(data_).text;
        case Kind::kBool: return std::get<5>(data_) ? "true" : "false";
        case Kind::kFloat: {
            const double number = std::get<3>(data_);
            // Whole floats keep a ".0" that tells them from integers: 3.0 shows as "3.0", while
            // 1e15 is past the limit and shows as "1000000000000000".
            if (std::isfinite(number) && std::fabs(number) < 1e15 && std::trunc(number) == number)
                return fmt::format("{:.1f}", number);
            return shortest_positional(number);
        }
    }
    return {};
}

std::string Value::to_sql_literal() const {
    switch (kind()) {
        case Kind::kNull: return "NULL";
        case Kind::kText: return quote_sql_text(std::get<1>(data_));
        case Kind::kInt: return fmt::format("{}", std::get<2>(data_));
        case Kind::kBool: return std::get<5>(data_) ? "true" : "false";
        case Kind::kNumeric: {
            // Unquoted only when it really is a number; anything else cannot change the statement.
            const std::string& text = std::get<4>(data_).text;
            // "1e3" passes bare, while "NaN" or "+5" fails the parser and goes out quoted.
            return is_decimal_text(text) ? text : quote_sql_text(text);
        }
        case Kind::kFloat: {
            const double number = std::get<3>(data_);
            // A bare nan or inf would read as an identifier; the server accepts these spellings.
            if (std::isnan(number)) return "'NaN'";
            if (std::isinf(number)) return number < 0 ? "'-Infinity'" : "'Infinity'";
            return shortest_positional(number);
        }
    }
    return {};
}

// ---- exact decimal comparison ----------------------------------------------------------------

namespace {

// The value is d.ddd times ten to the exponent, with the point after the first digit. "12.50"
// becomes digits "125" and exponent 1; "0.05" becomes "5" and -2. Dropping zeros at both ends
// gives equal numbers the same digits and exponent.
struct Decimal {
    bool negative = false;
    std::string digits;       // significant digits, no leading or trailing zeros; empty for zero
    __int128 exponent = 0;    // decimal exponent of the first significant digit
};

// Long exponents stop growing here, and one more step of times ten plus a digit still fits in 128
// bits.
constexpr __int128 kExponentCap = static_cast<__int128>(1) << 100;  // far past any real number

// Scans the mantissa, then an optional exponent, and demands that the whole text is used up. ".5"
// and "5." pass; an empty text, a lone "-", a leading "+", "1e" and white space are refused.
std::optional<Decimal> parse_decimal(std::string_view text) {
    Decimal out;
    std::size_t p = 0;
    const bool minus = !text.empty() && text[0] == '-';
    if (minus) ++p;
    std::string all;          // every mantissa digit
    std::int64_t point = -1;  // digits before the point
    for (; p < text.size(); ++p) {
        const char c = text[p];
        if (c >= '0' && c <= '9') {
            all.push_back(c);
        } else if (c == '.' && point < 0) {
            point = static_cast<std::int64_t>(all.size());
        } else {
            break;
        }
    }
    if (all.empty()) return std::nullopt;
    if (point < 0) point = static_cast<std::int64_t>(all.size());
    __int128 written = 0;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        bool exp_negative = false;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) exp_negative = text[p++] == '-';
        if (p == text.size()) return std::nullopt;
        for (; p < text.size(); ++p) {
            if (text[p] < '0' || text[p] > '9') return std::nullopt;
            written = std::min<__int128>(written * 10 + (text[p] - '0'), kExponentCap);
        }
        if (exp_negative) written = -written;
    }
    if (p != text.size()) return std::nullopt;
    const std::size_t first = all.find_first_not_of('0');
    // Returning before the sign is stored makes "-0.0" equal to "0"; compare_decimal relies on
    // this.
    if (first == std::string::npos) return out;  // zero: never negative
    const std::size_t last = all.find_last_not_of('0');
    out.digits = all.substr(first, last - first + 1);
    out.negative = minus;
    // For "0.05e3" the mantissa digits are "005", point is 1, first is 2 and written is 3, giving
    // 3 + 1 - 2 - 1 = 1: 5 times ten.
    out.exponent = written + point - static_cast<std::int64_t>(first) - 1;
    return out;
}

// Needs two non-zero values: their first digits are then non-zero, so the larger exponent wins
// outright, as 15 (exponent 1) over 9.9 (exponent 0). With equal exponents the digits decide from
// the left, the shorter string padded with zeros.
std::weak_ordering compare_magnitude(const Decimal& a, const Decimal& b) {
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent ? std::weak_ordering::less : std::weak_ordering::greater;
    const std::size_t n = std::max(a.digits.size(), b.digits.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = i < a.digits.size() ? a.digits[i] : '0';
        const char y = i < b.digits.size() ? b.digits[i] : '0';
        if (x != y) return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return std::weak_ordering::equivalent;
}

// Booleans take part as 1 and 0, so true equals a numeric "1.0". Texts and NULL do not get here,
// since compare() settles them by rank.
std::string decimal_text_of(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::kInt: return fmt::format("{}", *value.as_int());
        case Value::Kind::kFloat: return shortest_general(*value.as_float());
        case Value::Kind::kNumeric: return *value.as_numeric();
        case Value::Kind::kBool: return *value.as_bool() ? "1" : "0";
        default: return "0";
    }
}

std::optional<double> double_of(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::kInt: return static_cast<double>(*value.as_int());
        case Value::Kind::kFloat: return *value.as_float();
        case Value::Kind::kBool: return *value.as_bool() ? 1.0 : 0.0;
        // Reads spellings that parse_decimal refuses, such as "NaN" or "inf"; a text that is no
        // number gives nothing.
        case Value::Kind::kNumeric: return read_float_literal(*value.as_numeric());
        default: return std::nullopt;
    }
}

std::weak_ordering order_doubles(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || std::isnan(*a) || std::isnan(*b)) return std::weak_ordering::equivalent;
    if (*a < *b) return std::weak_ordering::less;
    if (*a > *b) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

int rank_of(Value::Kind kind) {
    switch (kind) {
        case Value::Kind::kText: return 2;
        case Value::Kind::kNull: return 3;
        default: return 1;
    }
}

}  // namespace

bool is_decimal_text(std::string_view text) { return parse_decimal(text).has_value(); }

std::optional<std::weak_ordering> compare_decimal(std::string_view a, std::string_view b) {
    const auto x = parse_decimal(a);
    const auto y = parse_decimal(b);
    if (!x || !y) return std::nullopt;
    const bool x_zero = x->digits.empty(), y_zero = y->digits.empty();
    // As zero is non-negative, different signs settle the order alone: -1 is less than 0.
    if (x->negative != y->negative)
        return x->negative ? std::weak_ordering::less : std::weak_ordering::greater;
    // Zero must not reach compare_magnitude: its stored exponent 0 would rank it above 0.05, whose
    // exponent is -2.
    if (x_zero || y_zero) {
        if (x_zero && y_zero) return std::weak_ordering::equivalent;
        // Same sign and one side zero: the zero side is non-negative, so both are non-negative.
        return x_zero ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    const std::weak_ordering magnitude = compare_magnitude(*x, *y);
    return x->negative ? 0 <=> magnitude : magnitude;
}

std::weak_ordering compare(const Value& a, const Value& b) {
    using K = Value::Kind;
    const K ka = a.kind(), kb = b.kind();
    const int ra = rank_of(ka), rb = rank_of(kb);
    if (ra != rb) return ra <=> rb;
    if (ra == 3) return std::weak_ordering::equivalent;
    if (ra == 2) {
        // std::string compares chars as unsigned bytes, without locale or case folding, so "Z"
        // comes before "a".
        const int c = a.as_text()->compare(*b.as_text());
        return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater
                                                        : std::weak_ordering::equivalent;
    }
    if (ka == K::kInt && kb == K::kInt) return *a.as_int() <=> *b.as_int();
    if (ka == K::kBool && kb == K::kBool) return *a.as_bool() <=> *b.as_bool();
    if (ka == K::kFloat && kb == K::kFloat) return order_doubles(a.as_float(), b.as_float());
    // An integer against a finite float, exactly and without going through text.
    if ((ka == K::kInt && kb == K::kFloat) || (ka == K::kFloat && kb == K::kInt)) {
        const bool flipped = ka == K::kFloat;
        const std::int64_t i = flipped ? *b.as_int() : *a.as_int();
        const double d = flipped ? *a.as_float() : *b.as_float();
        if (std::isfinite(d)) {
            std::weak_ordering c = std::weak_ordering::equivalent;
            // The range is checked first because casting a double outside the int64 range is
            // undefined. The upper bound is 2 to the 63rd, one past the largest integer; the lower
            // bound itself is representable and goes on to the cast.
            if (d >= 9223372036854775808.0) c = std::weak_ordering::less;
            else if (d < -9223372036854775808.0) c = std::weak_ordering::greater;
            else {
                const double whole = std::trunc(d);
                const auto w = static_cast<std::int64_t>(whole);
                // Whole parts are compared as integers, so 9007199254740993 is greater than
                // 9007199254740992.0, which a conversion to double would call equal. On a tie the
                // fraction decides: 3 is less than 3.5, and -3 is greater than -3.5.
                if (i != w) c = i < w ? std::weak_ordering::less : std::weak_ordering::greater;
                else if (d != whole) c = d > whole ? std::weak_ordering::less : std::weak_ordering::greater;
            }
            // c was worked out as integer against float, so it is reversed when the float came
            // first.
            return flipped ? 0 <=> c : c;
        }
    }
    const bool special = (ka == K::kFloat && !std::isfinite(*a.as_float())) ||
                         (kb == K::kFloat && !std::isfinite(*b.as_float()));
    if (!special) {
        // A float enters as its shortest text, so 0.1 equals the numeric "0.1" although its binary
        // value differs slightly.
        if (auto ordering = compare_decimal(decimal_text_of(a), decimal_text_of(b))) return *ordering;
    }
    // Infinities, NaN, and numeric texts that are not decimals order as doubles.
    return order_doubles(double_of(a), double_of(b));
}

// ---- column types -------------------------------------------------------------------------

ColumnType ColumnType::from_sql_name(std::string_view name) {
    const std::string_view trimmed = unicode::trim_ascii(name);
    if (trimmed.empty()) return ColumnType{Kind::kOther, {}};
    const std::string lower = unicode::ascii_lower(trimmed);
    struct Entry { std::string_view name; Kind kind; };
    static constexpr Entry kNames[] = {
        {"text", Kind::kText}, {"char", Kind::kText}, {"citext", Kind::kText},
        {"varchar", Kind::kText}, {"character", Kind::kText}, {"character varying", Kind::kText},
        {"int", Kind::kInt}, {"int2", Kind::kInt}, {"int4", Kind::kInt}, {"integer", Kind::kInt},
        {"smallint", Kind::kInt}, {"serial", Kind::kInt},
        {"int8", Kind::kBigInt}, {"bigint", Kind::kBigInt}, {"bigserial", Kind::kBigInt},
        {"real", Kind::kFloat}, {"float", Kind::kFloat}, {"float4", Kind::kFloat},
        {"float8", Kind::kFloat}, {"double precision", Kind::kFloat},
        {"numeric", Kind::kNumeric}, {"decimal", Kind::kNumeric}, {"money", Kind::kNumeric},
        {"bool", Kind::kBool}, {"boolean", Kind::kBool},
        {"timestamp", Kind::kTimestamp}, {"timestamptz", Kind::kTimestamp},
        {"timestamp with time zone", Kind::kTimestamp},
        {"timestamp without time zone", Kind::kTimestamp},
        {"date", Kind::kDate}, {"uuid", Kind::kUuid}, {"json", Kind::kJson}, {"jsonb", Kind::kJson},
    };
    // The whole lower-cased name has to match, so a name with a length, such as "varchar(20)", is
    // not found and becomes kOther.
    for (const Entry& entry : kNames)
        if (entry.name == lower) return ColumnType{entry.kind, {}};
    return ColumnType{Kind::kOther, std::string(trimmed)};
}

DisplayClass ColumnType::display_class() const {
    switch (kind) {
        case Kind::kInt: case Kind::kBigInt: case Kind::kFloat: case Kind::kNumeric:
            return DisplayClass::kNumber;
        case Kind::kBool: return DisplayClass::kBoolean;
        case Kind::kUuid: return DisplayClass::kUuid;
        case Kind::kJson: return DisplayClass::kJson;
        default: return DisplayClass::kPlain;
    }
}

// Filters out what strtod would take beyond the accepted form: leading white space, hex, and nan
// with a bracketed tail. The empty text needs its own check, because strtod would read nothing,
// stop at the end and pass as 0.
std::optional<double> read_float_literal(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text.find_first_of("xX(") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return number;
}

// The namespace is spelled out because a bare compare here would name this member and recurse.
std::weak_ordering Value::compare(const Value& a, const Value& b) { return agentdata::compare(a, b); }

}  // namespace velmar::agentdata
