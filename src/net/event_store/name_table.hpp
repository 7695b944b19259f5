#pragma once
// Small numeric ids for texts, so that channels and transcript items can be addressed by number.
// Names (channel ids and the like) and keys (derived item keys such as "question:<id>") draw from
// one sequence starting at 1; the same text may be both, with two ids. Ids are never reused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmar::event_store {

class NameTable {
public:
    std::uint64_t intern(std::string_view name);
    std::uint64_t intern_key(std::string_view key);
    // The id of a text interned as a name (not as a key).
    std::optional<std::uint64_t> lookup(std::string_view name) const;
    // The text of an id: the name, or none for a key's id or an unknown id.
    std::optional<std::string_view> entry(std::uint64_t id) const;
    std::size_t size() const noexcept { return entries_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    using Ids = std::unordered_map<std::string, std::uint64_t, Hash, std::equal_to<>>;

    std::vector<std::optional<std::string>> entries_;  // entry i holds id i + 1
    Ids names_;
    Ids keys_;
};

}  // namespace velmar::event_store
