/*
 * Turns a built view into what a chart draws: two lists of names, a grid of numbers indexed by
 * category then series, and a binding that records which sources and fields were used. A
 * configuration comes first, from the parsed chart or the defaults, and from_tree or from_pivot
 * then reads the view with it. Both collect the rows through category_rows, fill the grid through
 * cell_number and prune the side that lists columns or measures with drop_empty. A request the
 * view cannot satisfy is replaced by a workable one and flagged as adjusted, not reported as an
 * error. Nothing is kept between calls.
 */
#include "dataview/dataview/build/chart_adapt.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dataview/dataview/model/labels.hpp"

namespace velmar::dataview {
namespace {

using chart::ChartBinding;
using chart::ChartConfig;
using chart::ChartData;
using chart::ChartInput;
using chart::ChartKind;
using Source = chart::ChartSource;

// Stands for "no number here" throughout the grid; drop_empty recognises it with isnan, so a real
// zero still counts as a number.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ChartKind kind_of(ChartType type) {
    switch (type) {
    case ChartType::kBar: return ChartKind::kBar;
    case ChartType::kLine: return ChartKind::kLine;
    case ChartType::kArea: return ChartKind::kArea;
    case ChartType::kPie: return ChartKind::kPie;
    case ChartType::kHeatmap: return ChartKind::kHeatmap;
    }
    // Reached just for a value outside the listed enumerators, which is then drawn as bars.
    return ChartKind::kBar;
}

// An absent word and an unrecognised one both give nullopt, so the caller's value_or keeps the
// default source in either case.
std::optional<Source> source_of(const std::optional<dataview::ChartSource>& word) {
    if (!word || !word->known()) return std::nullopt;
    switch (*word->known()) {
    case ChartSourceWords::Known::kRowGrouping: return Source::kRowGrouping;
    case ChartSourceWords::Known::kColumnGrouping: return Source::kColumnGrouping;
    case ChartSourceWords::Known::kColumn: return Source::kColumns;
    }
    return std::nullopt;
}

// The label of the field `id` names among `fields` (the id itself when none matches): the adapter
// matches it against the labels of that same list, so a field of another list must not lend it its name.
std::optional<std::string> label_among(const std::vector<FieldSpec>& fields, const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    for (const FieldSpec& field : fields)
        if (field.id == *id) return std::string(field_label(field));
    // An id without a field goes on as if it were a label. Unless some grouping or measure happens
    // to carry that text as its label, the adapter finds no match, falls back and marks the chart
    // adjusted.
    return *id;
}

bool is_percent(const ViewColumn& column) {
    return column.format && table::parse_number_format(*column.format).kind == table::NumberFormat::Kind::kPercent;
}

// The result holds positions in the full list, so they can address cells directly: three columns
// with the middle one hidden give {0, 2}, not {0, 1}.
std::vector<std::size_t> visible(const std::vector<ViewColumn>& columns) {
    std::vector<std::size_t> out;
    for (std::size_t index = 0; index < columns.size(); ++index)
        if (!columns[index].hidden) out.push_back(index);
    return out;
}

// A group's label: the display texts of its keys from the first level down, joined by ".".
std::string group_label(const AnswerTree& tree, table::NodeId node) {
    std::vector<std::string> parts;
    // Climbing from the node collects the deepest key first, which is why the parts are joined in
    // reverse below.
    for (table::NodeId at = node; at != table::kRootNode && tree.depth(at) > 0; at = tree.parent(at))
        parts.push_back(table::table_value_text(tree.group_key(at)));
    std::string label;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        // The second test keeps the separator after a first key whose text is empty: keys "" and
        // "x" give ".x", so the level stays visible in the label.
        if (!label.empty() || part != parts.rbegin()) label += '.';
        label += *part;
    }
    return label;
}

std::string joined(const std::vector<std::string>& values) {
    std::string out;
    for (std::size_t index = 0; index < values.size(); ++index) {
        if (index > 0) out += '.';
        out += values[index];
    }
    return out;
}

ChartInput empty_chart(Source categories, Source series, bool adjusted,
                       std::optional<std::string> row_grouping_field = std::nullopt) {
    // Even without data the binding tells which sources were settled on and whether they differ
    // from the request.
    return ChartInput::make({}, ChartBinding{std::move(row_grouping_field), std::nullopt, adjusted, categories, series});
}

// values[c][s] = number(c, s) for every category and series, each cell read once.
template <class Number>
std::vector<std::vector<double>> grid(std::size_t categories, std::size_t series, Number&& number) {
    std::vector<std::vector<double>> values(categories, std::vector<double>(series));
    for (std::size_t c = 0; c < categories; ++c)
        for (std::size_t s = 0; s < series; ++s) values[c][s] = number(c, s);
    return values;
}

bool any_percent(const std::vector<ViewColumn>& columns, const std::vector<std::size_t>& positions,
                 const std::vector<std::size_t>& kept) {
    // Two steps of indexing: `kept` points into `positions`, which points into `columns`. With
    // positions {0, 2} and kept {1}, column 2 is the one examined.
    return std::any_of(kept.begin(), kept.end(), [&](std::size_t at) { return is_percent(columns[positions[at]]); });
}

// True for the pair in either order. These are the pairs read from ordinary cells; in a pivot the
// other valid pairs are read from pivot cells.
bool charts_columns(Source a, Source b) {
    return (a == Source::kColumns && b == Source::kRowGrouping) ||
           (a == Source::kRowGrouping && b == Source::kColumns);
}

}  // namespace

ChartConfig default_chart_config(bool pivot) {
    ChartConfig config;
    config.flags = 1;
    config.categories = pivot ? Source::kColumnGrouping : Source::kRowGrouping;
    config.series = pivot ? Source::kRowGrouping : Source::kColumns;
    return config;
}

ChartConfig chart_config_from_spec(const ChartSpec& chart, const DataViewSpec& spec, bool pivot) {
    ChartConfig config = default_chart_config(pivot);
    config.title = chart.title.value_or("");
    // Row grouping and value field are looked up in separate lists, matching the view lists the
    // adapter later searches: row_groupings and measures.
    config.row_grouping_field = label_among(spec.row_groupings, chart.row_grouping_field_id);
    config.value_field = label_among(spec.pivot_columns, chart.value_field_id);
    config.points_visible = chart.points_visible.value_or(false);
    // Stacked unless the style says grouped, so a missing style also means stacked.
    config.stacked = !(chart.style && chart.style->is(SeriesStyleWords::Known::kGrouped));
    // Each source is defaulted on its own, so the two can end up equal. A pivot chart that gives
    // just categories = row grouping keeps the default series, also row grouping; from_pivot then
    // restores the default pair and sets adjusted.
    config.categories = source_of(chart.categories).value_or(config.categories);
    config.series = source_of(chart.series).value_or(config.series);
    config.kind = kind_of(chart.chart_type);
    return config;
}

std::optional<ChartConfig> chart_config_for(const DataViewSpec& spec, bool pivot) {
    // A chart specification that is present but yields no parsed chart takes the same path as an
    // absent one: the default configuration.
    if (spec.chart_spec)
        if (const ChartSpec* chart = spec.chart_spec->spec()) return chart_config_from_spec(*chart, spec, pivot);
    return default_chart_config(pivot);
}

double cell_number(const table::TableValue& cell) {
    switch (cell.kind()) {
    // Integers are cast to double, so magnitudes above 2^53 may lose their last digits in the
    // chart.
    case table::TableValue::Kind::kInt: return static_cast<double>(cell.as_int());
    case table::TableValue::Kind::kFloat: return cell.as_float();
    default: return kNaN;
    }
}

ChartCategories ChartAdapt::category_rows(const TableData& view, const std::optional<std::string>& field) {
    ChartCategories out;
    std::optional<std::size_t> level;
    if (field) {
        // When several groupings share the label, the first one wins.
        const auto found = std::find_if(view.row_groupings.begin(), view.row_groupings.end(),
                                        [&](const ViewColumn& grouping) { return grouping.label == *field; });
        if (found != view.row_groupings.end()) {
            // Depth counts from the root at 0, so the grouping at index 0 has its groups at depth
            // 1.
            level = static_cast<std::size_t>(found - view.row_groupings.begin()) + 1;
            out.field = *field;
        } else {
            // Both `level` and `out.field` stay unset here, so the rows are chosen as if no field
            // had been named; the callers turn this flag into adjusted.
            out.unmatched = true;
        }
    }
    const AnswerTree& tree = view.tree;
    // A row has a value (a leaf its row, a group its key); one without it is left out with its
    // subtree. Answer rows are groups keyed by their labels, so each of them has one.
    const auto has_value = [&](table::NodeId node) {
        return !tree.is_group(node) || tree.group_key(node).kind() != table::TableValue::Kind::kEmpty;
    };
    // An explicit stack: deep trees must not exhaust the build thread's stack.
    std::vector<table::NodeId> stack{table::kRootNode};
    while (!stack.empty()) {
        const table::NodeId node = stack.back();
        stack.pop_back();
        const auto children = tree.children(node);
        // Pushing the children in reverse makes the first child come off the stack first, which
        // gives pre-order: for children A and B, B is pushed, then A, and A's whole subtree is
        // handled before B.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (has_value(*child)) stack.push_back(*child);
        // The root is the starting point of the walk and is not itself a category.
        if (node == table::kRootNode) continue;
        const bool take = level ? tree.depth(node) == *level : tree.group_count(node) == 0;
        if (take) out.rows.push_back(node);
    }
    out.labels.reserve(out.rows.size());
    // Labels and rows stay parallel: the label at an index belongs to the row at that index, and
    // the adapters rely on this when they pair names with numbers.
    for (const table::NodeId row : out.rows) out.labels.push_back(group_label(tree, row));
    return out;
}

// `names` must match the side being pruned: one name per entry of each inner row when
// along_series, otherwise one per outer row. For names A, B, C and values {{1, NaN, 2}, {NaN, NaN,
// 3}} along the series, B has no number: kept is {0, 2}, the names become A, C and the values {{1,
// 2}, {NaN, 3}}. A NaN inside a kept series remains.
std::vector<std::size_t> ChartAdapt::drop_empty(std::vector<std::string>& names, std::vector<std::vector<double>>& values,
                                                bool along_series) {
    std::vector<std::size_t> kept;
    const auto has_number = [](double value) { return !std::isnan(value); };
    if (along_series) {
        // With no categories there is no row to hold a number, so every series is dropped.
        for (std::size_t s = 0; s < names.size(); ++s)
            if (std::any_of(values.begin(), values.end(), [&](const std::vector<double>& row) { return has_number(row[s]); }))
                kept.push_back(s);
    } else {
        for (std::size_t c = 0; c < values.size(); ++c)
            if (std::any_of(values[c].begin(), values[c].end(), has_number)) kept.push_back(c);
    }
    const std::size_t total = along_series ? names.size() : values.size();
    // Leaves both containers untouched when nothing is dropped. Below this point kept is ascending
    // without repeats, so no element is moved from twice.
    if (kept.size() == total) return kept;
    std::vector<std::string> kept_names;
    kept_names.reserve(kept.size());
    for (const std::size_t at : kept) kept_names.push_back(std::move(names[at]));
    names = std::move(kept_names);
    if (along_series) {
        // Series are the inner dimension, so each category's row is narrowed and the number of
        // categories stays the same.
        for (std::vector<double>& row : values) {
            std::vector<double> narrowed;
            narrowed.reserve(kept.size());
            for (const std::size_t at : kept) narrowed.push_back(row[at]);
            row = std::move(narrowed);
        }
    } else {
        std::vector<std::vector<double>> narrowed;
        narrowed.reserve(kept.size());
        for (const std::size_t at : kept) narrowed.push_back(std::move(values[at]));
        values = std::move(narrowed);
    }
    // These positions refer to the lists as they were before pruning, which is what any_percent
    // needs to find the source columns.
    return kept;
}

ChartInput ChartAdapt::from_tree(const TableData& view, const ChartConfig& config) {
    Source categories = config.categories, series = config.series;
    bool adjusted = false;
    // A tree has no column paths to chart. After this test the pair is row grouping against
    // columns in one order or the other, so the code below needs to tell apart just those two.
    if (categories == series || categories == Source::kColumnGrouping || series == Source::kColumnGrouping) {
        categories = Source::kRowGrouping;
        series = Source::kColumns;
        adjusted = true;
    }
    // Returns before the named field is looked up, so the binding carries no field and adjusted
    // reflects the sources alone.
    if (view.row_groupings.empty()) return empty_chart(categories, series, adjusted);
    ChartCategories rows = category_rows(view, config.row_grouping_field);
    adjusted = adjusted || rows.unmatched;
    const std::vector<std::size_t> columns = visible(view.columns);
    std::vector<std::string> column_names;
    column_names.reserve(columns.size());
    for (const std::size_t column : columns) column_names.push_back(view.columns[column].label);
    ChartData data;
    const bool rows_are_series = series == Source::kRowGrouping;
    if (rows_are_series) {
        // The grid is indexed category first. With rows as the series, `c` selects the column and
        // `s` the row, the reverse of the other branch.
        data.values = grid(columns.size(), rows.rows.size(),
                           [&](std::size_t c, std::size_t s) { return cell_number(view.cell(rows.rows[s], columns[c])); });
        data.categories = std::move(column_names);
        data.series = std::move(rows.labels);
    } else {
        data.values = grid(rows.rows.size(), columns.size(),
                           [&](std::size_t c, std::size_t s) { return cell_number(view.cell(rows.rows[c], columns[s])); });
        data.categories = std::move(rows.labels);
        data.series = std::move(column_names);
    }
    // Pruning applies to the column side alone: a text column disappears, while a row group
    // without numbers keeps its place and shows a gap.
    std::vector<std::string>& names = rows_are_series ? data.categories : data.series;
    const std::vector<std::size_t> kept = drop_empty(names, data.values, !rows_are_series);
    // Computed after pruning, so a percent column that held no number and was dropped does not
    // make the chart a percent one.
    data.percent = any_percent(view.columns, columns, kept);
    return ChartInput::make(std::move(data), ChartBinding{std::move(rows.field), std::nullopt, adjusted, categories, series});
}

ChartInput ChartAdapt::from_pivot(const TableData& view, const ChartConfig& config) {
    Source categories = config.categories, series = config.series;
    bool adjusted = false;
    const std::vector<std::size_t> columns = visible(view.columns);
    // The requested pair survives when its sources differ and, if it needs ordinary columns, at
    // least one is visible. Otherwise column paths against rows replaces it.
    const bool kept_pair = [&] {
        if (categories == series) return false;
        if (charts_columns(categories, series)) return !columns.empty();
        return true;
    }();
    if (!kept_pair) {
        categories = Source::kColumnGrouping;
        series = Source::kRowGrouping;
        adjusted = true;
    }
    if (kept_pair && categories == Source::kRowGrouping && view.row_groupings.empty())
        return empty_chart(categories, series, adjusted);
    // Pairs other than rows with columns read pivot cells, which are addressed by measure, so
    // without measures there is nothing to read.
    if (!charts_columns(categories, series) && view.measures.empty()) return empty_chart(categories, series, adjusted);

    ChartCategories rows = category_rows(view, config.row_grouping_field);
    adjusted = adjusted || rows.unmatched;
    const std::vector<std::size_t> measures = visible(view.measures);
    const bool uses_columns = categories == Source::kColumns || series == Source::kColumns;

    std::optional<std::size_t> measure;  // the one charted when neither source is Columns
    std::optional<std::string> value_field;
    if (!uses_columns) {
        // A named field that no visible measure carries falls back to the first visible one and
        // sets adjusted; with no name the first is simply the default. With Sales and Cost
        // visible, asking for "Profit" charts Sales as adjusted, while asking for nothing charts
        // Sales without changing the flag.
        if (config.value_field) {
            for (const std::size_t at : measures)
                if (view.measures[at].label == *config.value_field) {
                    measure = at;
                    break;
                }
            if (!measure) {
                if (measures.empty()) return empty_chart(categories, series, true, std::move(rows.field));
                measure = measures.front();
                adjusted = true;
            }
        } else {
            if (measures.empty()) return empty_chart(categories, series, adjusted, std::move(rows.field));
            measure = measures.front();
        }
        value_field = view.measures[*measure].label;
    }

    // What Columns means depends on the opposite source: against the rows it lists the view's
    // visible columns, against the column paths the visible measures. The order of the labels must
    // agree with the indexing in `number` below.
    const auto labels_of = [&](Source source, Source other) {
        std::vector<std::string> labels;
        switch (source) {
        case Source::kRowGrouping: labels = rows.labels; break;
        case Source::kColumnGrouping:
            for (const std::vector<std::string>& path : view.pivot_paths) labels.push_back(joined(path));
            break;
        case Source::kColumns:
            if (other == Source::kRowGrouping) {
                for (const std::size_t at : columns) labels.push_back(view.columns[at].label);
            } else {
                for (const std::size_t at : measures) labels.push_back(view.measures[at].label);
            }
            break;
        }
        return labels;
    };
    ChartData data;
    data.categories = labels_of(categories, series);
    data.series = labels_of(series, categories);
    // Maps a category and series position to a cell for each of the six valid pairs. `*measure` is
    // read just where neither source is Columns, the case in which it was set above. Where the
    // rows take no part, the value comes from the root node's pivot cells.
    const auto number = [&](std::size_t c, std::size_t s) -> double {
        using enum chart::ChartSource;
        if (categories == kRowGrouping && series == kColumnGrouping) return cell_number(view.pivot_cell_value(rows.rows[c], s, *measure));
        if (categories == kRowGrouping && series == kColumns) return cell_number(view.cell(rows.rows[c], columns[s]));
        if (categories == kColumnGrouping && series == kRowGrouping) return cell_number(view.pivot_cell_value(rows.rows[s], c, *measure));
        if (categories == kColumnGrouping && series == kColumns)
            return cell_number(view.pivot_cell_value(table::kRootNode, c, measures[s]));
        if (categories == kColumns && series == kRowGrouping) return cell_number(view.cell(rows.rows[s], columns[c]));
        return cell_number(view.pivot_cell_value(table::kRootNode, s, measures[c]));  // Columns, ColumnGrouping
    };
    data.values = grid(data.categories.size(), data.series.size(), number);

    // Pruned along the Columns side if there is one. With rows against column paths nothing is
    // dropped, so `kept` stays empty and percent comes from the single charted measure.
    std::vector<std::size_t> kept;
    if (series == Source::kColumns) kept = drop_empty(data.series, data.values, true);
    else if (categories == Source::kColumns) kept = drop_empty(data.categories, data.values, false);
    if (!uses_columns) {
        data.percent = is_percent(view.measures[*measure]);
    } else if (categories == Source::kRowGrouping || series == Source::kRowGrouping) {
        // `kept` indexes whichever list labels_of used for Columns, so the list passed here has to
        // be the same one: columns when the rows take part, measures otherwise.
        data.percent = any_percent(view.columns, columns, kept);
    } else {
        data.percent = any_percent(view.measures, measures, kept);
    }
    return ChartInput::make(std::move(data),
                            ChartBinding{std::move(rows.field), std::move(value_field), adjusted, categories, series});
}

}  // namespace velmar::dataview
