/*
 * Turns asset kinds, names and JSON payloads into the ids and editable text that the explorer
 * works with. editable_text is the main path: kinds with a text member yield that string, record
 * specs get a fixed member order, and the rest are printed as plain JSON. Nesting is measured
 * before anything is written, and a payload that is too deep gives no text. Failures come back as
 * an empty optional, except in payload_type_check, where a value is the error message and an empty
 * result means a match.
 */
#include "explorer/velmar_explorer/asset_ids.hpp"

#include <fmt/format.h>

#include "base/json/reader.hpp"
#include "base/log.hpp"

namespace velmar::velmar_explorer {
namespace {

constexpr std::string_view kLogTarget = "velmar_explorer::machine";

// Checks the nesting before the writers recurse: payloads may come from trees built in code,
// which no reader limited.
bool within_depth(const json::Value& value, int depth) {
    if (const json::Array* elements = value.as_array()) {
        // The top container counts as depth 1, so one at exactly kMaxDepth still passes. Testing
        // before the loop also bounds this function's own recursion, and plain values pass at any
        // depth.
        if (depth > json::kMaxDepth) return false;
        for (const json::Value& element : *elements) {
            if (!within_depth(element, depth + 1)) return false;
        }
    } else if (const json::Object* members = value.as_object()) {
        if (depth > json::kMaxDepth) return false;
        for (const json::Member& member : *members) {
            if (!within_depth(member.value, depth + 1)) return false;
        }
    }
    return true;
}

// Moves the later lines of a nested value two spaces in; the first line follows its name and needs
// none. Line breaks inside JSON strings are escaped, so their contents are not altered.
void append_indented(std::string& out, std::string_view text) {
    for (char c : text) {
        out += c;
        if (c == '\n') out += "  ";
    }
}

}  // namespace

// The match is exact and case-sensitive. A ROLE named "pricer" keeps "pricer" as its id, an AGENT
// named "desk" becomes "agent/SYSTEM/desk", and an unknown kind has no id.
std::optional<std::string> asset_id_path(std::string_view kind, std::string_view name) {
    std::string_view prefix;
    if (kind == "ROLE" || kind == "SKILL") {
        prefix = "";
    } else if (kind == "AGENT" || kind == "SPECIALIST") {
        prefix = "agent/SYSTEM/";
    } else if (kind == "PROMPT") {
        prefix = "prompt/";
    } else if (kind == "TEMPLATE") {
        prefix = "template/";
    } else if (kind == "RECORD_SPEC") {
        prefix = "recordspec/";
    } else if (kind == "DATA_SCHEMA") {
        prefix = "dataschema/";
    } else if (kind == "SESSION_CONFIGURATION") {
        prefix = "config/";
    } else {
        return std::nullopt;
    }
    std::string id(prefix);
    id += name;
    return id;
}

std::unordered_map<std::string, ToolDetail> tool_index(const std::vector<ToolEntry>& catalogue) {
    std::unordered_map<std::string, ToolDetail> index;
    // When two entries share a name, the later one replaces the earlier.
    for (const ToolEntry& entry : catalogue) index.insert_or_assign("tool/" + entry.name, tool_detail(entry));
    return index;
}

std::optional<std::string> payload_type_check(const json::Value& payload, std::string_view expected) {
    const json::Value* declared = payload.find("payloadType");
    // A missing payloadType and one that is not a string end in the same message.
    const auto word = declared ? declared->as_string() : std::nullopt;
    if (!word) return std::string("payload without payloadType");
    if (*word == expected) return std::nullopt;
    return fmt::format("payloadType '{}' is not {}", *word, expected);
}

std::optional<std::string_view> text_member(std::string_view kind) {
    if (kind == "ROLE" || kind == "SKILL") return "text";
    if (kind == "PROMPT") return "content";
    return std::nullopt;
}

std::optional<std::string> pretty_json(const json::Value& value) {
    if (!within_depth(value, 1)) return std::nullopt;
    return json::write_pretty(value);
}

std::optional<std::string> record_spec_text(const json::Value& payload) {
    const json::Object* object = payload.as_object();
    if (object == nullptr) return pretty_json(payload);
    // The check covers the whole payload up front, because write_pretty below recurses into each
    // member.
    if (!within_depth(payload, 1)) return std::nullopt;

    std::string out = "{\n";
    bool first = true;
    const auto member = [&](std::string_view name, const json::Value& value) {
        if (!first) out += ",\n";
        first = false;
        out += "  ";
        json::write_string(name, out);
        out += ": ";
        append_indented(out, json::write_pretty(value));
    };
    const json::Value null_value;
    const json::Value empty_array{json::Array{}};
    for (std::string_view name : {"summary", "shape", "projections"}) {
        const json::Value* value = object->find(name);
        // Projections that are missing or null are written as []. A missing summary or shape is
        // written as null, so all three names appear in the text.
        if (name == "projections" && (value == nullptr || value->is_null())) value = &empty_array;
        member(name, value ? *value : null_value);
    }
    // The remaining members follow in the object's own order, without payloadType, which is left
    // out of the text.
    for (const json::Member& other : *object) {
        if (other.key == "payloadType" || other.key == "summary" || other.key == "shape" || other.key == "projections") {
            continue;
        }
        member(other.key, other.value);
    }
    out += "\n}";
    return out;
}

std::optional<std::string> editable_text(std::string_view kind, const json::Value& payload) {
    if (auto member_name = text_member(kind)) {
        const json::Value* member = payload.find(*member_name);
        // A member that is present but not a string is treated like a missing one: a warning and
        // no text.
        if (const auto text = member ? member->as_string() : std::nullopt) return std::string(*text);
        log::warn(kLogTarget, "[velmar-explorer] {} payload without '{}'", kind, *member_name);
        return std::nullopt;
    }
    std::optional<std::string> text = kind == "RECORD_SPEC" ? record_spec_text(payload) : pretty_json(payload);
    // Nesting beyond the limit is the one reason either writer returns nothing, so the warning can
    // name it.
    if (!text) {
        log::warn(kLogTarget, "[velmar-explorer] {} payload nests deeper than {} levels", kind, json::kMaxDepth);
    }
    return text;
}

// A user absent from the directory is shown by number, so 42 becomes "user:42".
std::string user_label(const std::unordered_map<std::uint64_t, std::string>& directory, std::uint64_t user) {
    if (auto found = directory.find(user); found != directory.end()) return found->second;
    return fmt::format("user:{}", user);
}

}  // namespace velmar::velmar_explorer
