/*
 * Reads string maps and whole buffered values for the specification records, and writes string
 * lists. The two TextMapForm readers take the same map from a reader or from a parsed tree, and
 * have to agree on null, repeated keys and error wording. For untagged values, buffer_value takes
 * one value's text off the reader; buffered_is_object and buffered_to_value then work on that text
 * alone, without the reader.
 */
#include "dataview/dataview/spec/forms.hpp"

#include <algorithm>
#include <cassert>
#include <vector>

namespace velmar::dataview {

json::Result<TextMap> TextMapForm::read(json::Reader& in) {
    TextMap out;
    auto is_null = in.null();
    if (!is_null) return std::unexpected(std::move(is_null.error()));
    if (*is_null) return out;
    if (auto entered = in.enter_object("a map"); !entered) {
        return std::unexpected(std::move(entered.error()));
    }
    for (;;) {
        auto key = in.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        if (!*key) return out;
        // The name is copied before the value is read, because in.string() moves the reader on and
        // the key must not depend on what the reader still holds.
        std::string name(**key);
        auto text = in.string();
        if (!text) return std::unexpected(std::move(text.error()));
        out.insert_or_assign(std::move(name), std::move(*text));
    }
}

json::Result<TextMap> TextMapForm::read(const json::Value& value,
                                        const json::TreeOptions& options) {
    TextMap out;
    if (value.is_null()) return out;
    const json::Object* object = value.as_object();
    if (object == nullptr) {
        return std::unexpected(
            json::Error{json::invalid_type_message(json::describe(value, options.found), "a map")});
    }
    for (const json::Member& member : *object) {
        const auto text = member.value.as_string();
        if (!text) {
            return std::unexpected(json::Error{json::invalid_type_message(
                json::describe(member.value, options.found), "a string")});
        }
        out.insert_or_assign(member.key, *text);
    }
    return out;
}

json::Result<BufferedValue> buffer_value(json::Reader& in) {
    auto raw = in.raw();
    if (!raw) return std::unexpected(std::move(raw.error()));
    // The offset is read after raw() has consumed the value, so it marks the end and not the
    // start.
    return BufferedValue{std::move(*raw), in.offset()};
}

json::Value buffered_to_value(const BufferedValue& buffered) {
    auto value = json::parse(buffered.raw.text);
    assert(value && "buffered text was checked when it was read");
    // With assertions compiled out, a failed parse gives a null value.
    return value ? std::move(*value) : json::Value{};
}

bool buffered_is_object(const BufferedValue& buffered) {
    const std::string& text = buffered.raw.text;
    // Leading JSON whitespace is skipped, so " {}" counts as an object; text that is empty or all
    // whitespace gives false.
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '{';
}

json::Value strings_to_json(const std::vector<std::string>& texts) {
    json::Array list;
    list.reserve(texts.size());
    for (const std::string& text : texts) list.emplace_back(text);
    return json::Value(std::move(list));
}

}  // namespace velmar::dataview
