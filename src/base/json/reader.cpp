/*
 * Reads JSON text in a single pass, byte by byte from pos_, and builds the error texts used for
 * both text and parsed trees. A caller opens a container with enter_object or enter_array, then
 * alternates next_key or next_element with a read of one value until the answer is false, which
 * also closes the container. The scalar readers look at the next byte first and turn a mismatch
 * into an "invalid type" error through describe_found. Values nobody wants go through skip, which
 * checks their syntax without building them, and raw keeps the text that skip passed over. Error
 * positions are worked out from a byte offset when an error is made.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <fmt/format.h>

#include "base/json/document.hpp"
#include "base/json/reader.hpp"
#include "base/json/string_in_place.hpp"
#include "base/json/text_helpers.hpp"
#include "base/utf8.hpp"

namespace velmar::json {

namespace {

// Byte classes inside a string: plain bytes are copied in bulk.
enum : std::uint8_t { kPlain = 0, kQuote, kBackslash, kControl, kMultibyte };
// Indexed by unsigned byte value, so callers must cast a char first: a signed char of 0x80 or more
// would index below the table. Bytes not set here stay 0, which is kPlain.
constexpr auto kStringClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = kControl;
    table['"'] = kQuote;
    table['\\'] = kBackslash;
    for (int c = 0x80; c < 0x100; ++c) table[c] = kMultibyte;
    return table;
}();

// Gives 0 to 15, or -1 for a byte that is no hex digit. Callers must test for the negative before
// adding the digit to a code unit.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A double the way "invalid type" texts show it: the shortest digits that read back, written
// out without an exponent (zeros padded), with ".0" when whole.
std::string display_float(double number) {
    // NaN and the infinities have no exponent part, so they must leave before the search for 'e'
    // below.
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
    char buffer[64];
    // Scientific form puts one digit before the point, so the digits and the exponent can be taken
    // apart and the point placed anew. 1234.5 gives "1.2345e+03", hence digits "12345" and
    // exponent 3.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so a '+' has to be stepped over; otherwise
    // "e+03" would leave the exponent at 0.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    std::string out = negative ? "-" : "";
    // How many digits stand before the point. 1234.5 has 4 and splits into "1234" and "5"; 100 is
    // "1e+02", has 3, and its lone digit is padded to "100.0"; 0.0015 is "1.5e-03", has -2, and
    // gets two zeros after "0." before "15".
    const int integer_digits = exponent + 1;
    if (integer_digits <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-integer_digits), '0');
        out += digits;
    } else if (static_cast<std::size_t>(integer_digits) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(integer_digits) - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, static_cast<std::size_t>(integer_digits));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(integer_digits));
    }
    return out;
}

double number_as_double(std::string_view text) {
    double out = 0.0;
    // The quick path settles the numbers it can handle; the rest go to from_chars, which leaves
    // `out` unchanged when the value does not fit a double.
    if (short_decimal(text, out)) return out;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec == std::errc::result_out_of_range) {
        const auto e = text.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && text[e + 1] == '-';
        out = tiny ? 0.0 : HUGE_VAL;
        // The sign is put on after the magnitude is chosen, so -1e400 becomes negative infinity
        // and is shown as "-inf".
        if (text[0] == '-') out = -out;
    }
    return out;
}

// What a number is called in an "invalid type" text.
std::string describe_number(std::string_view text, bool integer) {
    // An integer token is called an integer only while it fits 64 bits: up to 2^64 - 1, or down to
    // -2^63. Beyond that it is shown as the nearest double, so 18446744073709551616 reads
    // "floating point `18446744073709552000.0`". The text must not be empty, since its first byte
    // is read unchecked.
    if (integer) {
        const bool negative = text[0] == '-';
        std::uint64_t magnitude = 0;
        if (parse_magnitude(negative ? text.substr(1) : text, magnitude) &&
            (!negative || magnitude <= (std::uint64_t{1} << 63))) {
            // Minus zero passes the integer test with magnitude 0 and is shown without its sign.
            return fmt::format("integer `{}`", text == "-0" ? std::string_view("0") : text);
        }
    }
    return fmt::format("floating point `{}`", display_float(number_as_double(text)));
}

// A string the way "invalid type" texts quote it.
std::string describe_string(std::string_view text) {
    std::string out = "string \"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace

// ---- Messages -------------------------------------------------------------------------------

std::string invalid_type_message(std::string_view found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", found, expected);
}
std::string invalid_value_message(std::string_view found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", found, expected);
}
std::string invalid_length_message(std::size_t count, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", count, expected);
}
std::string missing_field_message(std::string_view key) {
    return fmt::format("missing field `{}`", key);
}
std::string duplicate_field_message(std::string_view key) {
    return fmt::format("duplicate field `{}`", key);
}
// The wording depends on how many names there are: none, one, two joined by "or", or a list such
// as "expected one of `a`, `b`, `c`". The names appear in the order given.
std::string unknown_variant_message(std::string_view word,
                                    std::initializer_list<std::string_view> expected) {
    std::string out = fmt::format("unknown variant `{}`, ", word);
    if (expected.size() == 0) return out + "there are no variants";
    if (expected.size() == 1) return out + fmt::format("expected `{}`", *expected.begin());
    if (expected.size() == 2) {
        return out + fmt::format("expected `{}` or `{}`", *expected.begin(),
                                 *(expected.begin() + 1));
    }
    out += "expected one of ";
    bool first = true;
    for (std::string_view name : expected) {
        if (!first) out += ", ";
        first = false;
        out += fmt::format("`{}`", name);
    }
    return out;
}

std::string untagged_enum_message(std::string_view name) {
    return fmt::format("data did not match any variant of untagged enum {}", name);
}

namespace {
// Shared by Value and DocNode so that both trees yield the same words for the same content. Tree
// needs kind, as_bool, number_text, is_integer and as_string; the optional results are
// dereferenced unchecked because the kind has just been tested.
template <class Tree>
std::string describe_tree(const Tree& value, FoundStyle style) {
    // kUnitValue changes two kinds: null becomes "unit value", and a number is named without its
    // digits. The other kinds read the same in both styles.
    const bool unit = style == FoundStyle::kUnitValue;
    switch (value.kind()) {
        case Kind::kNull: return unit ? "unit value" : "null";
        case Kind::kBool: return *value.as_bool() ? "boolean `true`" : "boolean `false`";
        case Kind::kNumber: {
            if (unit) return "number";
            // Held in a local because describe_number takes a view of it.
            const std::string text = value.number_text();
            return describe_number(text, value.is_integer());
        }
        case Kind::kString: return describe_string(*value.as_string());
        case Kind::kArray: return "sequence";
        case Kind::kObject: return "map";
    }
    return {};
}
}  // namespace

std::string describe(const Value& value, FoundStyle style) { return describe_tree(value, style); }
std::string describe(const DocNode& node, FoundStyle style) { return describe_tree(node, style); }

// ---- Reader ---------------------------------------------------------------------------------

Error Reader::error_at(std::size_t offset, std::string_view message) const {
    // The column is that of the offending byte; at the end of the text, that of the last byte.
    const std::size_t index = std::min(text_.size(), offset + 1);
    const std::string_view before = text_.substr(0, index);
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
    // Counting stops at the line start, which takes in the newline that ends the previous line.
    // The scan covers the text from its beginning, a cost paid per error and not per token.
    const auto lines = std::count(before.begin(), before.begin() + line_start, '\n');
    return Error{std::string(message), static_cast<std::uint32_t>(lines + 1),
                 static_cast<std::uint32_t>(index - line_start)};
}

Error Reader::error(std::string_view message) const { return error_at(pos_, message); }

Result<void> Reader::finish() {
    // peek moves pos_ past whitespace, so any text still left is something other than blanks.
    peek();
    if (pos_ < text_.size()) return std::unexpected(error("trailing characters"));
    return {};
}

Result<void> Reader::push_depth() {
    // Checked before the increment, so depth_ cannot pass kMaxDepth here and the index into first_
    // stays within what that limit allows.
    if (depth_ >= kMaxDepth) return std::unexpected(error("recursion limit exceeded"));
    ++depth_;
    // One bit per nesting level says that no member has been read yet. Level 70 uses word 1, bit
    // 6. It must be set anew on each entry, because an earlier container at the same level has
    // usually cleared it.
    first_[depth_ >> 6] |= std::uint64_t{1} << (depth_ & 63);
    return {};
}

Result<void> Reader::read_literal(std::string_view rest) {
    // The caller has already matched the first letter through peek, so `rest` is the word without
    // it. What follows the word is not examined here: in "nullx" the x is left for the next read
    // to reject.
    ++pos_;
    for (char expected : rest) {
        if (pos_ >= text_.size()) {
            return std::unexpected(error_at(text_.size(), "EOF while parsing a value"));
        }
        if (text_[pos_] != expected) return std::unexpected(error_at(pos_, "expected ident"));
        ++pos_;
    }
    return {};
}

namespace {
// The bytes of a string with escapes, gathered between the pieces of the text so that `out`
// grows in a few appends rather than one a piece or escape.
class Gather {
public:
    // `bound`: the most bytes `out` can hold once the string is read (its size now and the
    // source left), so a long text grows its string once instead of doubling it step by step.
    Gather(std::string& out, std::size_t bound) : out_(out), bound_(bound) {}
    // Runs on the error returns too. In place, out_ has been sized to the bound and holds
    // unwritten bytes past the cursor, so it must be cut back to what was written. After finish
    // there is neither a cursor nor held bytes, and this does nothing.
    ~Gather() {
        if (cursor_ != nullptr) {
            out_.resize(static_cast<std::size_t>(cursor_ - out_.data()));
        } else {
            flush();
        }
    }

    // A piece goes to the buffer if it fits beside what is held. If not, the buffer is flushed
    // first to keep the bytes in order, and that flush may switch to writing in place, which is
    // why cursor_ is tested again. A piece larger than the whole buffer is appended directly.
    [[gnu::always_inline]] void put(const char* bytes, std::size_t count) {
        if (cursor_ == nullptr) {
            if (held_ + count <= sizeof buffer_) {
                std::memcpy(buffer_ + held_, bytes, count);
                held_ += count;
                return;
            }
            flush();
            if (cursor_ == nullptr) {  // not long yet
                if (count > sizeof buffer_) {
                    out_.append(bytes, count);
                } else {
                    std::memcpy(buffer_, bytes, count);
                    held_ = count;
                }
                return;
            }
        }
        std::memcpy(cursor_, bytes, count);
        cursor_ += count;
    }
    // Same steps as for a piece. After a flush that did not switch, held_ is 0, so the byte has
    // room at the start of the buffer.
    [[gnu::always_inline]] void put(char byte) {
        if (cursor_ == nullptr) {
            if (held_ < sizeof buffer_) {
                buffer_[held_++] = byte;
                return;
            }
            flush();
            if (cursor_ == nullptr) {
                buffer_[held_++] = byte;
                return;
            }
        }
        *cursor_++ = byte;
    }
    // Once the text is written in place: copies the plain bytes from `at` up to the next quote,
    // backslash, control or non-ASCII byte and gives that byte's place, as plain_run_end does.
    // Sixteen bytes are stored a step whatever the run's length: the bound leaves room for them,
    // since no more is written than read and a step is taken only with sixteen bytes left.
    bool in_place() const noexcept { return cursor_ != nullptr; }
    // Needs in_place() to be true, since it writes through cursor_ unchecked.
    [[gnu::always_inline]] std::size_t copy_plain_run(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
        while (at + 16 <= text.size()) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cursor_), bytes);
            // The comparison is signed, so bytes from 0x80 up count as negative and one "less than
            // 0x20" test finds both control and non-ASCII bytes.
            const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                              _mm_cmplt_epi8(bytes, space));
            const int mask = _mm_movemask_epi8(stop);
            if (mask != 0) {
                // The lowest set bit is the first stopping byte: for `abc"` the mask has bit 3 set
                // and the run is 3. All sixteen bytes were stored, but the cursor moves by the run
                // alone, so later writes cover the surplus.
                const auto run = static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                cursor_ += run;
                return at + run;
            }
            cursor_ += 16;
            at += 16;
        }
#endif
        // Fewer than sixteen bytes are left, or there is no SSE2. The copy is now exact, because a
        // full sixteen-byte store here could run past the bound.
        const std::size_t end = plain_run_end(text, at);
        std::memcpy(cursor_, text.data() + at, end - at);
        cursor_ += end - at;
        return end;
    }
    // The encoding of a scalar value.
    void put_code_point(std::uint32_t code_point) {
        char bytes[4];
        put(bytes, utf8::encode_into(bytes, code_point));
    }
    // Once a text is long it is sized to its bound and written in place from then on, without
    // the buffer in between. The bound holds it: no escape is shorter than what it stands for.
    void flush() {
        // Once writing in place, nothing is held any more, so there is nothing to move.
        if (held_ == 0 || cursor_ != nullptr) return;
        // The switch is made at the moment an append would have to reallocate a string whose
        // capacity has already reached kLongText. Shorter strings keep growing by ordinary appends
        // and do not reserve room for the rest of the source.
        if (out_.size() + held_ > out_.capacity() && out_.capacity() >= kLongText) {
            // Taken before the resize, after which size() reports the bound and no longer tells
            // where the content ends.
            const std::size_t size = out_.size();
            // The bytes past `size` are written before anything reads them.
            out_.resize_and_overwrite(bound_, [](char*, std::size_t room) { return room; });
            cursor_ = out_.data() + size;
            std::memcpy(cursor_, buffer_, held_);
            cursor_ += held_;
            held_ = 0;
            return;
        }
        out_.append(buffer_, held_);
        held_ = 0;
    }

    // At the closing quote: a string that took far less than its bound gives the rest back.
    void finish() {
        // Cut to the written length before the capacity test below, which compares against the
        // real size.
        if (cursor_ != nullptr) {
            out_.resize(static_cast<std::size_t>(cursor_ - out_.data()));
            cursor_ = nullptr;
        }
        flush();
        // The bound counts all the source left, not just this string. A 100 KB string with escapes
        // near the start of a 10 MB text can be sized to about 10 MB, and without this it would
        // keep that memory for as long as it lives.
        if (out_.capacity() >= kLongText && out_.capacity() > 2 * out_.size()) out_.shrink_to_fit();
    }

private:
    // Serves both as the capacity from which flush writes in place and as the one from which
    // finish considers giving memory back.
    static constexpr std::size_t kLongText = std::size_t{1} << 16;
    std::string& out_;
    std::size_t bound_;
    // Points into out_'s storage, so out_ must not be grown by any other route while this is set.
    char* cursor_ = nullptr;  // past the last byte written in place, once the text is long
    std::size_t held_ = 0;
    char buffer_[120];
};
}  // namespace

// Reads the string at pos_ (an opening quote), appending its content to `out`.
Result<void> Reader::read_string_into(std::string& out) {
    const std::size_t size = text_.size();
    // pos_ moves only when the string has been read whole. On an error it still marks the opening
    // quote, while `out` may already hold the part before the fault.
    const std::size_t first_end = plain_run_end(text_, pos_ + 1);
    if (first_end < size && text_[first_end] == '"') [[likely]] {  // no escapes: one piece
        out.append(text_.data() + pos_ + 1, first_end - pos_ - 1);
        pos_ = first_end + 1;
        return {};
    }
    std::size_t at = pos_ + 1;
    Gather gather(out, out.size() + (size - at));
    for (bool first = true;; first = false) {
        if (!first && gather.in_place()) {
            at = gather.copy_plain_run(text_, at);
        } else {
            const std::size_t start = at;
            // The first run was already measured for the quick path above, so its end is used
            // again. A run may be empty, as between two adjacent escapes.
            at = first ? first_end : plain_run_end(text_, at);
            gather.put(text_.data() + start, at - start);
        }
        // Must come before the table lookup, which reads the byte at `at`.
        if (at >= size) return std::unexpected(error_at(size, "EOF while parsing a string"));
        switch (kStringClass[static_cast<unsigned char>(text_[at])]) {
            case kQuote:
                gather.finish();
                pos_ = at + 1;
                return {};
            case kControl:
                return std::unexpected(
                    error_at(at, "control character (\\u0000-\\u001F) found while parsing a string"));
            case kMultibyte: {
                // Checks the whole sequence at this byte; a length of 0 means that it is not valid
                // UTF-8. Valid sequences are copied unchanged.
                const std::size_t length = utf8::sequence_length(text_, at);
                if (length == 0) return std::unexpected(error_at(at, "invalid unicode code point"));
                gather.put(text_.data() + at, length);
                at += length;
                break;
            }
            // The scans stop at nothing but the four special classes, so what remains here is the
            // backslash.
            default: {  // backslash
                ++at;
                if (at >= size) return std::unexpected(error_at(size, "EOF while parsing a string"));
                const char escape = text_[at++];
                switch (escape) {
                    case '"': gather.put('"'); break;
                    case '\\': gather.put('\\'); break;
                    case '/': gather.put('/'); break;
                    case 'b': gather.put('\b'); break;
                    case 'f': gather.put('\f'); break;
                    case 'n': gather.put('\n'); break;
                    case 'r': gather.put('\r'); break;
                    case 't': gather.put('\t'); break;
                    case 'u': {
                        // Reads exactly four hex digits and leaves `at` past them. For 00e9 the
                        // unit goes 0, 0, 14, 233. The captured `at` is shared with the outer
                        // loop, so an error names the digit at fault.
                        const auto hex4 = [&](std::uint32_t& unit) -> Result<void> {
                            unit = 0;
                            for (int digit = 0; digit < 4; ++digit) {
                                if (at >= size) {
                                    return std::unexpected(
                                        error_at(size, "EOF while parsing a string"));
                                }
                                const int value = hex_value(text_[at]);
                                if (value < 0) return std::unexpected(error_at(at, "invalid escape"));
                                unit = unit * 16 + static_cast<std::uint32_t>(value);
                                ++at;
                            }
                            return {};
                        };
                        std::uint32_t unit = 0;
                        if (auto ok = hex4(unit); !ok) return ok;
                        // A unit from the second half of a surrogate pair cannot come first. `at`
                        // is already past the digits, so at - 1 places the error on the last of
                        // them.
                        if (unit >= 0xDC00 && unit <= 0xDFFF) {
                            return std::unexpected(
                                error_at(at - 1, "lone leading surrogate in hex escape"));
                        }
                        if (unit >= 0xD800 && unit <= 0xDBFF) {
                            if (at >= size) {
                                return std::unexpected(error_at(size, "EOF while parsing a string"));
                            }
                            if (text_[at] != '\\' || at + 1 >= size || text_[at + 1] != 'u') {
                                return std::unexpected(
                                    error_at(at, "unexpected end of hex escape"));
                            }
                            at += 2;
                            std::uint32_t low = 0;
                            if (auto ok = hex4(low); !ok) return ok;
                            if (low < 0xDC00 || low > 0xDFFF) {
                                return std::unexpected(
                                    error_at(at - 1, "lone leading surrogate in hex escape"));
                            }
                            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                        }
                        gather.put_code_point(unit);
                        break;
                    }
                    default: return std::unexpected(error_at(at - 1, "invalid escape"));
                }
            }
        }
    }
}

// Inlined into next_key, which reads every key of every record.
[[gnu::always_inline]] inline Result<void> Reader::read_key(std::string_view& key) {
    // Most keys have no escapes: hand out a view of the text itself.
    const std::size_t at = plain_run_end(text_, pos_ + 1);
    // A view into text_ stays valid as long as the text does. The other path gives a view of key_,
    // which the next key with escapes overwrites, whether in a nested object or during skip, so a
    // caller that needs such a key for longer must copy it.
    if (at < text_.size() && text_[at] == '"') [[likely]] {
        key = text_.substr(pos_ + 1, at - pos_ - 1);
        pos_ = at + 1;
        key_end_ = pos_;
        return {};
    }
    key_.clear();
    if (auto ok = read_string_into(key_); !ok) return ok;
    // Set on both paths to the place just past the closing quote, before any whitespace or colon.
    key_end_ = pos_;
    key = key_;
    return {};
}

// Expects pos_ on a '-' or a digit, as number, describe_found and skip make sure. Accepts the JSON
// grammar and leaves conversion to the caller: the token's text is a view of the source. It ends
// at the first byte that cannot continue the number, so "12x" yields 12 and leaves the x to the
// next read.
Result<NumberToken> Reader::read_number() {
    const std::size_t start = pos_;
    const std::size_t size = text_.size();
    NumberToken token;
    token.integer = true;
    const auto eof = [&] { return std::unexpected(error_at(size, "EOF while parsing a value")); };
    // pos_ advances as the number is read, so the error lands on the byte that broke it.
    const auto bad = [&] { return std::unexpected(error_at(pos_, "invalid number")); };
    if (text_[pos_] == '-') {
        token.negative = true;
        ++pos_;
    }
    if (pos_ >= size) return eof();
    if (!is_digit(text_[pos_])) return bad();
    if (text_[pos_] == '0') {
        ++pos_;
        // A leading zero stands alone before the point: "0.5" passes, while "01" fails at the 1.
        if (pos_ < size && is_digit(text_[pos_])) return bad();
    } else {
        while (pos_ < size && is_digit(text_[pos_])) ++pos_;
    }
    if (pos_ < size && text_[pos_] == '.') {
        // A point or an exponent makes the token a non-integer even when its value is whole, as in
        // 1.0 or 1e2.
        token.integer = false;
        ++pos_;
        if (pos_ >= size) return eof();
        if (!is_digit(text_[pos_])) return bad();
        while (pos_ < size && is_digit(text_[pos_])) ++pos_;
    }
    if (pos_ < size && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        token.integer = false;
        ++pos_;
        if (pos_ < size && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (pos_ >= size) return eof();
        if (!is_digit(text_[pos_])) return bad();
        while (pos_ < size && is_digit(text_[pos_])) ++pos_;
    }
    token.text = text_.substr(start, pos_ - start);
    return token;
}

// Scalars are read to their end, so a malformed one reports its own syntax error instead of a type
// mismatch. Lists and objects are named from their bracket alone and pos_ stays on it.
Result<std::string> Reader::describe_found() {
    const char c = peek();
    if (pos_ >= text_.size()) {
        return std::unexpected(error_at(text_.size(), "EOF while parsing a value"));
    }
    switch (c) {
        case 'n':
            if (auto ok = read_literal("ull"); !ok) return std::unexpected(std::move(ok.error()));
            return std::string("null");
        case 't':
            if (auto ok = read_literal("rue"); !ok) return std::unexpected(std::move(ok.error()));
            return std::string("boolean `true`");
        case 'f':
            if (auto ok = read_literal("alse"); !ok) return std::unexpected(std::move(ok.error()));
            return std::string("boolean `false`");
        case '"': {
            std::string content;
            if (auto ok = read_string_into(content); !ok) {
                return std::unexpected(std::move(ok.error()));
            }
            return describe_string(content);
        }
        case '[': return std::string("sequence");
        case '{': return std::string("map");
        default:
            if (c == '-' || is_digit(c)) {
                auto token = read_number();
                if (!token) return std::unexpected(std::move(token.error()));
                return describe_number(token->text, token->integer);
            }
            return std::unexpected(error("expected value"));
    }
}

// A syntax error in the value found takes precedence over the mismatch. Otherwise the error is
// placed at pos_, which is just past a scalar but on the opening bracket of a list or object.
Error Reader::invalid_type(std::string_view expected) {
    auto found = describe_found();
    if (!found) return std::move(found.error());
    return error(invalid_type_message(*found, expected));
}

Error Reader::surplus_element() { return error("trailing characters"); }

// False means that some other value or the end of the text comes next, with nothing but whitespace
// consumed, so the caller can go on to read the value. A word that starts with n but is not null
// is an error, not false.
Result<bool> Reader::null() {
    if (peek() != 'n') return false;
    if (auto ok = read_literal("ull"); !ok) return std::unexpected(std::move(ok.error()));
    return true;
}

Result<std::string> Reader::string(std::string_view expected) {
    if (peek() != '"') return std::unexpected(invalid_type(expected));
    std::string out;
    if (auto ok = read_string_into(out); !ok) return std::unexpected(std::move(ok.error()));
    return out;
}

Result<void> Reader::string_into(std::string& out, std::string_view expected) {
    if (peek() != '"') return std::unexpected(invalid_type(expected));
    // Cleared after the type check, so a value of another type leaves `out` as it was; a string
    // that fails partway does not. Clearing instead of replacing lets a reused string keep its
    // storage.
    out.clear();
    return read_string_into(out);
}

Result<bool> Reader::boolean(std::string_view expected) {
    const char c = peek();
    if (c == 't') {
        if (auto ok = read_literal("rue"); !ok) return std::unexpected(std::move(ok.error()));
        return true;
    }
    if (c == 'f') {
        if (auto ok = read_literal("alse"); !ok) return std::unexpected(std::move(ok.error()));
        return false;
    }
    return std::unexpected(invalid_type(expected));
}

Result<NumberToken> Reader::number(std::string_view expected) {
    const char c = peek();
    if (c != '-' && !is_digit(c)) return std::unexpected(invalid_type(expected));
    return read_number();
}

Result<void> Reader::enter_object(std::string_view expected) {
    if (peek() != '{') return std::unexpected(invalid_type(expected));
    // The depth is raised before the bracket is consumed, so a "recursion limit exceeded" error
    // points at the bracket itself.
    if (auto ok = push_depth(); !ok) return ok;
    ++pos_;
    return {};
}

Result<void> Reader::enter_array(std::string_view expected) {
    if (peek() != '[') return std::unexpected(invalid_type(expected));
    if (auto ok = push_depth(); !ok) return ok;
    ++pos_;
    return {};
}

Result<std::optional<std::string_view>> Reader::next_key() {
    std::string_view key;
    auto more = next_key(key);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return std::optional<std::string_view>{};
    return std::optional<std::string_view>{key};
}

// Results kept to a flag: building an optional view inside an expected costs more here than
// reading the key.
Result<bool> Reader::next_key(std::string_view& key) {
    // The bit belongs to the innermost open container, so reading a nested object between two keys
    // does not disturb it. After a true result the caller must consume exactly one value before
    // asking again, because the next call expects a comma or the closing brace.
    std::uint64_t& word = first_[depth_ >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (depth_ & 63);
    const bool first = (word & bit) != 0;
    // Cleared on the first call whatever follows, so a second call on {"a":1,"b":2} finds `first`
    // false and demands the comma.
    word &= ~bit;
    char c = peek();
    if (pos_ >= text_.size()) return std::unexpected(error("EOF while parsing an object"));
    if (c == '}') {
        ++pos_;
        // Undoes push_depth. From here on depth_ names the enclosing container, whose own bit is
        // intact.
        --depth_;
        return false;
    }
    if (!first) {
        if (c != ',') return std::unexpected(error("expected `,` or `}`"));
        ++pos_;
        c = peek();
        // A comma promises another member, so {"a":1,} fails here and does not count as a closed
        // object.
        if (c == '}') return std::unexpected(error("trailing comma"));
        if (pos_ >= text_.size()) return std::unexpected(error("EOF while parsing a value"));
    }
    if (c != '"') return std::unexpected(error("key must be a string"));
    if (auto ok = read_key(key); !ok) return std::unexpected(std::move(ok.error()));
    c = peek();
    if (pos_ >= text_.size()) return std::unexpected(error("EOF while parsing an object"));
    if (c != ':') return std::unexpected(error("expected `:`"));
    // pos_ is left just past the colon; whitespace before the value is skipped by the peek of
    // whichever reader comes next.
    ++pos_;
    return true;
}

// Works as next_key does but consumes no part of the element: true leaves pos_ at its first byte.
// A stray comma, as in [,1], therefore also gives true and is rejected by the read of the element.
Result<bool> Reader::next_element() {
    std::uint64_t& word = first_[depth_ >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (depth_ & 63);
    const bool first = (word & bit) != 0;
    word &= ~bit;
    char c = peek();
    if (pos_ >= text_.size()) return std::unexpected(error("EOF while parsing a list"));
    if (c == ']') {
        ++pos_;
        --depth_;
        return false;
    }
    if (!first) {
        if (c != ',') return std::unexpected(error("expected `,` or `]`"));
        ++pos_;
        c = peek();
        if (c == ']') return std::unexpected(error("trailing comma"));
        if (pos_ >= text_.size()) return std::unexpected(error("EOF while parsing a value"));
    }
    return true;
}

// Skips one value with an explicit stack of open containers, so hostile nesting cannot
// exhaust the call stack.
Result<void> Reader::skip() {
    const std::size_t size = text_.size();
    // A local count that starts from the containers already open. depth_ and the first_ bits stay
    // as they were, so the enclosing object or list can go on once the value is passed.
    int depth = depth_;
    // Holds one '[' or '{' for each open container that is not empty. Being a member, it can reuse
    // its storage from one call to the next.
    skip_stack_.clear();
    const auto fail = [&](std::size_t at, std::string_view message) {
        return std::unexpected(error_at(at, message));
    };
    // Expects pos_ on the opening quote and leaves it past the colon. The key is checked but not
    // handed out; one with escapes is read into key_, which ends any view of an earlier key kept
    // there.
    const auto key_and_colon = [&]() -> Result<void> {
        const std::size_t at = plain_run_end(text_, pos_ + 1);
        if (at < size && text_[at] == '"') {
            pos_ = at + 1;
        } else {
            key_.clear();
            if (auto ok = read_string_into(key_); !ok) return ok;
        }
        const char c = peek();
        if (pos_ >= size) return fail(pos_, "EOF while parsing an object");
        if (c != ':') return fail(pos_, "expected `:`");
        ++pos_;
        return {};
    };
    std::string scratch;
    for (;;) {
        // At the start of a value.
        const char c = peek();
        if (pos_ >= size) return fail(size, "EOF while parsing a value");
        // Tells a container that now awaits its first value from a value that is complete. An
        // empty [] or {} counts as complete and is not pushed.
        bool opened = false;
        switch (c) {
            case '"': {
                // A string with escapes is checked in place, not copied; only one that does not
                // read is read again, for the error's text and place.
                const std::size_t at = plain_run_end(text_, pos_ + 1);
                if (at < size && text_[at] == '"') {
                    pos_ = at + 1;
                } else if (const auto end = string_end(text_, pos_)) {
                    pos_ = *end + 1;
                } else {
                    scratch.clear();
                    if (auto ok = read_string_into(scratch); !ok) return ok;
                }
                break;
            }
            case 'n':
                if (auto ok = read_literal("ull"); !ok) return ok;
                break;
            case 't':
                if (auto ok = read_literal("rue"); !ok) return ok;
                break;
            case 'f':
                if (auto ok = read_literal("alse"); !ok) return ok;
                break;
            case '[':
            case '{': {
                // The limit applies here only when the options ask for it; without it, deep
                // nesting costs one stack byte a level.
                if (options_.limit_skipped_depth && depth >= kMaxDepth) {
                    return fail(pos_, "recursion limit exceeded");
                }
                ++depth;
                ++pos_;
                const char next = peek();
                if (c == '[') {
                    if (pos_ >= size) return fail(size, "EOF while parsing a list");
                    if (next == ']') {
                        ++pos_;
                        --depth;
                        break;
                    }
                    skip_stack_.push_back('[');
                } else {
                    if (pos_ >= size) return fail(size, "EOF while parsing an object");
                    if (next == '}') {
                        ++pos_;
                        --depth;
                        break;
                    }
                    if (next != '"') return fail(pos_, "key must be a string");
                    // The first key is consumed before the push, so an open object, like an open
                    // list, is always left at the start of a value.
                    if (auto ok = key_and_colon(); !ok) return ok;
                    skip_stack_.push_back('{');
                }
                opened = true;
                break;
            }
            default:
                if (c == '-' || is_digit(c)) {
                    if (auto ok = read_number(); !ok) return std::unexpected(std::move(ok.error()));
                    break;
                }
                return fail(pos_, "expected value");
        }
        if (opened) continue;
        // After a value: close containers until one expects another value.
        for (;;) {
            // Tested before peek, so pos_ stays right after the value and not past the whitespace
            // that follows. raw relies on this for the end of its text.
            if (skip_stack_.empty()) return {};
            const char next = peek();
            if (skip_stack_.back() == '[') {
                if (pos_ >= size) return fail(size, "EOF while parsing a list");
                if (next == ']') {
                    ++pos_;
                    --depth;
                    skip_stack_.pop_back();
                    continue;
                }
                if (next != ',') return fail(pos_, "expected `,` or `]`");
                ++pos_;
                const char after = peek();
                if (after == ']') return fail(pos_, "trailing comma");
                if (pos_ >= size) return fail(size, "EOF while parsing a value");
                break;
            }
            if (pos_ >= size) return fail(size, "EOF while parsing an object");
            if (next == '}') {
                ++pos_;
                --depth;
                skip_stack_.pop_back();
                continue;
            }
            if (next != ',') return fail(pos_, "expected `,` or `}`");
            ++pos_;
            const char after = peek();
            if (after == '}') return fail(pos_, "trailing comma");
            if (pos_ >= size) return fail(size, "EOF while parsing a value");
            if (after != '"') return fail(pos_, "key must be a string");
            if (auto ok = key_and_colon(); !ok) return ok;
            // Leaves the inner loop alone: the key and colon are behind, and the outer loop reads
            // the member's value.
            break;
        }
    }
}

Result<RawJson> Reader::raw() {
    // Moves past leading whitespace so that the kept text starts at the value itself.
    peek();
    const std::size_t start = pos_;
    if (auto ok = skip(); !ok) return std::unexpected(std::move(ok.error()));
    // The text is copied as written, inner whitespace and escapes included, and does not depend on
    // the source staying alive. It has passed skip's syntax checks, but its numbers have not been
    // converted or checked for range.
    return RawJson{std::string(text_.substr(start, pos_ - start))};
}

}  // namespace velmar::json
