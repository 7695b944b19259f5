/*
 * Turns a view specification into what the charts tab displays, in one pass that keeps nothing
 * between calls. It first settles the chart, stored or default, then decides from that chart's
 * axes and the view's shape which axis pair applies. The row level and value column the chart
 * names are looked up among choices built from the same specification, and the applied pair
 * decides whether the value column matters.
 */
#include "dataview/configure_model/chart_settings.hpp"

#include <algorithm>

namespace velmar::configure_model {

namespace {

using Known = ChartAxis::Known;

std::string label_of(const dataview::FieldSpec& field) {
    return field.name && !field.name->empty() ? *field.name : field.id;
}

// An absent axis matches nothing, so both axes can be tested before either is known to be set.
bool is(const std::optional<ChartAxis>& source, Known known) { return source && source->is(known); }

// Finds `id` among the choices: (found, index, unmatched id).
void match(const std::optional<std::string>& id, const std::vector<FieldChoice>& choices, bool& found,
           std::size_t& index, std::optional<std::string>& unmatched) {
    // No id leaves all three outputs untouched, which keeps a chart that pins nothing apart from
    // one whose id is unknown.
    if (!id) return;
    const auto hit = std::ranges::find(choices, *id, &FieldChoice::id);
    if (hit == choices.end()) {
        unmatched = *id;
        return;
    }
    found = true;
    index = static_cast<std::size_t>(hit - choices.begin());
}

}  // namespace

ChartsTabModel ChartsTabModel::from_spec(const dataview::DataViewSpec& spec) {
    ChartsTabModel model;
    const bool leaves = spec.include_leaves;
    const bool pivoted = leaves && !spec.column_groupings.empty();
    const bool grouped = !spec.row_groupings.empty();

    ChartSpec fallback;
    // With leaves, column groupings and row groupings the pair is column groups by row groups;
    // with row groupings alone, row groups by columns; with no groupings, columns by row groups.
    fallback.categories = pivoted ? ChartAxis(Known::kColumnGrouping) : grouped ? Known::kRowGrouping : Known::kColumn;
    fallback.series = pivoted ? (grouped ? ChartAxis(Known::kRowGrouping) : Known::kColumn)
                              : grouped ? ChartAxis(Known::kColumn) : Known::kRowGrouping;
    if (const dataview::ChartSpec* own = spec.chart_spec ? spec.chart_spec->spec() : nullptr) {
        model.effective_chart = *own;
    } else {
        model.effective_chart = fallback;
        model.chart_synthesised = true;
        if (const json::Value* raw = spec.chart_spec ? spec.chart_spec->raw() : nullptr) {
            const json::Value* type = raw->is_object() ? raw->as_object()->find("chartType") : nullptr;
            model.raw_chart_type = type && type->as_string() ? *type->as_string() : std::string("?");
        }
    }

    const std::optional<ChartAxis>& c = model.effective_chart.categories;
    const std::optional<ChartAxis>& s = model.effective_chart.series;
    const bool custom = (c && !c->known()) || (s && !s->known());
    const bool all_hidden = std::ranges::none_of(spec.columns, [](const auto& field) { return !field.hidden; });
    const bool rows_and_columns = (is(c, Known::kRowGrouping) && is(s, Known::kColumn)) ||
                                  (is(c, Known::kColumn) && is(s, Known::kRowGrouping));
    // Testing for missing axes first makes the later dereferences valid. The last case also holds
    // when the view has no columns, since none_of is true on an empty list.
    const bool defaulted = !c || !s || *c == *s || custom ||
                           (!leaves && (is(c, Known::kColumnGrouping) || is(s, Known::kColumnGrouping))) ||
                           (leaves && rows_and_columns && all_hidden);
    // Just the applied pair is replaced here; effective_chart keeps its stored axes.
    if (defaulted) {
        model.categories_source = leaves ? Known::kColumnGrouping : Known::kRowGrouping;
        model.series_source = leaves ? Known::kRowGrouping : Known::kColumn;
    } else {
        model.categories_source = *c;
        model.series_source = *s;
    }
    model.sources_defaulted = defaulted;
    model.source_options = {SourceOption{Known::kRowGrouping, true}, SourceOption{Known::kColumnGrouping, leaves},
                            SourceOption{Known::kColumn, true}};

    for (const dataview::FieldSpec& field : spec.row_groupings) model.row_level_choices.push_back({field.id, label_of(field)});
    match(model.effective_chart.row_grouping_field_id, model.row_level_choices, model.row_level_found,
          model.row_level_index, model.unmatched_row_level);
    if (leaves) {
        for (const dataview::FieldSpec& field : spec.pivot_columns)
            if (!field.hidden) model.value_column_choices.push_back({field.id, label_of(field)});
    }
    // Without leaves the list is empty, so a stored value id ends up unmatched, as does the id of
    // a hidden pivot column.
    match(model.effective_chart.value_field_id, model.value_column_choices, model.value_column_found,
          model.value_column_index, model.unmatched_value_column);
    model.value_column_applies =
        leaves && !model.categories_source.is(Known::kColumn) && !model.series_source.is(Known::kColumn);
    return model;
}

}  // namespace velmar::configure_model
