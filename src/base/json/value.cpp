/*
 * Keeps JSON trees in two-word values that carry a kind tag, and copies, compares, frees, searches
 * and writes them. Integers and short texts live inside the two words, while longer texts, arrays
 * and objects sit in heap blocks the value owns. A number becomes a 64-bit integer when it is
 * whole and fits, and otherwise keeps its text, which as_f64 and as_f32 parse on demand. Work on a
 * tree recurses for the first 64 levels and then switches to a method whose stack use does not
 * grow with depth. Where no depth can be passed along, as in copying, operator== and destruction,
 * a per-thread counter tracks it.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "base/json/document.hpp"
#include "base/json/packed_value.hpp"
#include "base/json/text_helpers.hpp"
#include "base/json/value.hpp"

namespace velmar::json {

namespace {

// Length of the JSON number at the start of `text` and whether it is whole (no fraction, no
// exponent); 0 when it does not start with a valid number.
std::size_t scan_number(std::string_view text, bool& whole) {
    std::size_t at = 0;
    whole = true;
    if (at < text.size() && text[at] == '-') ++at;
    // Each part of the number needs at least one digit, so "-", "1." and "1e+" all give 0 rather
    // than the length of their valid beginning.
    if (at >= text.size() || !is_digit(text[at])) return 0;
    // A leading zero stands alone. For "012" the scan stops after the zero and returns 1, and
    // callers turn the text down because 1 is not its full length.
    if (text[at] == '0') {
        ++at;
    } else {
        while (at < text.size() && is_digit(text[at])) ++at;
    }
    if (at < text.size() && text[at] == '.') {
        whole = false;
        ++at;
        if (at >= text.size() || !is_digit(text[at])) return 0;
        while (at < text.size() && is_digit(text[at])) ++at;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        // An exponent makes the number count as not whole even when its value is an integer: "1e2"
        // stays a text and is not stored as 100.
        whole = false;
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (at >= text.size() || !is_digit(text[at])) return 0;
        while (at < text.size() && is_digit(text[at])) ++at;
    }
    return at;
}

}  // namespace

// ---- Nodes and texts -----------------------------------------------------------------------

namespace detail {

void node_list_too_long() { throw std::length_error("a JSON array or object holds at most 2^32-1 entries"); }

// A failed malloc becomes bad_alloc here, so make_text can copy into the block without testing it.
// The block has to go back through std::free, which is what free_nodes and free_text use.
void* allocate_nodes(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void free_nodes(void* block) noexcept { std::free(block); }

// Overwrites both words without releasing what they held, so the caller must have freed or moved
// away any earlier heap content. Which of the two tags is stored tells later readers where the
// bytes are.
void make_text(std::uint64_t words[2], std::uint8_t inline_tag, std::uint8_t heap_tag, std::string_view text) {
    if (text.size() <= kInlineText) {
        // Built in a local pair and stored as whole words.
        std::uint64_t local[2] = {0, 0};
        if (!text.empty()) std::memcpy(local, text.data(), text.size());
        // The length takes bits 48 to 55 and the tag bits 56 to 63 of the second word. The text
        // bytes copied before must leave those two bytes zero, which on a little-endian machine
        // holds for texts of up to 14 bytes.
        local[1] |= std::uint64_t{text.size()} << 48 | std::uint64_t{inline_tag} << 56;
        words[0] = local[0];
        words[1] = local[1];
        return;
    }
    // In the heap form the length shares its word with the tag and has the low 48 bits. A longer
    // text would spill into the bits above them and spoil the tag.
    if (text.size() > 0xFFFF'FFFF'FFFFu) throw std::length_error("a JSON text is too long");
    auto* bytes = static_cast<char*>(allocate_nodes(text.size()));
    std::memcpy(bytes, text.data(), text.size());
    words[0] = reinterpret_cast<std::uint64_t>(bytes);
    words[1] = std::uint64_t{text.size()} | std::uint64_t{heap_tag} << 56;
}

// Valid for words with a heap tag alone: in the inline form words[0] holds characters of the text,
// not a pointer.
void free_text(const std::uint64_t words[2]) noexcept { std::free(reinterpret_cast<void*>(words[0])); }

}  // namespace detail

static_assert(sizeof(Value) == 16 && sizeof(Member) == 32, "a value is two words, a member four");

// ---- Array ----------------------------------------------------------------------------------

Array::Array(std::initializer_list<Value> elements) {
    reserve(elements.size());
    // An initializer_list hands out const elements, so each one is copied in, nested containers
    // included.
    for (const Value& element : elements) emplace_back(element);
}

bool Array::operator==(const Array& other) const {
    // The four-iterator form also compares the lengths, so an array is not equal to a longer one
    // that starts with the same elements.
    return std::equal(begin(), end(), other.begin(), other.end());
}

// ---- Object ---------------------------------------------------------------------------------

Object::Object(std::initializer_list<Member> members) {
    members_.reserve(members.size());
    // Going through insert() keeps keys unique: {a:1, b:2, a:3} ends as a:3, b:2. Each insert
    // scans the members so far, so the cost grows with the square of the count.
    for (const Member& member : members) insert(member.key, member.value);
}

// A linear scan in stored order. The pointer returned points into the member list, so it holds
// only until that list grows or shrinks.
const Value* Object::find(std::string_view key) const noexcept {
    for (const Member& member : members_) {
        if (member.key.view() == key) return &member.value;
    }
    return nullptr;
}

Value* Object::find(std::string_view key) noexcept {
    for (Member& member : members_) {
        if (member.key.view() == key) return &member.value;
    }
    return nullptr;
}

// An existing key keeps its position and its old Key object, and just the value is replaced. A new
// key goes to the end. The reference returned points into the member list and is good until the
// list next changes.
Value& Object::insert(Key key, Value value) {
    if (Value* existing = find(key.view())) {
        *existing = std::move(value);
        return *existing;
    }
    return members_.emplace_back(Member{std::move(key), std::move(value)}).value;
}

bool Object::erase(std::string_view key) {
    for (const Member* it = members_.begin(); it != members_.end(); ++it) {
        if (it->key.view() == key) {
            // The loop must end here, as `it` is no longer valid once the list has been changed.
            // One removal is enough because insert() lets no key in twice.
            members_.erase(it);
            return true;
        }
    }
    return false;
}

// Members are compared position by position, so {a:1, b:2} and {b:2, a:1} differ here.
// equal_ignoring_order() treats those two as equal.
bool Object::operator==(const Object& other) const {
    return std::equal(members_.begin(), members_.end(), other.members_.begin(), other.members_.end());
}

// ---- Deep trees -----------------------------------------------------------------------------

// Trees built in code have no nesting limit. Copies and comparisons recurse while they are
// shallow, as nearly every tree is, and hand a subtree past kPlainDepth levels to these walks,
// which keep the containers still to visit on a list instead of the call stack.
namespace {
constexpr int kPlainDepth = 64;
// Copying and comparing pass through the Array and Object operations between one Value and the
// next, which have no parameter for a depth. The counters carry it instead, one set per thread so
// that threads do not count each other's levels.
thread_local int copying_depth = 0;
thread_local int comparing_depth = 0;

// Counts one level for as long as the scope lives. Doing the decrement in the destructor keeps the
// counter right when a copy is cut short by an exception such as bad_alloc.
struct DepthScope {
    explicit DepthScope(int& depth) : depth_(depth) { ++depth_; }
    ~DepthScope() { --depth_; }
    int& depth_;
};

// The whole walk of a container, its children on a list instead of the call stack.
bool deep_equal(const Value& a, const Value& b) {
    std::vector<std::pair<const Value*, const Value*>> work{{&a, &b}};
    while (!work.empty()) {
        const auto [left, right] = work.back();
        work.pop_back();
        // Equal kinds are what allow `right` to be dereferenced as an array or object below
        // without a null test.
        if (left->kind() != right->kind()) return false;
        if (const Array* items = left->as_array()) {
            const Array& others = *right->as_array();
            if (items->size() != others.size()) return false;
            // Pairs are taken from the back, so children are compared last to first. The result
            // does not depend on that, since one difference anywhere makes the whole comparison
            // false.
            for (std::size_t index = 0; index < items->size(); ++index) work.emplace_back(&(*items)[index], &others[index]);
        } else if (const Object* members = left->as_object()) {
            const auto mine = members->members(), theirs = right->as_object()->members();
            if (mine.size() != theirs.size()) return false;
            for (std::size_t index = 0; index < mine.size(); ++index) {
                if (mine[index].key != theirs[index].key) return false;
                work.emplace_back(&mine[index].value, &theirs[index].value);
            }
        } else if (!(*left == *right)) {
            return false;  // scalars compare without a walk
        }
    }
    return true;
}

}  // namespace

// ---- Value ----------------------------------------------------------------------------------

Value::Value(const Value& other) : words_{other.words_[0], other.words_[1]} {
    // The words were copied as they stand, which is already a full copy for null, booleans,
    // integers and inline texts. For the other kinds they still point at memory owned by `other`,
    // so those must get their own allocation here.
    switch (other.tag()) {
        case Tag::kNumber:
        // The inline tag of a text kind is its heap tag plus one, so kNumber + 1 is kNumberInline.
        // The bytes are read through other.words_, and set_text() puts a fresh block in place of
        // the borrowed pointer.
        case Tag::kString: set_text(Tag(static_cast<std::uint8_t>(other.tag()) + 1), other.tag(),
                                    detail::text_of(other.words_, static_cast<std::uint8_t>(other.tag()) + 1));
            break;
        case Tag::kArray:
        case Tag::kObject: {
            // The words must be null before the assignment in this branch. Move assignment
            // destroys the old content of its target, and here that content would be the container
            // that `other` still owns.
            if (copying_depth >= kPlainDepth) {
                // The packed form is built and read back without recursion, and holds the same
                // content: texts, number texts and member order.
                words_[0] = words_[1] = 0;
                *this = PackedValue(other).to_value();
                break;
            }
            // The scope covers the Array or Object copy below, whose elements come back into this
            // constructor one level deeper. The tag came over with the words, so just the
            // container itself has to be built.
            const DepthScope scope(copying_depth);
            if (other.tag() == Tag::kArray) new (&array_) Array(other.array_);
            else new (&object_) Object(other.object_);
            break;
        }
        default: break;
    }
}

Value& Value::operator=(const Value& other) {
    // The copy is complete before this value changes. If it throws, this value keeps its content,
    // and `other` may be a child of this value.
    if (this != &other) *this = Value(other);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    // Taken first: `other` may lie inside what this value lets go.
    Value taken(std::move(other));
    // After the swap `taken` holds the old content and releases it at the end of the function,
    // when the new content is already in place.
    std::swap(words_[0], taken.words_[0]);
    std::swap(words_[1], taken.words_[1]);
    return *this;
}

// Leaves the words as they were, with any pointer now stale, so nothing may read the value
// afterwards. The destructor calls it as its last step on a container.
void Value::destroy() noexcept {
    switch (tag()) {
        case Tag::kNumber:
        case Tag::kString: detail::free_text(words_); break;
        case Tag::kArray: array_.~Array(); break;
        case Tag::kObject: object_.~Object(); break;
        default: break;
    }
}

Value::Value(double number) : words_{0, 0} {
    // JSON has no form for infinity or NaN, so such a number leaves the value as null.
    if (!std::isfinite(number)) return;
    // A double is kept as text and not as bits: 5.0 is stored as "5.0", and as_i64() gives nothing
    // for it.
    set_text(Tag::kNumberInline, Tag::kNumber, format_f64(number));
}

Value::Value(NumberText number) : words_{0, 0} {
    bool whole = false;
    const std::size_t length = scan_number(number.text, whole);
    if (length == 0 || length != number.text.size()) return;  // not a number: null
    // Whole numbers take the same route as number(), so that "5" becomes an integer here too. Kept
    // as text it would have another tag, and operator== would call it different from the integer
    // 5.
    if (whole) {
        std::optional<Value> held = Value::number(number.text);
        if (held) {
            *this = std::move(*held);
            return;
        }
    }
    set_text(Tag::kNumberInline, Tag::kNumber, number.text);
}

std::optional<Value> Value::number(std::string_view text) {
    bool whole = false;
    const std::size_t length = scan_number(text, whole);
    // An empty text has length 0, which equals its size, so the zero test is needed beside the
    // comparison. Anything after the number, as in "12 " or "12x", makes the lengths differ.
    if (length == 0 || length != text.size()) return std::nullopt;
    Value out;
    if (whole) {
        // The sign picks the type, which gives a range from -2^63 up to 2^64-1.
        // "18446744073709551615" still fits the unsigned word, while "18446744073709551616" fails
        // with a range error and falls through to be kept as text.
        if (text[0] == '-') {
            std::int64_t signed_value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), signed_value);
            if (ec == std::errc() && end == text.data() + text.size()) return Value(signed_value);
        } else {
            std::uint64_t unsigned_value = 0;
            auto [end, ec] =
                std::from_chars(text.data(), text.data() + text.size(), unsigned_value);
            if (ec == std::errc() && end == text.data() + text.size()) return Value(unsigned_value);
        }
    }
    // Fractions, exponents and whole numbers too large for 64 bits keep their exact characters, so
    // "1.50" is written back as "1.50".
    out.set_text(Tag::kNumberInline, Tag::kNumber, text);
    return out;
}

// Folds the storage forms into the JSON kinds, so callers need not know whether a text is inline
// or how a number is held. A tag not listed is reported as an object, so a new tag needs a case of
// its own.
Kind Value::kind() const noexcept {
    switch (tag()) {
        case Tag::kNull: return Kind::kNull;
        case Tag::kFalse:
        case Tag::kTrue: return Kind::kBool;
        case Tag::kInt:
        case Tag::kUint:
        case Tag::kNumber:
        case Tag::kNumberInline: return Kind::kNumber;
        case Tag::kString:
        case Tag::kStringInline: return Kind::kString;
        case Tag::kArray: return Kind::kArray;
        default: return Kind::kObject;
    }
}

std::optional<bool> Value::as_bool() const noexcept {
    if (!is_bool()) return std::nullopt;
    return tag() == Tag::kTrue;
}

// Answers for kInt alone. A kUint value gives nothing, and so does a number kept as text, even one
// such as "1e2".
std::optional<std::int64_t> Value::as_i64() const noexcept {
    if (tag() == Tag::kInt) return static_cast<std::int64_t>(words_[0]);
    return std::nullopt;
}

std::optional<std::uint64_t> Value::as_u64() const noexcept {
    // A non-negative kInt is accepted as well, so 5 can be read through both as_i64() and
    // as_u64(), while -1 gives nothing here.
    if (tag() == Tag::kInt) {
        const auto number = static_cast<std::int64_t>(words_[0]);
        if (number >= 0) return static_cast<std::uint64_t>(number);
        return std::nullopt;
    }
    if (tag() == Tag::kUint) return words_[0];
    return std::nullopt;
}

std::optional<double> Value::as_f64() const noexcept {
    // Integers beyond 2^53 in size may be rounded, as a double has 53 bits of precision. For
    // example, 2^53 + 1 becomes 2^53.
    if (tag() == Tag::kInt) return static_cast<double>(static_cast<std::int64_t>(words_[0]));
    if (tag() == Tag::kUint) return static_cast<double>(words_[0]);
    if (tag() == Tag::kNumber || tag() == Tag::kNumberInline) {
        double out = 0.0;
        const std::string_view text = number_chars();
        // A quick path for texts short_decimal() can take; the rest go to from_chars, which works
        // on a range and needs no terminator.
        if (short_decimal(text, out)) return out;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        if (ec == std::errc::result_out_of_range) {
            // from_chars leaves out unset on overflow and underflow: pick the limit by exponent.
            const bool negative = text[0] == '-';
            const auto e = text.find_first_of("eE");
            const bool tiny = e != std::string_view::npos && text[e + 1] == '-';
            out = tiny ? 0.0 : HUGE_VAL;
            return negative ? -out : out;
        }
        return out;
    }
    return std::nullopt;
}

// Number texts are parsed straight to float and not through as_f64(), since rounding first to
// double and then to float can give a neighbouring result.
std::optional<float> Value::as_f32() const noexcept {
    if (tag() == Tag::kInt) return static_cast<float>(static_cast<std::int64_t>(words_[0]));
    if (tag() == Tag::kUint) return static_cast<float>(words_[0]);
    if (tag() == Tag::kNumber || tag() == Tag::kNumberInline) {
        float out = 0.0f;
        const std::string_view text = number_chars();
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        if (ec == std::errc::result_out_of_range) {
            const bool negative = text[0] == '-';
            const auto e = text.find_first_of("eE");
            const bool tiny = e != std::string_view::npos && text[e + 1] == '-';
            out = tiny ? 0.0f : HUGE_VALF;
            return negative ? -out : out;
        }
        return out;
    }
    return std::nullopt;
}

// Values that are not numbers give an empty string. Integers are formatted afresh, and stored
// texts come back character for character.
std::string Value::number_text() const {
    if (tag() == Tag::kInt) return std::to_string(static_cast<std::int64_t>(words_[0]));
    if (tag() == Tag::kUint) return std::to_string(words_[0]);
    if (tag() == Tag::kNumber || tag() == Tag::kNumberInline) return std::string(number_chars());
    return {};
}

// A null result means that this is not an object or that the key is absent. A member whose value
// is JSON null gives a pointer to that value instead.
const Value* Value::find(std::string_view key) const noexcept {
    const Object* object = as_object();
    return object == nullptr ? nullptr : object->find(key);
}

Value* Value::find(std::string_view key) noexcept {
    Object* object = as_object();
    return object == nullptr ? nullptr : object->find(key);
}

const Value* Value::at(std::size_t index) const noexcept {
    const Array* array = as_array();
    return array == nullptr || index >= array->size() ? nullptr : &(*array)[index];
}

Value* Value::at(std::size_t index) noexcept {
    Array* array = as_array();
    return array == nullptr || index >= array->size() ? nullptr : &(*array)[index];
}

Value* Value::pointer(std::string_view json_pointer) {
    // Casting const away is allowed because this overload runs on a non-const value, and the
    // result points into that same tree.
    return const_cast<Value*>(std::as_const(*this).pointer(json_pointer));
}

// Walks one token at a time from this value: "/a~1b/0" looks up the key "a/b" and then takes
// element 0. An empty pointer names this value itself, and a missing step gives null.
const Value* Value::pointer(std::string_view json_pointer) const {
    if (json_pointer.empty()) return this;
    if (json_pointer[0] != '/') return nullptr;
    const Value* at_value = this;
    std::string token;
    std::size_t start = 1;
    for (;;) {
        // For the last token find() returns npos, which min() turns into the end of the text. The
        // test after the step relies on that to know the walk is done.
        const std::size_t end = std::min(json_pointer.find('/', start), json_pointer.size());
        token.clear();
        // Escapes are resolved in one pass from left to right, so "~01" gives "~1". Replacing "~1"
        // in a separate pass after "~0" would turn it into "/".
        for (std::size_t i = start; i < end; ++i) {
            if (json_pointer[i] != '~') {
                token.push_back(json_pointer[i]);
            } else if (i + 1 < end && json_pointer[i + 1] == '0') {
                token.push_back('~');
                ++i;
            } else if (i + 1 < end && json_pointer[i + 1] == '1') {
                token.push_back('/');
                ++i;
            } else {
                return nullptr;  // "~" must be followed by 0 or 1
            }
        }
        // The kind of the current value decides how a token is read: "0" is a key in an object and
        // an index in an array.
        if (const Object* object = at_value->as_object()) {
            at_value = object->find(token);
        } else if (const Array* array = at_value->as_array()) {
            // Indexes are plain decimals; leading zeros and "-" (past the end) name nothing.
            if (token.empty() || (token.size() > 1 && token[0] == '0')) return nullptr;
            std::size_t index = 0;
            auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
            // Both tests are needed: the error code catches an index too large for size_t, and the
            // end pointer catches trailing characters, as in "1x".
            if (ec != std::errc() || ptr != token.data() + token.size()) return nullptr;
            at_value = index < array->size() ? &(*array)[index] : nullptr;
        } else {
            return nullptr;
        }
        if (at_value == nullptr) return nullptr;
        if (end == json_pointer.size()) return at_value;
        // After a trailing slash `start` equals the size of the text, so one more round runs with
        // an empty token: "/a/" looks for the empty key inside "a".
        start = end + 1;
    }
}

namespace {

// Moves the non-empty arrays and objects held directly by `value` onto `pending`, leaving
// empty containers behind, so destroying `value` then goes one level deep only.
void detach_nested(Value& value, std::vector<Value>& pending) {
    const auto take = [&pending](Value& child) {
        const Array* array = child.as_array();
        const Object* object = child.as_object();
        if ((array != nullptr && !array->empty()) || (object != nullptr && !object->empty()))
            pending.push_back(std::move(child));
    };
    if (Array* array = value.as_array()) {
        for (Value& element : *array) take(element);
    } else if (Object* object = value.as_object()) {
        for (Member& member : *object) take(member.value);
    }
}

// Levels of containers being destroyed on this thread by plain recursion.
thread_local int destroying_depth = 0;
constexpr int kRecursiveDepth = 64;

}  // namespace

// Trees built in code have no nesting limit: plain recursion would go once a level and
// overflow the stack on deep ones. Shallow trees, nearly all of them, are freed by plain
// recursion, which allocates nothing; past kRecursiveDepth levels the rest waits on a list.
Value::~Value() {
    const Tag kind = tag();
    if (kind != Tag::kArray && kind != Tag::kObject) {
        if (kind == Tag::kNumber || kind == Tag::kString) detail::free_text(words_);
        return;
    }
    const bool nested = kind == Tag::kArray ? !array_.empty() : !object_.empty();
    // The counter is raised while destroy() runs, so the destructors of the children see one level
    // more. Levels 0 to 63 recurse, and a non-empty container met at depth 64 goes to the list.
    // Empty containers are destroyed directly at any depth because nothing lies below them.
    if (!nested || destroying_depth < kRecursiveDepth) {
        ++destroying_depth;
        destroy();
        --destroying_depth;
        return;
    }
    std::vector<Value> pending;
    detach_nested(*this, pending);
    while (!pending.empty()) {
        // Moved out before pop_back(), which would otherwise destroy the whole subtree in place.
        // By the end of the round the nested containers of `next` are on the list, so its own
        // destructor finds nothing more to detach and goes no deeper.
        Value next = std::move(pending.back());
        pending.pop_back();
        detach_nested(next, pending);
    }
    destroy();
}

bool Value::operator==(const Value& other) const {
    // Comparing tags also works for texts: make_text() picks inline or heap by length alone, so
    // equal texts have the same form.
    if (tag() != other.tag()) return false;
    switch (tag()) {
        case Tag::kNull:
        case Tag::kFalse:
        case Tag::kTrue: return true;
        case Tag::kInt:
        case Tag::kUint: return words_[0] == other.words_[0];
        case Tag::kNumber:
        // Numbers kept as text are equal when their characters are, so 1.5 and 1.50 differ.
        case Tag::kNumberInline: return number_chars() == other.number_chars();
        case Tag::kString:
        case Tag::kStringInline: return as_string() == other.as_string();
        default: {
            // A container met below 64 compared levels is walked by deep_equal(), which comes back
            // to this operator for scalars alone and so cannot reach this branch again.
            if (comparing_depth >= kPlainDepth) return deep_equal(*this, other);
            const DepthScope scope(comparing_depth);
            return tag() == Tag::kArray ? array_ == other.array_ : object_ == other.object_;
        }
    }
}


namespace {

// One level of equal_ignoring_order: false when `a` and `b` differ here; otherwise each pair of
// children still to compare is handed to `visit`, which returns false on a difference.
template <class Visit>
bool same_level_ignoring_order(const Value& a, const Value& b, Visit&& visit) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Kind::kNull: return true;
        case Kind::kBool: return a.as_bool() == b.as_bool();
        // Comparing texts makes the stored form irrelevant when the digits agree, but 1 and 1.0
        // still differ.
        case Kind::kNumber: return a.number_text() == b.number_text();
        case Kind::kString: return *a.as_string() == *b.as_string();
        case Kind::kArray: {
            const Array& left = *a.as_array();
            const Array& right = *b.as_array();
            if (left.size() != right.size()) return false;
            // Arrays keep their order here: the order that is ignored is that of object members,
            // at whatever level they lie.
            for (std::size_t index = 0; index < left.size(); ++index)
                if (!visit(left[index], right[index])) return false;
            return true;
        }
        case Kind::kObject: {
            const Object& left = *a.as_object();
            const Object& right = *b.as_object();
            // With equal counts and unique keys, finding each key of the left in the right is
            // enough, as the right then has no room for an extra key. Each lookup scans the right
            // side, so large objects cost the product of their sizes.
            if (left.size() != right.size()) return false;
            for (const Member& member : left) {
                const Value* other = right.find(member.key);
                if (other == nullptr || !visit(member.value, *other)) return false;
            }
            return true;
        }
    }
    return false;
}

// Past kPlainDepth levels the pairs still to compare wait on a list instead of the call stack.
bool deep_equal_ignoring_order(const Value& a, const Value& b) {
    std::vector<std::pair<const Value*, const Value*>> work{{&a, &b}};
    while (!work.empty()) {
        const auto [left, right] = work.back();
        work.pop_back();
        // The visitor puts the pair on the list and reports success, so a difference among the
        // children shows up in a later round of the loop.
        const bool same = same_level_ignoring_order(*left, *right, [&work](const Value& x, const Value& y) {
            work.emplace_back(&x, &y);
            return true;
        });
        if (!same) return false;
    }
    return true;
}

// The depth travels as an argument because this function calls itself through the visitor, so no
// per-thread counter is needed.
bool equal_ignoring_order_from(const Value& a, const Value& b, int depth) {
    if (depth >= kPlainDepth) return deep_equal_ignoring_order(a, b);
    return same_level_ignoring_order(
        a, b, [depth](const Value& x, const Value& y) { return equal_ignoring_order_from(x, y, depth + 1); });
}

}  // namespace

bool equal_ignoring_order(const Value& a, const Value& b) { return equal_ignoring_order_from(a, b, 0); }

// ---- Writers --------------------------------------------------------------------------------

std::string format_f64(double number) {
    if (!std::isfinite(number)) return "null";
    char buffer[64];
    // Without a precision to_chars gives the shortest text that reads back as the same double.
    // That is at most 24 characters, so the buffer cannot run out and `ec` needs no test.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    std::string out(buffer, end);
    // Keeps a double recognisable as one: 5.0 comes out of to_chars as "5" and becomes "5.0",
    // while "1e+300" has an exponent and stays as it is. Without the suffix, reading the text back
    // would give an integer.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

namespace {

// 0: plain byte; otherwise the escape letter, or 'u' for \u00XX.
constexpr auto kEscapes = [] {
    std::array<char, 256> table{};
    // All control bytes get 'u' first, and those with a short escape are then overwritten, so this
    // loop must come before the assignments. Bytes from 0x80 up stay 0, which lets UTF-8 sequences
    // pass through unchanged.
    for (int c = 0; c < 0x20; ++c) table[c] = 'u';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

// The elements and members of either tree, so one writer serves both.
std::span<const Value> elements_of(const Value& value) { return *value.as_array(); }
// These overloads expect a node of the matching kind. The one for Value dereferences as_array()
// without a test, so the writer checks kind() before it calls them.
std::span<const DocNode> elements_of(const DocNode& node) { return node.elements(); }
std::span<const Member> members_of(const Value& value) { return value.as_object()->members(); }
std::span<const DocMember> members_of(const DocNode& node) { return node.members(); }
std::string_view key_of(const Member& member) { return member.key; }
std::string_view key_of(const DocMember& member) { return member.key(); }
const Value& value_of(const Member& member) { return member.value; }
const DocNode& value_of(const DocMember& member) { return member.value(); }

// Appends one tree to a string. value() is the entry and recurses through array() and object()
// until depth_ reaches the limit, where deep() takes over for that subtree. Both routes must
// produce the same bytes, so a change to the layout in one has to be made in the other.
template <class Tree>
class Writer {
public:
    Writer(std::string& out, bool pretty) : out_(out), pretty_(pretty) {}

    void value(const Tree& value, int indent) {
        switch (value.kind()) {
            case Kind::kNull: out_ += "null"; return;
            case Kind::kBool: out_ += *value.as_bool() ? "true" : "false"; return;
            case Kind::kNumber: number(value); return;
            case Kind::kString: write_string(*value.as_string(), out_); return;
            case Kind::kArray:
            case Kind::kObject: break;
        }
        // Trees built in code may nest without limit: past kPlainDepth levels the rest is written
        // from a list of open containers instead of the call stack.
        if (depth_ >= kPlainDepth) return deep(value, indent);
        ++depth_;
        if (value.kind() == Kind::kArray) array(elements_of(value), indent);
        else object(members_of(value), indent);
        --depth_;
    }

private:
    // Writes a scalar, or the opening of a container (pushed unless empty).
    struct Open {
        // Points into the tree being written, which must not change while the stack is in use.
        const Tree* node;
        std::size_t next;  // the element or member written next
        int indent;
    };
    void open(const Tree& node, int indent, std::vector<Open>& stack) {
        const Kind kind = node.kind();
        // For a scalar, value() returns before its depth test, so this call cannot start another
        // deep().
        if (kind != Kind::kArray && kind != Kind::kObject) return value(node, indent);
        const bool empty = kind == Kind::kArray ? elements_of(node).empty() : members_of(node).empty();
        out_ += kind == Kind::kArray ? '[' : '{';
        // An empty container is closed at once and prints as [] or {} in pretty output too.
        // Nothing on the stack is empty, so the closing step in deep() can put a newline before
        // the bracket without checking.
        if (empty) out_ += kind == Kind::kArray ? ']' : '}';
        else stack.push_back(Open{&node, 0, indent});
    }
    void deep(const Tree& root, int indent) {
        std::vector<Open> stack;
        open(root, indent, stack);
        while (!stack.empty()) {
            // A copy and not a reference, because open() may push onto the stack and move its
            // entries. It also keeps the index as it was before the increment below.
            const Open top = stack.back();
            const bool is_array = top.node->kind() == Kind::kArray;
            const std::size_t count = is_array ? elements_of(*top.node).size() : members_of(*top.node).size();
            // For [1,2] the rounds see `next` as 0, 1 and 2: the first writes 1, the second writes
            // ,2 and the third closes the bracket.
            if (top.next == count) {
                if (pretty_) newline(top.indent);
                out_ += is_array ? ']' : '}';
                stack.pop_back();
                continue;
            }
            // Must happen before open(), which may push the child: back() would then be the
            // child's entry, and the parent would write the same element again.
            ++stack.back().next;
            if (top.next > 0) out_ += ',';
            if (pretty_) newline(top.indent + 1);
            if (is_array) {
                open(elements_of(*top.node)[top.next], top.indent + 1, stack);
            } else {
                const auto& member = members_of(*top.node)[top.next];
                write_string(key_of(member), out_);
                out_ += pretty_ ? ": " : ":";
                // When the value is a non-empty container, just its opening bracket is written
                // now. Its contents follow in later rounds, before the next member of this one,
                // because its entry is on top.
                open(value_of(member), top.indent + 1, stack);
            }
        }
    }

    void number(const Tree& value) {
        // Integers held as kInt are formatted in a local buffer without a temporary string. The
        // longest, -2^63, takes 20 characters and fits the 24.
        if (auto integer = value.as_i64()) {
            char buffer[24];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *integer);
            out_.append(buffer, end);
        } else {
            // Reached for kUint and for numbers kept as text, whose characters go out as they were
            // stored.
            out_ += value.number_text();
        }
    }
    void newline(int indent) {
        out_ += '\n';
        // Two spaces a level. The closing bracket uses the container's own indent and its contents
        // use one level more.
        out_.append(static_cast<std::size_t>(indent) * 2, ' ');
    }
    template <class Element>
    void array(std::span<const Element> array, int indent) {
        out_ += '[';
        if (array.empty()) {
            out_ += ']';
            return;
        }
        bool first = true;
        for (const Tree& element : array) {
            // The comma goes before every element but the first, so none is left over after the
            // last.
            if (!first) out_ += ',';
            first = false;
            if (pretty_) newline(indent + 1);
            value(element, indent + 1);
        }
        if (pretty_) newline(indent);
        out_ += ']';
    }
    template <class MemberType>
    void object(std::span<const MemberType> members, int indent) {
        out_ += '{';
        if (members.empty()) {
            out_ += '}';
            return;
        }
        bool first = true;
        // Members go out in stored order, so a tree that was read and written again keeps the
        // order of its keys.
        for (const MemberType& member : members) {
            if (!first) out_ += ',';
            first = false;
            if (pretty_) newline(indent + 1);
            write_string(key_of(member), out_);
            out_ += pretty_ ? ": " : ":";
            value(value_of(member), indent + 1);
        }
        if (pretty_) newline(indent);
        out_ += '}';
    }

    std::string& out_;
    bool pretty_;
    int depth_ = 0;  // containers open on the call stack
};

}  // namespace

void write_string(std::string_view text, std::string& out) {
    out += '"';
    // Start of the run of plain bytes not yet copied. Runs are appended whole: for a"b the quote
    // at index 1 flushes "a", writes the escape and moves the start to 2, and the "b" follows
    // after the loop.
    std::size_t plain = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be a
        // negative index into the table.
        const char escape = kEscapes[static_cast<unsigned char>(text[at])];
        if (escape == 0) continue;
        out.append(text.data() + plain, at - plain);
        plain = at + 1;
        out += '\\';
        if (escape != 'u') {
            out += escape;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(text[at]);
            out += "u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    // Copies what follows the last escape, or the whole text in one piece when there was none.
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

// Appends to `out` and keeps what is already there, so several values can be collected in one
// string.
void write(const Value& value, std::string& out) { Writer<Value>(out, false).value(value, 0); }

std::string write(const Value& value) {
    std::string out;
    write(value, out);
    return out;
}

// The layout starts at indent 0 and ends with the last character of the value, with no newline
// after it.
void write_pretty(const Value& value, std::string& out) { Writer<Value>(out, true).value(value, 0); }

std::string write_pretty(const Value& value) {
    std::string out;
    write_pretty(value, out);
    return out;
}

// Writes straight from the document's nodes, with no tree of Values built in between.
void write(const DocNode& node, std::string& out) { Writer<DocNode>(out, false).value(node, 0); }

std::string write(const DocNode& node) {
    std::string out;
    write(node, out);
    return out;
}

}  // namespace velmar::json
