#pragma once
// A data view's chart settings and their carry. A chart that does not read as a `ChartSpec` is
// kept as the JSON value it came as and written back unchanged, so a chart this client cannot
// read never stops a specification from loading and is never lost on saving.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/json/json.hpp"
#include "dataview/dataview/spec/forms.hpp"
#include "dataview/dataview/spec/words.hpp"

namespace velmar::dataview {

struct ChartSpec {
    ChartType chart_type = ChartType::kBar;
    std::optional<std::string> title;
    std::optional<ChartSource> categories;
    std::optional<ChartSource> series;
    std::optional<SeriesStyle> style;
    std::optional<ColorBy> color_by;
    std::optional<TextMap> color_overrides;
    std::optional<bool> show_chart;
    std::optional<std::string> row_grouping_field_id;
    std::optional<std::string> column_grouping_field_id;
    std::optional<std::string> value_field_id;
    std::optional<ChartOrientation> category_label_style;
    std::optional<ChartOrientation> orientation;
    std::optional<ChartOrientation> value_label_orientation;
    std::optional<bool> points_visible;
    std::optional<ChartSource> value;
    std::map<std::string, json::Value> extra;  // members with other keys, by key

    static constexpr std::size_t kKeyCount = 16;
    // Which of the sixteen keys `name` is (its index in write order), or nothing for a member
    // the chart carries as it is.
    static std::optional<std::size_t> match_key(std::string_view name);
    // Objects only; a repeated known key (from text), a missing or unknown chart type or a
    // member of the wrong kind fails.
    static json::Result<ChartSpec> from_json(std::string_view text);
    static json::Result<ChartSpec> from_value(const json::Value& value);

    json::Value to_json() const;
    // The chart with a new categories (`series` false) or series source; a source already on the
    // other axis swaps the two. `shown` is the (categories, series) pair a charts tab shows.
    ChartSpec with_axis_source(const std::pair<ChartSource, ChartSource>& shown, bool series,
                               const ChartSource& source) const;
    friend bool operator==(const ChartSpec&, const ChartSpec&) = default;
};

// "unknown chartType <word>" for anything but the five words.
json::Result<ChartType> chart_type_from_json_word(std::string_view word);

class ChartCarry {
public:
    ChartCarry() = default;
    explicit ChartCarry(ChartSpec spec) : carry_(std::move(spec)) {}
    explicit ChartCarry(json::Value raw) : carry_(std::move(raw)) {}

    // A chart value from a reader positioned at it: fails only when the text there is not one
    // JSON value; the reader is left just after it.
    static json::Result<ChartCarry> from_text(json::Reader& in);
    static json::Result<ChartCarry> from_json(std::string_view text);  // a whole document
    static ChartCarry from_value(const json::Value& value);  // never fails

    const ChartSpec* spec() const { return std::get_if<ChartSpec>(&carry_); }
    const json::Value* raw() const { return std::get_if<json::Value>(&carry_); }
    json::Value to_json() const;
    void to_text(std::string& out) const;  // compact, as `to_json` writes it

    // Raw values compare as JSON (members in any order, numbers as written); a spec never
    // equals a raw value.
    friend bool operator==(const ChartCarry& a, const ChartCarry& b);

private:
    std::variant<ChartSpec, json::Value> carry_;
};

struct ChartCarryForm {
    static json::Result<ChartCarry> read(json::Reader& in);
    static json::Result<ChartCarry> read(const json::Value& value, const json::TreeOptions&);
};

}  // namespace velmar::dataview
