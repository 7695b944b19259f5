#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "base/log_line.hpp"
#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::dashboard_view {

ChromeView Stage::chrome_view(float scale) const {
    const double now = viewer_.now_ms();
    ChromeView view;
    view.window = Rect{window_.x, window_.y, window_.width, window_.height};
    view.metrics = &viewer_.metrics;
    view.scale = scale;
    view.paused = viewer_.paused;
    view.selected = viewer_.selected;
    view.flat = viewer_.is_flat(now);
    view.flat_selected = viewer_.selected && viewer_.view_mode(now) == dashboard::kModeDocked;
    view.settled_flat =
        view.flat_selected || (viewer_.selected && !viewer_.paused && viewer_.docked && viewer_.zoom_settled_docked(now));
    const dashboard::Blend& zoom = viewer_.zoom().blend;
    const float zoomed = zoom.present() ? dashboard::scene_blend_value(zoom, now) : 0.0f;
    view.ring_share = viewer_.selected ? std::clamp(1.0f - zoomed, 0.0f, 1.0f) : 1.0f;
    view.pointer_down = pointer_down;
    if (!panels_.empty()) view.surface_style = panels_.front().surface->style();
    if (browser_open()) {
        if (const std::optional<SurfaceRect> sheet = layers_over_.browser->area()) {
            view.sheet_over_rail = true;
            view.sheet = Rect{sheet->x, sheet->y, sheet->width, sheet->height};
        }
    }
    if (viewer_.selected && *viewer_.selected < panels_.size()) {
        view.caption = panels_[*viewer_.selected].caption;
        view.origin = panels_[*viewer_.selected].status;
    }
    return view;
}

void Stage::refresh_chrome(float scale) {
    const ChromeView view = chrome_view(scale);
    // What the chrome shows follows these; anything else that changes it marks it dirty.
    std::string key = fmt::format("{} {} {} {} {} {} {} {:.4f} {} {} {}", view.window.x, view.window.y, view.window.width,
                                  view.window.height, scale, view.paused, view.selected.value_or(~std::size_t{0}),
                                  view.ring_share, view.flat_selected, view.settled_flat, view.caption);
    if (!chrome_dirty_ && chrome_key_ == key) return;
    chrome_dirty_ = false;
    chrome_owed_ = true;
    ++chrome_records_;
    chrome_key_ = std::move(key);
    // A caption held narrower than its text is cut to that width and ends in "…".
    for (std::size_t index = 0; index < preview_labels_.size(); ++index) {
        PreviewLabel& entry = preview_labels_[index];
        const float fitted = std::min(entry.width, entry.max_width);
        entry.label.max_width = fitted < entry.width - 2.0f ? std::max(fitted - 2.0f, 0.0f)
                                                            : std::numeric_limits<float>::infinity();
        entry.label.fit(fonts_);
    }
    // The ghost pane's label is drawn in the chrome's text colour, so it follows each recording.
    record_new_dashboard();
}

std::uint32_t Stage::paint_chrome_layers(float scale) {
    const ChromeView view = chrome_view(scale);
    std::uint32_t rebuilt = 0;
    if (std::exchange(chrome_owed_, false)) {
        const float zoomed = 1.0f - view.ring_share;
        const float footer_opacity = viewer_.paused ? 0.0f : std::clamp(1.0f - zoomed, 0.0f, 1.0f);
        rebuilt = paint_chrome(fonts_, scale, view.window.width, view.window.height, view.flat_selected, view.selected,
                               footer_opacity);
        ui_shell::perf_mark("chrome.recorded", 1);
        // Each wanted photo is asked for once until the application takes the list.
        for (const auto& request : chrome_.take_content_requests())
            if (std::find(content_requests_.begin(), content_requests_.end(), request) == content_requests_.end())
                content_requests_.push_back(request);
    }
    PaintedLayer& tips = layers_[5];
    tips.painter.vertices.clear();
    tips.texts.begin_frame();
    tips.pushed.clear();
    tips.ops.clear();
    // The tooltip reads in the pills' caption colour: the first panel's look, else the chrome's text.
    const std::uint32_t tip_colour =
        panels_.empty() ? chrome_.colours().text : panels_.front().surface->style().text_colour;
    chrome_.paint_tooltip(view, tips, fonts_, tip_colour);
    paint_pane_labels(tips);
    if (Retained::recommit(tips, fonts_, view.window.x + view.window.width, view.window.y + view.window.height))
        ++rebuilt;
    return rebuilt;
}

bool Stage::set_status(std::optional<StatusLine> status) {
    const bool changed = chrome_.set_status(std::move(status));
    if (changed) chrome_dirty_ = true;
    return changed;
}

void Stage::set_identity(std::string user_id, std::string user_name) {
    chrome_.set_identity(std::move(user_id), std::move(user_name));
    chrome_dirty_ = true;
}

bool Stage::set_visit(std::optional<VisitInfo> visit) {
    const bool changed = chrome_.set_visit(std::move(visit));
    if (changed) chrome_dirty_ = true;
    return changed;
}

void Stage::set_theme(std::uint64_t index) {
    chrome_.set_theme(index);
    log::line("dashboard_view",
              fmt::format("[viewer] content theme -> {} surfaces owe a repaint (far side passes the facing gate until "
                          "painted; budget {} per frame, {:g} ms)",
                          panel_kits_.size(), viewer_.raster_k, static_cast<double>(viewer_.raster_ms)));
    if (theme_cell_) *theme_cell_ = chrome_.theme_index();
    chrome_.reset_text_caches();
    // Texts shaped under the old look are shaped again.
    for (PaintedLayer& layer : layers_) layer.clear_texts();
    flat_painters_.hint.clear_cache();
    apply_look();
}

void Stage::set_theme_cell(std::shared_ptr<std::uint64_t> cell) {
    theme_cell_ = std::move(cell);
    if (theme_cell_) *theme_cell_ = chrome_.theme_index();
}

void Stage::apply_look() {
    give_dock_look();
    for (PanelKit& kit : panel_kits_) kit.look_dirty = true;
    // The label pills are drawn in the look: every one is recorded again.
    ++pill_look_;
}

void Stage::give_dock_look() {
    const docking::DockStyle style = dock_look(chrome_.palette(), viewer_.metrics, popout_icon);
    const auto give = [&style](DashSurface& surface) {
        SurfaceLook look = surface.look();
        look.dock = style;
        surface.apply_look(look);
    };
    for (Panel& panel : panels_) {
        give(*panel.surface);
        panel.dirty = true;
        panel.rest.wake = true;  // it may have been dirty already: its next advance reads the new look
    }
    for (GhostPanel& ghost : ghost_panels_) {
        if (!ghost.record || !ghost.record->surface) continue;
        give(*ghost.record->surface);
        ghost.record->dirty = true;
        ghost.record->planned = false;
    }
    chrome_dirty_ = true;
}

std::array<float, 4> Stage::clear_colour() const {
    const ui_paint::Linear& stage = chrome_.colours().stage;
    return {stage[0], stage[1], stage[2], stage[3]};
}

void Stage::set_metrics(const dashboard::ViewerMetrics& metrics, ui_paint::FontSystem& fonts) {
    if (metrics == viewer_.metrics) return;
    viewer_.metrics = metrics;
    for (std::size_t index = 0; index < std::min(panels_.size(), panel_kits_.size()); ++index) {
        PanelKit& kit = panel_kits_[index];
        kit.caption_size = metrics.title_size;
        kit.caption_width = measure_caption(panels_[index].caption, metrics.title_size, metrics.title_line, {metrics.title_pad, 0.0f}, fonts)[0];
        panels_[index].dirty = true;
    }
    for (std::size_t index = 0; index < std::min(panels_.size(), preview_labels_.size()); ++index) {
        const Panel& panel = panels_[index];
        preview_labels_.set_text(index, status_label_text(panel.status, panel.caption),
                                 metrics.caption_size, metrics.caption_line, fonts);
    }
    chrome_.footer.item_height = metrics.band_height;
    chrome_.footer.text_pad = metrics.band_pad;
    chrome_.footer.font_size = metrics.small_size;
    chrome_.footer.line_height = metrics.small_line;
    chrome_.footer.band_pad_y = metrics.band_text_pad;
    chrome_.footer.icon_size = metrics.band_text_size;
    chrome_.reset_text_caches();
    // The panes' titles and labels follow the new text size.
    for (Panel& panel : panels_) panel.surface->broadcast_word(fonts);
    // Texts shaped under the old look are shaped again.
    for (PaintedLayer& layer : layers_) layer.clear_texts();
    flat_painters_.hint.clear_cache();
    // New sizes reach the surfaces alone: the kits' look flags belong to a change of look, and
    // the pills follow the metrics by themselves when they are next recorded.
    give_dock_look();
}

void Stage::note_chrome_click(const ChromeClick& click) {
    switch (click.kind) {
        case ChromeClick::Kind::kReleasedChrome: released_chrome = click.index; break;
        case ChromeClick::Kind::kChromeHit: chrome_hit = click.index; break;
        case ChromeClick::Kind::kAvatarClicked: avatar_clicked = true; break;
    }
}

SurfaceRect Stage::stage_rect(float scale) const {
    // Snapped only at a usable scale; otherwise the logical edges stand as they are.
    const auto snap = [scale](float value) { return scale > 0.0f && std::isfinite(scale) ? std::round(value * scale) / scale : value; };
    const float rail = viewer_.metrics.rail_width;
    return SurfaceRect{snap(window_.x + rail), snap(window_.y + kTopBarHeight), snap(std::max(window_.width - rail, 1.0f)),
                       snap(std::max(std::max(window_.height, 1.0f) - kTopBarHeight, 1.0f))};
}

namespace {

bool same_status(const std::optional<PanelStatus>& a, const std::optional<PanelStatus>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->owner == b->owner && a->pinned == b->pinned && a->status == b->status;
}

}  // namespace

bool Stage::set_panel_status(std::size_t index, std::optional<PanelStatus> status, ui_paint::FontSystem& fonts) {
    if (index >= panels_.size() || same_status(panels_[index].status, status)) return false;
    Panel& panel = panels_[index];
    panel.status = std::move(status);
    preview_labels_.set_text(index, status_label_text(panel.status, panel.caption),
                             viewer_.metrics.caption_size, viewer_.metrics.caption_line, fonts);
    chrome_.origin_cache.reset();
    chrome_dirty_ = true;
    return true;
}

bool Stage::set_caption(std::size_t index, std::string caption) {
    if (index >= panels_.size() || panels_[index].caption == caption) return false;
    Panel& panel = panels_[index];
    panel.caption = std::move(caption);
    ++captions_serial_;
    const dashboard::ViewerMetrics& m = viewer_.metrics;
    if (index < panel_kits_.size()) {
        panel_kits_[index].caption = panel.caption;
        panel_kits_[index].caption_width = measure_caption(panel.caption, m.title_size, m.title_line, {m.title_pad, 0.0f}, fonts_)[0];
    }
    if (index < preview_labels_.size())
        preview_labels_.set_text(index, status_label_text(panel.status, panel.caption), m.caption_size,
                                 m.caption_line, fonts_);
    panel.dirty = true;
    chrome_.origin_cache.reset();
    chrome_dirty_ = true;
    return true;
}

void Stage::restyle_text(ui_paint::FontSystem& fonts) {
    const dashboard::ViewerMetrics& m = viewer_.metrics;
    for (std::size_t index = 0; index < std::min(panels_.size(), panel_kits_.size()); ++index) {
        panel_kits_[index].caption_size = m.title_size;
        panel_kits_[index].caption_width =
            measure_caption(panels_[index].caption, m.title_size, m.title_line, {m.title_pad, 0.0f}, fonts)[0];
    }
    // The ghost slots' caption labels are measured again at the new size as well.
    for (GhostPanel& ghost : ghost_panels_) {
        ghost.kit.caption_size = m.title_size;
        ghost.kit.caption_width = measure_caption(ghost.kit.caption, m.title_size, m.title_line, {m.title_pad, 0.0f}, fonts)[0];
    }
    for (std::size_t index = 0; index < std::min(panels_.size(), preview_labels_.size()); ++index) {
        const Panel& panel = panels_[index];
        preview_labels_.set_text(index, status_label_text(panel.status, panel.caption), m.caption_size,
                                 m.caption_line, fonts);
    }
    for (Panel& panel : panels_) {
        panel.surface->broadcast_word(fonts);
        panel.dirty = true;
    }
    // Nothing recorded or shaped for the old look survives in the stage's layers.
    for (PaintedLayer& layer : layers_) layer.clear();
    if (layers_over_.browser) layers_over_.browser->invalidate_text();
    // A held preview restyles too, and its preview is recorded again at the new size.
    for (GhostPanel& ghost : ghost_panels_) {
        if (!ghost.record || !ghost.record->surface) continue;
        ghost.record->surface->broadcast_word(fonts);
        ghost.record->dirty = true;
        ghost.record->planned = false;
    }
    build_new_dashboard_label();
    flat_painters_.hint.clear_cache();
    bands_.clear();
    band_at_.clear();
    chrome_.reset_text_caches();
    chrome_dirty_ = true;
}

bool Stage::set_market_clocks(std::vector<MarketClock> clocks) {
    if (clocks == chrome_.market_clocks) return false;
    chrome_.market_clocks = std::move(clocks);
    chrome_.clock_widths.reset();
    chrome_.tooltip_cache.reset();
    chrome_dirty_ = true;
    return true;
}

void Stage::photo_delivered(std::uint64_t hash, const PhotoDelivery& delivery) {
    chrome_.avatar_marks.insert(hash);
    chrome_.avatar_photos.emplace(hash, delivery.pixels);
}

void Stage::photo_evicted(std::uint64_t hash) {
    chrome_.avatar_marks.erase(hash);
    std::erase_if(chrome_.avatar_photos, [hash](const auto& photo) { return photo.first == hash; });
}

std::optional<std::uint8_t> Stage::surface_chrome_cursor(float x, float y) const {
    if (!is_flat() || !viewer_.selected || *viewer_.selected >= panels_.size()) return std::nullopt;
    // 2 is the docking surface's "no wish".
    const std::uint8_t axis = panels_[*viewer_.selected].surface->splitter_axis_at(x, y);
    return axis == 2 ? std::nullopt : std::optional<std::uint8_t>(axis);
}

std::optional<std::uint8_t> Stage::content_cursor(float x, float y) const {
    if (!is_flat() || prompt_open() || overlay_open() || on_sheet(x, y)) return std::nullopt;
    if (!viewer_.selected || *viewer_.selected >= panels_.size()) return std::nullopt;
    if (!(x >= ring_view_.x && x <= ring_view_.x + ring_view_.width && y >= ring_view_.y &&
          y <= ring_view_.y + ring_view_.height))
        return std::nullopt;
    const std::uint8_t kind = panels_[*viewer_.selected].surface->cursor_at(x, y);
    return kind == 2 ? std::nullopt : std::optional<std::uint8_t>(kind);
}

bool Stage::window_drag_area_at(float x, float y) const {
    if (prompt_open() || overlay_open()) return false;
    return chrome_.window_drag_area_at(chrome_view(advance_scale()), x, y);
}

std::optional<SurfaceRect> Stage::caption_button_rect(std::size_t index) const {
    const std::optional<Rect> rect = chrome_.caption_button_rect(chrome_view(1.0f), index);
    if (!rect) return std::nullopt;
    return SurfaceRect{rect->x, rect->y, rect->width, rect->height};
}

std::array<float, 5> Stage::top_bar_slot() {
    const dashboard::ViewerMetrics& m = viewer_.metrics;
    // The clocks' widths are measured when the chrome paints, after the application has laid its
    // strip out: a minute's new times (or a new look) would otherwise give the strip the room of a
    // bar without clocks for one frame, and the tabs would stand there until the next one.
    chrome_.measure(chrome_view(1.0f), fonts_);
    float inset = 28.0f;
    if (!panels_.empty()) {
        const SurfaceStyle style = panels_.front().surface->style();
        inset = 2.0f * style.spacing_unit + style.gap;
    }
    const float stage_width = std::max(window_.width - m.rail_width, 1.0f);
    const TopBarLayout layout = top_bar_layout(1.0f);
    const float room = std::min(stage_width, std::max(window_.x + m.rail_width + stage_width - layout.left_edge + 16.0f, 0.0f));
    return {kTopBarHeight, inset, m.title_size, m.title_line, room};
}

bool Stage::pointer_left(ui_paint::FontSystem& fonts) {
    const bool hovered = hovered_panel.has_value() || ghost_hovered_;
    hovered_panel.reset();
    set_ghost_hover(false, viewer_.now_ms());
    chrome_press_ = false;
    layers_pointer_left();
    const bool chrome = chrome_.pointer_left();
    if (chrome) chrome_dirty_ = true;
    // The docked dashboard forgets its own hover and press too.
    bool page = false;
    if (viewer_.selected && *viewer_.selected < panels_.size()) {
        Panel& panel = panels_[*viewer_.selected];
        page = panel.surface->cancel_pointer(fonts);
        if (page) panel.dirty = true;
    }
    // The hovered label's glow fades out, and a panel being dragged glides back to its slot.
    const double now = viewer_.now_ms();
    for (std::size_t index = 0; index < preview_labels_.size(); ++index)
        if (preview_labels_[index].selection.to != 0.0f) dashboard::approach_retarget(preview_labels_[index].selection, 0.0f, now);
    const bool dragged = finish_panel_drag();
    // A forgotten hover is a change too: the window draws on input only when it changed, and a
    // lit rail entry or a label's glow would stay until something else drew it.
    return hovered || chrome || page || dragged;
}

bool Stage::focus_lost(ui_paint::FontSystem& fonts) {
    const bool changed = pointer_left(fonts);
    if (layers_over_.browser) layers_over_.browser->end_drags();
    browser_capture_ = false;
    finish_panel_drag();
    pointer_down = false;
    pointer_phase = 3;
    return changed;
}

}  // namespace velmar::dashboard_view
