#pragma once
// The JSON tree: objects keep their members in document order, numbers keep the text they were
// written with unless they are whole numbers within 64 bits (held as integers, so -0 is 0 and
// 1.50 stays "1.50"). Values own their contents and are plain copyable values.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <concepts>
#include <cstring>
#include <iterator>
#include <new>
#include <span>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// A number that is not a whole number within the signed or unsigned 64-bit range, as written.
struct NumberText {
    std::string text;
    bool operator==(const NumberText&) const = default;
};

namespace detail {

// A list of 16-byte nodes in one allocation that holds its size and capacity ahead of the
// nodes, so the handle is one pointer. Nodes own what they point at but not where they lie:
// they are moved between allocations bit for bit.
template <class T>
class NodeList {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    NodeList() noexcept = default;
    NodeList(const NodeList& other);
    NodeList(NodeList&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
    NodeList& operator=(const NodeList& other);
    NodeList& operator=(NodeList&& other) noexcept;
    ~NodeList();

    std::size_t size() const noexcept { return head() == nullptr ? 0 : head()->size; }
    std::size_t capacity() const noexcept { return head() == nullptr ? 0 : head()->capacity; }
    bool empty() const noexcept { return size() == 0; }
    T* data() noexcept { return head() == nullptr ? nullptr : items(); }
    const T* data() const noexcept { return head() == nullptr ? nullptr : items(); }
    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + size(); }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size(); }
    T& operator[](std::size_t index) noexcept { return items()[index]; }
    const T& operator[](std::size_t index) const noexcept { return items()[index]; }
    T& front() noexcept { return items()[0]; }
    const T& front() const noexcept { return items()[0]; }
    T& back() noexcept { return items()[size() - 1]; }
    const T& back() const noexcept { return items()[size() - 1]; }

    void reserve(std::size_t count);
    void clear() noexcept;
    template <class... Args>
    T& emplace_back(Args&&... args);
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }
    void pop_back() noexcept;
    T* erase(const T* at) noexcept { return erase(at, at + 1); }
    T* erase(const T* first, const T* last) noexcept;
    T* insert(const T* at, T item);
    void resize(std::size_t count);
    // Appends `count` default nodes and returns the first, for filling in place.
    T* extend(std::size_t count);

    // A list of exactly `from`'s nodes, taken from it: `from` is left empty with its capacity.
    static NodeList take_exact(NodeList& from);

private:
    struct Block {
        std::uint32_t size;
        std::uint32_t capacity;
    };
    // The handle is held as a word, as the value it sits in holds its other contents.
    Block* head() const noexcept { return reinterpret_cast<Block*>(bits_); }
    T* items() const noexcept { return reinterpret_cast<T*>(head() + 1); }
    void grow_to(std::size_t capacity);
    void release() noexcept;

    std::uint64_t bits_ = 0;
};

// The two words of a text kept in a node: up to kInlineText bytes in the node itself (bytes
// 0-13, the length in byte 14), longer ones in an allocation of their own (a pointer, and the
// length in bits 0-47 of the high word). Byte 15 is the node's tag.
inline constexpr std::size_t kInlineText = 14;
void make_text(std::uint64_t words[2], std::uint8_t inline_tag, std::uint8_t heap_tag, std::string_view text);
void free_text(const std::uint64_t words[2]) noexcept;  // the allocation of a longer text
inline std::string_view text_of(const std::uint64_t words[2], std::uint8_t inline_tag) noexcept {
    const std::uint64_t high = words[1];
    if ((high >> 56) == inline_tag) {
        return {reinterpret_cast<const char*>(words), static_cast<std::size_t>((high >> 48) & 0xFF)};
    }
    return {reinterpret_cast<const char*>(words[0]), static_cast<std::size_t>(high & 0xFFFF'FFFF'FFFFu)};
}

}  // namespace detail

// The elements of an array: a vector of values, one pointer wide.
class Array : public detail::NodeList<Value> {
public:
    using NodeList::NodeList;
    Array() noexcept = default;
    Array(std::initializer_list<Value> elements);
    template <std::input_iterator It>
    Array(It first, It last) {
        for (; first != last; ++first) emplace_back(*first);
    }
    bool operator==(const Array& other) const;
};

// An object's key: 16 bytes, the text kept inside when it is at most 14 bytes long.
class Key {
public:
    Key() noexcept : words_{0, std::uint64_t{kInline} << 56} {}
    Key(std::string_view text) { detail::make_text(words_, kInline, kHeap, text); }
    Key(const std::string& text) : Key(std::string_view(text)) {}
    Key(const char* text) : Key(std::string_view(text)) {}
    Key(const Key& other) : Key(other.view()) {}
    Key(Key&& other) noexcept : words_{other.words_[0], other.words_[1]} { other.words_[1] = std::uint64_t{kInline} << 56; }
    Key& operator=(const Key& other) {
        if (this != &other) *this = Key(other);
        return *this;
    }
    Key& operator=(Key&& other) noexcept {
        std::swap(words_, other.words_);
        return *this;
    }
    ~Key() {
        if ((words_[1] >> 56) == kHeap) detail::free_text(words_);
    }

    std::string_view view() const noexcept { return detail::text_of(words_, kInline); }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }
    std::size_t size() const noexcept { return view().size(); }
    bool empty() const noexcept { return view().empty(); }
    const char* data() const noexcept { return view().data(); }

    friend bool operator==(const Key& a, const Key& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const Key& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const Key& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const Key& a, const char* b) noexcept { return a.view() == b; }
    friend auto operator<=>(const Key& a, const Key& b) noexcept { return a.view() <=> b.view(); }
    friend auto operator<=>(const Key& a, std::string_view b) noexcept { return a.view() <=> b; }
    friend auto operator<=>(const Key& a, const std::string& b) noexcept { return a.view() <=> std::string_view(b); }
    friend std::string operator+(const std::string& a, const Key& b) { return a + std::string(b.view()); }
    friend std::string operator+(const Key& a, const std::string& b) { return std::string(a.view()) + b; }
    friend std::string operator+(const char* a, const Key& b) { return a + std::string(b.view()); }
    friend std::string operator+(const Key& a, const char* b) { return std::string(a.view()) + b; }

private:
    friend class TreeBuilder;
    friend class DocNode;
    // The tags of Value's string nodes, so a key and a string value are laid out alike.
    static constexpr std::uint8_t kHeap = 7;
    static constexpr std::uint8_t kInline = 8;
    std::uint64_t words_[2];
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
    Value& insert(Key key, Value value);  // returns the stored value
    bool erase(std::string_view key);      // true when the key was there

    std::span<const Member> members() const noexcept;
    const Member* begin() const noexcept;
    const Member* end() const noexcept;
    Member* begin() noexcept;
    Member* end() noexcept;

    bool operator==(const Object& other) const;  // same members in the same order

private:
    friend class TreeBuilder;
    friend class DocNode;
    detail::NodeList<Member> members_;
};

// 16 bytes: the low word holds an integer, a pointer or the first 8 bytes of a short text, the
// high word the length of a longer text or the rest of a short one, and the tag in its top byte.
class Value {
public:
    Value() noexcept : words_{0, 0} {}  // null
    Value(std::nullptr_t) noexcept : Value() {}
    Value(const Value& other);
    Value(Value&& other) noexcept : words_{other.words_[0], other.words_[1]} { other.words_[0] = other.words_[1] = 0; }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();  // frees nested arrays and objects without recursion, however deep
    Value(bool flag) noexcept : words_{0, tagged(flag ? Tag::kTrue : Tag::kFalse)} {}
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    Value(I number) noexcept : words_{static_cast<std::uint64_t>(number), tagged(Tag::kInt)} {
        if constexpr (!std::is_signed_v<I>) {
            if (static_cast<std::uint64_t>(number) > static_cast<std::uint64_t>(INT64_MAX)) words_[1] = tagged(Tag::kUint);
        }
    }
    Value(double number);  // shortest text that reads back ("1.0", "0.1"); NaN and infinities are null
    Value(const std::string& text) : Value(std::string_view(text)) {}
    Value(std::string_view text) { set_text(Tag::kStringInline, Tag::kString, text); }
    Value(const char* text) : Value(std::string_view(text)) {}
    Value(Array elements) noexcept : array_(std::move(elements)) { words_[1] = tagged(Tag::kArray); }
    Value(Object members) noexcept : object_(std::move(members)) { words_[1] = tagged(Tag::kObject); }
    Value(NumberText number);  // the text must be a JSON number; whole 64-bit ones become integers

    // The value of a JSON number text ("12", "-0", "1.50"), or nothing when it is not one.
    static std::optional<Value> number(std::string_view json_number);

    Kind kind() const noexcept;
    bool is_null() const noexcept { return tag() == Tag::kNull; }
    bool is_bool() const noexcept { return tag() == Tag::kFalse || tag() == Tag::kTrue; }
    bool is_number() const noexcept { return tag() >= Tag::kInt && tag() <= Tag::kNumberInline; }
    bool is_integer() const noexcept { return tag() == Tag::kInt || tag() == Tag::kUint; }
    bool is_string() const noexcept { return tag() == Tag::kString || tag() == Tag::kStringInline; }
    bool is_array() const noexcept { return tag() == Tag::kArray; }
    bool is_object() const noexcept { return tag() == Tag::kObject; }

    std::optional<bool> as_bool() const noexcept;
    std::optional<std::int64_t> as_i64() const noexcept;   // integers within the signed range
    std::optional<std::uint64_t> as_u64() const noexcept;  // integers from 0 to 2^64-1
    std::optional<double> as_f64() const noexcept;         // any number, nearest double
    std::optional<float> as_f32() const noexcept;          // any number, nearest 32-bit float
    std::string number_text() const;                      // as written / decimal; empty if no number
    std::optional<std::string_view> as_string() const noexcept {
        if (!is_string()) return std::nullopt;
        return detail::text_of(words(), static_cast<std::uint8_t>(Tag::kStringInline));
    }
    const Array* as_array() const noexcept { return is_array() ? &array_ : nullptr; }
    Array* as_array() noexcept { return is_array() ? &array_ : nullptr; }
    const Object* as_object() const noexcept { return is_object() ? &object_ : nullptr; }
    Object* as_object() noexcept { return is_object() ? &object_ : nullptr; }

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
    friend class DocNode;
    // The same tags, in the same order, as a document's nodes.
    enum class Tag : std::uint8_t {
        kNull, kFalse, kTrue,
        kInt, kUint, kNumber, kNumberInline,  // kNumber*: the written text of a non-integer
        kString, kStringInline, kArray, kObject,
    };
    static constexpr std::uint64_t tagged(Tag tag) noexcept { return std::uint64_t{static_cast<std::uint8_t>(tag)} << 56; }
    Tag tag() const noexcept { return static_cast<Tag>(words_[1] >> 56); }
    std::uint64_t* words() noexcept { return words_; }
    const std::uint64_t* words() const noexcept { return words_; }
    void set_text(Tag inline_tag, Tag heap_tag, std::string_view text) {
        detail::make_text(words(), static_cast<std::uint8_t>(inline_tag), static_cast<std::uint8_t>(heap_tag), text);
    }
    std::string_view number_chars() const noexcept {
        return detail::text_of(words(), static_cast<std::uint8_t>(Tag::kNumberInline));
    }
    void destroy() noexcept;  // what the value holds, leaving it in no state

    // Containers overlay the low word; everything is held as words of the same type.
    union {
        std::uint64_t words_[2];
        Array array_;
        Object object_;
    };
};

struct Member {
    Key key;
    Value value;
    bool operator==(const Member&) const = default;
};

// Same kind and content, as documents compare: strings byte for byte, numbers by their written
// text ("1" and "1.0" differ, as do 1.5 and 1.50), arrays in order, objects as sets of keys
// whatever their order. `==` is the stricter form that also wants members in the same order.
bool equal_ignoring_order(const Value& a, const Value& b);

inline std::span<const Member> Object::members() const noexcept { return {members_.data(), members_.size()}; }
inline const Member* Object::begin() const noexcept { return members_.begin(); }
inline const Member* Object::end() const noexcept { return members_.end(); }
inline Member* Object::begin() noexcept { return members_.begin(); }
inline Member* Object::end() noexcept { return members_.end(); }

// ---- NodeList -------------------------------------------------------------------------------

namespace detail {

[[noreturn]] void node_list_too_long();
void* allocate_nodes(std::size_t bytes);
void free_nodes(void* block) noexcept;

template <class T>
NodeList<T>::NodeList(const NodeList& other) {
    reserve(other.size());
    for (const T& item : other) emplace_back(item);
}

template <class T>
NodeList<T>& NodeList<T>::operator=(const NodeList& other) {
    if (this != &other) *this = NodeList(other);
    return *this;
}

template <class T>
NodeList<T>& NodeList<T>::operator=(NodeList&& other) noexcept {
    if (this != &other) {
        release();
        bits_ = std::exchange(other.bits_, 0);
    }
    return *this;
}

template <class T>
NodeList<T>::~NodeList() {
    release();
}

template <class T>
void NodeList<T>::release() noexcept {
    if (head() == nullptr) return;
    clear();
    free_nodes(head());
    bits_ = 0;
}

template <class T>
void NodeList<T>::clear() noexcept {
    if (head() == nullptr) return;
    T* first = items();
    for (std::uint32_t index = 0; index < head()->size; ++index) first[index].~T();
    head()->size = 0;
}

template <class T>
void NodeList<T>::grow_to(std::size_t capacity) {
    static_assert(alignof(T) <= 8, "nodes are made of words");
    if (capacity > UINT32_MAX) node_list_too_long();
    auto* block = static_cast<Block*>(allocate_nodes(sizeof(Block) + capacity * sizeof(T)));
    block->size = static_cast<std::uint32_t>(size());
    block->capacity = static_cast<std::uint32_t>(capacity);
    if (head() != nullptr) {
        // Nodes are relocated as they are: their old places are let go without destroying them.
        std::memcpy(static_cast<void*>(block + 1), static_cast<const void*>(items()), size() * sizeof(T));
        free_nodes(head());
    }
    bits_ = reinterpret_cast<std::uint64_t>(block);
}

template <class T>
void NodeList<T>::reserve(std::size_t count) {
    if (count > capacity()) grow_to(count);
}

template <class T>
template <class... Args>
T& NodeList<T>::emplace_back(Args&&... args) {
    if (size() == capacity()) {
        // Built before the list grows: the arguments may lie in the list itself.
        T item(std::forward<Args>(args)...);
        grow_to(capacity() < 4 ? 4 : capacity() * 2);
        T* slot = new (items() + head()->size) T(std::move(item));
        ++head()->size;
        return *slot;
    }
    T* slot = new (items() + head()->size) T(std::forward<Args>(args)...);
    ++head()->size;
    return *slot;
}

template <class T>
void NodeList<T>::pop_back() noexcept {
    items()[head()->size - 1].~T();
    --head()->size;
}

template <class T>
T* NodeList<T>::erase(const T* first, const T* last) noexcept {
    T* from = const_cast<T*>(first);
    T* to = const_cast<T*>(last);
    if (from == to) return from;
    for (T* item = from; item != to; ++item) item->~T();
    std::memmove(static_cast<void*>(from), static_cast<const void*>(to),
                 static_cast<std::size_t>(end() - to) * sizeof(T));
    head()->size -= static_cast<std::uint32_t>(to - from);
    return from;
}

template <class T>
T* NodeList<T>::insert(const T* at, T item) {
    const std::size_t index = static_cast<std::size_t>(at - begin());
    if (size() == capacity()) grow_to(capacity() < 4 ? 4 : capacity() * 2);
    T* place = items() + index;
    std::memmove(static_cast<void*>(place + 1), static_cast<const void*>(place), (size() - index) * sizeof(T));
    new (place) T(std::move(item));
    ++head()->size;
    return place;
}

template <class T>
void NodeList<T>::resize(std::size_t count) {
    while (size() > count) pop_back();
    reserve(count);
    while (size() < count) emplace_back();
}

template <class T>
T* NodeList<T>::extend(std::size_t count) {
    if (count == 0) return end();
    reserve(size() + count);
    T* first = items() + head()->size;
    for (std::size_t index = 0; index < count; ++index) new (first + index) T();
    head()->size += static_cast<std::uint32_t>(count);
    return first;
}

template <class T>
NodeList<T> NodeList<T>::take_exact(NodeList& from) {
    NodeList out;
    if (from.empty()) return out;
    out.grow_to(from.size());
    std::memcpy(static_cast<void*>(out.items()), static_cast<const void*>(from.items()), from.size() * sizeof(T));
    out.head()->size = from.head()->size;
    from.head()->size = 0;  // relocated, not destroyed
    return out;
}

}  // namespace detail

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
struct fmt::formatter<velmar::json::Key> : fmt::formatter<std::string_view> {
    auto format(const velmar::json::Key& key, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(key.view(), ctx);
    }
};

template <>
struct fmt::formatter<velmar::json::Error> : fmt::formatter<std::string_view> {
    auto format(const velmar::json::Error& error, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(error.text(), ctx);
    }
};
