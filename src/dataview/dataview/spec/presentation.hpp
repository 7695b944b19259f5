#pragma once
// What a data-view card applies over a live feed whose specification belongs to the feed: hidden
// fields, display order, sort keys, number formats, change marks and expansion depth. Read from a
// tab configuration's parsed tree; members it does not know are kept, in the order read, and
// written back after its own.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.hpp"
#include "dataview/dataview/spec/forms.hpp"
#include "dataview/dataview/spec/words.hpp"

namespace velmar::dataview {

struct SortKey {
    std::string id;
    SortOrder order;

    static json::Result<SortKey> from_value(const json::Value& value);
    json::Value to_json() const;
    friend bool operator==(const SortKey&, const SortKey&) = default;
};

constexpr auto json_fields(json::Tag<SortKey>) {
    return json::record("SortKey", json::field("id", &SortKey::id).required(),
                        json::field("order", &SortKey::order).required());
}

// The default-constructed presentation sets nothing and writes as an empty object.
struct Presentation {
    std::optional<bool> show_changes;
    std::optional<std::vector<std::string>> hidden;  // an empty list differs from none
    std::optional<std::vector<std::string>> order;
    std::optional<std::vector<SortKey>> sort;
    std::map<std::string, std::optional<std::string>> format;  // field id -> format word or none
    std::optional<std::uint32_t> expand_to;
    json::Object extra;  // other members, in the order read

    enum class Key : std::uint8_t { kShowChanges, kHidden, kOrder, kSort, kFormat, kExpandTo };
    // One of the six keys, or nothing for a member the presentation carries.
    static std::optional<Key> match_key(std::string_view name);
    // Objects only ("struct Presentation").
    static json::Result<Presentation> from_value(const json::Value& value);
    json::Value to_json() const;
    // Whether any member or carried key is set (a tab writes its presentation only then).
    bool is_set() const;

    friend bool operator==(const Presentation&, const Presentation&) = default;
};

}  // namespace velmar::dataview
