/*
 * Turns JSON into short text in two independent ways. One function parses raw text and describes
 * the root value without descending into nested ones; the other searches an already parsed value
 * recursively for a data view's name. Neither keeps state, and both report bad or unmatched input
 * through their result.
 */
#include "hub/hub/payload_summary.hpp"

#include <fmt/format.h>

#include "base/json/document.hpp"
#include "base/unicode.hpp"

namespace velmar::hub {
namespace {

// Units step at 1024: 1023 gives 1023 B and 1536 gives 1.5 KB.
std::string size_text(std::size_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (bytes < 1024 * 1024) return fmt::format("{:.1f} KB", static_cast<double>(bytes) / 1024.0);
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

// Judges by the first element alone, so a mixed array that starts with a number is reported as
// numbers.
std::string_view element_word(std::span<const json::DocNode> array) {
    if (array.empty()) return "items";
    switch (array.front().kind()) {
        case json::Kind::kNull: return "items";
        case json::Kind::kBool: return "booleans";
        case json::Kind::kNumber: return "numbers";
        case json::Kind::kString: return "strings";
        case json::Kind::kArray: return "arrays";
        case json::Kind::kObject: return "objects";
    }
    return "items";
}

}  // namespace

std::string summarize_json_payload(std::string_view text) {
    if (unicode::trim(text).empty()) return "(empty)";
    const auto parsed = json::Document::parse(text);
    if (!parsed) return fmt::format("(invalid JSON, {} chars)", text.size());
    // Measures the raw text, so whitespace and nested content count towards the size.
    const std::string size = size_text(text.size());
    const json::DocNode& value = parsed->root();
    switch (value.kind()) {
        case json::Kind::kNull: return "null, " + size;
        case json::Kind::kBool: return fmt::format("{}, {}", *value.as_bool() ? "true" : "false", size);
        case json::Kind::kNumber: return value.number_text() + ", " + size;
        // A string root is returned in full, with neither shortening nor a size.
        case json::Kind::kString: return std::string(*value.as_string());
        case json::Kind::kArray: {
            const std::span<const json::DocNode> array = value.elements();
            return fmt::format("[{} {}] {}", array.size(), element_word(array), size);
        }
        case json::Kind::kObject: {
            const std::span<const json::DocMember> object = value.members();
            std::string keys;
            std::size_t shown = 0;
            for (const json::DocMember& member : object) {
                if (shown == 3) break;
                if (shown++ > 0) keys += ", ";
                keys += member.key();
            }
            // At most three keys are named. Four members a to d, each with a one-digit value and
            // no spaces, give {a, b, c, ...} 4 keys, 25 B.
            if (object.size() > 3) keys += ", ...";
            return fmt::format("{{{}}} {} keys, {}", keys, object.size(), size);
        }
    }
    return size;
}

// Checks an object's own spec before descending into its members. A spec without a string name
// does not end the search, which goes on through all members, the spec included. Scalars yield
// nothing.
std::optional<std::string> find_data_view_name(const json::Value& value) {
    if (const json::Array* array = value.as_array()) {
        for (const json::Value& element : *array)
            if (auto name = find_data_view_name(element)) return name;
        return std::nullopt;
    }
    const json::Object* object = value.as_object();
    if (object == nullptr) return std::nullopt;
    if (const json::Value* spec = object->find("dataViewSpecDTO"); spec != nullptr && spec->is_object())
        if (const json::Value* name = spec->find("name"); name != nullptr && name->is_string()) return std::string(*name->as_string());
    for (const json::Member& member : *object)
        if (auto name = find_data_view_name(member.value)) return name;
    return std::nullopt;
}

}  // namespace velmar::hub
