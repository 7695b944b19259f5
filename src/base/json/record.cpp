/*
 * Reads JSON into records, integers, floats, strings, booleans and string-valued objects, either
 * straight from text through a Reader or from a tree already built (Value or DocNode). Records are
 * table driven: a RecordEntry lists the fields, a key or an array position picks one of them, and
 * that field's own read function writes into the object behind `void* out`. Integer forms share
 * code that works on a sign and a 64-bit magnitude, with the target type's bounds passed in.
 * Errors from text take their place from the Reader, so they must be made while it still stands
 * there; errors from trees carry only a message. A failed record read can leave `out` partly
 * filled.
 */
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "base/json/record.hpp"
#include "base/json/text_helpers.hpp"

namespace velmar::json {

namespace {

// Whether sign and magnitude lie within [min, max].
bool in_range(std::uint64_t magnitude, bool negative, bool is_signed, std::int64_t min,
              std::uint64_t max) {
    // For a negative number the limit is the size of `min`. Negating `min` itself would overflow
    // for the lowest int64, so one is added before negating and again afterwards as unsigned: -128
    // becomes 127, then 128, and the lowest int64 gives 2^63. An unsigned target accepts a minus
    // sign only on zero.
    if (!negative) return magnitude <= max;
    if (!is_signed) return magnitude == 0;
    return magnitude <= static_cast<std::uint64_t>(-(min + 1)) + 1;
}

// The largest magnitude a negative value within [min, ...] may have.
std::uint64_t largest_negative(bool is_signed, std::int64_t min) {
    // Zero for unsigned targets still lets `-0` through the quick path, matching in_range.
    return is_signed ? static_cast<std::uint64_t>(-(min + 1)) + 1 : 0;
}

template <class Tree>
Error tree_invalid_type(const Tree& value, const TreeOptions& options, std::string_view expected) {
    return Error{invalid_type_message(describe(value, options.found), expected)};
}

template <class F>
Result<F> float_from_text(std::string_view text) {
    // `text` must already have passed the number grammar, as a Reader token has: apart from out of
    // range, the outcome of from_chars is not looked at. The short-decimal shortcut yields a
    // double, so floats always take from_chars.
    if constexpr (std::is_same_v<F, double>) {
        if (double quick; short_decimal(text, quick)) return quick;
    }
    F out{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars leaves `out` unchanged when the result does not fit, so a value has to be chosen
    // here instead of an error. As doubles, 1e400 becomes infinity, -1e400 negative infinity and
    // 1e-400 zero.
    if (ec == std::errc::result_out_of_range) {
        const auto e = text.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && text[e + 1] == '-';
        out = tiny ? F{0} : static_cast<F>(HUGE_VAL);
        if (text[0] == '-') out = -out;
    }
    return out;
}

}  // namespace

// ---- Records --------------------------------------------------------------------------------

// What the record readers and forms here read from inside the Reader.
struct RecordWalker {
    // A whole number of at most 18 digits, written plainly (no fraction, no exponent, no leading
    // zero), at the next value, whose magnitude is at most `max_positive` (or `max_negative` with
    // a minus sign): true with the reader past it, else false with the reader where it was (after
    // whitespace).
    static bool plain_integer(Reader& in, std::uint64_t max_positive, std::uint64_t max_negative,
                              std::uint64_t& magnitude, bool& negative) noexcept {
        in.peek();
        ShortInteger integer;
        // The check on what follows the digits keeps `12.5` or `12e3` from being taken as 12 with
        // the rest left unread.
        if (!short_integer(in.text_, in.pos_, integer) || !integer_ends(in.text_, integer.end)) return false;
        // Out of range is not reported here: 300 for a limit of 255 returns false with the outputs
        // untouched, and the caller reads the number again the long way to build its own error.
        if (integer.magnitude > (integer.negative ? max_negative : max_positive)) return false;
        magnitude = integer.magnitude;
        // Zero is never handed on as negative, so `-0` and `0` give the same result.
        negative = integer.negative && integer.magnitude != 0;
        in.pos_ = integer.end;
        return true;
    }

    // Keys are short: compared a word at a time (the last word overlapping) rather than through
    // a call to memcmp.
    static bool same_key(std::string_view a, std::string_view b) {
        const std::size_t size = a.size();
        if (size != b.size()) return false;
        // Copying through memcpy allows a load from any address; keys inside the source text have
        // no alignment.
        const auto word = [](const char* at) {
            std::uint64_t out;
            std::memcpy(&out, at, sizeof out);
            return out;
        };
        // The final word is taken from the end and may overlap the one before. With 11 bytes the
        // loop compares bytes 0 to 7 and the last step bytes 3 to 10; with exactly 8 the loop does
        // not run. Shorter keys must not come here, because `size - 8` would wrap around.
        if (size >= 8) {
            for (std::size_t at = 0; at + 8 < size; at += 8)
                if (word(a.data() + at) != word(b.data() + at)) return false;
            return word(a.data() + size - 8) == word(b.data() + size - 8);
        }
        for (std::size_t at = 0; at < size; ++at)
            if (a[at] != b[at]) return false;
        return true;
    }
    // Gives the field's index, or `fields.size()` for an unknown key, which callers must test
    // before indexing. A record with its own `match` function uses that; otherwise the fields are
    // searched in order.
    static std::size_t find(const detail::RecordEntry& record, std::string_view key) {
        if (record.match) return record.match(key).value_or(record.fields.size());
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            if (same_key(record.fields[i].key, key)) return i;
        }
        return record.fields.size();
    }
    // Members mostly come in the fields' declared order: the field after the last one found is
    // tried first.
    static std::size_t find(const detail::RecordEntry& record, std::string_view key, std::size_t hint) {
        // After the last field the hint equals the field count, so the bound is checked first. A
        // wrong hint costs one comparison and then the full search runs.
        if (hint < record.fields.size() && same_key(record.fields[hint].key, key)) return hint;
        return find(record, key);
    }

    // The expected part of length errors, such as "struct P with 1 element" or "struct P with 2
    // elements".
    static std::string length_expected(const detail::RecordEntry& record) {
        const std::size_t count = record.fields.size();
        return fmt::format("struct {} with {} element{}", record.name, count, count == 1 ? "" : "s");
    }

    // The next character chooses the layout: an object is matched by key, an array by field
    // position, and anything else is a type error. `out` must point to the type the record's
    // fields were written for, since nothing here can check it.
    static Result<void> read(Reader& in, const detail::RecordEntry& record, void* out) {
        // The members met are kept as bits of one 64-bit word, so a field index of 64 or more
        // would shift out of range. The assert is gone in builds with NDEBUG.
        assert(record.fields.size() <= 64 && "a record has at most 64 fields");
        const char c = in.peek();
        if (c == '{') {
            // The brace has already been seen, so the expected text can be empty; entering can
            // still fail on the nesting limit.
            if (auto ok = in.enter_object({}); !ok) return ok;
            std::uint64_t seen = 0;
            std::size_t hint = 0;
            for (;;) {
                std::string_view key;
                auto more = in.next_key(key);
                if (!more) return std::unexpected(std::move(more.error()));
                if (!*more) break;
                // The key is looked up before its value is read, because the view is only valid
                // until then.
                const std::size_t index = find(record, key, hint);
                if (index == record.fields.size()) {
                    // An unknown member is ignored, but its value must still be consumed or the
                    // next call to next_key would start in the wrong place. The hint stays as it
                    // was, so an extra member does not disturb the expected order.
                    if (auto ok = in.skip(); !ok) return ok;
                    continue;
                }
                hint = index + 1;
                const std::uint64_t bit = std::uint64_t{1} << index;
                // A repeated field is refused before its second value is read, and the error
                // points just past the repeated key's closing quote. The tree overload below
                // accepts repeats instead.
                if (seen & bit) {
                    return std::unexpected(
                        in.error_at(in.key_end_, duplicate_field_message(record.fields[index].key)));
                }
                seen |= bit;
                if (auto ok = record.fields[index].read_text(in, out); !ok) return ok;
            }
            // next_key has just consumed the closing brace, so the brace is one back; a missing
            // field is reported there.
            const std::size_t closing = in.pos_ - 1;
            for (std::size_t i = 0; i < record.fields.size(); ++i) {
                // Only required fields fail when absent. Others are left in `out` as the caller
                // set them up.
                if ((seen >> i & 1) == 0 && record.fields[i].missing == Missing::kRequired) {
                    return std::unexpected(
                        in.error_at(closing, missing_field_message(record.fields[i].key)));
                }
            }
            return {};
        }
        if (c == '[') {
            if (auto ok = in.enter_array({}); !ok) return ok;
            for (std::size_t i = 0; i < record.fields.size(); ++i) {
                auto more = in.next_element();
                if (!more) return std::unexpected(std::move(more.error()));
                // The array ended early. Positional reading is stricter than reading by key: every
                // remaining field must be `kDefault`, not merely other than required. The length
                // reported is the index of the first field that cannot be left out, not the
                // element count: with one element, a defaulted second field and a required third,
                // it says 2.
                if (!*more) {
                    for (std::size_t rest = i; rest < record.fields.size(); ++rest) {
                        if (record.fields[rest].missing != Missing::kDefault) {
                            return std::unexpected(in.error_at(
                                in.pos_ - 1, invalid_length_message(rest, length_expected(record))));
                        }
                    }
                    return {};
                }
                if (auto ok = record.fields[i].read_text(in, out); !ok) return ok;
            }
            // With all fields filled, one more step is needed to consume the closing bracket; a
            // further element here is one too many.
            auto more = in.next_element();
            if (!more) return std::unexpected(std::move(more.error()));
            if (*more) return std::unexpected(in.surplus_element());
            return {};
        }
        // Naming the value found consumes it, so this must be the last use of the reader on this
        // path.
        return std::unexpected(in.invalid_type(fmt::format("struct {}", record.name)));
    }

    // The second argument is only a tag: its pointer type selects the read function for that kind
    // of tree, and it is passed as null.
    static auto tree_reader(const detail::FieldEntry& entry, const Value*) { return entry.read_tree; }
    static auto tree_reader(const detail::FieldEntry& entry, const DocNode*) { return entry.read_node; }

    // The same two layouts for both kinds of tree. Results follow the text overload except that
    // repeated keys are accepted and errors have no position.
    template <class Tree>
    static Result<void> read(const Tree& value, const TreeOptions& options,
                             const detail::RecordEntry& record, void* out) {
        assert(record.fields.size() <= 64 && "a record has at most 64 fields");
        const auto read_field = [&](std::size_t index, const Tree& field_value) -> Result<void> {
            const detail::FieldEntry& entry = record.fields[index];
            const auto reader = tree_reader(entry, static_cast<const Tree*>(nullptr));
            // A form written for text only: refuse rather than guess.
            if (reader == nullptr) {
                return std::unexpected(Error{fmt::format(
                    "field `{}` of struct {} cannot be read from a JSON value", entry.key,
                    record.name)});
            }
            return reader(field_value, options, out);
        };
        if (value.is_object()) {
            std::uint64_t seen = 0;
            std::size_t hint = 0;
            // A repeated key sets the same bit again and runs the field's read function a second
            // time on the same object, so members are handled strictly in the tree's order.
            for (const auto& member : detail::members_of(value)) {
                const std::size_t index = find(record, detail::key_of(member), hint);
                if (index == record.fields.size()) continue;
                hint = index + 1;
                seen |= std::uint64_t{1} << index;
                if (auto ok = read_field(index, detail::value_of(member)); !ok) return ok;
            }
            for (std::size_t i = 0; i < record.fields.size(); ++i) {
                if ((seen >> i & 1) == 0 && record.fields[i].missing == Missing::kRequired) {
                    return std::unexpected(Error{missing_field_message(record.fields[i].key)});
                }
            }
            return {};
        }
        if (value.is_array()) {
            const auto array = detail::elements_of(value);
            for (std::size_t i = 0; i < record.fields.size(); ++i) {
                // As in text, the length reported is the index of the first field without a
                // default. The loop carries on past the end of the array so that every remaining
                // field is checked.
                if (i >= array.size()) {
                    if (record.fields[i].missing != Missing::kDefault) {
                        return std::unexpected(
                            Error{invalid_length_message(i, length_expected(record))});
                    }
                    continue;
                }
                if (auto ok = read_field(i, array[i]); !ok) return ok;
            }
            // Extra elements are noticed only after all fields have been read, so an error inside
            // a field is reported first. Three elements for two fields report a length of 3.
            if (array.size() > record.fields.size()) {
                return std::unexpected(
                    Error{invalid_length_message(array.size(), "fewer elements in array")});
            }
            return {};
        }
        return std::unexpected(
            tree_invalid_type(value, options, fmt::format("struct {}", record.name)));
    }
};

// ---- Integer forms --------------------------------------------------------------------------

namespace detail {

// Tells a wrong kind of number from a wrong size. For a range of 0 to 255, `300` is an invalid
// value while `1.5` is an invalid type. `magnitude` and `negative` are meaningful only on success,
// since the failing paths may already have changed them.
Result<void> strict_int(Reader& in, std::string_view name, bool is_signed, std::int64_t min,
                        std::uint64_t max, std::uint64_t& magnitude, bool& negative) {
    // Plain whole numbers of up to 18 digits within range are read in one pass; anything else
    // goes through the number grammar and the texts below.
    if (RecordWalker::plain_integer(in, max, largest_negative(is_signed, min), magnitude, negative)) return {};
    auto token = in.number(name);
    if (!token) return std::unexpected(std::move(token.error()));
    negative = token->negative;
    const std::string_view digits = negative ? token->text.substr(1) : token->text;
    // Whole numbers beyond 64 bits are read as floating point, like any fraction.
    if (token->integer && parse_magnitude(digits, magnitude) &&
        (!negative || magnitude <= (std::uint64_t{1} << 63))) {
        // A negative magnitude is at most 2^63 here, the size of the lowest int64. So
        // -9223372036854775809 does not get this far and ends in the type error below, described
        // as a floating point number.
        if (in_range(magnitude, negative, is_signed, min, max)) {
            if (negative && magnitude == 0) negative = false;
            return {};
        }
        const std::string found = fmt::format("integer `{}{}`", negative ? "-" : "", magnitude);
        return std::unexpected(in.error(invalid_value_message(found, name)));
    }
    // The result is dereferenced without a test, which relies on the token's text having passed
    // the number grammar. The value is built only to word the error.
    const Value as_value = *Value::number(token->text);
    return std::unexpected(in.error(invalid_type_message(describe(as_value), name)));
}

namespace {
// A whole number of either tree as sign and magnitude; false when it is not one.
template <class Tree>
bool integer_magnitude(const Tree& value, std::uint64_t& magnitude, bool& negative) {
    // The signed view is tried first, so the unsigned one serves whole numbers above the int64
    // maximum. Subtracting from zero as unsigned gives the size without overflow: -5 gives 5, and
    // the lowest int64 gives 2^63. Zero comes out as not negative, so callers need not clear the
    // sign.
    if (auto signed_value = value.as_i64()) {
        negative = *signed_value < 0;
        magnitude = negative ? 0 - static_cast<std::uint64_t>(*signed_value)
                             : static_cast<std::uint64_t>(*signed_value);
        return true;
    }
    if (auto unsigned_value = value.as_u64()) {
        negative = false;
        magnitude = *unsigned_value;
        return true;
    }
    return false;
}

// Counterpart of the text version: a value that is not a whole number is a type error, and a whole
// number outside the bounds is a value error.
template <class Tree>
Result<void> strict_int_of(const Tree& value, const TreeOptions& options, std::string_view name,
                           bool is_signed, std::int64_t min, std::uint64_t max,
                           std::uint64_t& magnitude, bool& negative) {
    if (!integer_magnitude(value, magnitude, negative))
        return std::unexpected(tree_invalid_type(value, options, name));
    if (in_range(magnitude, negative, is_signed, min, max)) return {};
    return std::unexpected(Error{invalid_value_message(describe(value, options.found), name)});
}
}  // namespace

// The template is local to this file; these plain overloads are how other code reaches it for each
// kind of tree.
Result<void> strict_int(const Value& value, const TreeOptions& options, std::string_view name,
                        bool is_signed, std::int64_t min, std::uint64_t max,
                        std::uint64_t& magnitude, bool& negative) {
    return strict_int_of(value, options, name, is_signed, min, max, magnitude, negative);
}
Result<void> strict_int(const DocNode& node, const TreeOptions& options, std::string_view name,
                        bool is_signed, std::int64_t min, std::uint64_t max,
                        std::uint64_t& magnitude, bool& negative) {
    return strict_int_of(node, options, name, is_signed, min, max, magnitude, negative);
}

// Unlike strict_int, every number that does not fit gives the one message "invalid number": for a
// range of 0 to 255 that covers `1.5`, `300` and `-1` alike. A value that is not a number still
// fails inside in.number with `name` as the expected text.
Result<void> int_text(Reader& in, std::string_view name, bool is_signed, std::int64_t min,
                      std::uint64_t max, std::uint64_t& magnitude, bool& negative) {
    if (RecordWalker::plain_integer(in, max, largest_negative(is_signed, min), magnitude, negative)) return {};
    auto token = in.number(name);
    if (!token) return std::unexpected(std::move(token.error()));
    negative = token->negative;
    const std::string_view digits = negative ? token->text.substr(1) : token->text;
    // The order matters: in_range may look at `magnitude` only once parse_magnitude has filled it.
    if (!token->integer || !parse_magnitude(digits, magnitude) ||
        !in_range(magnitude, negative, is_signed, min, max)) {
        return std::unexpected(in.error("invalid number"));
    }
    if (magnitude == 0) negative = false;
    return {};
}

namespace {
template <class Tree>
Result<void> int_text_of(const Tree& value, const TreeOptions& options, std::string_view name,
                         bool is_signed, std::int64_t min, std::uint64_t max,
                         std::uint64_t& magnitude, bool& negative) {
    // Tested first so that a string or null gets a type error and only real numbers reach "invalid
    // number".
    if (!value.is_number()) return std::unexpected(tree_invalid_type(value, options, name));
    if (!integer_magnitude(value, magnitude, negative) || !in_range(magnitude, negative, is_signed, min, max))
        return std::unexpected(Error{"invalid number"});
    return {};
}
}  // namespace

Result<void> int_text(const Value& value, const TreeOptions& options, std::string_view name,
                      bool is_signed, std::int64_t min, std::uint64_t max,
                      std::uint64_t& magnitude, bool& negative) {
    return int_text_of(value, options, name, is_signed, min, max, magnitude, negative);
}
Result<void> int_text(const DocNode& node, const TreeOptions& options, std::string_view name,
                      bool is_signed, std::int64_t min, std::uint64_t max,
                      std::uint64_t& magnitude, bool& negative) {
    return int_text_of(node, options, name, is_signed, min, max, magnitude, negative);
}

}  // namespace detail

// ---- Other forms ----------------------------------------------------------------------------

Result<std::string> Form<std::string>::read(const Value& value, const TreeOptions& options) {
    if (const auto text = value.as_string()) return std::string(*text);
    return std::unexpected(tree_invalid_type(value, options, "a string"));
}
Result<std::string> Form<std::string>::read(const DocNode& node, const TreeOptions& options) {
    if (auto text = node.as_string()) return std::string(*text);
    return std::unexpected(tree_invalid_type(node, options, "a string"));
}

Result<bool> Form<bool>::read(const Value& value, const TreeOptions& options) {
    if (auto flag = value.as_bool()) return *flag;
    return std::unexpected(tree_invalid_type(value, options, "a boolean"));
}
Result<bool> Form<bool>::read(const DocNode& node, const TreeOptions& options) {
    if (auto flag = node.as_bool()) return *flag;
    return std::unexpected(tree_invalid_type(node, options, "a boolean"));
}

// The text is converted directly to float, not through double, so it is rounded once.
Result<float> Form<float>::read(Reader& in) {
    auto token = in.number("f32");
    if (!token) return std::unexpected(std::move(token.error()));
    return float_from_text<float>(token->text);
}

Result<float> Form<float>::read(const Value& value, const TreeOptions& options) {
    if (auto number = value.as_f32()) return *number;
    return std::unexpected(tree_invalid_type(value, options, "f32"));
}
Result<float> Form<float>::read(const DocNode& node, const TreeOptions& options) {
    if (auto number = node.as_f32()) return *number;
    return std::unexpected(tree_invalid_type(node, options, "f32"));
}

Result<double> Form<double>::read(Reader& in) {
    auto token = in.number("f64");
    if (!token) return std::unexpected(std::move(token.error()));
    return float_from_text<double>(token->text);
}

Result<double> Form<double>::read(const Value& value, const TreeOptions& options) {
    if (auto number = value.as_f64()) return *number;
    return std::unexpected(tree_invalid_type(value, options, "f64"));
}
Result<double> Form<double>::read(const DocNode& node, const TreeOptions& options) {
    if (auto number = node.as_f64()) return *number;
    return std::unexpected(tree_invalid_type(node, options, "f64"));
}

namespace {
constexpr std::string_view kStringValueObject = "an object of string values";
}

// Null is accepted and gives the same empty result as `{}`.
Result<StringValueObject> Form<StringValueObject>::read(Reader& in) {
    auto is_null = in.null();
    if (!is_null) return std::unexpected(std::move(is_null.error()));
    if (*is_null) return StringValueObject{};
    if (auto ok = in.enter_object(kStringValueObject); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    StringValueObject out;
    for (;;) {
        auto key = in.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        if (!*key) return out;
        // Reading the value ends the life of the key's view, so the name is copied first.
        std::string name(**key);
        // A string gives its content without quotes, so `"1"` and `1` both end up as the text 1,
        // and `[1, 2]` becomes `[1,2]`. The type of the member cannot be told from the result.
        if (in.peek() == '"') {
            auto text = in.string();
            if (!text) return std::unexpected(std::move(text.error()));
            out.entries.emplace_back(std::move(name), std::move(*text));
            continue;
        }
        // Through the tree, so the text is compact with numbers as held.
        auto value = in.value();
        if (!value) return std::unexpected(std::move(value.error()));
        out.entries.emplace_back(std::move(name), write(*value));
    }
}

namespace {
std::string compact_text(const Value& value) { return write(value); }
// A node is turned into a Value first, so both trees are written by the same code; the cost is a
// temporary copy of that subtree.
std::string compact_text(const DocNode& node) { return write(node.to_value()); }

// Keeps the rules of the text reader: null gives no entries, strings give their content, other
// members their compact text, in the order the tree holds them.
template <class Tree>
Result<StringValueObject> string_value_object(const Tree& value, const TreeOptions& options) {
    if (value.is_null()) return StringValueObject{};
    if (!value.is_object()) return std::unexpected(tree_invalid_type(value, options, kStringValueObject));
    const auto members = detail::members_of(value);
    StringValueObject out;
    out.entries.reserve(members.size());
    for (const auto& member : members) {
        const auto& member_value = detail::value_of(member);
        if (const auto text = member_value.as_string()) {
            out.entries.emplace_back(std::string(detail::key_of(member)), std::string(*text));
        } else {
            out.entries.emplace_back(std::string(detail::key_of(member)), compact_text(member_value));
        }
    }
    return out;
}
}  // namespace

Result<StringValueObject> Form<StringValueObject>::read(const Value& value,
                                                        const TreeOptions& options) {
    return string_value_object(value, options);
}
Result<StringValueObject> Form<StringValueObject>::read(const DocNode& node,
                                                        const TreeOptions& options) {
    return string_value_object(node, options);
}

namespace detail {

// These overloads are the way into RecordWalker, whose definition is local to this file. The
// caller keeps ownership of `out` and must pass an object of the type `record` describes.
Result<void> read_record(Reader& in, const RecordEntry& record, void* out) {
    return RecordWalker::read(in, record, out);
}

Result<void> read_record(const Value& value, const TreeOptions& options, const RecordEntry& record,
                         void* out) {
    return RecordWalker::read(value, options, record, out);
}

// Runs the same walker as the Value overload, so a change to the record rules for trees applies to
// both.
Result<void> read_record(const DocNode& node, const TreeOptions& options, const RecordEntry& record,
                         void* out) {
    return RecordWalker::read(node, options, record, out);
}

}  // namespace detail

}  // namespace velmar::json
