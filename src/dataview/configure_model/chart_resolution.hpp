#pragma once
// The charts tab's reading of a draft: the chart definition in effect (the draft's own or a
// default one), the axes that apply on the draft's shape, the row level and value column it
// pins, and what each of the tab's ten lists offers and selects. Every pick on a list becomes a
// new definition for the draft through `chart_edit`; the tab never edits the draft itself.
//   const ChartResolution resolution = ChartResolution::resolve(draft);
//   if (auto chart = chart_edit(resolution, executed, ChartList::kKind, 1)) draft = draft.with_chart(ChartCarry(*chart));
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dataview/configure_model/chart_settings.hpp"
#include "dataview/dataview/config/config_draft.hpp"

namespace velmar::configure_model {

using AxisPair = std::pair<ChartAxis, ChartAxis>;  // categories, series

struct ChartResolution {
    ChartSpec spec;  // keeps the stored axes; `categories`/`series` below are the ones in effect
    std::optional<std::size_t> row_pick;
    std::optional<std::size_t> value_pick;
    std::vector<FieldChoice> row_levels;
    std::vector<FieldChoice> value_columns;  // visible pivot columns, only with column groupings
    std::optional<std::string> unknown_definition;
    std::optional<std::string> stale_row_level;
    std::optional<std::string> stale_value;
    std::vector<ChartAxis> axis_options;  // rows, groups when the draft has them, measures
    ChartAxis categories;
    ChartAxis series;
    bool defaulted = false;      // the draft holds no readable chart definition
    bool axes_replaced = false;  // the stored pair cannot be drawn on this shape
    bool value_needed = false;   // neither axis shows the measures

    static ChartResolution resolve(const dataview::ConfigDraft& draft);
};

// The tab's lists in their fixed order.
enum class ChartList : std::uint8_t {
    kKind = 0,
    kBarStyle,
    kColourBy,
    kOrientation,
    kCategoryLabels,
    kValueLabels,
    kCategories,
    kSeries,
    kRowLevel,
    kValueColumn,
};
inline constexpr std::size_t kChartListCount = 10;
inline constexpr std::array<std::string_view, kChartListCount> kChartListCaptions{
    "Kind", "Bar style", "Colour by", "Orientation", "Category labels", "Value labels",
    "Categories", "Series", "Row level", "Value column"};

struct ChartListState {
    std::vector<std::string> options;
    std::optional<std::size_t> selected;
};
ChartListState chart_list(const ChartResolution& resolution, ChartList list);
// The closed list's face: the selected option, else the word the definition holds.
std::string chart_list_text(const ChartResolution& resolution, ChartList list);
// The unrecognised word stored under a word list's key (1 to 5), else "—".
std::string raw_word(const std::optional<ChartResolution>& resolution, std::size_t which);

// The definition after picking `option`; none when the option names nothing. `executed` is the
// axis pair the last preview applied, which axis swaps start from once there is one.
std::optional<ChartSpec> chart_edit(const ChartResolution& resolution, const std::optional<AxisPair>& executed,
                                    ChartList list, std::size_t option);
// The definition with a title (none when empty, never trimmed) or the point-marker switch.
ChartSpec chart_with_title(const ChartResolution& resolution, const std::string& title);
ChartSpec chart_with_points(const ChartResolution& resolution, bool on);

std::string axis_description(const ChartAxis& axis, const std::optional<std::string>& row_label,
                             std::span<const std::string> column_group_labels);
// "Bars", "Lines", ... and "Rows", "Groups", "Measures", "?".
std::string_view kind_word(dataview::ChartKind kind);
std::string_view axis_word(const ChartAxis& axis);

// What the last preview applied, as the chart reported it.
struct ExecutedMapping {
    std::optional<std::string> row_label;
    std::optional<std::string> value_label;
    bool defaulted = false;
    AxisPair axes;
};

// "categories ← …   ·   series ← …" with the value and the defaulted remark when they apply.
std::string mapping_line(const std::optional<ChartResolution>& resolution, const std::optional<ExecutedMapping>& executed,
                         std::span<const std::string> column_group_labels);

struct ChartNote {
    std::string text;
    bool warning = false;
    friend bool operator==(const ChartNote&, const ChartNote&) = default;
};
enum class ExecuteState : std::uint8_t { kIdle, kExecuting, kFailed };
// At most three: past that the first two and a count of the rest.
std::vector<ChartNote> chart_notes(const std::optional<ChartResolution>& resolution, ExecuteState state,
                                   const std::string& failure);

}  // namespace velmar::configure_model
