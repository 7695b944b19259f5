/*
 * Turns chart settings from JSON into a ChartSpec and back, and falls back to the raw JSON value
 * when that reading fails. Text and tree input share one path: read_chart looks up each key with
 * match_key, hands known ones to read_member by index and collects the rest in `extra`. ChartCarry
 * tries that path first and drops its error, so callers who need to know why a chart was refused
 * must use ChartSpec directly. The key table, the read switch and the writer have to be changed
 * together.
 */
#include "dataview/dataview/spec/chart_spec.hpp"

#include <array>
#include <cstdint>

#include <fmt/format.h>

namespace velmar::dataview {
namespace {

// Position is meaning here: the index picks the case in read_member and the bit in read_chart's
// `seen` mask, and "chartType" must stay at 0 because the required-key test looks at bit 0.
// to_json writes its members in this same order.
constexpr std::array<std::string_view, ChartSpec::kKeyCount> kChartKeys{
    "chartType",          "title",          "categories",           "series",
    "style",              "colorBy",        "colorOverrides",       "showChart",
    "rowGroupingFieldId", "columnGroupingFieldId", "valueFieldId",  "categoryLabelStyle",
    "orientation",        "valueLabelOrientation", "pointsVisible", "value"};

// The target is assigned only after a successful read, so a failed member leaves `out` as it was.
template <class T>
json::Result<void> read_optional(json::Reader& in, std::optional<T>& out) {
    auto value = json::Form<std::optional<T>>::read(in);
    if (!value) return std::unexpected(std::move(value.error()));
    out = std::move(*value);
    return {};
}

json::Result<void> read_member(json::Reader& in, std::size_t key, ChartSpec& out) {
    switch (key) {
        case 0: {
            // Taken before the string is consumed, so that an unknown word is reported where it
            // starts and not where the reader stands afterwards.
            const std::size_t at = in.offset();
            auto word = in.string();
            if (!word) return std::unexpected(std::move(word.error()));
            auto type = chart_type_from_json_word(*word);
            if (!type) return std::unexpected(in.error_at(at, type.error().message));
            out.chart_type = *type;
            return {};
        }
        case 1: return read_optional(in, out.title);
        case 2: return read_optional(in, out.categories);
        case 3: return read_optional(in, out.series);
        case 4: return read_optional(in, out.style);
        case 5: return read_optional(in, out.color_by);
        case 6: {
            auto map = OptionalOf<TextMapForm>::read(in);
            if (!map) return std::unexpected(std::move(map.error()));
            out.color_overrides = std::move(*map);
            return {};
        }
        case 7: return read_optional(in, out.show_chart);
        case 8: return read_optional(in, out.row_grouping_field_id);
        case 9: return read_optional(in, out.column_grouping_field_id);
        case 10: return read_optional(in, out.value_field_id);
        case 11: return read_optional(in, out.category_label_style);
        case 12: return read_optional(in, out.orientation);
        case 13: return read_optional(in, out.value_label_orientation);
        case 14: return read_optional(in, out.points_visible);
        // Index 15, "value". A key added to the table without a case of its own would also land
        // here and overwrite the value source.
        default: return read_optional(in, out.value);
    }
}

json::Result<ChartSpec> read_chart(json::Reader& in) {
    if (in.peek() != '{') return std::unexpected(in.invalid_type("struct ChartSpec"));
    if (auto entered = in.enter_object("struct ChartSpec"); !entered) {
        return std::unexpected(std::move(entered.error()));
    }
    ChartSpec out;
    // One bit per known key, so the table may grow to 32 entries before this type is too narrow.
    // For "title" (index 1) the bit is 2; a second "title" finds it set and is refused before its
    // value is read.
    std::uint32_t seen = 0;
    for (;;) {
        auto key = in.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        if (!*key) break;
        const auto index = ChartSpec::match_key(**key);
        if (!index) {
            std::string name(**key);
            auto value = in.value();
            if (!value) return std::unexpected(std::move(value.error()));
            // Unknown keys are not tracked in `seen`: when one repeats, the last value wins,
            // whereas a repeated known key fails the chart.
            out.extra.insert_or_assign(std::move(name), std::move(*value));
            continue;
        }
        const std::uint32_t bit = std::uint32_t{1} << *index;
        if (seen & bit) return std::unexpected(in.error(json::duplicate_field_message(**key)));
        seen |= bit;
        if (auto ok = read_member(in, *index, out); !ok) return std::unexpected(std::move(ok.error()));
    }
    // Without this test `{}` would pass as a bar chart, because chart_type has a default.
    if ((seen & 1u) == 0) return std::unexpected(in.error(json::missing_field_message("chartType")));
    return out;
}

template <class W>
void put_word(json::Object& object, std::string_view key, const std::optional<W>& word) {
    if (word) object.insert(std::string(key), json::Value(word->word()));
}
void put_chart_text(json::Object& object, std::string_view key, const std::optional<std::string>& text) {
    if (text) object.insert(std::string(key), json::Value(*text));
}
// Tests presence, not the value: an explicit false is written out, and only an unset flag is left
// out.
void put_flag(json::Object& object, std::string_view key, std::optional<bool> flag) {
    if (flag) object.insert(std::string(key), json::Value(*flag));
}

}  // namespace

// The error has only a message, since no reader is known here; read_member adds the offset.
json::Result<ChartType> chart_type_from_json_word(std::string_view word) {
    if (auto type = chart_type_from_word(word)) return *type;
    return std::unexpected(json::Error{fmt::format("unknown chartType {}", word)});
}

// The comparison is exact and case-sensitive, so "charttype" is not a known key and ends up in
// `extra`, leaving the required one missing.
std::optional<std::size_t> ChartSpec::match_key(std::string_view name) {
    for (std::size_t index = 0; index < kChartKeys.size(); ++index) {
        if (kChartKeys[index] == name) return index;
    }
    return std::nullopt;
}

json::Result<ChartSpec> ChartSpec::from_json(std::string_view text) {
    json::Reader in(text);
    auto chart = read_chart(in);
    if (!chart) return chart;
    // Reading stops at the closing brace, so text after the object is noticed only by this call.
    if (auto end = in.finish(); !end) return std::unexpected(std::move(end.error()));
    return chart;
}

json::Result<ChartSpec> ChartSpec::from_value(const json::Value& value) {
    // One reader serves both routes: a tree is written out compactly and read as text (charts
    // are small, and a tree holds no repeated keys to refuse).
    if (!value.is_object()) {
        return std::unexpected(json::Error{json::invalid_type_message(
            json::describe(value, kSpecTree.found), "struct ChartSpec")});
    }
    auto chart = from_json(std::string_view(json::write(value)));
    // Only the message is passed on: a position would refer to the temporary text written above,
    // which the caller, holding a tree, never sees.
    if (!chart) return std::unexpected(json::Error{std::move(chart.error().message)});
    return chart;
}

json::Value ChartSpec::to_json() const {
    json::Object object;
    object.insert("chartType", json::Value(word_of(chart_type)));
    put_chart_text(object, "title", title);
    put_word(object, "categories", categories);
    put_word(object, "series", series);
    put_word(object, "style", style);
    put_word(object, "colorBy", color_by);
    // An override map that is present but empty is still written, as an empty object, which keeps
    // it distinct from an unset one.
    if (color_overrides) {
        json::Object overrides;
        for (const auto& [name, colour] : *color_overrides) overrides.insert(name, json::Value(colour));
        object.insert("colorOverrides", json::Value(std::move(overrides)));
    }
    put_flag(object, "showChart", show_chart);
    put_chart_text(object, "rowGroupingFieldId", row_grouping_field_id);
    put_chart_text(object, "columnGroupingFieldId", column_grouping_field_id);
    put_chart_text(object, "valueFieldId", value_field_id);
    put_word(object, "categoryLabelStyle", category_label_style);
    put_word(object, "orientation", orientation);
    put_word(object, "valueLabelOrientation", value_label_orientation);
    put_flag(object, "pointsVisible", points_visible);
    put_word(object, "value", value);
    // Extra members follow the known ones in the map's key order, so their original places among
    // the other members are not kept. Those that read_chart collected cannot clash with a key
    // written above, as match_key has already ruled those names out.
    for (const auto& [key, member] : extra) object.insert(key, member);
    return json::Value(std::move(object));
}

json::Result<ChartCarry> ChartCarryForm::read(json::Reader& in) { return ChartCarry::from_text(in); }

json::Result<ChartCarry> ChartCarry::from_text(json::Reader& in) {
    // The whole value is buffered first and the chart is tried on a reader of its own. Trying it
    // directly on `in` could fail halfway through the object and leave no way to go back for the
    // raw value.
    auto buffered = buffer_value(in);
    if (!buffered) return std::unexpected(std::move(buffered.error()));
    // Any failure here means "keep it raw", not an error: `{"title":"A"}` lacks a chart type, so
    // it is carried as a plain JSON value.
    if (auto chart = ChartSpec::from_json(buffered->raw.text)) {
        return ChartCarry(std::move(*chart));
    }
    return ChartCarry(buffered_to_value(*buffered));
}

// The tree options have no effect on a chart, and this overload always succeeds because from_value
// has a fallback for every value.
json::Result<ChartCarry> ChartCarryForm::read(const json::Value& value, const json::TreeOptions&) {
    return ChartCarry::from_value(value);
}

json::Result<ChartCarry> ChartCarry::from_json(std::string_view text) {
    json::Reader in(text);
    auto carry = from_text(in);
    if (!carry) return carry;
    // Trailing text fails the whole read, even when the value before it was a good chart; the raw
    // fallback covers one value, not a broken document.
    if (auto end = in.finish(); !end) return std::unexpected(std::move(end.error()));
    return carry;
}

ChartCarry ChartCarry::from_value(const json::Value& value) {
    if (auto chart = ChartSpec::from_value(value)) return ChartCarry(std::move(*chart));
    return ChartCarry(value);
}

json::Value ChartCarry::to_json() const {
    if (const ChartSpec* chart = spec()) return chart->to_json();
    // Relies on the variant holding one of exactly two types: no spec means there is a raw value.
    // A default-constructed carry holds a default ChartSpec, so it is written as a bar chart.
    return *raw();
}

void ChartCarry::to_text(std::string& out) const {
    if (const ChartSpec* chart = spec()) {
        json::write(chart->to_json(), out);
    } else {
        json::write(*raw(), out);
    }
}

bool operator==(const ChartCarry& a, const ChartCarry& b) {
    // Must come first: once both sides hold the same alternative, the pointers taken from `b`
    // below cannot be null.
    if (a.carry_.index() != b.carry_.index()) return false;
    if (const ChartSpec* chart = a.spec()) return *chart == *b.spec();
    return json::equal_ignoring_order(*a.raw(), *b.raw());
}

// Works from the pair on display, not from the stored sources, and sets both axes, so an axis that
// was unset in this chart becomes explicit in the copy. The chart itself is left unchanged.
ChartSpec ChartSpec::with_axis_source(const std::pair<ChartSource, ChartSource>& shown, bool series,
                                     const ChartSource& source) const {
    ChartSpec out = *this;
    const auto& [categories, current_series] = shown;
    if (series) {
        out.series = source;
        // With (A, B) shown, choosing A for series gives categories B and series A, a swap.
        // Choosing C gives categories A and series C, and B is dropped. The other branch mirrors
        // this for categories.
        out.categories = source == categories ? current_series : categories;
    } else {
        out.categories = source;
        out.series = source == current_series ? categories : current_series;
    }
    return out;
}

}  // namespace velmar::dataview
