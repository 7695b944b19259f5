// The ring's caption labels: each panel's pill recorded for the renderer, which stands it over
// the panel where the placement puts it, and the hit test of the pill's close cell.
#include <algorithm>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {

std::optional<std::uint64_t> Stage::label_close_hit(float x, float y, float scale) const {
    if (!panel_headers || viewer_.selected || !hovered_panel) return std::nullopt;
    const std::size_t index = *hovered_panel;
    if (index >= panels_.size() || index >= preview_labels_.size() || closing_[index]) return std::nullopt;
    if (dashboard::approach_value(preview_labels_[index].selection, viewer_.now_ms()) <= 0.05f) return std::nullopt;
    const dashboard::LabelPlacement at = label_geometry(camera(), index, scale);
    if (!at.visible) return std::nullopt;
    const bool inside = x >= at.badge_left - 4.0f && x <= at.badge_left + at.badge_side + 4.0f &&
                        y >= at.badge_top - 4.0f && y <= at.badge_top + at.badge_side + 4.0f;
    return inside ? std::optional<std::uint64_t>(panels_[index].id) : std::nullopt;
}

bool Stage::caption_hit(float x, float y, float scale) const {
    // Without the panel headers a pill is a plain name tag: it offers no caption to hover.
    if (!panel_headers || !hovered_panel) return false;
    const std::size_t index = *hovered_panel;
    if (index >= panels_.size() || index >= preview_labels_.size()) return false;
    if (dashboard::approach_value(preview_labels_[index].selection, viewer_.now_ms()) <= 0.05f) return false;
    const dashboard::LabelPlacement at = label_geometry(camera(), index, scale);
    return at.visible && x >= at.left && x <= at.left + at.width && y >= at.top && y <= at.top + at.height;
}

float Stage::pill_width(std::size_t index) const {
    const dashboard::ViewerMetrics& m = viewer_.metrics;
    const float text = index < preview_labels_.size()
                           ? std::min(preview_labels_[index].width, preview_labels_[index].max_width)
                           : 0.0f;
    const float natural = panel_headers ? m.caption_pad + m.caption_gap + m.caption_icon_size + m.caption_gap + text
                                        : 2.0f * m.caption_pad + text;
    return std::max(std::min(natural, m.caption_max_width), 2.0f * m.caption_pad);
}

void Stage::record_pills(float scale) {
    const dashboard::ViewerMetrics& m = viewer_.metrics;
    // The caption's colour is the first panel's look, as the header bands' is.
    const std::uint32_t text_colour =
        panels_.empty() ? chrome_.colours().text : panels_.front().surface->look().dock.packed_colour;
    // The pills are recorded again only when what they are drawn from changes: a repaint of the
    // chrome for its own sake (a clock's minute) leaves them, so the ring's frame stays the same.
    PillLook look{text_colour, panel_colour(chrome_.colours()), m, panel_headers};
    if (look != pill_inputs_) {
        pill_inputs_ = look;
        ++pill_look_;
    }
    // Every pill took its label's shown text at the last pass; that text is the same while the
    // labels' texts and the chrome's fit stand.
    const std::pair<std::uint64_t, std::uint64_t> texts_now{preview_labels_.texts_serial(), chrome_records_};
    const bool texts_same = pill_texts_seen_ == texts_now;
    pill_texts_seen_ = texts_now;
    const std::size_t count = std::min(panels_.size(), preview_labels_.size());
    pill_seen_.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint64_t id = panels_[index].id;
        std::uint8_t state = 0;
        if (hovered_panel == index) {
            const dashboard::LabelPlacement at = label_geometry(camera(), index, scale);
            const auto [x, y] = last_pointer_;
            if (at.visible && x >= at.left && x <= at.left + at.width && y >= at.top && y <= at.top + at.height)
                state = label_press_ == id ? 2 : 1;
        }
        const float width = pill_width(index);
        PillSeen& seen = pill_seen_[index];
        if (texts_same && seen.id == id && seen.width == width && seen.look == pill_look_ && seen.state == state) continue;
        const ui_paint::Label& label = preview_labels_[index].label;
        const std::string_view text = label.is_cut() ? std::string_view(label.shown_text()) : label.text();
        PillRecords& pill = entry_at(pills_, pill_at_, index);
        const bool same_plate =
            pill.written && pill.width == width && pill.look == pill_look_ && (texts_same || pill.text == text);
        if (same_plate && pill.state == state) {
            seen = {id, width, pill_look_, state};
            continue;
        }
        // A new state changes the close cell alone: the plate and the title stay.
        std::array<Retained*, 3> out{};
        for (std::size_t part = same_plate ? 2 : 0; part < 3; ++part) {
            pill.handles[part].release();
            forget_scene_raster(index, static_cast<dashboard::RasterSlot>(static_cast<std::size_t>(dashboard::RasterSlot::kBand0) + part));
            out[part] = &RetainedPool::writable(pill.slots[part], *pool_, misses_);
        }
        chrome_.pill_records(out, text, width, m, text_colour, state, panel_headers, fonts_);
        pill.written = true;
        pill.state = state;
        pill.width = width;
        pill.text = std::string(text);
        pill.look = pill_look_;
        seen = {id, width, pill_look_, state};
    }
    drop_closed(pills_, pill_at_, count);
}

void Stage::start_fade_in() {
    fade_in_held_ = true;
    viewer_.fade_in() = dashboard::Blend::absent();
}

bool Stage::window_shown() {
    if (!fade_in_held_) return false;
    fade_in_held_ = false;
    first_content_from_ = viewer_.now_ms();
    viewer_.fade_in() = dashboard::Blend{.start_ms = viewer_.now_ms(), .duration_ms = 250.0, .from = 0.0f, .to = 1.0f,
                                         .easing = static_cast<std::uint8_t>(dashboard::Easing::kSmoothstep)};
    return true;
}

void Stage::paint_fade_in_veil(PaintedLayer& layer) {
    if (!fade_in_held_ && !viewer_.fade_in().present()) return;
    const float shown =
        fade_in_held_ ? 0.0f : std::clamp(dashboard::scene_blend_value(viewer_.fade_in(), viewer_.now_ms()), 0.0f, 1.0f);
    if (shown >= 1.0f) return;
    ui_paint::Linear veil = chrome_.colours().stage;
    veil[3] *= 1.0f - shown;
    layer.painter.rect(ui_paint::Rect{ring_view_.x, ring_view_.y, ring_view_.width, ring_view_.height}, veil);
}

std::optional<dashboard::SceneCover> Stage::held_veil() const {
    const ui_paint::Linear& colour = chrome_.colours().stage;
    if (!fade_in_held_ || colour[3] < 1.0f) return std::nullopt;
    return dashboard::SceneCover{dashboard::StageRect{ring_view_.x, ring_view_.y, ring_view_.width, ring_view_.height},
                                 {colour[0], colour[1], colour[2], 1.0f}, kLabelLayer};
}

std::uint32_t Stage::paint_label_layer() {
    PaintedLayer& layer = layers_[kLabelLayer];
    layer.painter.vertices.clear();
    layer.texts.begin_frame();
    layer.pushed.clear();
    layer.ops.clear();
    // Docked and settled only: during a switch the minimap would show the leaving dashboard's panes.
    if (viewer_.view_mode(viewer_.now_ms()) == dashboard::kModeDocked) paint_minimap(layer);
    paint_fade_in_veil(layer);
    return Retained::recommit(layer, fonts_, window_.x + window_.width, window_.y + window_.height) ? 1 : 0;
}

}  // namespace velmar::dashboard_view
