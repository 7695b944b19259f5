#pragma once
// What the configure dialog's charts tab shows of a specification's chart: the chart being
// edited (the specification's own, or a default one), the categories and series sources that
// apply, the row level and value column the chart names, and the choices the pickers offer.
// Derived afresh from the draft each time the tab lays itself out; never stored.
//   const ChartsTabModel model = ChartsTabModel::from_spec(draft.to_spec());
//   draft = draft.with_chart(ChartCarry(model.effective_chart.with_axis_source(shown, true, picked)));
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::configure_model {

using dataview::ChartAxis;
using dataview::ChartSpec;

struct SourceOption {
    ChartAxis source;
    bool enabled = true;
};

struct FieldChoice {
    std::string id;
    std::string label;  // the field's name when it has one, else its id
    friend bool operator==(const FieldChoice&, const FieldChoice&) = default;
};

struct ChartsTabModel {
    ChartSpec effective_chart;
    bool chart_synthesised = false;
    std::optional<std::string> raw_chart_type;  // a chart value that does not read as a chart
    ChartAxis categories_source;
    ChartAxis series_source;
    bool sources_defaulted = false;
    std::array<SourceOption, 3> source_options;
    std::vector<FieldChoice> row_level_choices;
    bool row_level_found = false;
    std::size_t row_level_index = 0;
    std::optional<std::string> unmatched_row_level;
    std::vector<FieldChoice> value_column_choices;
    bool value_column_found = false;
    std::size_t value_column_index = 0;
    std::optional<std::string> unmatched_value_column;
    bool value_column_applies = false;
    std::array<dataview::ChartKind, 5> kind_order{dataview::ChartKind::kBar, dataview::ChartKind::kLine,
                                                  dataview::ChartKind::kArea, dataview::ChartKind::kHeatmap,
                                                  dataview::ChartKind::kPie};

    static ChartsTabModel from_spec(const dataview::DataViewSpec& spec);
};

}  // namespace velmar::configure_model
