#pragma once
// One field of a data-view specification (a row grouping, column grouping, column or pivot
// column) with its cell type and filter, read from JSON text or a parsed tree in object or
// positional form, and written back in one canonical object form.
//
//   auto field = FieldSpec::from_json(text);               // whole text
//   auto same = FieldSpec::from_value(tree);               // a parsed tree
//   json::Value back = field->to_json();                    // canonical keys, unset ones left out
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.hpp"
#include "dataview/dataview/spec/forms.hpp"
#include "dataview/dataview/spec/wildcard.hpp"
#include "dataview/dataview/spec/words.hpp"

namespace velmar::dataview {

// How a field's cells are drawn. Given as a bare type word or as the whole record; the reader
// turns both into this one record and the writer always writes the object.
struct WireCellType {
    std::optional<std::string> type;
    std::optional<std::string> color;
    std::optional<std::string> background_color;
    std::optional<std::string> text_color;
    TextMap value_color_aliases;

    static json::Result<WireCellType> from_value(const json::Value& value);
    // The whole record (an object, or an array of the five members in key order) from the value
    // the cell-type reader buffered, as JSON text or as a tree.
    static json::Result<WireCellType> from_content(std::string_view text);
    static json::Result<WireCellType> from_content(const json::Value& value, const json::TreeOptions& options);
    json::Value to_json() const;
    friend bool operator==(const WireCellType&, const WireCellType&) = default;
};

// The input form of a cell type: a JSON string, else the record as an object or an array of
// exactly five values; whatever fails inside is the one untagged-enum error.
struct WireCellTypeIn {
    static json::Result<WireCellType> read(json::Reader& in);  // from_text
    static json::Result<WireCellType> read(const json::Value& value,
                                           const json::TreeOptions& options);
};

// A field's filter: wildcard terms, explicit values with a boundary, a connective and a top-N
// limit. Unknown connective and boundary words read as unset.
struct WireFilter {
    std::optional<WildcardExpr> wildcards;
    std::optional<FilterLogical> logical;
    std::optional<ValuesBoundary> values_boundary;
    std::vector<std::string> values;
    std::optional<std::int64_t> limit;

    static json::Result<WireFilter> from_value(const json::Value& value);
    bool is_empty() const;
    std::string wildcards_text() const;  // empty when unset
    json::Value to_json() const;
    void to_text(std::string& out) const;  // compact, the same members in the same order
    friend bool operator==(const WireFilter&, const WireFilter&) = default;
};

// Whether a field's filter is left out when the field is written: none, or one with none of its
// five parts set.
inline bool spec_part_is_default(const std::optional<WireFilter>& filter) { return !filter || filter->is_empty(); }

// The JSON form of a filter: an object (keys optional) or an array of exactly five values.
struct WireFilterForm {
    static json::Result<WireFilter> read(json::Reader& in);
    static json::Result<WireFilter> read(const json::Value& value,
                                         const json::TreeOptions& options);
};

// A field's filter as the field holds it: null, and a filter that filters nothing (an empty
// object, or only unknown keys), read as absent, since writing leaves such a filter out.
struct FieldFilterForm {
    static json::Result<std::optional<WireFilter>> read(json::Reader& in);
    static json::Result<std::optional<WireFilter>> read(const json::Value& value,
                                                        const json::TreeOptions& options);
};

// One visible piece of a field's shaping. Kinds are numbered as the configure dialog removes
// them; groups order the chips on the strip (0 filter, 1 limit, 2 hidden).
enum class ChipKind : std::uint8_t { kText = 0, kValues = 1, kLimit = 2, kHidden = 3 };

struct FilterChip {
    std::uint8_t group = 0;
    ChipKind kind = ChipKind::kText;
    std::string text;
    friend bool operator==(const FilterChip&, const FilterChip&) = default;
};

// The four field lists of a specification, by the index the configure draft gives them.
enum class FieldList : std::uint8_t { kRowGroupings = 0, kColumnGroupings = 1, kColumns = 2, kPivotColumns = 3 };

struct FieldSpec {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> category;
    std::optional<std::string> type;
    std::optional<std::string> code;
    std::optional<std::string> format;
    std::optional<WireCellType> cell_type;
    std::optional<AggregationType> aggregation_type;
    std::optional<SortOrder> sort_order;
    std::optional<std::int32_t> sort_idx;
    bool sort_parents = false;
    std::optional<char32_t> delimiter;  // one Unicode scalar value
    std::optional<std::string> delim_idx;
    std::optional<ValueType> return_type;
    std::optional<WireFilter> filter_spec;
    bool hidden = false;

    // A field that names a column and says nothing else; written, it holds only its id.
    static FieldSpec from_id(std::string_view id) { return FieldSpec{.id = std::string(id)}; }
    // One field from a reader positioned at its value; the reader is left just after it.
    static json::Result<FieldSpec> from_text(json::Reader& in);
    static json::Result<FieldSpec> from_json(std::string_view text);  // a whole document
    // An object, or a positional array of 15 to 17 values (read by `from_positional`).
    static json::Result<FieldSpec> from_value(const json::Value& value);
    // The positional form: an array of the 17 members in key order, the last two optional.
    static json::Result<FieldSpec> from_positional(const json::Value& array);
    // Which of the 17 keys a member's name is, compared exactly; nothing for a member the reader
    // skips with its whole value.
    static std::optional<std::size_t> match_key(std::string_view name);

    // The header label: the name when set and not empty, else the id.
    std::string_view display_name() const;
    // The filter's chips in the order text, values, limit; a limit reads "Top N" in the
    // grouping lists and "cap N" in the others. Empty without a filter.
    std::vector<FilterChip> filter_chips(FieldList list) const;
    // The text and values chips joined by " · ", or "None"; the limit is never part of it.
    std::string filter_summary() const;
    // A copy without the chip's part; a filter left with nothing in it goes away.
    FieldSpec without_chip(ChipKind kind) const;
    json::Value to_json() const;
    // The list as one compact array, each field with the members of `to_json` in their order.
    static void to_text(const std::vector<FieldSpec>& fields, std::string& out);
    friend bool operator==(const FieldSpec&, const FieldSpec&) = default;
};

json::Value field_list_to_json(const std::vector<FieldSpec>& fields);

// A set delimiter as a one-character JSON string (UTF-8), unset as null.
json::Value delimiter_to_value(std::optional<char32_t> delimiter);

// A string of exactly one Unicode scalar value; other strings are "invalid value: ..., expected
// a character".
struct DelimiterForm {
    static json::Result<char32_t> read(json::Reader& in);
    static json::Result<char32_t> read(const json::Value& value, const json::TreeOptions& options);
};

// The filter as read from JSON, before its words and wildcards are converted.
struct WireFilterJson {
    std::optional<std::string> wildcards;
    std::optional<std::string> logical;
    std::optional<std::string> values_boundary;
    std::optional<std::vector<std::string>> values;
    std::optional<std::int64_t> limit;
};

constexpr auto json_fields(json::Tag<WireCellType>) {
    using R = WireCellType;
    return json::record("WireCellType", json::field("type", &R::type).required_in_array(),
                        json::field("color", &R::color).required_in_array(),
                        json::field("backgroundColor", &R::background_color).required_in_array(),
                        json::field("textColor", &R::text_color).required_in_array(),
                        json::field<TextMapForm>("valueColorAliases", &R::value_color_aliases)
                            .required_in_array());
}

constexpr auto json_fields(json::Tag<WireFilterJson>) {
    using R = WireFilterJson;
    return json::record("WireFilter", json::field("wildcards", &R::wildcards).required_in_array(),
                        json::field("logical", &R::logical).required_in_array(),
                        json::field("valuesBoundary", &R::values_boundary).required_in_array(),
                        json::field("values", &R::values).required_in_array(),
                        json::field("limit", &R::limit).required_in_array());
}

constexpr auto json_fields(json::Tag<FieldSpec>) {
    using R = FieldSpec;
    return json::record(
        "FieldSpec", json::field("id", &R::id).required(),
        json::field("name", &R::name).required_in_array(),
        json::field("description", &R::description).required_in_array(),
        json::field("category", &R::category).required_in_array(),
        json::field("type", &R::type).required_in_array(),
        json::field("code", &R::code).required_in_array(),
        json::field("format", &R::format).required_in_array(),
        json::field<OptionalOf<WireCellTypeIn>>("cellType", &R::cell_type).required_in_array(),
        json::field("aggregationType", &R::aggregation_type).required_in_array(),
        json::field("sortOrder", &R::sort_order).required_in_array(),
        json::field("sortIdx", &R::sort_idx).required_in_array(),
        json::field("sortParents", &R::sort_parents),
        json::field<OptionalOf<DelimiterForm>>("delimiter", &R::delimiter).required_in_array(),
        json::field("delimIdx", &R::delim_idx).required_in_array(),
        json::field("returnType", &R::return_type).required_in_array(),
        json::field<FieldFilterForm>("filterSpec", &R::filter_spec),
        json::field("hidden", &R::hidden));
}

}  // namespace velmar::dataview
