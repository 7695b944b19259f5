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

// A sort set from a table header, kept beside the specification until it is folded in. Without a
// position the field keeps its own sort index.
struct SortOverride {
    std::string id;
    SortOrder order;
    std::optional<std::int32_t> position;
    friend bool operator==(const SortOverride&, const SortOverride&) = default;
};

struct DataViewSpec;
struct FieldSpec;

// One column of a list that takes part in sorting. An unknown sort word sorts under that word.
struct ColumnSortKey {
    std::uint64_t position = 0;  // the column's index in its list
    std::int32_t sort_index = 0;  // its sortIdx, the largest value when unset
    std::string id;
    SortOrder order;
    friend bool operator==(const ColumnSortKey&, const ColumnSortKey&) = default;
};

// The key of the column at `position`; none when its sort order is unset or NONE.
std::optional<ColumnSortKey> column_sort_key(const FieldSpec& column, std::uint64_t position);
// The keys of a list, first key first: by sort index, then by place in the list.
std::vector<ColumnSortKey> ordered_column_sort_keys(const std::vector<FieldSpec>& columns);
// The same keys as (id, order).
std::vector<SortKey> column_sort_keys(const std::vector<FieldSpec>& columns);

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

    // The specification as this presentation shows it: hidden flags and formats over all four
    // lists, then the columns' order and sort. Parts left unset keep the specification's own.
    DataViewSpec apply(const DataViewSpec& spec) const;
    // The hidden, order, sort and format parts that turn `base` into `current`; a part that does
    // not differ stays unset. Nothing else is set.
    static Presentation derive(const DataViewSpec& base, const DataViewSpec& current);

    friend bool operator==(const Presentation&, const Presentation&) = default;
};

}  // namespace velmar::dataview
