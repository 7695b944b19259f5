#pragma once
// The data service's tool envelope and its catalogue answers (data types, properties, fields,
// roles, default views), read from the tool's JSON text in object or positional form. The client
// only reads these records.
//
//   auto envelope = read_document<CallMcpToolResponseRest>(body);
//   if (!envelope) return fail("unreadable server reply: " + envelope.error().message);
//   ToolMeaning meaning = envelope->meaning();
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/json.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::velmar_dataview {

// Reads one whole document. Values of undeclared keys are checked but never count towards the
// nesting limit, so a deep value the client ignores cannot refuse an answer.
template <class T>
json::Result<T> read_document(std::string_view text) {
    return json::read<T>(text, json::ReadOptions{.limit_skipped_depth = false});
}

struct CallMcpToolResponse {
    std::optional<std::string> text;  // the tool's own document
};

// What an envelope means, by precedence: timed out, failed, a document, or no tool response.
struct ToolTimedOut {};
struct ToolFailed {
    std::string message;  // unchanged; empty still means failure
};
struct ToolDocument {
    std::string text;
};
struct ToolNoResponse {};
using ToolMeaning = std::variant<ToolTimedOut, ToolFailed, ToolDocument, ToolNoResponse>;

struct CallMcpToolResponseRest {
    std::optional<bool> timeout;
    std::optional<std::string> failed;
    std::optional<CallMcpToolResponse> response;

    ToolMeaning meaning() const&;
    ToolMeaning meaning() &&;  // the document's text moved out rather than copied
};

struct DataTypeDto {
    std::optional<std::string> type;
    std::optional<std::string> name;
    std::optional<std::string> description;
    friend bool operator==(const DataTypeDto&, const DataTypeDto&) = default;
};

struct RoleSpecDto {
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> description;
    friend bool operator==(const RoleSpecDto&, const RoleSpecDto&) = default;
};

struct PropertySpecDto {
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> type;
    std::vector<json::Value> values;  // as written: number texts and member order kept
};

struct AvailableTypesResponseDto {
    std::vector<DataTypeDto> data_types;
};
struct AvailablePropertiesResponseDto {
    std::vector<PropertySpecDto> properties;
};
struct AvailableFieldsResponseDto {
    std::vector<dataview::FieldSpec> fields;
};
struct AvailableRolesResponseDto {
    std::vector<RoleSpecDto> roles;
};
struct DefaultDataViewSpecsResponseDto {
    std::vector<dataview::DataViewSpec> data_view_specs;
};

constexpr auto json_fields(json::Tag<CallMcpToolResponse>) {
    return json::record("CallMcpToolResponse",
                        json::field("text", &CallMcpToolResponse::text).required_in_array());
}
constexpr auto json_fields(json::Tag<CallMcpToolResponseRest>) {
    using R = CallMcpToolResponseRest;
    return json::record("CallMcpToolResponseRest",
                        json::field("timeout", &R::timeout).required_in_array(),
                        json::field("failed", &R::failed).required_in_array(),
                        json::field("response", &R::response).required_in_array());
}
constexpr auto json_fields(json::Tag<DataTypeDto>) {
    using R = DataTypeDto;
    return json::record("DataTypeDto", json::field("type", &R::type).required_in_array(),
                        json::field("name", &R::name).required_in_array(),
                        json::field("description", &R::description).required_in_array());
}
constexpr auto json_fields(json::Tag<RoleSpecDto>) {
    using R = RoleSpecDto;
    return json::record("RoleSpecDto", json::field("id", &R::id).required_in_array(),
                        json::field("name", &R::name).required_in_array(),
                        json::field("description", &R::description).required_in_array());
}
constexpr auto json_fields(json::Tag<PropertySpecDto>) {
    using R = PropertySpecDto;
    return json::record("PropertySpecDto", json::field("id", &R::id).required_in_array(),
                        json::field("name", &R::name).required_in_array(),
                        json::field("description", &R::description).required_in_array(),
                        json::field("type", &R::type).required_in_array(),
                        json::field("values", &R::values));
}
constexpr auto json_fields(json::Tag<AvailableTypesResponseDto>) {
    return json::record("AvailableTypesResponseDto",
                        json::field("dataTypes", &AvailableTypesResponseDto::data_types));
}
constexpr auto json_fields(json::Tag<AvailablePropertiesResponseDto>) {
    return json::record("AvailablePropertiesResponseDto",
                        json::field("properties", &AvailablePropertiesResponseDto::properties));
}
constexpr auto json_fields(json::Tag<AvailableFieldsResponseDto>) {
    return json::record("AvailableFieldsResponseDto",
                        json::field("fields", &AvailableFieldsResponseDto::fields));
}
constexpr auto json_fields(json::Tag<AvailableRolesResponseDto>) {
    return json::record("AvailableRolesResponseDto",
                        json::field("roles", &AvailableRolesResponseDto::roles));
}
constexpr auto json_fields(json::Tag<DefaultDataViewSpecsResponseDto>) {
    return json::record(
        "DefaultDataViewSpecsResponseDto",
        json::field("dataViewSpecs", &DefaultDataViewSpecsResponseDto::data_view_specs));
}

}  // namespace velmar::velmar_dataview
