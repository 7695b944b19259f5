/*
 * Turns feed snapshots and finished view builds into the state the pane draws: table rows, chart
 * input, status, notices and footer text. adopt_spec builds inline and passes the result to
 * compose_status, which takes a build only if it matches the snapshot and then hands it to
 * adopt_build. What gets replaced travels back in a RetireList, so the caller decides where it is
 * freed. Setters mark relabel_, dirty_ or view_changes_, and tick reads those marks after moving
 * the animations to decide on a repaint. next_wake tells how long the pane can sleep, and the
 * geometry methods derive the table and chart rectangles from the same animated share.
 */
#include "dataview/dataview_pane/pane.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "base/hash.hpp"
#include "dataview/dataview_pane/pane_steps.hpp"
#include "dataview/dataview_pane/table_view.hpp"

namespace velmar::dataview_pane {

namespace {

using ui_paint::Rect;

// Weight of view_changes_ in the single revision number tick compares. With table revisions 3 and
// 4 and two view changes the sum is 2000013, so a view change moves it much further than a few
// table changes do.
constexpr std::uint64_t kRevisionWeight = 1000003;

std::optional<PaneSource> source_of(const FeedSnapshot& snapshot) {
    if (!snapshot.source) return std::nullopt;
    const SourceSummary& summary = *snapshot.source;
    PaneSource source{summary.channel, summary.topic, summary.state, std::nullopt};
    // The reason is carried for ended and failed feeds alone. compose_status compares whole
    // sources, so a reason that changes in another state causes no relabel.
    if (summary.state == SourceKind::kEnded || summary.state == SourceKind::kFailed) source.reason = summary.reason;
    return source;
}

bool shows_chart(const dataview::DataViewSpec& spec) {
    if (!spec.chart_spec) return false;
    const dataview::ChartSpec* chart = spec.chart_spec->spec();
    // An unset show_chart counts as no, as does a chart spec that yields no ChartSpec.
    return chart && chart->show_chart.value_or(false);
}

}  // namespace

float share_for(PaneMode mode, float split_fraction) {
    switch (mode) {
        case PaneMode::kTable: return 1.0f;
        case PaneMode::kSplit: return split_fraction;
        case PaneMode::kChart: return 0.0f;
    }
    // Reached only by a value outside the enumerators; it falls back to the full-width table.
    return 1.0f;
}

void RetireList::append(RetireList other) {
    // Elements are moved one by one behind those already held, so their ownership passes on and
    // nothing they refer to is released here.
    for (auto& build : other.builds) builds.push_back(std::move(build));
    for (auto& input : other.chart_inputs) chart_inputs.push_back(std::move(input));
    for (auto& answer : other.answers) answers.push_back(std::move(answer));
    for (auto& replaced : other.rows) rows.push_back(std::move(replaced));
}

DataViewPane::DataViewPane(FontSystem& fonts)
    : fonts_(&fonts),
      chart_(chart::ChartConfig{}, fonts),
      strip_(std::make_unique<table::FilterStrip>(table::FilterStyle{}, fonts)),
      created_(std::chrono::steady_clock::now()) {
    chart_.set_animated(true);
    const float widths[] = {style_.segment_width, style_.segment_width, style_.segment_width};
    mode_control_.set_widths(widths);
    mode_control_.set_selected(0);
    split_.fraction = 0.5f;
    split_.divider = style_.divider;
    // A thin divider still gets a band of 11 to grab: a divider of 4 gives 11, one of 14 gives 14.
    // apply_metrics repeats this rule when the style changes.
    split_.grab_thickness = std::max(style_.divider, 11.0f);
    split_.min_first = split_.min_second = 120.0f;
    split_.collapse_duration = kBannerDuration;
    drawer_.set_collapsed(true);
}

table::Table DataViewPane::new_table() {
    table::Table table;
    table.settings.horizontal_scroll = true;
    // Header cells resize by their grips and reorder by their labels.
    table.settings.header_gestures = true;
    table.settings.resizable_columns = true;
    return table;
}

std::vector<Label> DataViewPane::menu_entry_labels(std::span<const ui_core::MenuItem> entries, float size,
                                                   float line_height, FontSystem& fonts) {
    std::vector<Label> labels;
    labels.reserve(entries.size());
    for (const ui_core::MenuItem& item : entries) labels.emplace_back(item.label, size, line_height, fonts);
    return labels;
}

std::vector<Label> DataViewPane::labels_fitted(std::span<const std::string_view> texts, float size, float line_height,
                                               FontSystem& fonts) {
    std::vector<Label> labels;
    labels.reserve(texts.size());
    for (std::string_view text : texts) {
        Label& label = labels.emplace_back(text, size, line_height, fonts);
        label.max_width = 110.0f;
        label.fit(fonts);
    }
    return labels;
}

// --- Host steps ------------------------------------------------------------------------------

void DataViewPane::apply_metrics(const PaneStyle& style) {
    // An equal style leaves everything alone, including the two repaint marks. A new one has to be
    // copied into each part that keeps its own sizes, because the mode control, split, icons and
    // tables do not read style_ themselves.
    if (style == style_) return;
    style_ = style;
    const float widths[] = {style_.segment_width, style_.segment_width, style_.segment_width};
    mode_control_.set_widths(widths);
    split_.divider = style_.divider;
    split_.grab_thickness = std::max(style_.divider, 11.0f);
    more_.icon_size = style_.more_icon;
    for (IconButton& badge : badges_) badge.icon_size = style_.badge_icon;
    for (table::Table* table : {&tree_table_, &pivot_table_}) {
        table->settings.text_size = style_.table.size;
        table->settings.line_height = style_.table.line_height;
    }
    relabel_ = true;
    dirty_ = true;
}

void DataViewPane::set_feed_status(FeedStatus status) {
    if (status == feed_status_) return;
    feed_status_ = std::move(status);
    // Only the labels are marked here. Whether the banner slides in is decided in tick, from the
    // banner text in this status together with the kind of source_.
    relabel_ = true;
}

void DataViewPane::set_filter(table::FilterSpec filter) {
    if (filter == filter_) return;
    filter_ = std::move(filter);
    // From here on compose_status turns down a build made under the former filter, since its
    // table_filter no longer equals filter_.
    ++filter_revision_;
    relabel_ = true;
}

RetireList DataViewPane::compose_status(std::shared_ptr<const dataview::BuiltView> build, const FeedSnapshot& snapshot,
                                        std::vector<std::string> view_names) {
    RetireList retire;
    view_names_ = std::move(view_names);
    title_ = snapshot.title;

    // A build may have been made for inputs that have changed since, so each one is compared:
    // generation, spec, filter, the show-changes switch, and a diff present exactly when the
    // snapshot has previous data. A build that finished after the user cleared its filter fails
    // here, goes to the retire list, and the rows on screen stay.
    const bool adoptable = build && snapshot.answer_spec && build->generation == snapshot.data_generation &&
                           build->spec == *snapshot.answer_spec && build->table_filter == filter_ &&
                           build->show_changes == snapshot.show_changes &&
                           (build->diff != nullptr) == (snapshot.previous_data != nullptr);
    if (adoptable) {
        // Kept so that a switch to the chart can build it here when the adopted build has none.
        if (!chart_source_ || chart_source_->generation != snapshot.data_generation ||
            chart_source_->rows != snapshot.answer_data) {
            // The old answer is handed over before the assignment below, which would otherwise
            // drop this reference on the spot.
            if (chart_source_) retire.answers.push_back(std::move(chart_source_->rows));
            chart_source_ = ChartSource{*snapshot.answer_spec, snapshot.answer_data, snapshot.previous_data,
                                        snapshot.data_generation};
        }
        retire.append(adopt_build(std::move(build)));
        offered_.reset();
        // The feed's expand_to level is applied once per channel and topic. Later answers from the
        // same address leave the groups as the user set them, while a snapshot without a source
        // clears the address, so the same feed counts as new when it returns.
        if (!snapshot.source) {
            feed_address_.reset();
        } else if (!feed_address_ || feed_address_->first != snapshot.source->channel ||
                   feed_address_->second != snapshot.source->topic) {
            feed_address_.emplace(snapshot.source->channel, snapshot.source->topic);
            if (active_ == ActiveTable::kTree && snapshot.source->expand_to)
                timed("pane.expand_to", [&] { expand_to(*snapshot.source->expand_to); });
        }
        // switch_mode leaves mode_chosen_ alone, so this automatic choice ends only when set_mode
        // is called. The test of mode_ keeps each later answer from starting the animation again.
        if (!mode_chosen_ && shows_chart(*snapshot.answer_spec) && mode_ != PaneMode::kChart) {
            switch_mode(PaneMode::kChart);
        }
    } else if (build) {
        retire.builds.push_back(std::move(build));
    }
    // Cleared on the path without adoption too: a re-projection offered with a refused build must
    // not reach a later one.
    offered_.reset();

    show_changes_ = snapshot.show_changes;
    changes_.active = show_changes_;

    if (std::optional<PaneSource> source = source_of(snapshot); source != source_) {
        source_ = std::move(source);
        relabel_ = true;
    }

    set_messages(MessageKind::kInfo, snapshot.discovery_note.empty()
                                         ? std::vector<std::string>{}
                                         : std::vector<std::string>{snapshot.discovery_note});
    set_messages(MessageKind::kWarning, snapshot.warnings);
    set_messages(MessageKind::kError, {});

    failure_detail_ = dataview_pane::failure_detail(snapshot);
    notice_lines_ = dataview_pane::notice_lines(snapshot);

    status_kind_ = status_kind_for(snapshot);
    // Keeps the status the snapshot itself gives, before the override below, so that end_building
    // can return to it.
    status_before_refresh_ = status_kind_;
    if (adoptable) {
        newer_data_pending_ = false;
        if (snapshot.data_generation != generation_shown_) {
            generation_shown_ = snapshot.data_generation;
            // A generation is counted once, when it is first shown, and not at all while a new
            // spec is awaited.
            if (!awaiting_new_spec_) ++generation_changes_;
        }
    } else if (snapshot.answer_spec && newer_data_pending_ &&
               (status_kind_ == StatusKind::kCached || status_kind_ == StatusKind::kLive ||
                status_kind_ == StatusKind::kDataAsOf)) {
        // Newer data is expected but no matching build has come, so a settled status would
        // mislead. With a generation already on screen it reads as refreshing; generation 0 means
        // nothing has been shown yet, so it reads as requesting. status_before_refresh_ still
        // holds the settled one.
        status_kind_ = generation_shown_ != 0 ? StatusKind::kRefreshing : StatusKind::kRequesting;
    }

    // The as-of time comes from the answer itself, so that "Data as of" names a time once data
    // arrived instead of a placeholder.
    std::optional<std::int64_t> produced = snapshot.answered_at_ms;
    // A last fire time of 0 or less counts as no time, which leaves the as-of text empty.
    if (!produced && snapshot.source && snapshot.source->last_fire_ms > 0) produced = snapshot.source->last_fire_ms;
    std::string as_of = produced ? as_of_text(*produced) : std::string();
    if (as_of != as_of_) as_of_ = std::move(as_of);

    // The notice and the footer must come after adoption, because adopt_build sets empty_,
    // rows_cut_ and totals_missing_. Made earlier, they would describe the previous build.
    notice_ = notice_for(snapshot, !notice_lines_.empty(), empty_, awaiting_new_spec_, !filter_.is_empty());
    footer_ = dataview_pane::footer_text(!filter_.is_empty(), rows_cut_, totals_missing_,
                                         snapshot.answer_spec || snapshot.source ? snapshot.sort_override_names
                                                                                  : std::vector<std::string>{});
    relabel_ = true;
    return retire;
}

RetireList DataViewPane::adopt_build(std::shared_ptr<const dataview::BuiltView> build) {
    RetireList retire;
    // A null build changes nothing and retires nothing.
    if (!build) return retire;
    if (build->chart_config) chart_.set_config(*build->chart_config);
    if (build->chart) {
        retire.chart_inputs.push_back(chart_.set_input(*build->chart));
        chart_present_ = true;
        chart_generation_ = build->generation;
    } else {
        chart_present_ = false;
        // With no generation recorded, chart_needs_prepare can answer true for this build, and
        // refresh_chart then makes the chart from chart_source_ once a mode needs it.
        chart_generation_.reset();  // the chart holds nothing of this build
    }
    empty_ = build->empty;
    row_count_ = build->leaf_count;
    totals_missing_ = !build->filter_stats.na_columns.empty() || !build->filter_stats.na_measures.empty();
    rows_cut_ = build->filter_stats.hidden;

    // The kind picks the table that takes the rows and becomes active. The other table is not
    // touched and keeps its own rows and state.
    table::Table& table = build->kind == dataview::ViewKind::kPivot ? pivot_table_ : tree_table_;
    active_ = build->kind == dataview::ViewKind::kPivot ? ActiveTable::kPivot : ActiveTable::kTree;
    // Only a tree build's rows come projected, under the collapsed set the tab asked with.
    std::optional<table::ReprojectionResult> offered = std::exchange(offered_, std::nullopt);
    if (build->table_state) {
        // A state of its own replaces the collapsed set a re-projection in flight was made for
        // (and the one the build's projection was made under).
        table.drop_reprojection();
        table.set_state(*build->table_state);
        offered.reset();
    }
    table::TableView view = table_view_for(*build);
    std::shared_ptr<const table::TreeArena> replaced =
        build->kind == dataview::ViewKind::kPivot
            ? table.adopt_pivot_rows(std::move(view), build->shape)
            : table.adopt_tree_rows(std::move(view), build->shape, std::move(offered));
    if (replaced) retire.rows.push_back(std::move(replaced));
    table.set_rows_generation(build->generation);
    if (build->initial_sort) {
        table.set_sort_column(build->initial_sort->label);
        table.set_sort_descending(build->initial_sort->descending);
    }
    // The previous build is kept for change marks; the one before it goes, off this thread.
    if (previous_) retire.builds.push_back(std::move(previous_));
    // With A in previous_ and B in current_, adopting C retires A and leaves B and C. The order
    // matters: moving C in first would lose B. `build` is read up to this point, so its own move
    // comes last.
    previous_ = std::move(current_);
    current_ = std::move(build);
    dirty_ = true;
    return retire;
}

RetireList DataViewPane::adopt_spec(const FeedSnapshot& snapshot, std::vector<std::string> view_names) {
    // The chart is built along when the mode or a visible chart needs it. The last term foresees
    // the switch compose_status makes by itself when the spec asks for a chart and no mode was
    // chosen.
    const bool with_chart = mode_ != PaneMode::kTable || chart_visible() ||
                            (!mode_chosen_ && snapshot.answer_spec && shows_chart(*snapshot.answer_spec));
    RetireList retire;
    if (chart_source_) retire.answers.push_back(std::move(chart_source_->rows));
    chart_source_.reset();
    std::shared_ptr<const dataview::BuiltView> build;
    // Without a spec and an answer `build` stays null; compose_status then updates the status,
    // messages and notice and leaves the rows alone.
    if (snapshot.answer_spec && snapshot.answer_data) {
        chart_source_ = ChartSource{*snapshot.answer_spec, snapshot.answer_data, snapshot.previous_data,
                                    snapshot.data_generation};
        // The generation, spec, filter and show-changes switch are the very values compose_status
        // compares, taken from the same snapshot and from filter_, so the build matches on those.
        dataview::BuildInputs inputs;
        inputs.answer = snapshot.answer_data;
        inputs.previous = snapshot.previous_data;
        inputs.spec = *snapshot.answer_spec;
        inputs.generation = snapshot.data_generation;
        inputs.table_filter = filter_;
        inputs.with_chart = with_chart;
        inputs.show_changes = snapshot.show_changes;
        build = std::make_shared<const dataview::BuiltView>(dataview::build_view(inputs));
    }
    retire.append(compose_status(std::move(build), snapshot, std::move(view_names)));
    // Runs after compose_status has set generation_shown_, so it does nothing when the chart
    // already holds that generation.
    refresh_chart();
    return retire;
}

void DataViewPane::refresh_chart() {
    // Needs the answer kept in chart_source_; before the first answer there is nothing to build
    // from.
    if (!chart_needs_prepare() || !chart_source_) return;
    // Built and dropped here: the inline path has no pool to retire onto.
    RetireList dropped =
        adopt_build(resolve_view(chart_source_->rows, chart_source_->spec, show_changes_ ? chart_source_->previous : nullptr,
                                 true, show_changes_, filter_, chart_source_->generation));
    (void)dropped;
}

void DataViewPane::expand_to(std::uint32_t levels) {
    const table::TreeArena* rows = tree_table_.rows();
    if (!rows) return;
    // From the roots, groups down to `levels` open: the roots and `levels` generations below
    // them show, every deeper group stays closed.
    collapse_all();
    table::TableState& state = tree_table_.state();
    // Runs after collapse_all, so a deep group opened earlier does not stay open. Nodes without
    // children are passed over, and groups are recorded by path rather than by node number. With
    // `levels` 2, a group at depth 2 opens and one at depth 3 stays closed.
    for (table::NodeId node = 1; node < rows->node_count(); ++node)
        if (!rows->children(node).empty() && rows->depth(node) <= levels) state.set_expanded(rows->path_of(node), true);
}

void DataViewPane::collapse_all() { tree_table_.collapse_all(); }

void DataViewPane::set_shown(bool shown) {
    tree_shown_ = shown;
    // A hidden table has no frames to land a re-projection in: its rows follow the state again.
    if (!shown) tree_table_.drop_reprojection();
}

void DataViewPane::set_off_thread(bool off_thread) {
    off_thread_ = off_thread;
    for (table::Table* table : {&tree_table_, &pivot_table_}) {
        // Both settings leave work for the host to collect through pending_reprojection and
        // pending_fit. Turning them off also drops a re-projection under way, since its result is
        // no longer waited for.
        table->settings.defer_toggles = off_thread;
        table->settings.fits_off = off_thread;
        if (!off_thread) table->drop_reprojection();
    }
}

std::optional<table::ReprojectionRequest> DataViewPane::pending_reprojection() {
    // Only the tree re-projects, and only while it is shown; this matches set_shown, which drops
    // the request when the tree is hidden.
    if (active_ != ActiveTable::kTree || !tree_shown_) return std::nullopt;
    return tree_table_.take_reprojection_request();
}

bool DataViewPane::apply_feed_update(table::ReprojectionResult result) {
    // The revision and source key go along with the index to say which state it was made for. If
    // the table turns the result down, nothing is marked dirty and the caller gets false.
    const bool taken = tree_table_.apply_reprojection(std::move(result.index), result.revision, result.source_key);
    if (taken) dirty_ = true;
    return taken;
}

void DataViewPane::release_if_current(const table::RowChanges& request) {
    // Drops the wait only if the table still awaits this very request. When a newer one has taken
    // its place, giving up the old one must leave the newer one standing.
    if (tree_table_.awaited_reprojection() == request) tree_table_.drop_reprojection();
}

std::optional<DataViewPane::PaneFit> DataViewPane::pending_fit() {
    if (!off_thread_) return std::nullopt;
    // The tree is asked first, so the pivot gets its turn when the tree has no request. The number
    // in PaneFit, 0 for the tree and 1 for the pivot, is the one apply_fit expects back with the
    // result.
    for (const std::uint8_t which : {std::uint8_t{0}, std::uint8_t{1}}) {
        table::Table& table = which == 0 ? tree_table_ : pivot_table_;
        if (!table.fit_asked()) continue;
        if (std::optional<table::FitRequest> request = table.take_fit_request()) return PaneFit{which, std::move(*request)};
    }
    return std::nullopt;
}

bool DataViewPane::apply_fit(std::uint8_t table, const table::FitResult& result) {
    const bool applied = (table == 0 ? tree_table_ : pivot_table_).apply_fit(result);
    if (applied) dirty_ = true;
    return applied;
}

bool DataViewPane::animating() const {
    // moving_ is what the last tick found. The mode change and the sweeps are asked directly, so
    // one started since that tick counts already.
    return moving_ || !motion_.settled() || !tree_table_.sweeps().empty() || !pivot_table_.sweeps().empty();
}

std::vector<std::string> DataViewPane::leading_column_keys() const {
    const table::Table* table = active_table_ptr();
    return table ? table->leading_column_keys() : std::vector<std::string>{};
}

void DataViewPane::refit_text(FontSystem& fonts) {
    // Each part that keeps shaped or measured text has to be told separately: relabel_ is just a
    // mark, and the tables' caches would still hold text measured with the old fonts.
    relabel_ = true;
    drawer_.set_title(std::string(kDrawerTitle));  // shaped again with the new fonts
    tree_table_.clear_text_cache();
    pivot_table_.clear_text_cache();
    menu_labels_.clear();
    strip_->remeasure(fonts);
    chart_.refresh_fonts(fonts);
}

std::shared_ptr<const dataview::BuiltView> resolve_view(dataview::SharedViewData data, dataview::DataViewSpec spec,
                                                        dataview::SharedViewData base, bool with_chart,
                                                        bool show_changes, table::FilterSpec filter,
                                                        std::uint64_t generation, bool keep) {
    // Everything comes in as an argument and is moved into the inputs, so the build depends on no
    // pane state and the pane can go on changing meanwhile.
    dataview::BuildInputs inputs;
    inputs.with_paths = keep;
    inputs.answer = std::move(data);
    inputs.previous = std::move(base);
    inputs.spec = std::move(spec);
    inputs.generation = generation;
    inputs.with_chart = with_chart;
    inputs.show_changes = show_changes;
    inputs.table_filter = std::move(filter);
    // Without changes shown there is nothing to compare: the stages alone, no diff.
    return std::make_shared<const dataview::BuiltView>(show_changes ? dataview::build_view(inputs)
                                                                    : dataview::build_view_core(inputs));
}

Rgba palette_from_theme(const InkLook& look) {
    // Gives `first` when the base is brighter than it, otherwise `second`. A base luminance of 0.9
    // against 0.1 picks `first`; 0.05 against 0.1, or a tie, picks `second`.
    return ui_paint::luminance(look.base) > ui_paint::luminance(look.first) ? look.first : look.second;
}

void DataViewPane::set_awaiting_new_spec(bool awaiting) {
    if (awaiting == awaiting_new_spec_) return;
    // While this is set, area_replaced stays false, so an empty build does not take the table
    // away, and compose_status does not count new generations.
    awaiting_new_spec_ = awaiting;
    relabel_ = true;
}

void DataViewPane::end_building() {
    // Nothing newer is on its way once the refresh is over: a later status does not say so again.
    newer_data_pending_ = false;
    // Only a pending status is undone: a live feed shown as refreshing goes back to live. If the
    // snapshot itself reported requesting or refreshing, there is no settled status to return to
    // and it stays.
    if (status_kind_ != StatusKind::kRequesting && status_kind_ != StatusKind::kRefreshing) return;
    if (status_before_refresh_ == StatusKind::kRequesting || status_before_refresh_ == StatusKind::kRefreshing) return;
    status_kind_ = status_before_refresh_;
    relabel_ = true;
    dirty_ = true;
}

void DataViewPane::set_mode(PaneMode mode) {
    // Set before the early return, so picking the mode already shown still counts as a choice and
    // stops the automatic switch to the chart.
    mode_chosen_ = true;
    if (mode == mode_ && motion_.settled()) return;
    switch_mode(mode);
}

void DataViewPane::switch_mode(PaneMode mode) {
    // Must be read before mode_ changes. A settled split starts from split_.fraction, which may
    // have moved since motion_.to was set. A running change starts from where it is now: a
    // table-to-chart move interrupted at share 0.4 goes on from 0.4 without a jump.
    const float from = motion_.settled() ? (mode_ == PaneMode::kSplit ? split_.fraction : motion_.to) : motion_.share();
    mode_ = mode;
    // The mode's numeric value serves as the segment index, so the enumerators and the control's
    // segments must keep the same order.
    mode_control_.set_selected(static_cast<std::size_t>(mode));
    // Comes after mode_ is set, because chart_needs_prepare looks at the new mode.
    refresh_chart();
    motion_ = ShareMotion{from, share_for(mode, split_.fraction), 0.0f};
    ++view_changes_;
}

void DataViewPane::set_zoom(float zoom) {
    // Only a zoom that really changed counts as a view change, which tick then sees through its
    // revision sum.
    if (zoom_.set(zoom)) zoom_changed();
}

bool DataViewPane::zoom_by(float steps) {
    if (!zoom_.step(steps)) return false;
    zoom_changed();
    return true;
}

void DataViewPane::zoom_changed() {
    ++view_changes_;
    relabel_ = true;
}

float slider_zoom(float x, float popover_x, float popover_width) {
    // The track leaves 48 free at each end of the popover, and the lower bound of 1 avoids
    // dividing by zero in a narrow one. The result runs from 0.5 to 2.0 in steps of 0.05: at x 100
    // and width 296, a pointer at 261 gives t 0.565, then 1.3475, rounded to 1.35.
    const float t = std::clamp((x - (popover_x + 48.0f)) / std::max(popover_width - 96.0f, 1.0f), 0.0f, 1.0f);
    return std::round((t * 1.5f + 0.5f) * 20.0f) / 20.0f;
}

// --- Tick ------------------------------------------------------------------------------------

double DataViewPane::now_seconds() const {
    // A clock set by the host takes the place of the real one; otherwise time counts from the
    // pane's construction.
    if (host_clock_ms) return static_cast<double>(*host_clock_ms) / 1000.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - created_).count();
}

bool DataViewPane::tick(float dt) {
    // The tables' slides, fades and drag autoscroll, the chart's motions, the filter strip's
    // reveal and the mode change move here, before the frame paints them.
    bool running = tree_table_.animate(dt);
    // `|=` evaluates the call each time. A short-circuiting `||` would hold this and the later
    // parts still while an earlier one moves.
    running |= pivot_table_.animate(dt);
    running |= chart_.tick(dt);
    running |= strip_->advance(dt);
    running |= drawer_.tick(dt);
    // A drawer shut with nothing shown forgets what it showed once it has closed.
    if (!shown_kind_ && last_kind_ && drawer_.collapsed() && drawer_.body_rect().height <= 0.5f) {
        last_kind_.reset();
        relabel_ = true;
    }
    // Taken before the step, so the tick in which the mode change settles still counts as running
    // and its final position gets painted.
    const bool mode_was_running = !motion_.settled();
    motion_.advance(dt);
    running |= mode_was_running;
    moving_ = running;

    // Banner: in while an ended or failed feed has something to say.
    const bool wants_banner = source_ && (source_->kind == SourceKind::kEnded || source_->kind == SourceKind::kFailed) &&
                              feed_status_.banner.has_value();
    const float target = wants_banner ? 1.0f : 0.0f;
    const float h0 = std::round(eased(banner_) * style_.bar_height);
    const float step = dt / kBannerDuration;
    // Moves by a share of the full slide and stops at the target: a dt of 0.07 s is a step of
    // 0.25, so four such ticks open the banner.
    banner_ = target > banner_ ? std::min(banner_ + step, target) : std::max(banner_ - step, target);
    const float h1 = std::round(eased(banner_) * style_.bar_height);
    // The first part holds while the banner is between its ends. The height comparison catches the
    // last step, where banner_ already equals its target.
    const bool banner_moved = (banner_ != target && banner_ != 0.0f) || std::abs(h1 - h0) > 0.01f;
    // The banner has closed but its label is still there, and table_rect and chart_rect test that
    // label, so a relabel is asked for.
    if (banner_ == 0.0f && !wants_banner && banner_label_) relabel_ = true;

    // Read and cleared once per tick, so a mark set after this line is kept for the next tick.
    const bool dirty = std::exchange(dirty_, false);
    const double now = now_seconds();
    // A long pause (a hidden window) counts as 10 s at most.
    const double clock_step = last_tick_ ? std::clamp(now - *last_tick_, 0.0, 10.0) : 0.0;
    last_tick_ = now;

    bool tooltip_fired = false;
    if (tooltip_ == TooltipState::kArmed) {
        // Counts clock time rather than dt. The first tick has no earlier time to compare with and
        // adds 0.
        tooltip_time_ += static_cast<float>(clock_step);
        if (tooltip_time_ >= kTooltipDelay) {
            tooltip_ = TooltipState::kShown;
            tooltip_fired = true;
        }
    }

    bool pulse_changed = false;
    const bool pulsing = (status_kind_ == StatusKind::kRequesting || status_kind_ == StatusKind::kRefreshing) && !passive;
    if (pulsing) {
        const int before = pulse_level(pulse_phase_);
        // The start is set back so that the pulse goes on from the phase it stopped at: phase 0.25
        // puts it 0.4 s before now. The phase then follows the clock instead of summed steps, so
        // uneven ticks cause no drift.
        if (!pulse_start_) pulse_start_ = now - kPulsePeriod * pulse_phase_;
        const double cycles = (now - *pulse_start_) / kPulsePeriod;
        pulse_phase_ = static_cast<float>(cycles - std::floor(cycles));
        pulse_changed = pulse_level(pulse_phase_) != before;
    } else {
        // Only the start is forgotten; pulse_phase_ stays for the next refresh to resume from.
        pulse_start_.reset();
    }

    const std::uint64_t revision =
        tree_table_.state().revision() + pivot_table_.state().revision() + view_changes_ * kRevisionWeight;
    const bool quiet = !running && !banner_moved && !tooltip_fired;
    if (!quiet) {
        last_content_revision_ = revision;
        needs_repaint_ = true;
        return true;
    }
    // A changed revision, or relabel_ alone, sets needs_repaint_ although the return value can
    // still be false, so the two answers are not interchangeable.
    if (revision != last_content_revision_) {
        last_content_revision_ = revision;
        needs_repaint_ = true;
    } else {
        needs_repaint_ = pulse_changed || relabel_ || dirty;
    }
    return dirty || pulse_changed;
}

std::optional<double> DataViewPane::next_wake() const {
    std::optional<double> wake;
    // The same condition tick uses for pulsing; if they differed, the host would wake for a pulse
    // that does not move, or sleep through one that does.
    if ((status_kind_ == StatusKind::kRequesting || status_kind_ == StatusKind::kRefreshing) && !passive)
        wake = pulse_wait(pulse_phase_);
    if (tooltip_ == TooltipState::kArmed) {
        // The extra frame puts the wake just past the delay, so the tick it causes finds the time
        // elapsed. The earlier of the two waits wins, and with neither the result stays empty.
        const double tooltip = std::max(static_cast<double>(kTooltipDelay - tooltip_time_), 0.0) + 1.0 / 60.0;
        wake = wake ? std::min(*wake, tooltip) : tooltip;
    }
    return wake;
}

bool DataViewPane::hover_status(ui_paint::Point at) {
    const Rect& area = footer_layout_.status_area;
    const bool was_shown = tooltip_ == TooltipState::kShown;
    if (area.width > 0.0f && ui_paint::contains(area, at)) {
        const bool same_area = tooltip_area_.x == area.x && tooltip_area_.y == area.y &&
                               tooltip_area_.width == area.width && tooltip_area_.height == area.height;
        if (tooltip_ == TooltipState::kNone || !same_area) {
            // Idle time before the pointer came must not count toward the delay, so the clock
            // restarts here. A tooltip already armed keeps its last tick and only has its time set
            // back to 0.
            if (tooltip_ != TooltipState::kArmed) last_tick_ = now_seconds();
            tooltip_area_ = area;
            tooltip_time_ = 0.0f;
            tooltip_ = TooltipState::kArmed;
        }
    } else {
        tooltip_ = TooltipState::kNone;
    }
    // True only when a visible tooltip has just gone, either because the pointer left or because
    // the area changed and the delay began again.
    return was_shown && tooltip_ != TooltipState::kShown;
}

// --- Geometry --------------------------------------------------------------------------------

float DataViewPane::toolbar_height() const { return toolbar_shown ? style_.bar_height + 2.0f * style_.padding : 0.0f; }

Rect DataViewPane::data_area() const {
    // The content below the toolbar, less the drawer's split pane (the footer strip and any lines).
    const float top = rect.y + toolbar_height();
    const float above_footer = std::max(drawer_.split.first_size(), 1.0f);
    // The toolbar's height includes its own padding. Without a toolbar the top padding is added
    // here and taken off the height again below.
    const float inset_top = toolbar_shown ? 0.0f : style_.padding;
    return {rect.x + style_.padding, top + inset_top, std::max(rect.width - 2.0f * style_.padding, 1.0f),
            std::max(above_footer - inset_top, 1.0f)};
}

DataSplit DataViewPane::split_rects() const {
    if (!drawn_once_) return {};
    // A settled split uses the divider's own rectangles, which follow split_.fraction. During the
    // animation the areas come from the eased share. Before the first draw both are empty.
    if (mode_ == PaneMode::kSplit && motion_.settled()) return {split_.first_rect(), split_.second_rect()};
    return divide_data_area(data_area_, motion_.share(), style_.padding, pixel_scale_);
}

Rect DataViewPane::snapped_area(const Rect& area) const {
    const Rect snapped = ui_paint::snap_rect(area, pixel_scale_);
    const float border = ui_paint::snap_line_width(1.0f, pixel_scale_);
    // The content lies inside a border on all four sides: a snapped width of 200 with a border of
    // 1 leaves 198. Areas thinner than two borders end at 0, not below.
    return {snapped.x + border, snapped.y + border, std::max(snapped.width - 2.0f * border, 0.0f),
            std::max(snapped.height - 2.0f * border, 0.0f)};
}

float DataViewPane::banner_height() const { return std::round(eased(banner_) * style_.bar_height); }

Rect DataViewPane::table_rect() const {
    Rect area = snapped_area(split_rects().table);
    // The banner takes its height from the table, or in chart mode from the chart, never from
    // both. mode_ changes as the animation begins, so the banner changes sides at once. The cut is
    // limited to the area's height, which keeps the rest from going negative.
    if (mode_ != PaneMode::kChart && banner_label_) {
        const float cut = std::min(banner_height(), area.height);
        area.y += cut;
        area.height -= cut;
    }
    return area;
}

Rect DataViewPane::chart_rect() const {
    Rect area = snapped_area(split_rects().chart);
    if (mode_ == PaneMode::kChart && banner_label_) {
        const float cut = std::min(banner_height(), area.height);
        area.y += cut;
        area.height -= cut;
    }
    return area;
}

// An empty result under a filter, or while a new spec is awaited, keeps the table; shown_table
// gives null only in the remaining case.
bool DataViewPane::area_replaced() const { return empty_ && !awaiting_new_spec_ && filter_.is_empty(); }

// With no active table this gives the tree, whereas active_table_ptr gives null.
table::Table& DataViewPane::active_table_ref() { return active_ == ActiveTable::kPivot ? pivot_table_ : tree_table_; }

const table::Table* DataViewPane::active_table_ptr() const {
    switch (active_) {
        case ActiveTable::kTree: return &tree_table_;
        case ActiveTable::kPivot: return &pivot_table_;
        case ActiveTable::kNone: break;
    }
    return nullptr;
}

const table::Table* DataViewPane::shown_table() const { return area_replaced() ? nullptr : active_table_ptr(); }

DataViewPane::Fit DataViewPane::fit() const {
    const FooterLayout& f = footer_layout_;
    return Fit{toolbar_.chip_shown, toolbar_.detail_shown, f.rows_kept, f.zoom_kept, f.text_kept, f.as_of_kept,
               f.badge_kept, changes_.rect.width > 0.0f ? changes_.rect : f.rows};
}

bool DataViewPane::chart_needs_prepare() const {
    if (mode_ == PaneMode::kTable && !chart_visible()) return false;
    // The chart is up to date when it was made for the generation on screen. With 5 shown, a chart
    // of generation 4 or none at all needs a build, unless there are no rows.
    if (chart_generation_ && *chart_generation_ == generation_shown_) return false;
    return row_count_ != 0;
}

std::uint64_t DataViewPane::view_state_signature() const {
    SipHasher13 hasher(0, 0);
    const auto write_float = [&](float value) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        // Bytes go in from the lowest up, so the machine's byte order does not matter. The exact
        // bits count: 0.0 and -0.0 hash differently.
        for (int shift = 0; shift < 32; shift += 8) hasher.write_u8(static_cast<std::uint8_t>(bits >> shift));
    };
    hasher.write_u64(tree_table_.state().revision());
    hasher.write_u64(pivot_table_.state().revision());
    hasher.write_u8(mode_chosen_ ? 1 : 0);
    hasher.write_u8(static_cast<std::uint8_t>(mode_));
    write_float(split_.fraction);
    write_float(drawer_height_);
    write_float(zoom_.factor);
    // Display settings are read from the tree table alone. The order of the writes is part of the
    // result, and a change in something not written here leaves the signature as it was.
    hasher.write_u8(tree_table_.settings.zebra ? 1 : 0);
    hasher.write_u8(tree_table_.settings.row_lines ? 1 : 0);
    hasher.write_u8(tree_table_.settings.column_lines ? 1 : 0);
    hasher.write_u64(tree_table_.settings.pinned_columns);
    hasher.write_u8(tree_table_.settings.fit_tree_column ? 1 : 0);
    return hasher.finish();
}

}  // namespace velmar::dataview_pane
