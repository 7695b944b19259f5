#pragma once
// The single-pass reader over JSON text that record readers and forms are built on. It reads one
// value at a time at its position; errors carry the one-based line and column where reading
// stopped, computed only when an error is made.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"

namespace velmar::json {

inline constexpr int kMaxDepth = 127;  // nested arrays and objects; the 128th level is refused

// The exact source text of one JSON value: escapes unresolved, inner whitespace kept.
struct RawJson {
    std::string text;
    bool operator==(const RawJson&) const = default;
};

// An object read as (key, text) pairs in document order; a repeated key gives a second pair.
// String members give their content, other members their compact JSON text.
struct StringValueObject {
    std::vector<std::pair<std::string, std::string>> entries;
    bool operator==(const StringValueObject&) const = default;
};

struct ReadOptions {
    // Whether values skipped for unknown keys count towards the nesting limit. Skipping never
    // recurses either way.
    bool limit_skipped_depth = true;
};

// One number as written: `integer` when it has neither fraction nor exponent.
struct NumberToken {
    std::string_view text;
    bool integer = false;
    bool negative = false;
};

class Reader {
public:
    explicit Reader(std::string_view text, ReadOptions options = {}) noexcept
        : text_(text), options_(options) {}

    std::string_view text() const noexcept { return text_; }
    std::size_t offset() const noexcept { return pos_; }

    // Skips whitespace; the first character of the next value, or '\0' at the end of the text.
    char peek() noexcept {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return c;
            ++pos_;
        }
        return '\0';
    }
    // Ends a whole-text read: only whitespace may follow ("trailing characters").
    Result<void> finish();

    // One value each, from the current position.
    Result<bool> null();  // true (consumed) for the literal null, false (untouched) otherwise
    Result<std::string> string(std::string_view expected = "a string");
    Result<void> string_into(std::string& out, std::string_view expected = "a string");  // replaces out
    Result<bool> boolean(std::string_view expected = "a boolean");
    Result<NumberToken> number(std::string_view expected);
    Result<Value> value();  // a tree, with the limits of parse()
    Result<RawJson> raw();  // checks well-formedness, keeps the source text
    Result<void> skip();    // checks well-formedness, never recurses
    // For a caller that has read the value at the current place by itself, with this reader's
    // rules and limits: moves just past it, to `end`.
    void passed_value(std::size_t end) noexcept { pos_ = end; }

    // Containers, for readers written by hand. enter_object takes the "{" (anything else is an
    // "invalid type" naming `expected`); next_key then gives each member's key with the reader at
    // its value, which the caller must read or skip(), and nullopt after the closing brace. The
    // key stays valid until that value is read. Arrays likewise with enter_array/next_element.
    Result<void> enter_object(std::string_view expected);
    Result<std::optional<std::string_view>> next_key();
    // The same, for hot loops: true with `key` set, false after the closing brace.
    Result<bool> next_key(std::string_view& key);
    Result<void> enter_array(std::string_view expected);
    Result<bool> next_element();

    // An error at the current position (the next unread character), or at a byte offset.
    Error error(std::string_view message) const;
    Error error_at(std::size_t offset, std::string_view message) const;
    // Consumes the value met to name it: "invalid type: string \"x\", expected <expected>".
    Error invalid_type(std::string_view expected);
    // A value beyond a positional record's fields: "trailing characters", or "trailing comma"
    // when only a comma stands before the closing bracket.
    Error surplus_element();

private:
    friend class TreeBuilder;
    friend class DocumentBuilder;
    friend struct RecordWalker;
    Result<void> push_depth();
    Result<void> read_string_into(std::string& out);
    Result<void> read_key(std::string_view& key);  // the key at pos_, a view of text_ or key_
    Result<void> read_literal(std::string_view rest);
    Result<NumberToken> read_number();
    Result<std::string> describe_found();
    // The tree builders' separator steps (defined in reader_steps.hpp): the usual separators
    // and plain keys are read in place; anything else goes back to where the separator began
    // and is read by next_element / next_key, so errors keep their texts and places.
    inline char skip_to_next() noexcept;  // skips whitespace; '\0' at the end of the text
    inline void rewind_separator(std::size_t at, bool first) noexcept;
    inline bool plain_key(std::string_view& key) noexcept;  // at a quote: a key without escapes
    inline Result<bool> array_next(bool first);              // true when an element follows
    // True with `key` set when a member follows; `in_source` is false when the key lies in
    // key_ (it had escapes) rather than in the text.
    inline Result<bool> object_next(bool first, std::string_view& key, bool& in_source);

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    ReadOptions options_;
    std::string key_;            // scratch for keys with escapes
    std::size_t key_end_ = 0;    // just past the last key's closing quote
    std::uint64_t first_[2]{};   // per depth: no member or element read yet
    std::string skip_stack_;     // container kinds of the value being skipped
};

// Standard message texts, for forms and readers written by hand.
std::string invalid_type_message(std::string_view found, std::string_view expected);
std::string invalid_value_message(std::string_view found, std::string_view expected);
std::string invalid_length_message(std::size_t count, std::string_view expected);
std::string missing_field_message(std::string_view key);
std::string duplicate_field_message(std::string_view key);
// "unknown variant `x`, expected `a` or `b`" (one of `a`, `b`, `c` for more words).
std::string unknown_variant_message(std::string_view word,
                                    std::initializer_list<std::string_view> expected);
// "data did not match any variant of untagged enum <name>".
std::string untagged_enum_message(std::string_view name);
// What a tree value is called in an "invalid type" text: "null" / "boolean `true`" /
// "integer `5`" / "floating point `1.5`" / "string \"x\"" / "sequence" / "map". Trees read the
// data-view way call null "unit value" and every number "number".
enum class FoundStyle : std::uint8_t { kLiteral, kUnitValue };
std::string describe(const Value& value, FoundStyle style = FoundStyle::kLiteral);

}  // namespace velmar::json
