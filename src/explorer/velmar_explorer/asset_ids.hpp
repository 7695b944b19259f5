#pragma once
// How the explorer names capability assets and shows their payloads as text: ids from kind word
// and name, tool ids, the payload's declared type check, the editor text of a payload (the
// member of a text kind, record specs in their fixed layout, other kinds as pretty JSON) and a
// user's label. Kind words compare exactly, case included.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/json/value.hpp"
#include "explorer/velmar_explorer/tool_catalogue.hpp"

namespace velmar::velmar_explorer {

// "agent/SYSTEM/<name>" for agents and specialists, the bare name for roles and skills, a kind
// prefix for the others; nothing for a word outside the nine capability kinds.
std::optional<std::string> asset_id_path(std::string_view kind, std::string_view name);
// "tool/<name>" for every entry; a later entry of the same name replaces the earlier one.
std::unordered_map<std::string, ToolDetail> tool_index(const std::vector<ToolEntry>& catalogue);
// A complaint when the payload's "payloadType" is not the expected word.
std::optional<std::string> payload_type_check(const json::Value& payload, std::string_view expected);
// The member that holds a text kind's editable text: "text" (ROLE, SKILL), "content" (PROMPT).
std::optional<std::string_view> text_member(std::string_view kind);
// The editor's text of a payload; nothing (logged) when a text kind lacks its member or the
// payload nests deeper than the JSON nesting limit.
std::optional<std::string> editable_text(std::string_view kind, const json::Value& payload);
// Summary, shape and projections first, then the other members but payloadType; a payload that
// is not an object is pretty JSON. Nothing when it nests deeper than the JSON nesting limit.
std::optional<std::string> record_spec_text(const json::Value& payload);
// Two-space pretty JSON, or nothing for a value nested deeper than the JSON nesting limit.
std::optional<std::string> pretty_json(const json::Value& value);
// The directory's display name, else "user:<id>".
std::string user_label(const std::unordered_map<std::uint64_t, std::string>& directory, std::uint64_t user);

}  // namespace velmar::velmar_explorer
