#pragma once
// The value of one table cell and its texts: what a cell shows, how a column's number format
// code reads, how two values order when groups are sorted, and the key form of a grouping value.
//
//   TableValue price = TableValue::real(3.0);
//   table_value_text(price);                               // "3"
//   cell_number_text(price, parse_number_format("DP2"));   // "3.00"
#include <bit>
#include <compare>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::table {

// Sixteen bytes: the kind, and a number, a text of up to 14 bytes held inline, or the address of
// an owned block holding a longer text. A table of a million groups keeps several cells a group,
// so the cell's size is most of the table's memory.
class TableValue {
public:
    // Codes as the table stores them.
    enum class Kind : std::uint8_t { kEmpty = 0, kText, kInt, kFloat, kBool, kNotAvailable };

    TableValue() noexcept = default;  // Empty
    TableValue(const TableValue& other) {
        copy_bits(other);
        if (holds_block()) copy_block();
    }
    TableValue(TableValue&& other) noexcept {
        copy_bits(other);
        other.clear_moved();
    }
    TableValue& operator=(const TableValue& other) {
        if (this != &other) *this = TableValue(other);
        return *this;
    }
    TableValue& operator=(TableValue&& other) noexcept {
        if (this == &other) return *this;
        if (holds_block()) release();
        copy_bits(other);
        other.clear_moved();
        return *this;
    }
    ~TableValue() {
        if (holds_block()) release();
    }

    static TableValue empty() { return TableValue{}; }
    static TableValue text(std::string_view text);
    static TableValue integer(std::int64_t value) { return TableValue{Kind::kInt, std::bit_cast<std::uint64_t>(value)}; }
    static TableValue real(double value) { return TableValue{Kind::kFloat, std::bit_cast<std::uint64_t>(value)}; }
    static TableValue boolean(bool value) { return TableValue{Kind::kBool, value ? 1u : 0u}; }
    // A total that cannot be computed; shown as "n/a".
    static TableValue not_available() { return TableValue{Kind::kNotAvailable, 0}; }

    Kind kind() const noexcept { return kind_; }
    // The form group lookups compare: Not available files with Empty, every other value as it is.
    const TableValue& to_key() const noexcept;
    bool is_number() const noexcept { return kind_ == Kind::kInt || kind_ == Kind::kFloat; }
    // The accessors expect the matching kind.
    std::string_view as_text() const {
        if (!holds_block()) return {bytes_, size_};
        const char* block = this->block();
        std::size_t size = 0;
        std::memcpy(&size, block, sizeof size);
        return {block + sizeof size, size};
    }
    std::int64_t as_int() const { return std::bit_cast<std::int64_t>(word()); }
    double as_float() const { return std::bit_cast<double>(word()); }
    bool as_bool() const { return word() != 0; }

    // Numbers first (an Int by its exact value against a Float, NaN after every other number),
    // then everything else by cell text, byte by byte. A strict weak ordering, so it can sort.
    static std::weak_ordering compare(const TableValue& a, const TableValue& b);
    // True when the value's cell text is exactly `text`; numbers are compared without allocating.
    bool equals_text(std::string_view text) const;

    // Same kind and same content; floats by bit pattern (so NaN keys meet and 0 and -0 differ).
    friend bool operator==(const TableValue& a, const TableValue& b);

private:
    static constexpr std::size_t kInlineText = 14;
    static constexpr std::uint8_t kInBlock = 0xFF;  // size_ of a text kept in a block
    TableValue(Kind kind, std::uint64_t word) noexcept : kind_(kind) { std::memcpy(bytes_, &word, sizeof word); }
    bool holds_block() const noexcept { return kind_ == Kind::kText && size_ == kInBlock; }
    // The whole value as two words, each read as wide as it was written: bytes, size and kind
    // copied apart, or at another width, cost a table of a million groups a stall every cell.
    void copy_bits(const TableValue& other) noexcept {
        std::uint64_t low = 0, high = 0;
        std::memcpy(&low, reinterpret_cast<const char*>(&other), sizeof low);
        std::memcpy(&high, reinterpret_cast<const char*>(&other) + sizeof low, sizeof high);
#if defined(__GNUC__)
        // Held in registers, so that the compiler cannot merge the two reads into one 16-byte
        // read, which waits for both stores of a value just made word by word.
        asm("" : "+r"(low), "+r"(high));
#endif
        std::memcpy(reinterpret_cast<char*>(this), &low, sizeof low);
        std::memcpy(reinterpret_cast<char*>(this) + sizeof low, &high, sizeof high);
    }
    // Left Empty with its size and kind in one store, which the destructor reads back as one.
    void clear_moved() noexcept {
        size_ = 0;
        kind_ = Kind::kEmpty;
    }
    std::uint64_t word() const noexcept {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes_, sizeof word);
        return word;
    }
    // A long text's block: its size (a std::size_t), then its bytes.
    char* block() const noexcept {
        char* block = nullptr;
        std::memcpy(&block, bytes_, sizeof block);
        return block;
    }
    char* take_block() noexcept;  // leaves the value Empty and the block unowned
    void copy_block();            // replaces the address copied from another value by a copy
    void release() noexcept;

    // A number's or a boolean's bits, an inline text, or a block's address.
    alignas(8) char bytes_[kInlineText] = {};
    std::uint8_t size_ = 0;  // an inline text's length
    Kind kind_ = Kind::kEmpty;
};
static_assert(sizeof(TableValue) == 16);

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
