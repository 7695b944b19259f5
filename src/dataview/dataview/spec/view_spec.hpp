#pragma once
// The data-view specification: the one description of a data view that the client, the backend
// and the agents share. It says which data to fetch, which fields group the rows and columns,
// which are shown and spread as pivot columns, an optional chart and two display switches; it
// holds no data.
//
//   auto spec = ServiceSpec::from_json(text);     // replay documents, backend calls
//   if (!spec) log::warn("velmar_client", "{}", spec.error());  // "... at line 3 column 7"
//   auto same = DataViewSpec::from_value(config["dataViewSpec"]);  // a tab's parsed config
//   std::string answer;
//   spec->to_text(answer);                    // compact, canonical member order
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.hpp"
#include "dataview/dataview/spec/chart_spec.hpp"
#include "dataview/dataview/spec/data_spec.hpp"
#include "dataview/dataview/spec/field_spec.hpp"
#include "dataview/dataview/spec/presentation.hpp"

namespace velmar::dataview {

// A list of fields, read one field at a time (`FieldSpec::from_text` from text in the same pass,
// `FieldSpec::from_value` from a parsed tree); the first field that fails fails the list.
struct FieldListIn {
    static json::Result<std::vector<FieldSpec>> read(json::Reader& in);
    static json::Result<std::vector<FieldSpec>> read(const json::Value& value, const json::TreeOptions& options);
};

struct DataViewSpec {
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> category;
    DataSpec data_spec;
    std::vector<FieldSpec> row_groupings;
    std::vector<FieldSpec> column_groupings;
    std::vector<FieldSpec> columns;
    std::vector<FieldSpec> pivot_columns;
    std::optional<ChartCarry> chart_spec;
    bool include_leaves = false;
    bool show_totals = false;

    // One JSON document (object or positional array), read in one pass. Errors end with
    // " at line <l> column <c>".
    static json::Result<DataViewSpec> from_json(std::string_view text);
    // A parsed tree, by the same rules; errors carry no position.
    static json::Result<DataViewSpec> from_value(const json::Value& value);
    // Which of the eleven keys a member's name is, compared exactly (there are no aliases);
    // nothing for a member the reader skips.
    static std::optional<std::size_t> match_key(std::string_view name);

    json::Value to_json() const;
    void to_text(std::string& out) const;  // compact, the same members in the same order

    // Header sorts folded into a copy: every field of the four lists named by an override takes
    // its order (and its position, when it has one). Also returns the ids that named a field.
    struct Sorted;
    Sorted with_sort(const std::vector<SortOverride>& overrides) const;
    // The same view asked of another data type: name, description, category, chart and the two
    // switches stay; no user, no properties and no fields.
    DataViewSpec retype(std::string_view type) &&;

    // The eleven keys in turn, the first difference deciding: properties in any order, raw
    // charts as JSON values.
    friend bool operator==(const DataViewSpec& a, const DataViewSpec& b);
};

// Two field lists: the same length and each pair, in order, equal in all seventeen keys.
bool dataview_spec_eq_fields(std::span<const FieldSpec> a, std::span<const FieldSpec> b);
// Two chart parts: both absent, or both decoded and equal, or both held as read with the same
// JSON content; a decoded chart never equals one held as read.
bool chart_part_eq(const std::optional<ChartCarry>& a, const std::optional<ChartCarry>& b);

constexpr auto json_fields(json::Tag<DataViewSpec>) {
    using R = DataViewSpec;
    return json::record(
        "DataViewSpec", json::field("name", &R::name),
        json::field("description", &R::description).required_in_array(),
        json::field("category", &R::category).required_in_array(),
        json::field<DataSpecForm>("dataSpec", &R::data_spec), json::field<FieldListIn>("rowGroupings", &R::row_groupings),
        json::field<FieldListIn>("columnGroupings", &R::column_groupings),
        json::field<FieldListIn>("columns", &R::columns),
        json::field<FieldListIn>("pivotColumns", &R::pivot_columns),
        json::field<OptionalOf<ChartCarryForm>>("chartSpec", &R::chart_spec).required_in_array(),
        json::field("includeLeaves", &R::include_leaves),
        json::field("showTotals", &R::show_totals));
}

// The reader of the specification texts that come from outside the client: the replay
// directory's documents and the backend's calls.
struct ServiceSpec {
    static json::Result<DataViewSpec> from_json(std::string_view text) { return DataViewSpec::from_json(text); }
};

struct DataViewSpec::Sorted {
    DataViewSpec spec;
    std::vector<std::string> matched;
};

// The address of a live feed.
struct FeedAddress {
    std::string channel;
    std::string topic;

    static FeedAddress make(std::string_view channel, std::string_view topic) {
        return FeedAddress{std::string(channel), std::string(topic)};
    }
    // The address of a feed the backend names in its own texts, which it keeps.
    static FeedAddress from_parts(std::string_view channel, std::string_view topic) { return make(channel, topic); }
    friend bool operator==(const FeedAddress&, const FeedAddress&) = default;
};

}  // namespace velmar::dataview
