/*
 * Turns a configuration draft into the state of the chart tab and turns choices made there into
 * new chart specs. ChartResolution::resolve gathers the chart in force, the choices for each list
 * and the current picks; the list, text, mapping and note functions then read that one value.
 * Edits copy its spec, change the copy and return it, so nothing here is altered in place and the
 * caller decides what to keep. An option number has meaning only against the resolution whose
 * chart_list produced it, since the axis, row-level and value lists vary with the draft.
 */
#include "dataview/configure_model/chart_resolution.hpp"

#include <algorithm>
#include <span>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velmar::configure_model {

namespace {

using Known = ChartSource::Known;
using dataview::ColorBy;
using dataview::ChartOrientation;
using dataview::SeriesStyle;
using dataview::ChartType;

// The place in this array is the option number, both when chart_list shows the kinds and when
// chart_edit takes one back, so the two stay in step if the order changes.
constexpr std::array<ChartType, 5> kKindOrder{ChartType::kBar, ChartType::kLine, ChartType::kArea, ChartType::kHeatmap,
                                              ChartType::kPie};
constexpr std::string_view kDefaultOption = "(default)";
// Stands in wherever there is no stored word worth showing.
constexpr std::string_view kNoWord = "\u2014";

// A style list's options: "(default)", then its words in order.
std::vector<std::string> default_options(std::span<const std::string_view> words) {
    // The leading entry shifts the words by one: word 0 becomes option 1. WordList::state and
    // WordList::edit both count on that shift.
    std::vector<std::string> options{std::string(kDefaultOption)};
    for (std::string_view word : words) options.emplace_back(word);
    return options;
}

// A word list: "(default)" then the two words in the list's order.
template <class Word>
struct WordList {
    // A pointer to the spec's member lets one template serve several keys, including three that
    // share the type ChartOrientation.
    std::optional<Word> ChartSpec::*key;
    // Runs parallel to the words below: order[i] is the value that words[i] labels, so the two
    // have to be reordered together.
    std::array<typename Word::Known, 2> order;
    std::array<std::string_view, 2> words;

    // An unset key selects option 0 and a known value option 1 or 2. A stored word that is not
    // known leaves the selection empty, which lets chart_list_text show the word itself instead of
    // a wrong option. A known value other than order[0] counts as the second word.
    ChartListState state(const ChartSpec& spec) const {
        ChartListState out{default_options(words), std::nullopt};
        const std::optional<Word>& value = spec.*key;
        if (!value) {
            out.selected = 0;
        } else if (const auto known = value->known()) {
            out.selected = known == order[0] ? 1 : 2;
        }
        return out;
    }
    std::string raw(const ChartSpec& spec) const {
        const std::optional<Word>& value = spec.*key;
        // Only an unknown word is returned; an unset key and a known value both give the dash.
        return value && !value->known() ? std::string(value->word()) : std::string(kNoWord);
    }
    bool edit(ChartSpec& spec, std::size_t option) const {
        // The bound is checked first because option - 1 indexes an array of two below. For the bar
        // style, option 2 stores order[1], which is kGrouped, while option 0 clears the key rather
        // than storing a default.
        if (option > 2) return false;
        if (option == 0) {
            (spec.*key).reset();
        } else {
            spec.*key = Word(order[option - 1]);
        }
        return true;
    }
};

const WordList<SeriesStyle> kBarStyle{&ChartSpec::style,
                                      {SeriesStyle::Known::kStacked, SeriesStyle::Known::kGrouped},
                                      {"Stacked", "Grouped"}};
const WordList<ColorBy> kColourBy{&ChartSpec::color_by,
                                  {ColorBy::Known::kSeries, ColorBy::Known::kCategory},
                                  {"Series", "Category"}};
const WordList<ChartOrientation> kOrientation{
    &ChartSpec::orientation, {ChartOrientation::Known::kVertical, ChartOrientation::Known::kHorizontal},
    {"Vertical", "Horizontal"}};
// The label lists put horizontal first, unlike kOrientation above, so option 1 means vertical
// there and horizontal here.
const WordList<ChartOrientation> kCategoryLabels{
    &ChartSpec::category_label_style, {ChartOrientation::Known::kHorizontal, ChartOrientation::Known::kVertical},
    {"Horizontal", "Vertical"}};
const WordList<ChartOrientation> kValueLabels{
    &ChartSpec::value_label_orientation, {ChartOrientation::Known::kHorizontal, ChartOrientation::Known::kVertical},
    {"Horizontal", "Vertical"}};

// The word lists by their place among the tab's lists (1 to 5), as one call.
template <class Fn>
auto on_word_list(std::size_t which, Fn&& fn) {
    // The lists have different types, so each is handed to a generic callable, which must return
    // the same type for all of them. Any number outside 1 to 4 ends at the value labels; callers
    // have to make sure that the number belongs to a word list.
    switch (which) {
        case 1: return fn(kBarStyle);
        case 2: return fn(kColourBy);
        case 3: return fn(kOrientation);
        case 4: return fn(kCategoryLabels);
        default: return fn(kValueLabels);
    }
}

ChartListState picks(std::string_view neutral, const std::vector<FieldChoice>& choices,
                     const std::optional<std::size_t>& pick) {
    // The neutral entry takes place 0, so pick 0 is shown as option 1 and a missing pick selects
    // the neutral entry.
    ChartListState out{{std::string(neutral)}, pick ? *pick + 1 : 0};
    for (const FieldChoice& choice : choices) out.options.push_back(choice.label);
    return out;
}

// The reverse of picks: option 0 clears the key and option 2 stores the id of choices[1]. The id
// is stored, not the place, so a pin does not depend on the order of the choices. An option past
// the end returns false and leaves the key as it was.
bool pin(std::optional<std::string>& key, const std::vector<FieldChoice>& choices, std::size_t option) {
    if (option == 0) {
        key.reset();
        return true;
    }
    if (option - 1 >= choices.size()) return false;
    key = choices[option - 1].id;
    return true;
}

}  // namespace

ChartResolution ChartResolution::resolve(const dataview::ConfigDraft& draft) {
    // The fields panel's reading keys column groupings to the leaf switch; the tab reads the
    // groupings themselves, which is what the preview draws from.
    dataview::DataViewSpec shape = draft.to_spec();
    // Only the local spec is changed; the draft keeps its own leaf switch.
    shape.include_leaves = !shape.column_groupings.empty();
    const ChartsTabModel model = ChartsTabModel::from_spec(shape);

    ChartResolution out;
    out.spec = model.effective_chart;
    out.defaulted = model.chart_synthesised;
    out.unknown_definition = model.raw_chart_type;
    out.categories = model.categories_source;
    out.series = model.series_source;
    out.axes_replaced = model.sources_defaulted;
    out.row_levels = model.row_level_choices;
    // The index is copied only when the pinned level was found. Otherwise the pick stays empty,
    // the list shows "(deepest)" and the stale pin is reported through a note.
    if (model.row_level_found) out.row_pick = model.row_level_index;
    out.stale_row_level = model.unmatched_row_level;
    out.value_columns = model.value_column_choices;
    if (model.value_column_found) out.value_pick = model.value_column_index;
    out.stale_value = model.unmatched_value_column;
    // Disabled sources are left out, so an option number counts the enabled ones only and cannot
    // be used as an index into the model's full list.
    for (const SourceOption& option : model.source_options)
        if (option.enabled) out.axis_options.push_back(option.source);
    // A value column matters only when neither axis is the measures themselves: rows against
    // groups needs one, rows against measures does not.
    out.value_needed = !out.categories.is(Known::kColumn) && !out.series.is(Known::kColumn);
    return out;
}

ChartListState chart_list(const ChartResolution& resolution, ChartList list) {
    const ChartSpec& spec = resolution.spec;
    const auto axis = [&](const ChartSource& shown) {
        ChartListState out;
        for (const ChartSource& option : resolution.axis_options) out.options.emplace_back(axis_word(option));
        // The source in force may be missing from the enabled options. The selection then stays
        // empty, as pointing at some other entry would misstate the mapping.
        const auto at = std::ranges::find(resolution.axis_options, shown);
        if (at != resolution.axis_options.end())
            out.selected = static_cast<std::size_t>(at - resolution.axis_options.begin());
        return out;
    };
    switch (list) {
        case ChartList::kKind: {
            ChartListState out;
            for (const ChartType kind : kKindOrder) out.options.emplace_back(kind_word(kind));
            // A kind absent from the order would give the place 5, one past the last option, which
            // the size check in chart_list_text catches.
            out.selected = static_cast<std::size_t>(std::ranges::find(kKindOrder, spec.chart_type) - kKindOrder.begin());
            return out;
        }
        case ChartList::kCategories: return axis(resolution.categories);
        case ChartList::kSeries: return axis(resolution.series);
        case ChartList::kRowLevel: return picks("(deepest)", resolution.row_levels, resolution.row_pick);
        case ChartList::kValueColumn: return picks("(first visible)", resolution.value_columns, resolution.value_pick);
        default:
            // The enumerator's number is passed straight on, so the word lists in ChartList must
            // keep the numbers that on_word_list expects.
            return on_word_list(static_cast<std::size_t>(list), [&](const auto& words) { return words.state(spec); });
    }
}

std::string raw_word(const std::optional<ChartResolution>& resolution, std::size_t which) {
    // Without the range check a number such as 7 would fall through to the value labels and show a
    // word from the wrong list.
    if (!resolution || which < 1 || which > 5) return std::string(kNoWord);
    return on_word_list(which, [&](const auto& words) { return words.raw(resolution->spec); });
}

std::string chart_list_text(const ChartResolution& resolution, ChartList list) {
    const ChartListState state = chart_list(resolution, list);
    // Both tests are needed: the selection can be empty, and it can also lie past the options. In
    // either case the raw word is shown.
    if (state.selected && *state.selected < state.options.size()) return state.options[*state.selected];
    return raw_word(resolution, static_cast<std::size_t>(list));
}

std::optional<ChartSpec> chart_edit(const ChartResolution& resolution, const std::optional<AxisPair>& executed,
                                    ChartList list, std::size_t option) {
    // The copy starts from the effective chart, so a first edit on a view with no stored chart
    // returns the whole synthesised definition plus the change. An option outside the list gives
    // an empty result and the caller has nothing to store.
    ChartSpec spec = resolution.spec;
    switch (list) {
        case ChartList::kKind:
            if (option >= kKindOrder.size()) return std::nullopt;
            spec.chart_type = kKindOrder[option];
            return spec;
        case ChartList::kCategories:
        case ChartList::kSeries: {
            if (option >= resolution.axis_options.size()) return std::nullopt;
            // The axes of the last execution, when given, take precedence over those read from the
            // draft, so the change starts from the mapping that was really drawn.
            const AxisPair current = executed.value_or(AxisPair{resolution.categories, resolution.series});
            return spec.with_axis_source(current, list == ChartList::kSeries, resolution.axis_options[option]);
        }
        case ChartList::kRowLevel:
            if (!pin(spec.row_grouping_field_id, resolution.row_levels, option)) return std::nullopt;
            return spec;
        case ChartList::kValueColumn:
            if (!pin(spec.value_field_id, resolution.value_columns, option)) return std::nullopt;
            return spec;
        default: {
            const bool done = on_word_list(static_cast<std::size_t>(list),
                                           [&](const auto& words) { return words.edit(spec, option); });
            if (!done) return std::nullopt;
            return spec;
        }
    }
}

ChartSpec chart_with_title(const ChartResolution& resolution, const std::string& title) {
    ChartSpec spec = resolution.spec;
    // Clearing the title box removes the key instead of storing an empty title.
    spec.title = title.empty() ? std::nullopt : std::optional(title);
    return spec;
}

ChartSpec chart_with_points(const ChartResolution& resolution, bool on) {
    ChartSpec spec = resolution.spec;
    // Switching the points off stores an explicit false; the key is not cleared.
    spec.points_visible = on;
    return spec;
}

std::string_view kind_word(ChartType kind) {
    switch (kind) {
        case ChartType::kBar: return "Bars";
        case ChartType::kLine: return "Lines";
        case ChartType::kArea: return "Area";
        case ChartType::kPie: return "Pie";
        case ChartType::kHeatmap: return "Heatmap";
    }
    // Reached only by a value outside the enumerators. Leaving default out of the switch lets
    // compilers warn when a kind is added without a word.
    return "Bars";
}

std::string_view axis_word(const ChartSource& axis) {
    if (axis.is(Known::kRowGrouping)) return "Rows";
    if (axis.is(Known::kColumnGrouping)) return "Groups";
    if (axis.is(Known::kColumn)) return "Measures";
    // A source that is not known has no short word here; axis_description prints its raw word
    // instead.
    return "?";
}

std::string axis_description(const ChartSource& axis, const std::optional<std::string>& row_label,
                             std::span<const std::string> column_group_labels) {
    // Without a label the deepest level is meant, and the text says so. Several column groupings
    // are joined by slashes: labels ccy and region give "column grouping (ccy/region)".
    if (axis.is(Known::kRowGrouping))
        return row_label ? fmt::format("row grouping ({})", *row_label) : std::string("row grouping (deepest)");
    if (axis.is(Known::kColumnGrouping)) {
        if (column_group_labels.empty()) return "column grouping";
        return fmt::format("column grouping ({})", fmt::join(column_group_labels, "/"));
    }
    if (axis.is(Known::kColumn)) return "measures";
    return std::string(axis.word());
}

std::string mapping_line(const std::optional<ChartResolution>& resolution, const std::optional<ExecutedMapping>& executed,
                         std::span<const std::string> column_group_labels) {
    // Without a resolution the line is empty, even when an executed mapping was passed.
    if (!resolution) return {};
    ExecutedMapping shown;
    if (executed) {
        // The executed mapping is used whole and never mixed with the draft's picks, so the line
        // describes one state and not parts of two.
        shown = *executed;
    } else {
        // The picks index the choice lists of the same resolution. A missing pick leaves the label
        // empty, which drops the value part of the line and makes a row axis read "deepest".
        if (resolution->row_pick) shown.row_label = resolution->row_levels[*resolution->row_pick].label;
        if (resolution->value_pick) shown.value_label = resolution->value_columns[*resolution->value_pick].label;
        shown.defaulted = resolution->axes_replaced;
        shown.axes = {resolution->categories, resolution->series};
    }
    std::string line = fmt::format("categories \u2190 {}   \u00b7   series \u2190 {}",
                                   axis_description(shown.axes.first, shown.row_label, column_group_labels),
                                   axis_description(shown.axes.second, shown.row_label, column_group_labels));
    if (shown.value_label) line += fmt::format("   \u00b7   value \u2190 {}", *shown.value_label);
    if (shown.defaulted) line += "   \u2014   (defaulted: the spec could not be honoured on this shape)";
    return line;
}

std::vector<ChartNote> chart_notes(const std::optional<ChartResolution>& resolution, ExecuteState state,
                                   const std::string& failure) {
    // The order of the pushes is the order of importance, because the cut at the end keeps the
    // first two. A failed execution therefore stays visible. The flag is true for the notes that
    // open with the warning sign.
    std::vector<ChartNote> notes;
    if (state == ExecuteState::kExecuting) notes.push_back({"executing the draft\u2026", false});
    if (state == ExecuteState::kFailed) notes.push_back({fmt::format("\u26a0 execute failed: {}", failure), true});
    if (resolution) {
        // An unknown definition is tested before the defaulted flag, so a view where both hold is
        // not told that no chart is stored.
        if (resolution->unknown_definition) {
            notes.push_back({fmt::format("\u26a0 this view carries an unknown {} chart definition \u2014 the first "
                                         "edit replaces it",
                                         *resolution->unknown_definition),
                             true});
        } else if (resolution->defaulted) {
            notes.push_back({"no chart stored yet \u2014 the first edit writes this definition", false});
        }
        if (resolution->stale_row_level)
            notes.push_back(
                {fmt::format("\u26a0 stale row-level pin {} \u2014 deepest stands in", *resolution->stale_row_level), true});
        if (resolution->stale_value)
            notes.push_back({fmt::format("\u26a0 stale value pin {} \u2014 the first visible column stands in",
                                         *resolution->stale_value),
                             true});
        if (resolution->spec.chart_type == ChartType::kBar)
            notes.push_back({"bar colour, orientation and label knobs persist for the wire; this preview draws "
                             "stacked vertical bars",
                             false});
    }
    // Three notes are shown as they are. With five, dropped is 5 - 2 = 3, the first two stay and
    // the third reads "+3 more notes". The count has to be taken before the resize, and it is at
    // least 2, so the plural fits.
    if (notes.size() > 3) {
        const std::size_t dropped = notes.size() - 2;
        notes.resize(2);
        notes.push_back({fmt::format("\u26a0 +{} more notes", dropped), true});
    }
    return notes;
}

}  // namespace velmar::configure_model
