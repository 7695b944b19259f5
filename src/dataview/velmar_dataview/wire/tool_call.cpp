/*
 * Builds the request for a dataview tool and turns the server's reply into a value the caller can
 * act on. One table of names serves both the request and the name of a kind. A reply is read in
 * two stages: describe_tool_failure opens the envelope and returns its text, a timeout or a
 * failure, and the catalogue readers parse a document's text into cleaned entries. Bad input comes
 * back as a ToolFailure or an unexpected string. Nothing mutable is shared between calls.
 */
#include "dataview/velmar_dataview/wire/tool_call.hpp"

#include <array>
#include <utility>

#include <fmt/core.h>

#include "base/json/document.hpp"
#include "base/log.hpp"
#include "base/unicode.hpp"
#include "dataview/velmar_dataview/records/catalogue_records.hpp"
#include "net/session/tool_call.hpp"

namespace velmar::velmar_dataview {
namespace {

constexpr std::string_view kToolCallLog = "velmar_dataview";

struct ToolNames {
    std::string_view kind;
    std::string_view brix;
    std::string_view seam;  // empty: the family has no such tool
};
// The rows must stand in the order of ToolKind's values, because names_of uses the value as the
// index. A new kind needs its row at the matching position and a larger array size.
constexpr std::array<ToolNames, 6> kTools{{
    {"AvailableTypes", "Brix:dataview:availableTypes", "seamAvailableTypes"},
    {"AvailableProperties", "Brix:dataview:availableProperties", ""},
    {"AvailableFields", "Brix:dataview:availableFields", "seamAvailableFields"},
    {"AvailableRoles", "Brix:dataview:availableRoles", ""},
    {"DefaultDataViewSpecs", "Brix:dataview:defaultDataViewSpecs", ""},
    {"RequestData", "Brix:dataview:requestData", "seamRequestData"},
}};

const ToolNames& names_of(ToolKind kind) { return kTools[static_cast<std::size_t>(kind)]; }

// JSON's white space.
std::string_view trim(std::string_view text) { return unicode::trim_ascii(text, " \t\n\r"); }

// A body cut off before the server wrote anything useful reads as "{" or nothing at all.
bool closed_early(std::string_view body) {
    // Trimming comes first so that the loop sees a leading brace, and again at the end for space
    // after the braces. " {{ " ends up empty and counts as closed, while {"a still holds "a and
    // does not.
    body = trim(body);
    while (!body.empty() && body.front() == '{') body.remove_prefix(1);
    return trim(body).empty();
}

// Makes an empty text the same as an absent one, so callers have one case to test.
std::optional<std::string> kept(const std::optional<std::string>& text) {
    if (text && !text->empty()) return text;
    return std::nullopt;
}

std::string name_or(const std::optional<std::string>& name, const std::string& id) {
    return name && !name->empty() ? *name : id;
}

// Entries without their id are dropped; a missing or empty name is the id, an empty description
// none.
template <class Entry>
std::vector<Entry> cleaned(std::vector<Entry> entries, std::optional<std::string> Entry::*id) {
    // The id is passed as a pointer to member because the entry types name it differently: type
    // for data types, id for roles. Order is kept, and so are duplicates.
    std::vector<Entry> out;
    out.reserve(entries.size());
    for (Entry& entry : entries) {
        if (!(entry.*id) || (entry.*id)->empty()) continue;
        // The name is a copy of the id, so the id stays in the entry that is moved out below.
        entry.name = name_or(entry.name, *(entry.*id));
        entry.description = kept(entry.description);
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace

std::string_view family_name(ToolFamily family) { return family == ToolFamily::kSeam ? "Seam" : "Brix"; }

std::string_view kind_name(ToolKind kind) { return names_of(kind).kind; }

session::RestRequest build_tool_call(ToolFamily family, ToolKind kind, json::Object parameters) {
    const ToolNames& names = names_of(kind);
    // Starting from the Brix name means a missing Seam tool still leaves a usable name, never an
    // empty one.
    std::string_view tool = names.brix;
    if (family == ToolFamily::kSeam) {
        if (names.seam.empty()) {
            log::error(kToolCallLog,
                       "[velmar-dataview] {} has no Seam tool -- the machine answers it locally; "
                       "falling back to the Brix name",
                       names.kind);
        } else {
            tool = names.seam;
        }
    }
    // Only the name falls back. The parameters go out in the shape the caller gave them.
    return session::tool_call(tool, std::move(parameters));
}

json::Object request_body_parameters(json::Value body) {
    json::Object parameters;
    parameters.insert("requestBody", std::move(body));
    return parameters;
}

// For "Trade" the Seam form is {"type":"Trade"} and the Brix form is
// {"requestBody":{"dataType":"Trade"}}, so the family passed here must be the one passed to
// build_tool_call.
json::Object fields_parameters(ToolFamily family, std::string_view data_type) {
    if (family == ToolFamily::kSeam) return json::Object{{"type", json::Value(data_type)}};
    return request_body_parameters(json::Value(json::Object{{"dataType", json::Value(data_type)}}));
}

// Success goes through here as well: a 200 reply with a document yields a ToolText. Any other
// status, even another 2xx, ends in a failure.
ToolOutcome describe_tool_failure(std::uint16_t status, std::string_view body) {
    if (status == 200) {
        auto envelope = read_document<CallMcpToolResponseRest>(body);
        if (!envelope) {
            // Reached only when the envelope could not be read, so this check merely picks the
            // clearer of two messages and cannot turn down a readable reply.
            if (closed_early(body)) return ToolFailure{"the connection closed before the tool answered"};
            return ToolFailure{"unreadable server reply: " + envelope.error().text()};
        }
        ToolMeaning meaning = std::move(*envelope).meaning();
        // The meaning holds one alternative at a time, so the order of these tests decides
        // nothing. Which field wins when a reply carries several is settled in meaning().
        if (std::holds_alternative<ToolTimedOut>(meaning)) return ToolTimeout{};
        if (auto* failed = std::get_if<ToolFailed>(&meaning)) return ToolFailure{std::move(failed->message)};
        if (auto* document = std::get_if<ToolDocument>(&meaning)) return ToolText{std::move(document->text)};
        return ToolFailure{"the server answered without a tool response"};
    }
    // For these statuses, and for 429 below, the body is not looked at, so a message sent by the
    // server is not shown.
    if (status == 401 || status == 403) return ToolFailure{"not authorised (sign in again)"};
    if (status == 429) return ToolFailure{"rate limited by the server; try again shortly"};
    // With status 500, {"message":"x"} gives "HTTP 500: x". A body that is not JSON, or whose
    // message is missing, empty or not a string, falls through to the plain line with the status.
    if (auto value = json::Document::parse(body)) {
        if (const json::DocNode* message = value->root().find("message")) {
            if (const auto text = message->as_string(); text && !text->empty()) {
                return ToolFailure{fmt::format("HTTP {}: {}", status, *text)};
            }
        }
    }
    return ToolFailure{fmt::format("server answered HTTP {}", status)};
}

std::expected<std::vector<DataTypeDto>, std::string> read_available_types(std::string_view text) {
    auto reply = read_document<AvailableTypesResponseDto>(text);
    // The prefix tells which catalogue was unreadable, as the parser's own text need not say so.
    if (!reply) return std::unexpected("availableTypes: " + reply.error().text());
    return cleaned(std::move(reply->data_types), &DataTypeDto::type);
}

std::expected<std::vector<RoleSpecDto>, std::string> read_available_roles(std::string_view text) {
    auto reply = read_document<AvailableRolesResponseDto>(text);
    if (!reply) return std::unexpected("availableRoles: " + reply.error().text());
    return cleaned(std::move(reply->roles), &RoleSpecDto::id);
}

std::expected<std::vector<PropertySpec>, std::string> read_available_properties(std::string_view text) {
    auto reply = read_document<AvailablePropertiesResponseDto>(text);
    if (!reply) return std::unexpected("availableProperties: " + reply.error().text());
    std::vector<PropertySpec> properties;
    properties.reserve(reply->properties.size());
    for (PropertySpecDto& entry : reply->properties) {
        // Checked before emplace_back, so a dropped entry leaves no blank property behind.
        if (!entry.id || entry.id->empty()) continue;
        PropertySpec& property = properties.emplace_back();
        // This must come before the next line: name_or may copy the id, which is moved away right
        // after.
        property.name = name_or(entry.name, *entry.id);
        property.id = std::move(*entry.id);
        property.description = kept(entry.description);
        property.type = entry.type.value_or("");
        for (const json::Value& value : entry.values) {
            const auto string = value.as_string();
            // A string goes in without quotes and anything else as its JSON text, so the string
            // "1" and the number 1 both end up as 1.
            property.values.push_back(string ? std::string(*string) : json::write(value));
        }
    }
    return properties;
}

}  // namespace velmar::velmar_dataview
