#include "app/velmar_client/dvtab/dv_tab.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/velmar_client/shared/perf_timed.hpp"
#include "app/velmar_client/shared/pipeline_jobs.hpp"
#include "base/log.hpp"
#include "dataview/dataview_feed/hub.hpp"
#include "dataview/dataview_pane/host/feed_notice.hpp"
#include "dataview/dataview_pane/pane_steps.hpp"
#include "dataview/dataview_tab/tab_feed.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "platform/system.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::string_view kDvTabLog = "velmar_client::dvtab";

}  // namespace

bool clipboard_holds_config() {
    const std::optional<std::string> text = platform::clipboard_text();
    return text && dataview_pane::holds_config(*text);
}

dataview_pane::PaneStyle pane_style_for_size(std::uint64_t ui_size) {
    dataview_pane::PaneStyle style;  // medium
    if (ui_size == 0) {
        style.body = {11.5f, 16.0f};
        style.table = {11.5f, 16.0f};
        style.small = {10.0f, 13.0f};
        style.status = {11.0f, 15.0f};
        style.badge = {9.0f, 13.0f};
        style.padding = 10.0f;
        style.bar_height = 18.0f;
        style.button_size = 18.0f;
        style.segment_width = 22.0f;
        style.drawer_header_height = 24.0f;
        style.more_icon = 14.0f;
        style.badge_icon = 12.0f;
    } else if (ui_size >= 2) {
        style.body = {15.0f, 21.0f};
        style.table = {15.0f, 21.0f};
        style.small = {12.5f, 16.0f};
        style.status = {13.5f, 19.0f};
        style.badge = {10.5f, 15.0f};
        style.padding = 14.0f;
        style.bar_height = 24.0f;
        style.button_size = 24.0f;
        style.segment_width = 28.0f;
        style.drawer_header_height = 32.0f;
        style.more_icon = 18.0f;
        style.badge_icon = 16.0f;
    }
    return style;
}

void apply_pane_metrics(dataview_pane::DataViewPane& pane, std::uint64_t ui_size) {
    pane.apply_metrics(pane_style_for_size(std::min<std::uint64_t>(ui_size, 2)));
}

std::optional<std::string> timed_encode(std::string_view span, const dataview_pane::DvtabConfig& config) {
    return perf_timed(span, [&] { return config.to_json_text(); });
}

table::TablePalette pane_table_palette(const ui_paint::Theme& theme) {
    return table::table_contrast_palette(table::table_palette_for_theme(theme), theme,
                                         theme.is_light() ? theme.surface : theme.panel);
}

DvTab::DvTab(std::string instance_id, std::string type_id, DvTabServices services, ui_paint::FontSystem& fonts)
    : pane_(fonts),
      adapter_(dataview_tab::next_adapter_key(instance_id)),
      type_id_(std::move(type_id)),
      instance_id_(std::move(instance_id)),
      services_(std::move(services)),
      sheet_(instance_id_, nullptr),
      fonts_(&fonts) {
    if (!services_.theme) services_.theme = [] { return ui_paint::Theme::light(); };
    sheet_.set_paste_probe(services_.clipboard_has_config);
    sheet_.set_source_reader([this](bool follow) { return source_record(follow); });
    // A Submit that keeps the card on its own data replaces the tab's specification.
    sheet_.set_spec_applier([this](dataview::DataViewSpec spec) {
        const SubmitClass applied = apply_spec(std::move(spec));
        log::info(kDvTabLog, "[dvhost] '{}': submit classified {}", instance_id_, submit_class_word(applied));
    });
    sheet_.set_feed_catalogue(services_.feed_catalogue);
}

DvTab::~DvTab() {
    if (services_.work) services_.work->forget(this);
}

std::unique_ptr<DvTab> DvTab::open(std::string instance_id, std::string type_id, std::optional<std::string> config,
                                   DvTabServices services, ui_paint::FontSystem& fonts) {
    std::unique_ptr<DvTab> tab(new DvTab(std::move(instance_id), std::move(type_id), std::move(services), fonts));
    dataview_tab::apply_config(tab->adapter_, tab->config_text_.open(std::move(config)));
    tab->config_text_.opened_at(tab->adapter_.generation());
    tab->queue_build();
    return tab;
}

// --- Jobs ------------------------------------------------------------------------------------

void DvTab::attach_pool(std::shared_ptr<ui_shell::WorkerPool> pool) {
    if (pool_ && pool_ != pool) pool_->cancel_lane(adapter_.request_key());
    pool_ = std::move(pool);
    retire_pool_.reset();
    sheet_.set_pool(pool_);
    builds_ = std::make_shared<BuildBox>();
    adapter_.set_retire_enabled(pool_ != nullptr);
    pane_.set_off_thread(pool_ != nullptr);
    requested_.reset();
    in_flight_serial_.reset();
    fit_out_ = reprojection_out_ = false;  // the old pool's jobs land where nobody reads
    hand_spec_again();
    // The answer already shown is built again on the new path, so a late build of the old one
    // cannot land after it.
    queue_build();
}

void DvTab::detach_pool() {
    if (!pool_) return;
    // What is still queued for this tab leaves unrun; other tabs' jobs on the pool stay.
    pool_->cancel_lane(adapter_.request_key());
    for (dataview::SharedViewData& data : adapter_.take_retired()) pool_->retire_payload(std::move(data));
    // The pool stays only to drop what the inline builds from here on let go of.
    retire_pool_ = std::move(pool_);
    sheet_.set_pool(nullptr);
    builds_ = std::make_shared<BuildBox>();
    adapter_.set_retire_enabled(false);
    pane_.set_off_thread(false);
    requested_.reset();
    in_flight_serial_.reset();
    fit_out_ = reprojection_out_ = false;  // the old pool's jobs land where nobody reads
    hand_spec_again();
    queue_build();
}

void DvTab::hand_spec_again() {
    // The raised generation marks the pane as waiting until the answer on the new path lands.
    // Re-storing keeps the user's header sorts and a followed feed, which a fresh set_spec drops.
    // The configuration is unchanged, so the text that stood for it still does.
    const std::uint64_t before = adapter_.generation();
    if (const std::optional<dataview::DataViewSpec>& stored = adapter_.current_spec()) adapter_.reset_spec(*stored);
    config_text_.carried(before, adapter_.generation());
}

void DvTab::note_new_spec() {
    if (seen_spec_generation_ == adapter_.generation()) return;
    // The first specification of a tab awaits nothing: no older rows stand in for it.
    if (seen_spec_generation_ && pane_.current_build()) {
        awaited_after_data_ = adapter_.data_generation();
        pane_.set_awaiting_new_spec(true);
    }
    seen_spec_generation_ = adapter_.generation();
}

void DvTab::follow_awaited_spec(const dataview_pane::FeedSnapshot& snapshot) {
    if (!awaited_after_data_) return;
    const std::shared_ptr<const dataview::BuiltView> shown = pane_.current_build();
    const std::optional<dataview::DataViewSpec>& current = adapter_.current_spec();
    const bool landed = shown && (shown->generation > *awaited_after_data_ || (current && shown->spec == *current));
    // A request that ended without an answer (a failure) leaves nothing to wait for; a followed
    // feed waits for its next fire.
    const bool nothing_coming = !snapshot.requesting && !snapshot.refreshing && !in_flight_serial_ &&
                                !(adapter_.following() && adapter_.data_generation() == *awaited_after_data_);
    if (!landed && !nothing_coming) return;
    awaited_after_data_.reset();
    pane_.set_awaiting_new_spec(false);
    // The notice and the row count were composed while the old rows stood in.
    pane_.compose_status(nullptr, snapshot, {});
}

void DvTab::queue_build() {
    note_work();
    note_new_spec();
    const dataview_pane::FeedSnapshot snapshot = dataview_tab::feed_snapshot(adapter_);
    generation_seen_ = snapshot.data_generation;
    if (!snapshot.answer_spec || !snapshot.answer_data) {
        // Nothing to build yet: the status still follows the adapter (requesting, failed, ...).
        pane_.compose_status(nullptr, snapshot, {});
        follow_awaited_spec(snapshot);
        return;
    }
    if (!labelled_spec_ || !(*labelled_spec_ == *snapshot.answer_spec)) {
        if (labelled_spec_ && dataview_tab::carry_renamed_labels(pane_, *labelled_spec_, *snapshot.answer_spec))
            log::debug(kDvTabLog, "[dvtab] '{}': column state moved to the renamed labels", instance_id_);
        labelled_spec_ = *snapshot.answer_spec;
    }
    if (!pool_) {
        // Built here; the rows and the view it replaced go to the retire pool when the tab kept one.
        dataview_pane::RetireList spent = pane_.adopt_spec(snapshot, {});
        if (retire_pool_ && !spent.empty()) {
            Reprojection record;
            record.take(std::move(spent));
            Reprojection::boxed_if_needed(retire_pool_.get(), std::move(record));
        }
        follow_awaited_spec(snapshot);
        return;
    }
    BuildInputs inputs{snapshot.answer_data, snapshot.previous_data, snapshot.data_generation, snapshot.show_changes,
                       *snapshot.answer_spec, pane_.filter()};
    if (requested_ == inputs) {
        // No new build, but the request state moved (a refresh went out, or failed): the status follows.
        pane_.compose_status(nullptr, snapshot, {});
        follow_awaited_spec(snapshot);
        return;
    }
    dataview_pane::BuildRequest request{
        .answer = inputs.answer,
        .previous = inputs.previous,
        .spec = inputs.spec,
        .generation = inputs.generation,
        .table_filter = inputs.filter,
        // Built with the chart so that a switch to it needs no second build.
        .with_chart = true,
        .show_changes = inputs.show_changes,
        // A new tree's rows come laid out under the tree table's collapsed set as it stands.
        .collapsed = pane_.tree_table().state().collapsed(),
        .collapse_revision = pane_.tree_table().state().collapse_revision(),
    };
    in_flight_serial_ = ++build_serial_;
    submit_build_job(*pool_, adapter_.request_key(),
                     {.serial = build_serial_, .request = std::move(request), .build = services_.build}, builds_);
    // Newer data than the pane shows is on its way: the status says so until its build lands.
    // A generation whose build failed is not shown as coming again: its rows may never build.
    const std::shared_ptr<const dataview::BuiltView> shown = pane_.current_build();
    if ((!shown || shown->generation != inputs.generation) && failed_generation_ != inputs.generation)
        pane_.set_newer_data_pending();
    requested_ = std::move(inputs);
    pane_.compose_status(nullptr, snapshot, {});
    follow_awaited_spec(snapshot);
}

bool DvTab::pump_feed(dataview_feed::DataViewHub& hub) {
    if (!hub.deliver(adapter_)) return false;
    std::vector<dataview::SharedViewData> replaced = adapter_.take_retired();
    if (pool_)
        for (dataview::SharedViewData& data : replaced) pool_->retire_payload(std::move(data));
    queue_build();
    return true;
}

bool DvTab::submit_reprojection() {
    if (!pool_) return false;
    std::optional<table::ReprojectionRequest> request = pane_.pending_reprojection();
    if (!request) return false;
    submit_reproject_job(*pool_, adapter_.request_key(), std::move(*request), reprojections_);
    return reprojection_out_ = true;
}

bool DvTab::submit_fit() {
    if (!pool_) return false;
    std::optional<dataview_pane::DataViewPane::PaneFit> fit = pane_.pending_fit();
    if (!fit) return false;
    const std::uint64_t font = services_.look ? services_.look->font : 0;
    submit_fit_job(*pool_, adapter_.request_key(), FitJob{fit->table, std::move(fit->request), font_pair(font)}, fits_);
    return fit_out_ = true;
}

bool DvTab::land_table_jobs(bool fit_sent, bool reprojection_sent) {
    bool changed = false;
    // A landing taken here is the newest posted; one sent in this frame is still out.
    // Whatever was taken counts as a change: a refusal or a failure leaves the pane to resolve
    // the request on the frame thread, which shows too.
    if (std::optional<FitLanding> fitted = fits_->take()) {
        fit_out_ = fit_sent;
        changed = true;
        if (!pane_.apply_fit(fitted->table, fitted->widths))
            ui_shell::perf_mark_count("fit.rejected (frame thread)", 1);  // the rows moved on meanwhile
    }
    if (std::optional<ReprojectLanding> landed = reprojections_->take()) {
        reprojection_out_ = reprojection_sent;
        changed = true;
        // A failed job leaves the tree table to resolve the toggle on the frame thread.
        if (!landed->result) pane_.release_if_current(landed->request);
        else if (!pane_.apply_reprojection(std::move(*landed->result)))
            ui_shell::perf_mark_count("reproject.rejected", 1);  // stale: the rows moved on meanwhile
    }
    return changed;
}

bool DvTab::land_jobs() {
    // A build that lands ends the work the tab held, on a held dashboard too.
    if (services_.work) services_.work->touch(this);
    // Rows that moved on a path that asked for no build get one now: against the build in flight
    // when there is one, else against the generation last asked for.
    const std::uint64_t generation = adapter_.data_generation();
    const bool in_flight = pool_ && in_flight_serial_ && requested_;
    if (generation != (in_flight ? requested_->generation : generation_seen_)) queue_build();
    // A landed capture changes what a save writes, not what shows.
    land_capture();
    const bool reprojection_sent = submit_reprojection();
    const bool fit_sent = submit_fit();
    const bool table_jobs = land_table_jobs(fit_sent, reprojection_sent);
    std::optional<dataview_pane::FinishedBuild> done = builds_->take();
    if (!done) return table_jobs;
    if (!done->view)
        log::warn(kDvTabLog, "the build for {} (serial {}) failed; the tab keeps its last rows", adapter_.request_key(),
                  done->serial);
    const bool latest = in_flight_serial_ == done->serial;
    if (latest) in_flight_serial_.reset();
    if (!done->view && latest && requested_) failed_generation_ = requested_->generation;
    // A failed build keeps the last rows shown, and its inputs are not submitted again; its line
    // was logged when it was taken. The refresh it was to finish is over.
    if (!done->view) {
        if (latest) {
            pane_.end_building();
            follow_awaited_spec(dataview_tab::feed_snapshot(adapter_));
        }
        return table_jobs;
    }
    ui_shell::perf_mark("adopt.built (frame thread)", done->serial);
    const bool newer_than_shown = pane_.current_build() != done->view;
    dataview_pane::FeedSnapshot snapshot = dataview_tab::feed_snapshot(adapter_);
    const std::uint64_t model_serial = snapshot.data_generation;
    const bool spec_matches = snapshot.answer_spec && *snapshot.answer_spec == done->view->spec;
    const bool filter_matches = pane_.filter() == done->view->table_filter;
    pane_.offer_projection(std::move(done->projection));
    dataview_pane::RetireList retired = pane_.compose_status(done->view, snapshot, {});
    const bool adopted = pane_.current_build() == done->view && newer_than_shown;
    follow_awaited_spec(snapshot);
    if (!adopted) {
        // Queued only when the build in flight was asked for the rows the pane holds now.
        const bool queued = in_flight_serial_ && requested_ && requested_->generation == model_serial;
        log::info(kDvTabLog, "[dvtab] '{}': build {} rejected (model serial {}, spec {}, filter {}); a build for the model's serial is {}",
                  instance_id_, done->serial, model_serial, spec_matches ? "matches" : "MOVED",
                  filter_matches ? "matches" : "MOVED", queued ? "queued" : "NOT queued -- resubmitting");
        ui_shell::perf_mark_count("adopt.rejected", 1);
        if (!queued) {
            in_flight_serial_.reset();
            requested_.reset();
        }
    }
    if (pool_ && !retired.empty()) {
        Reprojection spent;
        spent.take(std::move(retired));
        Reprojection::boxed_if_needed(pool_.get(), std::move(spent));
    }
    if (!in_flight_serial_) queue_build();
    return adopted || table_jobs;
}

void DvTab::set_flag(bool flag) {
    if (flag == flag_) return;
    flag_ = flag;
    repaint_once_ = true;
    // Shown without motion: the chart without its transitions, the frame without its pulse.
    pane_.set_chart_animated(!flag);
    pane_.passive = flag;
}

bool DvTab::busy() const {
    return adapter_.has_pending() || in_flight_serial_.has_value();
}

std::uint64_t DvTab::queued_work() const {
    return adapter_.data_outbox().size() + adapter_.feed_outbox().size() + (adapter_.has_pending() ? 1 : 0) +
           (in_flight_serial_ ? 1 : 0);
}

bool DvTab::owes_landing() const {
    return in_flight_serial_.has_value() || capture_pending_.has_value() || fit_out_ || reprojection_out_;
}

bool DvTab::rows_owed() const {
    return (!adapter_.following() && adapter_.published().requesting) || in_flight_serial_.has_value();
}

// --- Configuration ---------------------------------------------------------------------------

void DvTab::apply_config(const dataview_pane::DvtabConfig& config) {
    config_text_.reconfigured();
    dataview_tab::apply_config(adapter_, config);
    queue_build();
}

std::string_view submit_class_word(SubmitClass value) {
    switch (value) {
        case SubmitClass::kUnchanged: return "Unchanged";
        case SubmitClass::kCosmetic: return "Cosmetic";
        case SubmitClass::kStructural: break;
    }
    return "Structural";
}

SubmitClass DvTab::apply_spec(dataview::DataViewSpec spec) {
    config_text_.reconfigured();
    SubmitClass out = SubmitClass::kStructural;
    if (!adapter_.current_spec()) {
        adapter_.set_spec(std::move(spec));
    } else {
        switch (adapter_.apply_dialog_spec(std::move(spec))) {
            case dataview_feed::SubmitDecision::kUnchanged: out = SubmitClass::kUnchanged; break;
            case dataview_feed::SubmitDecision::kLocal: out = SubmitClass::kCosmetic; break;
            case dataview_feed::SubmitDecision::kResubmitted: break;
        }
    }
    queue_build();
    return out;
}

std::uint8_t DvTab::cursor_at(tabpane::Point at) {
    if (sheet_.open()) return docking::kDefaultCursor;
    const ui_paint::Point local = to_pane(at);
    // A drag target (a column grip, the table/chart divider) shows the resize cursor; otherwise
    // the pane's hover code counts down from the default (the messages drawer's divider: rows).
    if (pane_.pointer_over_clickable(local.x, local.y)) return kResizeCursor;
    return static_cast<std::uint8_t>(docking::kDefaultCursor - pane_.hover_cursor(local.x, local.y));
}

bool DvTab::open_configure(bool follow) {
    note_work();
    sheet_.open_configure(pane_, adapter_, *fonts_, follow);
    return sheet_.open();
}

configure_model::SourceRecord DvTab::source_record(bool follow) const {
    FeedCardInfo info = feed_card_info();
    configure_model::SourceRecord record;
    record.address = std::move(info.address);
    record.feed_spec = std::move(info.feed_spec);
    record.feed_notice = std::move(info.problem);
    record.expand_to = info.expand_to;
    record.show_changes = info.show_changes.value_or(false) ? 1 : 0;
    if (follow && !record.address) record.unpicked |= 1u;
    return record;
}

FeedCardInfo DvTab::feed_card_info() const {
    FeedCardInfo info;
    const dataview::FeedAddress* address = adapter_.followed_address();
    if (!address) return info;
    info.address = *address;
    if (const std::optional<dataview::DataViewSpec>* spec = adapter_.feed_spec()) info.feed_spec = *spec;
    info.problem = dataview_pane::feed_problem_text(dataview_tab::feed_follow(adapter_));
    if (const dataview::Presentation* presentation = adapter_.presentation()) {
        info.expand_to = presentation->expand_to;
        info.show_changes = presentation->show_changes;
    }
    return info;
}

// --- DataViewTab -----------------------------------------------------------------------------

std::optional<chart::ChartInput> DvTab::chart_input() const {
    const std::shared_ptr<const dataview::BuiltView> build = pane_.current_build();
    if (!build) return std::nullopt;
    return build->chart;
}

void DvTab::adopt_spec(dataview::DataViewSpec spec) {
    adapter_.set_spec(std::move(spec));
    queue_build();
}

// --- Painting --------------------------------------------------------------------------------

void DvTab::compose_feed_status() {
    const dataview::FeedAddress* address = adapter_.followed_address();
    if (!address) {
        pane_.set_feed_status({});
        return;
    }
    FeedNames names = services_.feed_names ? services_.feed_names(*address) : FeedNames{};
    std::optional<std::int64_t> last_update;
    if (const auto& source = adapter_.published().source) last_update = source->last_fire_ms;
    pane_.set_feed_status(dataview_pane::feed_status_line(std::move(names.display_name), std::move(names.detail),
                                                          last_update, dataview_tab::feed_follow(adapter_)));
}

void DvTab::apply_look() {
    const std::uint64_t changes = services_.look ? services_.look->changes : 0;
    if (look_applied_ == changes) return;
    apply_pane_metrics(pane_, services_.look ? services_.look->ui_size : 1);
    sheet_.retheme();  // a font change reshapes the open sheet's texts
    look_applied_ = changes;
}

void DvTab::frame(ui_paint::FontSystem& fonts, const ui_paint::Theme& theme, const table::TablePalette& palette) {
    // A tab in view is served every pump: its sheet's look-ups and its fits come from drawing it.
    note_work();
    pane_.rect = {0.0f, 0.0f, rect_.width, rect_.height};
    apply_look();
    sync_clock();
    compose_feed_status();
    sheet_.pump(adapter_);
    // The pump an input asked for may have run before this frame handed the sheet's asks over; a
    // window's dialog does its exchange with the adapter in the card host's pump.
    if (services_.wake_pump && !held_ &&
        (!adapter_.data_outbox().empty() || !adapter_.feed_outbox().empty() || sheet_.exchange_owed()))
        services_.wake_pump();
    const std::uint64_t filter_before = pane_.filter_revision();
    pane_.frame(fonts, palette, theme, pixel_scale_);
    // A filter strip laid out again gives up the term of a column that went away: the rows follow.
    if (pane_.filter_revision() != filter_before) queue_build();
}

void DvTab::paint(tabpane::Painter& painter, tabpane::Records& records, tabpane::Rect content,
                  tabpane::FontSystem& fonts) {
    rect_ = content;
    anchor_menu();
    if (!services_.icons || rect_.width < 1.0f || rect_.height < 1.0f) return;
    const ui_paint::Theme theme = services_.theme();
    const table::TablePalette palette = pane_table_palette(theme);
    dataview_pane::timed("dvtab.prepare", [&] { frame(fonts, theme, palette); });

    const ui_paint::Rect clip{content.x, content.y, content.width, content.height};
    const ui_paint::Point origin{content.x, content.y};
    // While the dock fades the panel, the painter carries its opacity; texts and records fade with it.
    const auto faded = [&painter](ui_paint::PainterSink& sink) -> ui_paint::PainterSink& {
        sink.set_opacity(painter.opacity);
        return sink;
    };
    ui_paint::PainterSink chrome(painter, records, *services_.icons, origin, clip);
    faded(chrome);
    pane_.paint_chrome(chrome, theme);
    if (pane_.table_visible()) {
        const ui_paint::Rect local = pane_.table_rect();
        const ui_paint::Rect area =
            ui_paint::intersect({local.x + origin.x, local.y + origin.y, local.width, local.height}, clip);
        ui_paint::PainterSink table(painter, records, *services_.icons, {area.x, area.y}, area);
        faded(table).scale = pane_.zoom();
        dataview_pane::timed("dvtab.draw_table", [&] { pane_.draw_table(table, theme); });
    }
    if (pane_.chart_visible()) {
        const ui_paint::Rect local = pane_.chart_rect();
        const ui_paint::Rect area =
            ui_paint::intersect({local.x + origin.x, local.y + origin.y, local.width, local.height}, clip);
        ui_paint::PainterSink chart(painter, records, *services_.icons, origin, area);
        faded(chart);
        dataview_pane::timed("dvtab.draw_chart", [&] { pane_.draw_chart(chart, theme); });
    }
    ui_paint::PainterSink overlays(painter, records, *services_.icons, origin, clip);
    faded(overlays);
    pane_.paint_overlays(overlays, theme, dataview_pane::palette_from_theme(dataview_pane::overlay_look(theme)),
                         /*with_menu=*/false);
}

void DvTab::paint_menu(ui_paint::PainterSink& sink) {
    if (!pane_.actions_menu().open) return;
    const ui_paint::Point offset = sink.offset;
    const ui_paint::Rect clip = sink.clip;
    sink.offset = {offset.x + rect_.x, offset.y + rect_.y};
    if (menu_area_) sink.clip = ui_paint::intersect(clip, {offset.x + menu_area_->x, offset.y + menu_area_->y,
                                                           menu_area_->width, menu_area_->height});
    pane_.paint_actions_menu(sink, services_.theme ? services_.theme() : ui_paint::Theme::light());
    sink.offset = offset;
    sink.clip = clip;
}

void DvTab::paint_sheet(ui_paint::PaintSink& sink, const ui_paint::Rect& area, ui_paint::FontSystem& fonts) {
    if (!sheet_.shown()) return;
    sheet_.paint(sink, services_.theme ? services_.theme() : ui_paint::Theme::light(), area, pixel_scale_, fonts);
}

// --- Input -----------------------------------------------------------------------------------

bool DvTab::wheel(tabpane::Point at, float delta, bool zoom_modifier) {
    note_work();
    return sheet_.wheel(pane_, to_target(at), delta, zoom_modifier);
}

bool DvTab::wheel_sideways(tabpane::Point at, float lines) {
    note_work();
    return sheet_.wheel_sideways(pane_, to_target(at), lines);
}

void DvTab::sync_clock() {
    if (services_.clock_ms) pane_.host_clock_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(services_.clock_ms(), 0));
}

tabpane::HoverAnswer DvTab::hover_move(tabpane::Point at) {
    note_work();
    sync_clock();
    if (at.x <= -10000.0f && at.y <= -10000.0f) {
        const bool left = sheet_.leave(pane_);
        return {pane_.hover_status({-10000.0f, -10000.0f}) || left, 0};
    }
    const ui_paint::Point local = to_target(at);
    const bool open = sheet_.open();
    bool changed = sheet_.move(pane_, local);
    if (!open) changed |= pane_.hover_status(local);
    return {changed, 0};
}

bool DvTab::press(tabpane::Point at, std::uint32_t buttons_and_modifiers) {
    note_work();
    sync_clock();
    const bool secondary = (buttons_and_modifiers & kSecondaryPress) != 0;
    menu_press_ = pane_.actions_menu().open;
    // The pane's answer is consumed here: a press on the tab is always the tab's.
    sheet_.press(pane_, to_target(at), secondary, (buttons_and_modifiers & 1u) != 0, *fonts_);
    return true;
}

bool DvTab::release() {
    note_work();
    sync_clock();
    menu_press_ = false;
    PaneSheet::Outcome outcome = sheet_.release(pane_, adapter_, *fonts_);
    const bool changed = outcome.changed;
    take_outcome(std::move(outcome));
    return changed;
}

bool DvTab::drag_move(tabpane::Point at) {
    note_work();
    sync_clock();
    if (at.x <= -10000.0f && at.y <= -10000.0f) return sheet_.leave(pane_);
    return sheet_.move(pane_, to_target(at));
}

bool DvTab::key(const tabpane::KeyEvent& event, tabpane::FontSystem&) {
    note_work();
    sync_clock();
    const std::uint64_t filter_before = pane_.filter_revision();
    PaneSheet::Outcome outcome = sheet_.key(pane_, adapter_, event);
    const bool changed = outcome.changed;
    take_outcome(std::move(outcome));
    // Typing into the table filters it: the rows are built again under the new filter.
    if (pane_.filter_revision() != filter_before) queue_build();
    return changed;
}

bool DvTab::takes_text() const { return sheet_.open() ? sheet_.dialog()->wants_text() : pane_.wants_keyboard(); }

void DvTab::set_key_focus(bool on) {
    if (pane_.pane_active == on) return;
    pane_.pane_active = on;
    repaint_once_ = true;
    if (on) {
        pane_.focus_table_if_none();
        return;
    }
    // A pane that lost the keyboard lets go of what the pointer armed or hovered in it.
    sheet_.leave(pane_);
    pane_.hover_status({-10000.0f, -10000.0f});
}

bool DvTab::tick(double dt) {
    // The tick reads the clock (the pulse, the tooltip delay): it is set before, not at the frame.
    sync_clock();
    const bool pane = pane_.tick(static_cast<float>(dt));
    const bool once = std::exchange(repaint_once_, false);
    return sheet_.tick(static_cast<float>(dt)) || pane || once;
}

std::optional<float> DvTab::next_frame_in() const {
    const std::optional<double> wake = pane_.next_wake();
    if (!wake) return std::nullopt;
    return static_cast<float>(*wake);
}

void DvTab::apply_submit(DialogSubmit submit) {
    sheet_.apply_submit(std::move(submit), pane_, adapter_);
    queue_build();
}

void DvTab::take_outcome(PaneSheet::Outcome outcome) {
    if (outcome.submitted) queue_build();
    if (outcome.submit) host_asks_.push_back({std::nullopt, {}, std::move(outcome.submit)});
    if (outcome.request.kind != configure::HostRequest::Kind::kNone)
        host_asks_.push_back({std::nullopt, std::move(outcome.request)});
    if (!outcome.action) return;
    if (outcome.action->kind == dataview_pane::PaneAction::Kind::kRefresh) {
        // The view is asked for again in both modes: on a followed feed the answer stands in for
        // the shown data until the feed's next event replaces it.
        adapter_.submit();
        queue_build();
        return;
    }
    host_asks_.push_back({outcome.action, {}});
}

// --- Saved halves ----------------------------------------------------------------------------

tabpane::SavedHalf DvTab::config_half() const {
    // Only the encoding is timed: a cached text costs nothing worth a span.
    return config_text_.encode(
        adapter_.generation(), [this] { return dataview_tab::config_snapshot(adapter_); },
        [](const dataview_pane::DvtabConfig& config) { return timed_encode("dvtab.config.encode", config); });
}

std::optional<std::uint64_t> DvTab::signature() const {
    return personal_texts_.signature(adapter_.generation(), pane_.view_state_signature());
}

tabpane::SavedHalf DvTab::personal_half() const {
    const std::uint64_t signature = pane_.view_state_signature();
    const auto state = [this] {
        dataview::DataViewViewState state = pane_.encode_view_state();
        carry_.put_back(state);
        return state;
    };
    if (personal_texts_.holds(signature)) return personal_texts_.capture(signature, state);
    if (!pool_) {
        rebuild_personal(signature);
        return personal_texts_.answer();
    }
    // Writing the JSON is the worker's; the frame only hands the state over. Until the text lands
    // the save gets what the cache holds, and the landing moves the signature so it asks again.
    if (capture_pending_ != signature) {
        capture_pending_ = signature;
        note_work();
        submit_capture_job(*pool_, adapter_.request_key(), CaptureJob{signature, state()}, captures_);
    }
    return personal_texts_.answer();
}

tabpane::SavedHalf DvTab::rebuild_personal(std::uint64_t signature) const {
    tabpane::SavedHalf text = perf_timed("dvtab.personal.rebuild", [&] {
        dataview::DataViewViewState state = pane_.encode_view_state();
        carry_.put_back(state);
        return personal_texts_.rebuild(signature, state);
    });
    capture_pending_.reset();
    return text;
}

void DvTab::settle_personal() {
    const std::uint64_t signature = pane_.view_state_signature();
    if (!personal_texts_.holds(signature)) rebuild_personal(signature);
}

bool DvTab::land_capture() {
    std::optional<CaptureLanding> landed = captures_->take();
    if (!landed) return false;
    personal_texts_.land(landed->signature,
                         landed->text ? std::make_shared<const std::string>(std::move(*landed->text)) : nullptr);
    if (capture_pending_ == landed->signature) capture_pending_.reset();
    return true;
}

void DvTab::restore_personal(tabpane::SavedHalf personal) {
    if (!personal) return;
    note_work();
    perf_timed("dvtab.personal.restore", [&] {
        std::optional<dataview_pane::RestoredPersonal> restored = dataview_pane::read_personal(*personal);
        if (!restored) return;
        pane_.apply_view_state(restored->state);
        personal_texts_.note_restored(restored->state);
        carry_ = std::move(restored->carry);
    });
}

void DvTab::adopt_foreign(tabpane::SavedHalf personal, std::uint64_t) {
    if (!personal) return;
    note_work();
    const dataview::DataViewSpec* spec = adapter_.current_spec() ? &*adapter_.current_spec() : nullptr;
    std::optional<dataview::DataViewViewState> state =
        dataview_pane::translate_foreign_personal(*personal, spec, instance_id_);
    if (!state) return;
    pane_.apply_view_state(*state);
    personal_texts_.note_restored(*state);
}

}  // namespace velmar::velmar_client
