/*
 * Implements the cell value: blocks for long texts, ordering, equality, hashing and the texts
 * shown. Numbers are written into a stack buffer and other kinds share one text source, so
 * equals_text and table_value_text agree on what a cell says. Sorting and key lookup follow
 * different rules: compare ranks Int 1 level with Float 1.0, while operator== keeps them apart by
 * kind and hash_value follows it.
 */
#include "ui/table_model/table_value.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>

#include <fmt/format.h>

namespace velmar::table {
namespace {

// Fixed-notation text of a finite double can reach 309 integer digits plus 17 significant
// fraction digits after up to 324 leading zeros.
constexpr std::size_t kFloatTextMax = 400;

// Numbers fall to the default and give an empty text, so callers test is_number first. A text's
// view points into the value and lasts no longer than its content.
std::string_view fixed_text(const TableValue& value) {
    switch (value.kind()) {
        case TableValue::Kind::kEmpty: return {};
        case TableValue::Kind::kText: return value.as_text();
        case TableValue::Kind::kBool: return value.as_bool() ? "true" : "false";
        case TableValue::Kind::kNotAvailable: return "n/a";
        default: return {};
    }
}

// Writes the cell text of a number into `buffer` and returns the written part.
std::string_view number_text(const TableValue& value, char* buffer, std::size_t capacity) {
    if (value.kind() == TableValue::Kind::kInt) {
        const auto result = std::to_chars(buffer, buffer + capacity, value.as_int());
        return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
    }
    const double number = value.as_float();
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number > 0 ? "inf" : "-inf";
    const auto result = std::to_chars(buffer, buffer + capacity, number, std::chars_format::fixed);
    return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

// Exact three-way comparison of an integer with a non-NaN double.
std::weak_ordering compare_int_float(std::int64_t integer, double real) {
    // 2^63 is exact as a double, while the largest int64 is not. Both range tests must precede the
    // cast below, which is undefined for a double outside the int64 range; -2^63 itself passes and
    // casts exactly.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (real >= kTwo63) return std::weak_ordering::less;
    if (real < -kTwo63) return std::weak_ordering::greater;
    const double whole = std::trunc(real);
    const auto whole_int = static_cast<std::int64_t>(whole);
    // Comparing as integers keeps 9007199254740993 above 9007199254740992.0, which a conversion to
    // double would make equal. When the whole parts match, the fraction decides: 3 is less than
    // 3.5, and -3 is greater than -3.5.
    if (integer != whole_int) return integer < whole_int ? std::weak_ordering::less : std::weak_ordering::greater;
    if (real > whole) return std::weak_ordering::less;
    if (real < whole) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

std::weak_ordering compare_numbers(const TableValue& a, const TableValue& b) {
    const bool a_int = a.kind() == TableValue::Kind::kInt;
    const bool b_int = b.kind() == TableValue::Kind::kInt;
    if (a_int && b_int) return a.as_int() <=> b.as_int();
    const bool a_nan = !a_int && std::isnan(a.as_float());
    const bool b_nan = !b_int && std::isnan(b.as_float());
    // NaN is settled before the helpers, whose integer cast could not take it. Ranking all NaNs
    // level and last keeps the ordering strict weak.
    if (a_nan || b_nan) {
        if (a_nan && b_nan) return std::weak_ordering::equivalent;
        return a_nan ? std::weak_ordering::greater : std::weak_ordering::less;
    }
    if (a_int) return compare_int_float(a.as_int(), b.as_float());
    // Comparing 0 with the result reverses it, since the helper takes the integer first.
    if (b_int) return 0 <=> compare_int_float(b.as_int(), a.as_float());
    const double x = a.as_float(), y = b.as_float();
    if (x < y) return std::weak_ordering::less;
    if (x > y) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

}  // namespace

// On entry bytes_ still holds the other value's address, so as_text reads that block. The
// temporary gives up its new block before it is destroyed, and only the address needs replacing
// because size and kind were copied already.
void TableValue::copy_block() {
    char* block = text(as_text()).take_block();
    std::memcpy(bytes_, &block, sizeof block);
}

TableValue TableValue::text(std::string_view text) {
    TableValue out{Kind::kText, 0};
    if (text.size() <= kInlineText) {
        // An empty view may carry a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!text.empty()) std::memcpy(out.bytes_, text.data(), text.size());
        out.size_ = static_cast<std::uint8_t>(text.size());
        return out;
    }
    const std::size_t size = text.size();
    char* block = std::allocator<char>{}.allocate(sizeof size + size);
    std::memcpy(block, &size, sizeof size);
    std::memcpy(block + sizeof size, text.data(), size);
    std::memcpy(out.bytes_, &block, sizeof block);
    // Set last, so that if the allocation throws, the value is still an empty inline text and its
    // destructor frees nothing. Inline sizes end at 14 and cannot be mistaken for this mark.
    out.size_ = kInBlock;
    return out;
}

char* TableValue::take_block() noexcept {
    // Changing the kind stops the destructor from freeing the block; the address stays in bytes_
    // and can still be read.
    kind_ = Kind::kEmpty;
    return block();
}

// Deallocation needs the same byte count as the allocation, so the size is read back first. The
// address is left in place, so callers must overwrite the value or be destroying it.
void TableValue::release() noexcept {
    char* block = this->block();
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    std::allocator<char>{}.deallocate(block, sizeof size + size);
}

std::weak_ordering TableValue::compare(const TableValue& a, const TableValue& b) {
    const bool a_number = a.is_number(), b_number = b.is_number();
    if (a_number && b_number) return compare_numbers(a, b);
    if (a_number != b_number) return a_number ? std::weak_ordering::less : std::weak_ordering::greater;
    // Empty has the text "" and so leads the non-numbers, while Not available ranks level with a
    // text reading "n/a".
    const int order = fixed_text(a).compare(fixed_text(b));
    return order <=> 0;
}

bool TableValue::equals_text(std::string_view text) const {
    if (!is_number()) return fixed_text(*this) == text;
    char buffer[kFloatTextMax];
    return number_text(*this, buffer, sizeof buffer) == text;
}

bool operator==(const TableValue& a, const TableValue& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case TableValue::Kind::kText: return a.as_text() == b.as_text();
        case TableValue::Kind::kInt: return a.as_int() == b.as_int();
        case TableValue::Kind::kFloat:
            return std::bit_cast<std::uint64_t>(a.as_float()) == std::bit_cast<std::uint64_t>(b.as_float());
        case TableValue::Kind::kBool: return a.as_bool() == b.as_bool();
        default: return true;
    }
}

std::size_t hash_value(const TableValue& value) noexcept {
    const auto kind = static_cast<std::size_t>(value.kind());
    std::size_t content = 0;
    switch (value.kind()) {
        case TableValue::Kind::kText: content = std::hash<std::string_view>{}(value.as_text()); break;
        case TableValue::Kind::kInt: content = std::hash<std::int64_t>{}(value.as_int()); break;
        case TableValue::Kind::kFloat:
            content = std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(value.as_float()));
            break;
        case TableValue::Kind::kBool: content = value.as_bool() ? 1 : 0; break;
        default: break;
    }
    // The kind is added so that values with equal content, such as Int 0 and Bool false where
    // std::hash returns integers unchanged, get different hashes. Empty and Not available differ
    // too, unless the caller passes to_key().
    return content * 0x9E3779B97F4A7C15ull + kind;
}

std::string table_value_text(const TableValue& value) {
    if (!value.is_number()) return std::string{fixed_text(value)};
    char buffer[kFloatTextMax];
    return std::string{number_text(value, buffer, sizeof buffer)};
}

NumberFormat parse_number_format(std::string_view code) {
    if (code.size() < 3) return {};
    // The digit is checked before the prefix: "DP2" gives fixed with 2 decimals and "PC0" percent
    // with none, while "DPx" gives no format.
    const char digit = code[2];
    if (digit < '0' || digit > '9') return {};
    const auto decimals = static_cast<std::uint8_t>(digit - '0');
    if (code.starts_with("PC")) return {NumberFormat::Kind::kPercent, decimals};
    if (code.starts_with("DP")) return {NumberFormat::Kind::kFixed, decimals};
    return {};
}

std::string cell_number_text(const TableValue& value, NumberFormat format) {
    if (!value.is_number() || format.kind == NumberFormat::Kind::kNone) return table_value_text(value);
    const double number =
        value.kind() == TableValue::Kind::kInt ? static_cast<double>(value.as_int()) : value.as_float();
    // Non-finite values keep the spelling the rest of the table uses.
    if (!std::isfinite(number)) return table_value_text(value);
    // The stored value is a fraction: 0.125 with one decimal shows as "12.5%".
    if (format.kind == NumberFormat::Kind::kPercent) return fmt::format("{:.{}f}%", number * 100.0, format.decimals);
    return fmt::format("{:.{}f}", number, format.decimals);
}

// Returns a reference, either to one shared Empty or to this value, so the result must not outlive
// the value.
const TableValue& TableValue::to_key() const noexcept {
    static const TableValue kEmptyKey;
    return kind_ == Kind::kNotAvailable ? kEmptyKey : *this;
}

}  // namespace velmar::table
