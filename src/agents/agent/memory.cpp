/*
 * Turns a JSON memory document into a flat list of key paths with printable values, and finds the
 * prompt in that list. flatten_memory deals with documents that have no members to walk and leaves
 * the rest to the recursive flatten_memory_object, which shares one path and one output list
 * across all levels.
 */
#include "agents/agent/memory.hpp"

#include <algorithm>

#include "base/unicode.hpp"

namespace velmar::agent {
namespace {

// `path` holds the keys down to `object` and is back to that state on return, because each push
// has its pop. An empty nested object adds no entry.
void flatten_memory_object(const json::Object& object, std::vector<std::string>& path, std::vector<MemoryEntry>& out) {
    // Sorts pointers, so no value is copied; they stay valid because the object is const here.
    std::vector<const json::Member*> members;
    for (const json::Member& member : object) members.push_back(&member);
    std::stable_sort(members.begin(), members.end(),
                     [](const json::Member* a, const json::Member* b) { return a->key < b->key; });
    for (const json::Member* member : members) {
        path.push_back(member->key);
        if (const json::Object* inner = member->value.as_object())
            flatten_memory_object(*inner, path, out);
        else
            out.push_back({path, memory_leaf_text(member->value)});
        path.pop_back();
    }
}

}  // namespace

std::vector<MemoryEntry> flatten_memory(const json::Value& document) {
    const json::Object* object = document.as_object();
    if (document.is_null() || (object != nullptr && object->empty()))
        return {{{"memory"}, std::string(kEmptyMemoryText)}};
    // A bare scalar or array has no key of its own, so it is listed under "value".
    if (object == nullptr) return {{{"value"}, memory_leaf_text(document)}};
    std::vector<MemoryEntry> entries;
    std::vector<std::string> path;
    flatten_memory_object(*object, path, entries);
    return entries;
}

// Strings come out without quotes, so the string "5" and the number 5 read alike.
std::string memory_leaf_text(const json::Value& value) {
    if (const auto text = value.as_string()) return std::string(*text);
    return json::write(value);
}

// For display: a key may itself contain a dot, so {"a.b", "c"} and {"a", "b.c"} both give "a.b.c".
std::string join_key_path(const std::vector<std::string>& key_path) {
    std::string joined;
    for (std::size_t index = 0; index < key_path.size(); ++index) {
        if (index > 0) joined += '.';
        joined += key_path[index];
    }
    return joined;
}

// Only the end of the last key counts, so "lastCurrentPrompt" matches too.
std::optional<std::size_t> current_prompt_index(const std::vector<MemoryEntry>& entries) {
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].key_path.empty()) continue;
        std::string last = entries[index].key_path.back();
        std::transform(last.begin(), last.end(), last.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
        if (last.ends_with("CURRENTPROMPT")) return index;
    }
    return std::nullopt;
}

}  // namespace velmar::agent
