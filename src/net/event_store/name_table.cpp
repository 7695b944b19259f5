#include "net/event_store/name_table.hpp"

namespace velmar::event_store {

std::uint64_t NameTable::intern(std::string_view name) {
    if (auto found = names_.find(name); found != names_.end()) return found->second;
    entries_.emplace_back(std::string(name));
    const std::uint64_t id = entries_.size();
    names_.emplace(std::string(name), id);
    return id;
}

std::uint64_t NameTable::intern_key(std::string_view key) {
    if (auto found = keys_.find(key); found != keys_.end()) return found->second;
    entries_.emplace_back(std::nullopt);
    const std::uint64_t id = entries_.size();
    keys_.emplace(std::string(key), id);
    return id;
}

std::optional<std::uint64_t> NameTable::lookup(std::string_view name) const {
    if (names_.empty()) return std::nullopt;
    auto found = names_.find(name);
    return found == names_.end() ? std::nullopt : std::optional<std::uint64_t>(found->second);
}

std::optional<std::string_view> NameTable::entry(std::uint64_t id) const {
    if (id == 0 || id > entries_.size() || !entries_[id - 1]) return std::nullopt;
    return std::string_view(*entries_[id - 1]);
}

}  // namespace velmar::event_store
