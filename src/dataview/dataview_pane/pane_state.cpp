// The pane's per-view state: captured for the host to save and applied when a view reopens.
#include <algorithm>
#include <cmath>

#include "dataview/dataview/spec/table_record.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/pane_steps.hpp"

namespace velmar::dataview_pane {
namespace {

// The switch has no default, so a value outside the three enumerators falls through to nullopt,
// and encode_view_state then leaves the saved mode absent.
std::optional<dataview::ViewMode> view_mode(PaneMode mode) {
    switch (mode) {
        case PaneMode::kTable: return dataview::ViewMode::kTable;
        case PaneMode::kSplit: return dataview::ViewMode::kSplit;
        case PaneMode::kChart: return dataview::ViewMode::kChart;
    }
    return std::nullopt;
}

// The inverse of view_mode, except that an unknown value becomes the table here, since the pane
// needs some mode to show.
PaneMode pane_mode(dataview::ViewMode mode) {
    switch (mode) {
        case dataview::ViewMode::kTable: return PaneMode::kTable;
        case dataview::ViewMode::kSplit: return PaneMode::kSplit;
        case dataview::ViewMode::kChart: return PaneMode::kChart;
    }
    return PaneMode::kTable;
}

// Stores true or nothing, never false. apply_view_state reads an absent flag as false, so leaving
// it out loses nothing on the way back.
std::optional<bool> flag(bool on) { return on ? std::optional<bool>(true) : std::nullopt; }

}  // namespace

PaneViewState DataViewPane::view_state() const {
    PaneViewState state;
    state.frozen_columns = pinned_columns_;
    state.tree = tree_table_.state();
    state.pivot = pivot_table_.state();
    const float fraction = split_.fraction;
    // The split is left out at its default and outside the open range 0 to 1. 0.5 has an exact
    // float form, so the plain comparison is reliable; NaN fails both range tests and is left out
    // too. A fraction of 0.3 is stored.
    if (fraction != 0.5f && fraction > 0.0f && fraction < 1.0f) state.split_fraction = fraction;
    if (drawer_height_ != kDrawerHeight) state.drawer_height = drawer_height_;
    if (zoom_.factor != 1.0f) state.scale = zoom_.factor;
    // Reading the tree table alone is enough, because apply_view_state and set_table_options write
    // these four settings to both tables.
    const table::TableSettings& settings = tree_table_.settings;
    state.zebra = flag(settings.zebra);
    state.row_lines = flag(settings.row_lines);
    state.column_lines = flag(settings.column_lines);
    state.fit_tree_column = flag(settings.fit_tree_column);
    // A mode the pane merely fell back to is not recorded, so reopening keeps telling a chosen
    // table mode from the default one.
    if (mode_chosen_) state.mode = mode_;
    return state;
}

dataview::DataViewViewState DataViewPane::encode_view_state() const {
    const PaneViewState captured = view_state();
    dataview::DataViewViewState state;
    state.tree = dataview::record_of(captured.tree);
    state.pivot = dataview::record_of(captured.pivot);
    if (captured.mode) state.mode = view_mode(*captured.mode);
    state.split_fraction = captured.split_fraction;
    state.messages_px = captured.drawer_height;
    state.scale = captured.scale;
    state.zebra = captured.zebra;
    state.row_lines = captured.row_lines;
    state.col_lines = captured.column_lines;
    state.fit_tree_column = captured.fit_tree_column;
    state.pinned_columns = captured.frozen_columns;
    return state;
}

// An absent field resets its setting to the default instead of keeping the current value, so
// applying an empty state clears earlier choices. This mirrors view_state, which omits values that
// equal their defaults.
void DataViewPane::apply_view_state(const dataview::DataViewViewState& state) {
    tree_table_.set_state(dataview::to_table_state(state.tree));
    pivot_table_.set_state(dataview::to_table_state(state.pivot));
    const float fraction = state.split_fraction.value_or(0.5f);
    split_.fraction = fraction > 0.0f && fraction < 1.0f ? fraction : 0.5f;
    drawer_height_ = state.messages_px.value_or(kDrawerHeight);
    const float zoom = state.scale.value_or(1.0f);
    (void)zoom_.set(zoom);
    for (table::Table* table : {&tree_table_, &pivot_table_}) {
        table->settings.zebra = state.zebra.value_or(false);
        table->settings.row_lines = state.row_lines.value_or(false);
        table->settings.column_lines = state.col_lines.value_or(false);
        table->settings.fit_tree_column = state.fit_tree_column.value_or(false);
    }
    // Absent and 0 both end as nullopt, so pinned_columns_ does not hold a zero here; a saved 2
    // gives 2 both here and in options_.
    pinned_columns_ = state.pinned_columns.value_or(0) != 0 ? state.pinned_columns : std::nullopt;
    options_.frozen_columns = pinned_columns_.value_or(0);
    // options_ has to follow the restored settings, because set_table_options returns early when
    // its argument equals options_. With stale values there, a call could be dropped although the
    // tables differ from it. The expansion and carried fields are not part of the view state and
    // stay as they were.
    options_.zebra = tree_table_.settings.zebra;
    options_.row_lines = tree_table_.settings.row_lines;
    options_.column_lines = tree_table_.settings.column_lines;
    options_.fit_tree_column = tree_table_.settings.fit_tree_column;
    committed_split_ = split_.fraction;
    committed_drawer_height_ = drawer_height_;
    mode_chosen_ = state.mode.has_value();
    mode_ = state.mode ? pane_mode(*state.mode) : PaneMode::kTable;
    // The enumerator's value serves as the index, so the control's segments must stand in the
    // order of PaneMode.
    mode_control_.set_selected(static_cast<std::size_t>(mode_));
    // Needs mode_ and split_.fraction already restored. The same share is given twice, so the
    // motion has no distance to cover from the previous layout.
    const float share = share_for(mode_, split_.fraction);
    motion_ = ShareMotion{share, share, 1.0f};
    relabel_ = true;
    dirty_ = true;
}

// Comparison covers the whole struct, so a change in expansion or carried alone also counts as a
// change. Equal options return before view_changes_ and dirty_ are touched. apply_view_state, by
// contrast, leaves view_changes_ alone.
void DataViewPane::set_table_options(const TableOptions& options) {
    if (options == options_) return;
    options_ = options;
    pinned_columns_ = options.frozen_columns != 0 ? std::optional(options.frozen_columns) : std::nullopt;
    for (table::Table* table : {&tree_table_, &pivot_table_}) {
        table->settings.zebra = options.zebra;
        table->settings.row_lines = options.row_lines;
        table->settings.column_lines = options.column_lines;
        table->settings.fit_tree_column = options.fit_tree_column;
    }
    ++view_changes_;
    dirty_ = true;
}

namespace {

using RenamePairs = std::vector<std::pair<std::string, std::string>>;

std::string renamed(std::string_view key, const RenamePairs& pairs) {
    // The first matching pair wins and its result is not looked up again, so a swap works: with a
    // to b and b to a, the key a becomes b and stays b.
    for (const auto& [from, to] : pairs)
        if (key == from) return to;
    return std::string(key);
}

// Pivot keys join column keys with U+001F; each segment is renamed on its own.
std::string renamed_path(std::string_view key, const RenamePairs& pairs) {
    // With a renamed to b, the path x, U+001F, a yields x, then the separator, then b. Empty
    // segments survive, because a separator is written back for each one found; without any
    // separator the whole key is one segment.
    std::string out;
    for (;;) {
        const std::size_t cut = key.find('\x1f');
        out += renamed(key.substr(0, cut), pairs);
        if (cut == std::string_view::npos) return out;
        out += '\x1f';
        key.remove_prefix(cut + 1);
    }
}

// Builds a new map because map keys cannot be changed in place. If two keys end up equal, emplace
// keeps the first in the old key order: widths a=80 and b=120 with a renamed to b leave b=80.
template <class Value, class Rename>
std::map<std::string, Value> renamed_keys(const std::map<std::string, Value>& map, Rename rename) {
    std::map<std::string, Value> out;
    for (const auto& [key, value] : map) out.emplace(rename(key), value);
    return out;
}

void rename_record(dataview::TableStateRecord& record, const RenamePairs& pairs) {
    const auto whole = [&](std::string_view key) { return renamed(key, pairs); };
    const auto path = [&](std::string_view key) { return renamed_path(key, pairs); };
    record.widths = renamed_keys(record.widths, whole);
    record.pivot_widths = renamed_keys(record.pivot_widths, path);
    record.order = renamed_keys(record.order, path);
    // The column keys also occur in the lists held as values, which renamed_keys copies unchanged,
    // so they need this second pass.
    for (auto& [group, keys] : record.order)
        for (std::string& key : keys) key = path(key);
    if (record.pivot_order)
        for (std::string& key : *record.pivot_order) key = path(key);
}

}  // namespace

// Goes through the saved form, so both tables' widths and orders are renamed by the same code and
// then installed together. The price is the full effect of apply_view_state, including a settled
// motion and a relabel; the early return spares that when there is nothing to rename.
void DataViewPane::rename_keys(const std::vector<std::pair<std::string, std::string>>& pairs) {
    if (pairs.empty()) return;
    dataview::DataViewViewState state = encode_view_state();
    rename_record(state.tree, pairs);
    rename_record(state.pivot, pairs);
    apply_view_state(state);
}

}  // namespace velmar::dataview_pane
