#pragma once
// A memory document as the pane's Memory section lists it: one entry a leaf value, addressed by
// the keys that lead to it. Pure; any thread.
#include <optional>
#include <string>
#include <vector>

#include "base/json/value.hpp"

namespace velmar::agent {

inline constexpr std::string_view kEmptyMemoryText = "Memory may be empty until the Agent Session receives an Event.";

struct MemoryEntry {
    std::vector<std::string> key_path;  // outermost key first
    std::string value;

    friend bool operator==(const MemoryEntry&, const MemoryEntry&) = default;
};

// Depth first, keys in byte order at every level; arrays are single leaves.
std::vector<MemoryEntry> flatten_memory(const json::Value& document);
std::string memory_leaf_text(const json::Value& value);
std::string join_key_path(const std::vector<std::string>& key_path);  // "a.b.c"
// The first entry whose last key ends with "currentPrompt", ignoring ASCII case.
std::optional<std::size_t> current_prompt_index(const std::vector<MemoryEntry>& entries);

}  // namespace velmar::agent
