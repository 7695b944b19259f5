#pragma once
// The backend's tool catalogue (the body of "/api/mcp") as the explorer shows it: one entry a
// tool with its nested parameters, and the detail record the inspector reads.
//
//   auto catalogue = parse_tool_catalogue(body);
//   if (!catalogue) log::warn(..., "catalogue did not parse ({}); tool nodes degrade", catalogue.error());
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.hpp"

namespace velmar::velmar_explorer {

struct ToolProperty {
    std::string name;
    std::string type_text;  // "string", "string[]", "array", "string (date)"
    std::string description;
    std::vector<std::string> enum_values;
    std::vector<ToolProperty> properties;
    bool required = false;
    friend bool operator==(const ToolProperty&, const ToolProperty&) = default;
};

struct ToolEntry {
    std::string name;  // never empty
    std::string group;
    std::string description;
    std::vector<std::string> required_grant_types;  // sorted by bytes
    std::vector<ToolProperty> properties;
    friend bool operator==(const ToolEntry&, const ToolEntry&) = default;  // catalogue order counts
};

struct ToolDetail {
    std::string description;
    std::vector<std::pair<std::string, std::string>> facts;  // ("Group", ..), then ("Requires", ..)
    std::vector<ToolProperty> properties;
    friend bool operator==(const ToolDetail&, const ToolDetail&) = default;
};

struct ToolCatalogue {
    std::vector<ToolEntry> entries;        // row order
    std::vector<std::string> dropped_rows;  // "catalogue row without a name: <excerpt>"
};

// Fails with "mcp catalogue body is not JSON" or "mcp catalogue body has no tools array".
std::expected<ToolCatalogue, std::string> parse_tool_catalogue(std::string_view body);
// A parameter object, or nothing without a string "name". Parameters nested deeper than the JSON
// nesting limit are left out rather than followed.
std::optional<ToolProperty> parse_tool_property(const json::Value& item);
ToolDetail tool_detail(const ToolEntry& entry);

}  // namespace velmar::velmar_explorer
