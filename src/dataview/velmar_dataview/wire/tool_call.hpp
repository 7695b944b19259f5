#pragma once
// Calls of the data service's named tools over "/api/mcp": the request a question becomes, how the
// HTTP answer of a call reads back as the tool's text or a failure, and the catalogue answers the
// request machine reads itself (types, roles, properties).
//
//   session::RestRequest call = build_tool_call(ToolFamily::kBrix, ToolKind::kAvailableFields,
//                                               fields_parameters(ToolFamily::kBrix, "Trade"));
//   ToolOutcome outcome = describe_tool_failure(reply.status, reply.body);
//   if (auto* text = std::get_if<ToolText>(&outcome)) read_available_types(text->text);
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/value.hpp"
#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_dataview {

// Which tools a machine calls; fixed when it is built.
enum class ToolFamily : std::uint8_t { kBrix = 0, kSeam = 1 };
std::string_view family_name(ToolFamily family);  // "Brix", "Seam"

// The question a call asks; the value is the tool index.
enum class ToolKind : std::uint8_t {
    kAvailableTypes = 0,
    kAvailableProperties = 1,
    kAvailableFields = 2,
    kAvailableRoles = 3,
    kDefaultDataViewSpecs = 4,
    kRequestData = 5,
};
std::string_view kind_name(ToolKind kind);  // "AvailableTypes", ...

// POST "/api/mcp" with the compact body {"serviceName": tool, "parameters": parameters}, normal
// queue class. A Seam family without a tool of that kind falls back to the Brix tool (logged).
session::RestRequest build_tool_call(ToolFamily family, ToolKind kind, json::Object parameters);
json::Object request_body_parameters(json::Value body);  // {"requestBody": body}
json::Object fields_parameters(ToolFamily family, std::string_view data_type);

// What a tool's HTTP answer means.
struct ToolText {
    std::string text;
};
struct ToolFailure {
    std::string message;  // for the user
};
struct ToolTimeout {};
using ToolOutcome = std::variant<ToolText, ToolFailure, ToolTimeout>;

// Reads a completed text reply of a tool call (binary replies and transport failures are the
// caller's).
ToolOutcome describe_tool_failure(std::uint16_t status, std::string_view body);

// Catalogue answers, cleaned: entries without their id are dropped, a missing name is the id.
std::expected<std::vector<DataTypeDto>, std::string> read_available_types(std::string_view text);
std::expected<std::vector<RoleSpecDto>, std::string> read_available_roles(std::string_view text);
std::expected<std::vector<PropertySpec>, std::string> read_available_properties(std::string_view text);

}  // namespace velmar::velmar_dataview
