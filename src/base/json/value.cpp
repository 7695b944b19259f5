#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <system_error>

#include "base/json/document.hpp"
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
    if (at >= text.size() || !is_digit(text[at])) return 0;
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
        whole = false;
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (at >= text.size() || !is_digit(text[at])) return 0;
        while (at < text.size() && is_digit(text[at])) ++at;
    }
    return at;
}

}  // namespace

// ---- Object ---------------------------------------------------------------------------------

Object::Object(std::initializer_list<Member> members) {
    members_.reserve(members.size());
    for (const Member& member : members) insert(member.key, member.value);
}

const Value* Object::find(std::string_view key) const noexcept {
    for (const Member& member : members_) {
        if (member.key == key) return &member.value;
    }
    return nullptr;
}

Value* Object::find(std::string_view key) noexcept {
    for (Member& member : members_) {
        if (member.key == key) return &member.value;
    }
    return nullptr;
}

Value& Object::insert(std::string key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    members_.push_back(Member{std::move(key), std::move(value)});
    return members_.back().value;
}

bool Object::erase(std::string_view key) {
    for (auto it = members_.begin(); it != members_.end(); ++it) {
        if (it->key == key) {
            members_.erase(it);
            return true;
        }
    }
    return false;
}

bool Object::operator==(const Object& other) const { return members_ == other.members_; }

// ---- Value ----------------------------------------------------------------------------------

Value::Value(double number) {
    if (!std::isfinite(number)) return;
    data_.emplace<NumberText>(NumberText{format_f64(number)});
}

Value::Value(NumberText number) {
    bool whole = false;
    const std::size_t length = scan_number(number.text, whole);
    if (length == 0 || length != number.text.size()) return;  // not a number: null
    if (whole) {
        std::optional<Value> held = Value::number(number.text);
        if (held) {
            data_ = std::move(held->data_);
            return;
        }
    }
    data_.emplace<NumberText>(std::move(number));
}

std::optional<Value> Value::number(std::string_view text) {
    bool whole = false;
    const std::size_t length = scan_number(text, whole);
    if (length == 0 || length != text.size()) return std::nullopt;
    Value out;
    if (whole) {
        if (text[0] == '-') {
            std::int64_t signed_value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), signed_value);
            if (ec == std::errc() && end == text.data() + text.size()) {
                out.data_.emplace<std::int64_t>(signed_value);
                return out;
            }
        } else {
            std::uint64_t unsigned_value = 0;
            auto [end, ec] =
                std::from_chars(text.data(), text.data() + text.size(), unsigned_value);
            if (ec == std::errc() && end == text.data() + text.size()) {
                if (unsigned_value <= static_cast<std::uint64_t>(INT64_MAX)) {
                    out.data_.emplace<std::int64_t>(static_cast<std::int64_t>(unsigned_value));
                } else {
                    out.data_.emplace<std::uint64_t>(unsigned_value);
                }
                return out;
            }
        }
    }
    out.data_.emplace<NumberText>(NumberText{std::string(text)});
    return out;
}

Kind Value::kind() const noexcept {
    switch (data_.index()) {
        case 0: return Kind::kNull;
        case 1: return Kind::kBool;
        case 2:
        case 3:
        case 4: return Kind::kNumber;
        case 5: return Kind::kString;
        case 6: return Kind::kArray;
        default: return Kind::kObject;
    }
}

std::optional<bool> Value::as_bool() const noexcept {
    if (const bool* flag = std::get_if<bool>(&data_)) return *flag;
    return std::nullopt;
}

std::optional<std::int64_t> Value::as_i64() const noexcept {
    if (const auto* number = std::get_if<std::int64_t>(&data_)) return *number;
    return std::nullopt;
}

std::optional<std::uint64_t> Value::as_u64() const noexcept {
    if (const auto* number = std::get_if<std::int64_t>(&data_)) {
        if (*number >= 0) return static_cast<std::uint64_t>(*number);
        return std::nullopt;
    }
    if (const auto* number = std::get_if<std::uint64_t>(&data_)) return *number;
    return std::nullopt;
}

std::optional<double> Value::as_f64() const noexcept {
    if (const auto* number = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*number);
    if (const auto* number = std::get_if<std::uint64_t>(&data_)) {
        return static_cast<double>(*number);
    }
    if (const auto* number = std::get_if<NumberText>(&data_)) {
        double out = 0.0;
        const std::string& text = number->text;
        if (short_decimal(text, out)) return out;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        if (ec == std::errc::result_out_of_range) {
            // from_chars leaves out unset on overflow and underflow: pick the limit by exponent.
            const bool negative = text[0] == '-';
            const auto e = text.find_first_of("eE");
            const bool tiny = e != std::string::npos && text[e + 1] == '-';
            out = tiny ? 0.0 : HUGE_VAL;
            return negative ? -out : out;
        }
        return out;
    }
    return std::nullopt;
}

std::optional<float> Value::as_f32() const noexcept {
    if (const auto* number = std::get_if<std::int64_t>(&data_)) return static_cast<float>(*number);
    if (const auto* number = std::get_if<std::uint64_t>(&data_)) {
        return static_cast<float>(*number);
    }
    if (const auto* number = std::get_if<NumberText>(&data_)) {
        float out = 0.0f;
        const std::string& text = number->text;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        if (ec == std::errc::result_out_of_range) {
            const bool negative = text[0] == '-';
            const auto e = text.find_first_of("eE");
            const bool tiny = e != std::string::npos && text[e + 1] == '-';
            out = tiny ? 0.0f : HUGE_VALF;
            return negative ? -out : out;
        }
        return out;
    }
    return std::nullopt;
}

std::string Value::number_text() const {
    if (const auto* number = std::get_if<std::int64_t>(&data_)) return std::to_string(*number);
    if (const auto* number = std::get_if<std::uint64_t>(&data_)) return std::to_string(*number);
    if (const auto* number = std::get_if<NumberText>(&data_)) return number->text;
    return {};
}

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
    return const_cast<Value*>(std::as_const(*this).pointer(json_pointer));
}

const Value* Value::pointer(std::string_view json_pointer) const {
    if (json_pointer.empty()) return this;
    if (json_pointer[0] != '/') return nullptr;
    const Value* at_value = this;
    std::string token;
    std::size_t start = 1;
    for (;;) {
        const std::size_t end = std::min(json_pointer.find('/', start), json_pointer.size());
        token.clear();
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
        if (const Object* object = at_value->as_object()) {
            at_value = object->find(token);
        } else if (const Array* array = at_value->as_array()) {
            // Indexes are plain decimals; leading zeros and "-" (past the end) name nothing.
            if (token.empty() || (token.size() > 1 && token[0] == '0')) return nullptr;
            std::size_t index = 0;
            auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
            if (ec != std::errc() || ptr != token.data() + token.size()) return nullptr;
            at_value = index < array->size() ? &(*array)[index] : nullptr;
        } else {
            return nullptr;
        }
        if (at_value == nullptr) return nullptr;
        if (end == json_pointer.size()) return at_value;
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

// Trees built in code have no nesting limit: the default destructor would recurse once a level
// and overflow the stack on deep ones. Shallow trees, nearly all of them, are freed by plain
// recursion, which allocates nothing; past kRecursiveDepth levels the rest waits on a list.
Value::~Value() {
    // Scalars and empty containers (among them every one moved from) have nothing nested.
    if (const Array* array = as_array()) {
        if (array->empty()) return;
    } else if (const Object* object = as_object()) {
        if (object->empty()) return;
    } else {
        return;
    }
    if (destroying_depth < kRecursiveDepth) {
        ++destroying_depth;
        data_.emplace<std::monostate>();
        --destroying_depth;
        return;
    }
    std::vector<Value> pending;
    detach_nested(*this, pending);
    while (!pending.empty()) {
        Value next = std::move(pending.back());
        pending.pop_back();
        detach_nested(next, pending);
    }
}

bool Value::operator==(const Value& other) const { return data_ == other.data_; }

bool equal_ignoring_order(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Kind::kNull: return true;
        case Kind::kBool: return a.as_bool() == b.as_bool();
        case Kind::kNumber: return a.number_text() == b.number_text();
        case Kind::kString: return *a.as_string() == *b.as_string();
        case Kind::kArray: {
            const Array& left = *a.as_array();
            const Array& right = *b.as_array();
            return std::equal(left.begin(), left.end(), right.begin(), right.end(), equal_ignoring_order);
        }
        case Kind::kObject: {
            const Object& left = *a.as_object();
            const Object& right = *b.as_object();
            if (left.size() != right.size()) return false;
            for (const Member& member : left) {
                const Value* other = right.find(member.key);
                if (other == nullptr || !equal_ignoring_order(member.value, *other)) return false;
            }
            return true;
        }
    }
    return false;
}

// ---- Writers --------------------------------------------------------------------------------

std::string format_f64(double number) {
    if (!std::isfinite(number)) return "null";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    std::string out(buffer, end);
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

namespace {

// 0: plain byte; otherwise the escape letter, or 'u' for \u00XX.
constexpr auto kEscapes = [] {
    std::array<char, 256> table{};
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
std::span<const DocNode> elements_of(const DocNode& node) { return node.elements(); }
std::span<const Member> members_of(const Value& value) { return value.as_object()->members(); }
std::span<const DocMember> members_of(const DocNode& node) { return node.members(); }
std::string_view key_of(const Member& member) { return member.key; }
std::string_view key_of(const DocMember& member) { return member.key(); }
const Value& value_of(const Member& member) { return member.value; }
const DocNode& value_of(const DocMember& member) { return member.value(); }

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
            case Kind::kArray: array(elements_of(value), indent); return;
            case Kind::kObject: object(members_of(value), indent); return;
        }
    }

private:
    void number(const Tree& value) {
        if (auto integer = value.as_i64()) {
            char buffer[24];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *integer);
            out_.append(buffer, end);
        } else {
            out_ += value.number_text();
        }
    }
    void newline(int indent) {
        out_ += '\n';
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
};

}  // namespace

void write_string(std::string_view text, std::string& out) {
    out += '"';
    std::size_t plain = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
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
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

void write(const Value& value, std::string& out) { Writer<Value>(out, false).value(value, 0); }

std::string write(const Value& value) {
    std::string out;
    write(value, out);
    return out;
}

void write_pretty(const Value& value, std::string& out) { Writer<Value>(out, true).value(value, 0); }

std::string write_pretty(const Value& value) {
    std::string out;
    write_pretty(value, out);
    return out;
}

void write(const DocNode& node, std::string& out) { Writer<DocNode>(out, false).value(node, 0); }

std::string write(const DocNode& node) {
    std::string out;
    write(node, out);
    return out;
}

}  // namespace velmar::json
