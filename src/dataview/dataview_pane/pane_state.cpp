// The pane's per-view state: captured for the host to save and applied when a view reopens.
#include <algorithm>
#include <cmath>

#include "dataview/dataview/spec/table_record.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/pane_steps.hpp"

namespace velmar::dataview_pane {
namespace {

std::optional<dataview::ViewMode> view_mode(PaneMode mode) {
    switch (mode) {
        case PaneMode::kTable: return dataview::ViewMode::kTable;
        case PaneMode::kSplit: return dataview::ViewMode::kSplit;
        case PaneMode::kChart: return dataview::ViewMode::kChart;
    }
    return std::nullopt;
}

PaneMode pane_mode(dataview::ViewMode mode) {
    switch (mode) {
        case dataview::ViewMode::kTable: return PaneMode::kTable;
        case dataview::ViewMode::kSplit: return PaneMode::kSplit;
        case dataview::ViewMode::kChart: return PaneMode::kChart;
    }
    return PaneMode::kTable;
}

std::optional<bool> flag(bool on) { return on ? std::optional<bool>(true) : std::nullopt; }

}  // namespace

dataview::DataViewViewState DataViewPane::view_state() const {
    dataview::DataViewViewState state;
    state.tree = dataview::record_of(tree_table_.state());
    state.pivot = dataview::record_of(pivot_table_.state());
    if (mode_chosen_) state.mode = view_mode(mode_);
    const float fraction = split_.fraction;
    if (fraction != 0.5f && fraction > 0.0f && fraction < 1.0f) state.split_fraction = fraction;
    if (drawer_height_ != kDrawerHeight) state.messages_px = drawer_height_;
    if (zoom_ != 1.0f) state.scale = zoom_;
    const table::TableSettings& settings = tree_table_.settings;
    state.zebra = flag(settings.zebra);
    state.row_lines = flag(settings.row_lines);
    state.col_lines = flag(settings.column_lines);
    state.fit_tree_column = flag(settings.fit_tree_column);
    state.pinned_columns = pinned_columns_;
    return state;
}

void DataViewPane::apply_view_state(const dataview::DataViewViewState& state) {
    tree_table_.set_state(dataview::to_table_state(state.tree));
    pivot_table_.set_state(dataview::to_table_state(state.pivot));
    const float fraction = state.split_fraction.value_or(0.5f);
    split_.fraction = fraction > 0.0f && fraction < 1.0f ? fraction : 0.5f;
    drawer_height_ = state.messages_px.value_or(kDrawerHeight);
    const float zoom = state.scale.value_or(1.0f);
    if (std::isfinite(zoom)) zoom_ = std::clamp(zoom, 0.5f, 3.0f);
    for (table::Table* table : {&tree_table_, &pivot_table_}) {
        table->settings.zebra = state.zebra.value_or(false);
        table->settings.row_lines = state.row_lines.value_or(false);
        table->settings.column_lines = state.col_lines.value_or(false);
        table->settings.fit_tree_column = state.fit_tree_column.value_or(false);
    }
    pinned_columns_ = state.pinned_columns.value_or(0) != 0 ? state.pinned_columns : std::nullopt;
    mode_chosen_ = state.mode.has_value();
    mode_ = state.mode ? pane_mode(*state.mode) : PaneMode::kTable;
    mode_control_.set_selected(static_cast<std::size_t>(mode_));
    const float share = share_for(mode_, split_.fraction);
    motion_ = ShareMotion{share, share, 1.0f};
    relabel_ = true;
    dirty_ = true;
}

}  // namespace velmar::dataview_pane
