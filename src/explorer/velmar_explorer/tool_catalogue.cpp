/*
 * Turns the JSON text of a tool catalogue into ToolEntry values, and a single entry into the
 * record shown for it. parse_tool_catalogue walks the rows and hands each parameter to
 * parse_tool_property, which descends through read_property and read_properties, two functions
 * that call each other with a growing depth. Damage is contained at the smallest level: an
 * unusable body fails the parse, a nameless row is noted in dropped_rows, and a nameless parameter
 * is left out without a note.
 */
#include "explorer/velmar_explorer/tool_catalogue.hpp"

#include <algorithm>

#include "base/json/reader.hpp"
#include "net/protocol/records/asset_records.hpp"

namespace velmar::velmar_explorer {
namespace {

// A missing member and one that is not a string both come back as "", so callers cannot tell
// either from a member that is really empty.
std::string string_member(const json::Value& object, std::string_view key) {
    const json::Value* member = object.find(key);
    const auto text = member ? member->as_string() : std::nullopt;
    return text ? std::string(*text) : std::string();
}

// Elements that are not strings are skipped, so positions can differ from the JSON array: ["a", 1,
// "b"] gives {"a", "b"}.
std::vector<std::string> string_elements(const json::Value& object, std::string_view key) {
    std::vector<std::string> out;
    const json::Value* member = object.find(key);
    if (const json::Array* elements = member ? member->as_array() : nullptr) {
        for (const json::Value& element : *elements) {
            if (const auto text = element.as_string()) out.emplace_back(*text);
        }
    }
    return out;
}

std::optional<ToolProperty> read_property(const json::Value& item, int depth);

std::vector<ToolProperty> read_properties(const json::Value& object, int depth) {
    std::vector<ToolProperty> out;
    const json::Value* member = object.find("properties");
    if (const json::Array* elements = member ? member->as_array() : nullptr) {
        for (const json::Value& element : *elements) {
            // Depth grows only here, by one for each nested list. A child refused for its depth or
            // its name is omitted while its parent stays.
            if (auto property = read_property(element, depth + 1)) out.push_back(std::move(*property));
        }
    }
    return out;
}

std::optional<ToolProperty> read_property(const json::Value& item, int depth) {
    // Trees built outside the reader have no nesting limit of their own; refuse what a parsed
    // body could not hold instead of recursing without bound.
    if (depth > json::kMaxDepth) return std::nullopt;
    const json::Value* name = item.find("name");
    // An empty string passes this test, whereas a tool's own name must also be non-empty.
    if (name == nullptr || !name->is_string()) return std::nullopt;
    ToolProperty property;
    property.name = *name->as_string();
    const std::string type = string_member(item, "type");
    // An array shows its element type: items of type "string" give "string[]", while missing or
    // untyped items give plain "array". A format is appended afterwards, so it follows the
    // brackets.
    if (type == "array") {
        const json::Value* items = item.find("items");
        const std::string item_type = items ? string_member(*items, "type") : std::string();
        property.type_text = item_type.empty() ? "array" : item_type + "[]";
    } else {
        property.type_text = type;
    }
    if (const std::string format = string_member(item, "format"); !format.empty()) {
        property.type_text += " (" + format + ")";
    }
    property.description = string_member(item, "description");
    property.enum_values = string_elements(item, "enum");
    property.properties = read_properties(item, depth);
    const json::Value* required = item.find("required");
    property.required = required && required->as_bool().value_or(false);
    return property;
}

}  // namespace

std::optional<ToolProperty> parse_tool_property(const json::Value& item) { return read_property(item, 1); }

std::expected<ToolCatalogue, std::string> parse_tool_catalogue(std::string_view body) {
    auto top = json::parse(body);
    if (!top) return std::unexpected(std::string("mcp catalogue body is not JSON"));
    const json::Value* tools = top->find("tools");
    const json::Array* rows = tools ? tools->as_array() : nullptr;
    if (rows == nullptr) return std::unexpected(std::string("mcp catalogue body has no tools array"));

    ToolCatalogue catalogue;
    for (const json::Value& row : *rows) {
        const json::Value* name = row.find("name");
        const auto name_text = name ? name->as_string() : std::nullopt;
        if (!name_text || name_text->empty()) {
            catalogue.dropped_rows.push_back("catalogue row without a name: " + protocol::body_excerpt(row));
            continue;
        }
        ToolEntry entry;
        entry.name = *name_text;
        entry.group = string_member(row, "group");
        entry.description = string_member(row, "description");
        entry.required_grant_types = string_elements(row, "requiredGrantTypes");
        // CapabilityWorld::on_catalogue compares entries whole. Without this sort, a reply that
        // lists the same grants in another order would count as a change and raise the graph.
        std::sort(entry.required_grant_types.begin(), entry.required_grant_types.end());
        if (const json::Value* properties = row.find("properties"); properties && properties->as_array()) {
            for (const json::Value& item : *properties->as_array())
                if (std::optional<ToolProperty> property = parse_tool_property(item))
                    entry.properties.push_back(std::move(*property));
        }
        catalogue.entries.push_back(std::move(entry));
    }
    return catalogue;
}

ToolDetail tool_detail(const ToolEntry& entry) {
    ToolDetail detail;
    detail.description = entry.description;
    // The Group fact is present even for a tool without a group, which shows as "tool". Requires
    // appears only when there are grants: {"READ", "VERSION"} becomes "READ, VERSION".
    detail.facts.emplace_back("Group", entry.group.empty() ? std::string("tool") : entry.group);
    if (!entry.required_grant_types.empty()) {
        std::string joined;
        for (const std::string& type : entry.required_grant_types) {
            if (!joined.empty()) joined += ", ";
            joined += type;
        }
        detail.facts.emplace_back("Requires", std::move(joined));
    }
    detail.properties = entry.properties;
    return detail;
}

}  // namespace velmar::velmar_explorer
