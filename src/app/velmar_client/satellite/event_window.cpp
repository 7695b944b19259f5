#include "app/velmar_client/satellite/event_window.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <any>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "agents/agents_pane/offset_clip_painter.hpp"
#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/shared/pipeline_jobs.hpp"
#include "base/log.hpp"
#include "base/log_line.hpp"
#include "dataview/dataview_pane/host/tab_config.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/view_csv.hpp"
#include "hub/hub_pane/pane.hpp"
#include "paint/ui_paint/theme.hpp"
#include "shell/ui_shell/perf.hpp"
#include "ui/markdown/look.hpp"
#include "ui/markdown/shaping_fonts.hpp"
#include "ui/markdown/style.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::velmar_client {

namespace {

// Every adopted result with data asks for room for its table, even after the user resized.
constexpr std::array<float, 2> kDataWindowSize = {900.0f, 620.0f};
constexpr std::string_view kInspectorLog = "velmar_client::inspector";
constexpr std::size_t kBackgroundSlot = 14;

}  // namespace

ui_paint::Palette event_window_palette(const ui_paint::Palette& app) {
    const ui_paint::Theme theme = ui_paint::Theme::derive(app);
    ui_paint::Palette palette = app;
    palette.slots[kBackgroundSlot] =
        theme.is_light() ? ui_paint::Rgba{255, 255, 255, 1.0f} : ui_paint::from_linear(theme.panel);
    return palette;
}

InspectorWindow::InspectorWindow(hub_slot::HubSlot hub, std::shared_ptr<ui_paint::FontSystem> fonts,
                         std::shared_ptr<const ui_paint::IconSource> icons)
    : SatelliteContent(fonts, std::move(icons)),
      hub_(hub),
      markdown_fonts_(std::make_shared<const markdown::ShapingFonts>(*fonts)),
      host_(std::move(hub),
            std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(satellite_theme(), false)),
            markdown_fonts_) {
    frame_.min_size = {360.0f, 240.0f};
    frame_.animate = false;  // the open and close motions jump to their end
    frame_.open();
}

void InspectorWindow::set_windowed() {
    windowed_ = true;
    frame_.placement = ui_frames::Placement{ui_frames::Placement::Kind::Fill};
    frame_.custom_position.reset();
    frame_.custom_size.reset();
}

InspectorWindow::~InspectorWindow() = default;

void InspectorWindow::attach_pool(std::shared_ptr<ui_shell::WorkerPool> pool) {
    pool_ = pool;
    if (pane_) {
        pane_->set_off_thread(pool_ != nullptr);
        // With a pool the tree table's re-projections land in the window's jobs again.
        if (pool_) pane_->set_shown(true);
    }
    host_.attach_pool(std::move(pool));
}

void InspectorWindow::follow() {
    const hub_slot::HubShell& shell = hub_.shell();
    if (shell.landed_view && followed_landings_ != shell.landed_count) {
        followed_landings_ = shell.landed_count;
        const hub_slot::LandedView& view = *shell.landed_view;
        if (const auto* pair = std::any_cast<PublicationPair>(&view.comparison)) {
            show_changes(hub::InspectTarget{.reply_to = std::nullopt, .kind = "publication", .channel = view.caption,
                                            .entry = 0, .time = pair->current.time_ms},
                         *pair);
            return;
        }
    }
    if (!host_.follow_shell()) return;
    show_requested_ = true;
    changes_target_.reset();
    refreshing_ = false;
    read_payload();
}

void InspectorWindow::read_payload() {
    const auto& target = hub_.shell().inspector_target;
    const bool chart_shown = !pane_ || pane_->chart_shown();
    const bool keep = !pane_ || pane_->keeps_builds();
    std::shared_ptr<const std::string> payload = std::make_shared<const std::string>(target ? target->payload : "");
    run_ask(
        [payload, chart_shown, keep, ask = host_.generation()] {
            return InspectResult{.data = model_of(ask, *payload, chart_shown, keep), .payload = std::nullopt, .ask = ask};
        },
        [ask = host_.generation()] {
            log::line("velmar_client::inspector",
                      fmt::format("[inspector] the data half of ask {} panicked; the body lands as text", ask));
            return InspectResult{.ask = ask};
        });
}

void InspectorWindow::show_changes(const hub::InspectTarget& target, const PublicationPair& pair) {
    changes_target_ = target;
    // The landed view stands where an inspected event would; the shell holds no target meanwhile.
    host_.open(hub_slot::InspectorTarget{target, "Comparing publications…"});
    show_requested_ = true;
    const bool keep = !pane_ || pane_->keeps_builds();
    run_ask(
        [pair = std::make_shared<const PublicationPair>(pair), keep, ask = host_.generation()] {
            return compute_changes(ask, *pair, keep);
        },
        [ask = host_.generation()] {
            return InspectResult{
                .payload = hub_pane::inspect::prepare_payload(
                    "Changes could not be computed: the comparison job failed. Try Show changes again."),
                .ask = ask};
        });
}

void InspectorWindow::run_ask(std::function<InspectResult()> work, std::function<InspectResult()> fallback) {
    if (!pool_) {
        adopt(work());
        return;
    }
    const char* span = changes_target_ ? "inspector.changes (off-thread)" : "inspector.resolve (off-thread)";
    pool_->submit(ui_shell::PoolJob{
        .lane = std::string("inspector"),
        .label = "inspect",
        .body =
            [work = std::move(work), results = results_, span](const ui_shell::WakeHook& wake) {
                // Timed only while recording is on; the span is recorded before the result lands.
                std::optional<InspectResult> result;
                {
                    const ui_shell::ScopedPerfSpan timed(span);
                    result.emplace(work());
                }
                if (results->put_inspected(std::move(*result)) && wake) wake();
            },
        .on_failure =
            [fallback = std::move(fallback), results = results_](const ui_shell::WakeHook& wake) {
                if (results->put_inspected(fallback()) && wake) wake();
            }});
}

void InspectorWindow::adopt(InspectResult result) {
    if (result.ask != host_.generation() || !host_.is_open()) {
        // A newer ask or a close came since; what this one built goes away off the frame thread.
        if (pool_ && result.data) pool_->retire_payload(std::move(result.data->view));
        return;
    }
    landed_ask_ = result.ask;
    const bool refreshed = std::exchange(refreshing_, false);
    if (result.payload && changes_target_) host_.show_prepared(std::move(*result.payload));
    if (!result.data) {
        host_.inspector().set_data_available(false);
        return;
    }
    if (!pane_) {
        pane_ = std::make_unique<dataview_pane::DataViewPane>(fonts());
        pane_->set_off_thread(pool_ != nullptr);
    }
    // Without a pool no job lands a re-projection: the pane drops a pending one.
    pane_->set_shown(pool_ != nullptr);
    apply_pane_metrics(*pane_, look_ ? look_->ui_size : 1);
    const InspectedModel& model = result.data->model;
    dataview_pane::FeedSnapshot snapshot;
    snapshot.title = model.name;
    snapshot.warnings = model.warnings;
    snapshot.answer_data = model.snapshot;
    snapshot.answer_spec = model.spec;
    snapshot.data_generation = model.ask;
    dataview_pane::RetireList retired = pane_->compose_status(std::move(result.data->view), snapshot, {});
    if (result.table_mode) pane_->set_mode(dataview_pane::PaneMode::kTable);
    if (pool_ && !retired.empty()) {
        Reprojection spent;
        spent.take(std::move(retired));
        Reprojection::boxed_if_needed(pool_.get(), std::move(spent));
    }
    host_.inspector().set_data_available(true);
    // A refreshed view keeps the window as the user left it.
    if (!refreshed) size_request_ = kDataWindowSize;
}

bool InspectorWindow::pump() {
    std::optional<InspectResult> taken = results_->take();
    if (!taken) return false;
    const std::uint64_t ask = taken->ask;
    adopt(std::move(*taken));
    return ask == host_.generation() && host_.is_open();
}

bool InspectorWindow::run_table_jobs() {
    if (!pool_ || !pane_) return false;
    if (std::optional<dataview_pane::DataViewPane::PaneFit> fit = pane_->pending_fit()) {
        const std::uint64_t font = look_ ? look_->font : 0;
        const platform::FontPair pair = font_pair(font);
        submit_fit_job(*pool_, "inspector", FitJob{fit->table, std::move(fit->request), pair}, fits_);
    }
    if (std::optional<table::ReprojectionRequest> request = pane_->pending_reprojection())
        submit_reproject_job(*pool_, "inspector", std::move(*request), reprojections_);
    bool changed = false;
    if (std::optional<FitLanding> fitted = fits_->take()) changed |= pane_->apply_fit(fitted->table, fitted->widths);
    if (std::optional<ReprojectLanding> landed = reprojections_->take()) {
        // A failed job leaves the tree table to resolve the toggle on the frame thread.
        if (landed->result) changed |= pane_->apply_reprojection(std::move(*landed->result));
        else pane_->release_if_current(landed->request);
    }
    return changed;
}

bool InspectorWindow::take_show_request() {
    // A hidden window has no frames: the hub's new target is looked for here too.
    follow();
    if (pump()) show_requested_ = true;
    return std::exchange(show_requested_, false);
}

std::optional<double> InspectorWindow::pulse_wait() {
    if (!data_shown()) return std::nullopt;
    return pane_->next_wake();
}

bool InspectorWindow::data_shown() {
    return pane_ && host_.is_open() && host_.inspector().mode() == hub_pane::InspectorMode::kData;
}

ui_paint::Rect InspectorWindow::pane_area() { return host_.inspector().body_rect(); }

ui_paint::Rect InspectorWindow::frame_body() { return window_content_rect(frame_, area_); }

std::string InspectorWindow::window_title() {
    return host_.is_open() ? host_.inspector().title() : frame_.title;
}

bool InspectorWindow::follow_palette() {
    if (!palette_) return false;
    ui_paint::Palette palette = palette_();
    if (palette_seen_ && palette_seen_->slots == palette.slots && palette_seen_->factors == palette.factors) return false;
    // The window's body is white on a light theme, else the raised surface: its background.
    const ui_paint::Palette body = event_window_palette(palette);
    theme_ = ui_paint::Theme::derive(body);
    dark_ = palette_is_dark(body);
    palette_seen_ = std::move(palette);
    return true;
}

std::shared_ptr<const markdown::MarkdownStyle> InspectorWindow::markdown_style() const {
    // The rendered text grows with the client's text size and takes its font choice.
    const markdown::TextSettings settings{
        .size_index = static_cast<std::uint8_t>(look_ ? std::min<std::uint64_t>(look_->ui_size, 2) : 1),
        .font = static_cast<platform::FontChoice>(look_ ? std::min<std::uint64_t>(look_->font, 2) : 0),
        .generation = look_ ? look_->changes : 0};
    return std::make_shared<const markdown::MarkdownStyle>(markdown::look_markdown_style(theme_, dark_, settings));
}

bool InspectorWindow::step(FrameRect area, float dt, float scale) {
    follow();
    bool restyle = follow_palette();
    bool moving = restyle;
    moving = pump() || moving;
    moving = host_.prepare_payload() || moving;
    moving = host_.preparing() || moving;  // nothing else wakes this window when the job is done
    moving = run_table_jobs() || moving;
    area_ = {area.x, area.y, area.width, area.height};
    frame_.tick(dt);
    host_.inspector().set_rect(window_content_rect(frame_, area_));
    if (look_ && look_stamp_ != look_->changes) {
        look_stamp_ = look_->changes;
        const auto size = static_cast<hub::HubTextSize>(std::min<std::uint64_t>(look_->ui_size, 2));
        host_.inspector().set_metrics(hub::HubMetrics::preset(size));
        if (pane_) apply_pane_metrics(*pane_, look_->ui_size);
        restyle = true;
    }
    // The rendered text was laid out in the old colours or sizes.
    if (restyle) host_.apply_look(markdown_style(), markdown_fonts_);
    host_.inspector().discard_frame_output();
    moving = host_.inspector().advance(dt) || moving;
    host_.inspector().layout(fonts(), *markdown_fonts_, table::table_palette_for_theme(theme_), scale);
    if (data_shown()) {
        const ui_paint::Rect body = pane_area();
        pane_->rect = {0.0f, 0.0f, body.width, body.height};
        moving = pane_->tick(dt) || moving;
        pane_->frame(fonts(), pane_table_palette(theme_), theme_, scale);
    }
    return moving || (!host_.inspector().content_ready() && !host_.inspector().status());
}

void InspectorWindow::paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) {
    // Titled "Event" until an event is chosen.
    paint_window_frame(sink, frame_, host, title_, host_.is_open() ? host_.inspector().title() : frame_.title, fonts(),
                       theme_, look_ ? look_->ui_size : 1);
    log_shown();
    if (!host_.is_open()) return;
    host_.inspector().paint(sink);
    if (!data_shown()) return;
    const ui_paint::Theme& theme = theme_;
    const ui_paint::Rect body = pane_area();
    const ui_paint::Point origin{body.x, body.y};
    agents_pane::OffsetClipPainter chrome(sink, origin, body);
    pane_->paint_chrome(chrome, theme);
    if (pane_->table_visible()) {
        const ui_paint::Rect local = pane_->table_rect();
        const ui_paint::Rect area =
            ui_paint::intersect({local.x + origin.x, local.y + origin.y, local.width, local.height}, body);
        agents_pane::OffsetClipPainter table(sink, {area.x, area.y}, area);
        pane_->draw_table(table, theme);
    }
    if (pane_->chart_visible()) {
        const ui_paint::Rect local = pane_->chart_rect();
        const ui_paint::Rect area =
            ui_paint::intersect({local.x + origin.x, local.y + origin.y, local.width, local.height}, body);
        agents_pane::OffsetClipPainter chart(sink, origin, area);
        pane_->draw_chart(chart, theme);
    }
}

// What the window shows, for a run under a test's X server: the event, whether the Data tab's
// view is shown, its zoom and row scroll, and the centre of the content; logged again only when
// it changed.
void InspectorWindow::log_shown() {
    constexpr std::string_view kUiLog = "velmar_client::ui";
    if (!log::enabled(log::Level::kDebug, kUiLog)) return;
    std::string line = "[ui] event closed";
    if (host_.is_open()) {
        const bool data = data_shown();
        const table::Table* table = !data ? nullptr
                                    : pane_->active_table() == dataview_pane::ActiveTable::kTree  ? &pane_->tree_table()
                                    : pane_->active_table() == dataview_pane::ActiveTable::kPivot ? &pane_->pivot_table()
                                                                                                   : nullptr;
        const ui_paint::Rect body = pane_area();
        line = fmt::format("[ui] event title='{}' data={} zoom={:.2f} rows_scrolled={} body@{},{}", window_title(),
                           data ? "shown" : "none", data ? pane_->zoom() : 0.0f,
                           table ? static_cast<int>(table->vertical.offset) : 0,
                           static_cast<int>(body.x + body.width / 2), static_cast<int>(body.y + body.height / 2));
    }
    if (line == shown_line_) return;
    log::debug(kUiLog, "{}", line);
    shown_line_ = std::move(line);
}

void InspectorWindow::paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect&) {
    // The pane's tooltip, zoom pop-over and actions menu lie over the table's texts, so they go on
    // the window's upper layer.
    if (!data_shown()) return;
    const ui_paint::Rect body = pane_area();
    agents_pane::OffsetClipPainter overlays(sink, {body.x, body.y}, body);
    pane_->paint_overlays(overlays, theme_, dataview_pane::palette_from_theme(dataview_pane::overlay_look(theme_)));
}

bool InspectorWindow::pointer_moved(float x, float y) {
    if (frame_.drag.kind == ui_frames::DragState::Kind::Moving || frame_.drag.kind == ui_frames::DragState::Kind::Resizing) {
        if (!frame_.drag_to(area_.x, area_.y, x, y)) return false;
        host_.inspector().set_rect(window_content_rect(frame_, area_));
        return true;
    }
    bool changed = host_.inspector().hover({x, y});
    // A press held in the text drags its selection.
    if (text_pressed_) changed = host_.inspector().drag({x, y}) || changed;
    if (data_shown()) {
        const ui_paint::Rect body = pane_area();
        changed = pane_->pointer_move(x - body.x, y - body.y) || changed;
    }
    return changed;
}

std::optional<std::uint8_t> InspectorWindow::cursor_kind(float x, float y) {
    if (!host_.is_open()) return std::nullopt;
    if (const auto edge = frame_.cursor_at(frame_.frame_rect(area_).frame, {x, y}))
        return static_cast<std::uint8_t>(*edge);  // the same four edge kinds, in the same order
    if (!data_shown()) return std::nullopt;
    const ui_paint::Rect body = pane_area();
    if (pane_->resize_hover(x - body.x, y - body.y)) return std::uint8_t{4};
    if (pane_->hover_cursor(x - body.x, y - body.y) == 1) return std::uint8_t{5};
    return std::nullopt;
}

void InspectorWindow::press(float x, float y, bool) {
    const ui_paint::Rect frame = frame_.frame_rect(area_).frame;
    const ui_frames::WindowHit hit = frame_.hit_test(frame, {x, y});
    using Hit = ui_frames::WindowHit::Kind;
    if (hit.kind == Hit::Title || hit.kind == Hit::Edge) {
        if (windowed_) {
            if (host_.is_open())
                os_drag_ = hit.kind == Hit::Title ? WindowDrag{}
                                                  : WindowDrag{true, static_cast<std::int8_t>(hit.horizontal),
                                                               static_cast<std::int8_t>(hit.vertical)};
        } else {
            // Drawn inside a host: the frame itself moves or resizes.
            frame_.press(frame, {x, y});
        }
        return;
    }
    if (hit.kind == Hit::Close) {
        frame_.press(frame, {x, y});
        return;
    }
    if (hit.kind == Hit::Outside) return;
    host_.inspector().pointer_pressed({x, y});
    host_.set_body_pressed(true);
    text_pressed_ = !data_shown();
    // The tab strip belongs to the inspector; the content rectangle to the pane as well.
    const ui_paint::Rect body = pane_area();
    if (data_shown() && ui_paint::contains(body, ui_paint::Point{x, y})) {
        pane_->on_press(x - body.x, y - body.y);
        pane_pressed_ = true;
    }
}

bool InspectorWindow::secondary_press(float x, float y) {
    const ui_paint::Rect body = pane_area();
    if (!data_shown() || !ui_paint::contains(body, ui_paint::Point{x, y})) return false;
    // Nothing here could take a pasted configuration, so the paste entry stays disabled.
    return pane_->open_actions_menu(x - body.x, y - body.y);
}

void InspectorWindow::route(const dataview_pane::PaneAction& action) {
    using Kind = dataview_pane::PaneAction::Kind;
    const std::shared_ptr<const dataview::BuiltView> built = pane_->current_build();
    switch (action.kind) {
        // The pane asked its table for the fit already.
        case Kind::kFitColumns: return;
        case Kind::kCopyCsv:
        case Kind::kCopySpec:
            if (built) {
                clipboard_text_ = action.kind == Kind::kCopyCsv ? dataview_pane::view_csv(*built)
                                                                : dataview_pane::DvtabConfig{built->spec}.to_json_text();
            }
            if (!clipboard_text_) {
                log::line(kInspectorLog, "[inspector] copying the view failed: the view has nothing to copy yet");
                return;
            }
            log::line(kInspectorLog, fmt::format("[inspector] copied {} ({} bytes)",
                                                 action.kind == Kind::kCopyCsv ? "the view as CSV" : "the view's specification",
                                                 clipboard_text_->size()));
            return;
        // The view is the inspected event's own: refreshing reads its payload again.
        case Kind::kRefresh:
            if (changes_target_ || !hub_.shell().inspector_target) {
                log::line(kInspectorLog, "[inspector] a comparison of publications has no payload to read again");
                return;
            }
            log::line(kInspectorLog, fmt::format("[inspector] refreshing the view of ask {}", host_.generation()));
            refreshing_ = true;
            read_payload();
            return;
        // There is no query to configure, nor a dashboard to refresh or a view to switch to.
        default:
            log::line(kInspectorLog, fmt::format("[inspector] pane event {} has no route in the Event window",
                                                 dataview_pane::debug_text(action)));
    }
}

void InspectorWindow::release(float x, float y, std::uint64_t) {
    host_.set_body_pressed(false);
    if (std::exchange(text_pressed_, false)) host_.inspector().pointer_released();
    if (std::exchange(pane_pressed_, false) && data_shown()) {
        const ui_paint::Rect body = pane_area();
        const dataview_pane::DataViewPane::Release released = pane_->on_release(x - body.x, y - body.y);
        if (released.action) route(*released.action);
        return;
    }
    if (frame_.drag.kind == ui_frames::DragState::Kind::None) return;
    if (frame_.release({x, y})) close();
}

void InspectorWindow::close() {
    // The event and its pane stay for the next time the window is shown.
    host_.close();
    os_drag_.reset();
    frame_.end_drag();
    frame_.open();
    if (std::exchange(pane_pressed_, false) && pane_) pane_->cancel_gesture();
    text_pressed_ = false;
    hide_requested_ = true;
}

bool InspectorWindow::close_window() {
    close();
    hide_requested_ = false;  // the App hides it now
    return true;
}

void InspectorWindow::pointer_left() {
    frame_.close_button.hovered = false;
    frame_.close_button.pressed = false;
    if (frame_.drag.kind == ui_frames::DragState::Kind::ClosePressed) frame_.end_drag();
    host_.pointer_left();
    if (pane_) pane_->cancel_gesture();
    pane_pressed_ = false;
}

void InspectorWindow::relayout_fonts(const Fonts&) {
    // The jobs' shaping context caches advances of the old fonts: a new one replaces it.
    markdown_fonts_ = std::make_shared<const markdown::ShapingFonts>(fonts());
    host_.apply_look(markdown_style(), markdown_fonts_);
    // The tree's shaped cells were measured with the old fonts too.
    host_.inspector().apply_look();
    title_ = ui_paint::TextBuffer{15.0f, 20.0f};
    if (pane_) pane_->refit_text(fonts());
}

bool InspectorWindow::wheel(float x, float y, float delta, bool control, bool shift) {
    // Over the title bar, or with nothing inspected, the wheel does nothing.
    if (!host_.is_open() || !ui_paint::contains(frame_body(), ui_paint::Point{x, y})) return false;
    if (host_.inspector().mode() != hub_pane::InspectorMode::kData) {
        host_.inspector().scroll(-delta * 40.0f);
        return true;
    }
    if (!pane_) return false;
    if (control) pane_->zoom_by(delta);
    else {
        // A notch moves three of the table's rows, as on a dashboard's data view.
        const table::Table* table = pane_->shown_table();
        pane_->on_wheel(-3.0f * (table ? table->settings.row_height : 26.0f) * delta, shift);
    }
    return true;
}

void InspectorWindow::pane_key(const PaneKey& key) {
    if (key.kind != PaneKey::Kind::kEscape) return;
    if (data_shown() && pane_->on_escape()) return;
    close();
}

}  // namespace velmar::velmar_client
