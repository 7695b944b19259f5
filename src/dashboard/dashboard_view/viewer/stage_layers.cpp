// The stage's own layers (prompt, overlay, browser sheet) ahead of the ring and the chrome, and
// what the docked dashboard is handed outside the primary button: secondary presses, panes
// carried in and out, pop-outs and keyboard-carried panes nudged by the wheel.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "ui/docking/parks.hpp"

namespace velmar::dashboard_view {
namespace {

bool holds(const SurfaceRect& rect, float x, float y) {
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

// Whole wheel steps as a step count: saturated at the 32-bit limits, NaN as none.
std::int32_t whole_steps(float steps) {
    if (std::isnan(steps)) return 0;
    constexpr float kMax = static_cast<float>(std::numeric_limits<std::int32_t>::max());
    if (steps >= kMax) return std::numeric_limits<std::int32_t>::max();
    if (steps <= -kMax) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(steps);
}

}  // namespace

std::uint32_t Stage::paint_own_layers(float scale) {
    // The sheet and the prompt are laid out over the stage, leaving the rail and the top bar
    // uncovered. The overlay places itself (the pop-over on the stage), and the menus it carries
    // hang from buttons in the top bar, so it is handed the window.
    const ui_paint::Rect stage{ring_view_.x, ring_view_.y, ring_view_.width, ring_view_.height};
    const ui_paint::Rect window{window_.x, window_.y, window_.width, window_.height};
    const float width = window_.x + window_.width, height = window_.y + window_.height;
    const auto begin = [](PaintedLayer& list) {
        list.painter.vertices.clear();
        list.painter.set_opacity(1.0f);
        list.texts.begin_frame();
        list.pushed.clear();
        list.ops.clear();
    };
    // What a sink recorded becomes the list's shapes and glyphs; the painter holds its fills.
    const auto take = [this](ui_paint::Records& records, PaintedLayer& list) {
        ui_paint::Records::emit_glyphs(records, fonts_, list.pushed);
        list.ops = std::move(records.shapes);
    };
    // Each list is emptied every frame, so a layer that stops showing publishes an empty record.
    const auto paint = [&](auto* layer, const ui_paint::Rect& host, PaintedLayer& lower, PaintedLayer* upper) {
        begin(lower);
        if (upper) begin(*upper);
        if (layer && layer->shown()) {
            const ui_paint::Rect clip{0.0f, 0.0f, width * scale, height * scale};
            ui_paint::Records lower_records, upper_records;
            {
                ui_paint::PainterSink below(lower.painter, lower_records, chrome_.icons(), {0.0f, 0.0f}, clip);
                below.scale = scale;
                if (upper) {
                    ui_paint::PainterSink above(upper->painter, upper_records, chrome_.icons(), {0.0f, 0.0f}, clip);
                    above.scale = scale;
                    layer->paint(below, above, host, scale);
                } else {
                    layer->paint(below, below, host, scale);
                }
            }
            take(lower_records, lower);
            if (upper) take(upper_records, *upper);
        }
        std::uint32_t published = Retained::recommit(lower, fonts_, width, height) ? 1 : 0;
        if (upper && Retained::recommit(*upper, fonts_, width, height)) ++published;
        return published;
    };
    // Drawn in key order: the browser (6), the overlay's two lists (7, 8), the prompt (9).
    std::uint32_t changed = paint(overlay_.get(), window, layers_[7], &layers_[8]);
    changed += paint(layers_over_.browser, stage, layers_[6], nullptr);
    changed += paint(layers_over_.prompt, stage, layers_[9], nullptr);
    return changed;
}

bool Stage::on_sheet(float x, float y) const {
    if (!browser_open()) return false;
    const std::optional<SurfaceRect> sheet = layers_over_.browser->area();
    return sheet && holds(*sheet, x, y);
}

bool Stage::on_avatar(float x, float y) const {
    const float rail = viewer_.metrics.rail_width, side = viewer_.metrics.avatar_size;
    if (!chrome_.user_id || rail <= 0.0f) return false;
    const SurfaceRect square{window_.x + (rail - side) / 2.0f, window_.y + window_.height - 12.0f - side, side, side};
    return holds(square, x, y);
}

bool Stage::press_layers(float x, float y, ui_paint::FontSystem& fonts) {
    if (prompt_open()) {
        layers_over_.prompt->press(x, y);
        prompt_press_ = true;
        pointer_phase = 3;
        return true;
    }
    if (overlay_open()) {
        overlay_->press(x, y, window_, fonts);
        overlay_press_ = true;
        pointer_phase = 3;
        return true;
    }
    // The avatar stands at the rail's foot, under a sheet that may reach over the rail.
    if (!on_sheet(x, y) && on_avatar(x, y)) return false;
    if (browser_open() && layers_over_.browser->press(x, y)) {
        browser_capture_ = true;
        pointer_phase = 3;
        return true;
    }
    return false;
}

bool Stage::release_layers(float x, float y, ui_paint::FontSystem& fonts) {
    if (prompt_open()) {
        layers_over_.prompt->release(x, y);
        prompt_press_ = false;
        return true;
    }
    if (std::exchange(prompt_press_, false)) return true;
    // An overlay gets the release of its own press, and any release while it is open.
    if (std::exchange(overlay_press_, false) || overlay_open()) {
        if (overlay_open()) overlay_->release(x, y, window_, fonts);
        return true;
    }
    // A press the sheet took is released there even when the pointer has left it.
    if (std::exchange(browser_capture_, false)) {
        if (layers_over_.browser) layers_over_.browser->release(x, y);
        return true;
    }
    return false;
}

std::optional<bool> Stage::move_layers(float x, float y, ui_paint::FontSystem& fonts) {
    // Under a prompt or an overlay the chrome shows no hover.
    if ((prompt_open() || overlay_open()) && chrome_.clear_hover()) chrome_dirty_ = true;
    if (prompt_open()) return layers_over_.prompt->hover(x, y);
    if (overlay_open()) return overlay_->pointer_moved(x, y, window_, fonts);
    if (!browser_open()) return std::nullopt;
    const bool free = !pointer_down || browser_capture_;
    if (!free) return std::nullopt;
    const bool changed = layers_over_.browser->hover(x, y);
    if (browser_capture_ || on_sheet(x, y)) return changed;
    if (changed) chrome_dirty_ = true;  // the sheet forgot a hover: the frame draws it again
    return std::nullopt;
}

bool Stage::wheel_layers(float delta, bool modifier) {
    const auto [x, y] = last_pointer_;
    if (prompt_open()) return true;  // a modal prompt swallows the wheel
    if (overlay_open()) {
        overlay_->wheel(x, y, delta, modifier);
        return true;
    }
    // A press held on the stage keeps the wheel there.
    if (browser_open() && !(pointer_down && !browser_capture_)) return layers_over_.browser->wheel(x, y, delta, modifier);
    return false;
}

void Stage::layers_pointer_left() {
    prompt_press_ = false;
    if (layers_over_.prompt) layers_over_.prompt->cancel_pointer();
    if (overlay_) overlay_->cancel_pointer();
    overlay_press_ = false;
    if (layers_over_.browser) layers_over_.browser->cancel_pointer();
    // A drag of the sheet's own (its divider, its frame) keeps its press past the window's edge.
    browser_capture_ = browser_capture_ && browser_open() && layers_over_.browser->dragging();
}

bool Stage::layers_animating() const {
    if ((layers_over_.browser && layers_over_.browser->shown()) || prompt_open()) return true;
    return overlay_ && overlay_->animating();
}

bool Stage::own_layer_at(float x, float y) const {
    return prompt_open() || overlay_open() || on_sheet(x, y) || on_avatar(x, y);
}

std::uint8_t Stage::layer_cursor(float x, float y) const {
    const auto byte = [](std::optional<StageCursor> cursor) {
        return cursor ? static_cast<std::uint8_t>(*cursor) : kNoCursorWish;
    };
    if (prompt_open()) return byte(layers_over_.prompt->cursor_at(x, y));
    if (overlay_open()) return overlay_->cursor_at(window_, x, y);
    if (browser_open() && layers_over_.browser->area()) return byte(layers_over_.browser->cursor_at(x, y));
    return kNoCursorWish;
}

bool Stage::press_top_buttons(float x, float y) {
    if (!framed_ || prompt_open() || overlay_open() || on_sheet(x, y)) return false;
    return chrome_.press_top_buttons(chrome_view(chrome_scale_), x, y);
}

std::optional<std::size_t> Stage::release_top_buttons(float x, float y) {
    return chrome_.release_top_buttons(chrome_view(chrome_scale_), x, y);
}

bool Stage::press_back(float x, float y) {
    if (!framed_ || prompt_open() || overlay_open() || on_sheet(x, y)) return false;
    return chrome_.press_back(x, y);
}

bool Stage::release_back(float x, float y) {
    if (!chrome_.release_back(x, y)) return false;
    back_clicked = true;
    return true;
}

bool Stage::top_bar_free_at(float x, float y) const {
    const ChromeView view = chrome_view(advance_scale());
    const Rect band = chrome_.top_band(view);
    if (!(x >= band.x && x < band.x + band.width && y >= band.y && y < band.y + band.height)) return false;
    if (!chrome_.caption.items.empty() && chrome_.caption.hit(band, {x, y}).hit) return false;
    if (chrome_.back_button.shown && holds({chrome_.back_button.rect.x, chrome_.back_button.rect.y,
                                            chrome_.back_button.rect.width, chrome_.back_button.rect.height},
                                           x, y))
        return false;
    if (view.flat || !hovered_panel) return true;
    // A hovered panel's label may reach up into the bar; a press on it is the label's.
    const dashboard::LabelPlacement at = label_geometry(camera(), *hovered_panel, view.scale);
    return !(at.visible && holds({at.left, at.top, at.width, at.height}, x, y));
}

bool Stage::secondary_press(float x, float y, float scale, ui_paint::FontSystem& /*fonts: the page's press measures nothing*/) {
    if (!is_flat() || !viewer_.selected || *viewer_.selected >= panels_.size()) return false;
    const SurfaceRect page = stage_rect(scale);
    if (!holds(page, x, y)) return false;
    Panel& panel = panels_[*viewer_.selected];
    panel.surface->set_scale(scale, 0);
    panel.surface->set_rect(page);
    panel.dirty = true;
    return panel.surface->secondary_press(x, y);
}

std::unique_ptr<docking::DockPanel> Stage::accept_carry(float x, float y, std::unique_ptr<docking::DockPanel> carried) {
    if (!is_flat() || prompt_open() || !viewer_.selected || *viewer_.selected >= panels_.size()) return carried;
    if (overlay_open()) return carried;
    Panel& panel = panels_[*viewer_.selected];
    carried = panel.surface->begin_carry(x, y, std::move(carried));
    if (carried) return carried;
    // The drag goes on inside the dashboard: its release belongs to the page.
    pointer_down = true;
    pointer_phase = 2;
    last_pointer_ = {x, y};
    panel.dirty = true;
    return nullptr;
}

std::optional<std::pair<std::uint64_t, docking::TakenCarry>> Stage::take_drag_out(ui_paint::FontSystem& /*fonts: taking the carry measures nothing*/) {
    if (!viewer_.selected || *viewer_.selected >= panels_.size()) return std::nullopt;
    Panel& panel = panels_[*viewer_.selected];
    std::optional<docking::TakenCarry> carry = panel.surface->finish_drag();
    if (!carry) return std::nullopt;
    panel.dirty = true;
    return std::pair<std::uint64_t, docking::TakenCarry>{panel.id, std::move(*carry)};
}

void Stage::wheel_nudge(float delta) {
    const float turned = wheel_remainder + delta;
    const float whole = std::trunc(turned);
    wheel_remainder = turned - whole;
    nudge_gesture(whole_steps(whole));
}

bool Stage::surface_engaged() const {
    if (!is_flat() || !viewer_.selected || *viewer_.selected >= panels_.size()) return false;
    return panels_[*viewer_.selected].surface->is_carrying();
}

bool Stage::nudge_gesture(std::int32_t step) {
    if (step == 0 || !is_flat() || !viewer_.selected || *viewer_.selected >= panels_.size()) return false;
    Panel& panel = panels_[*viewer_.selected];
    if (!panel.surface->is_carrying()) {
        wheel_remainder = 0.0f;
        return false;
    }
    panel.surface->step_drag_choice(step);
    panel.dirty = true;
    return true;
}

std::optional<PoppedPane> Stage::take_popped_pane() {
    // A pane pops out of its surface only once its dock has parked it: while no dock has parked
    // one since the last look found none, no surface holds one.
    const std::uint64_t parks = docking::parks_so_far();
    if (parks_seen_ == parks) return std::nullopt;
    for (Panel& panel : panels_) {
        const std::optional<PanelId> pane = panel.surface->take_pop_out();
        if (!pane) continue;
        std::optional<std::string> title = panel.surface->pane_title(*pane);
        const PaneHome home = panel.surface->split_of(*pane);
        std::unique_ptr<docking::DockPanel> taken = panel.surface->remove_pane(*pane);
        if (!taken) continue;
        panel.dirty = true;
        return PoppedPane{panel.id, home, std::move(title), std::move(taken)};
    }
    parks_seen_ = parks;
    return std::nullopt;
}

std::unique_ptr<docking::DockPanel> Stage::return_pane(std::uint64_t panel_id, std::unique_ptr<docking::DockPanel> pane,
                                                       const PaneHome& home,
                                                       ui_paint::FontSystem& /*fonts: re-homing measures nothing*/) {
    const auto found = std::find_if(panels_.begin(), panels_.end(), [&](const Panel& panel) { return panel.id == panel_id; });
    if (found == panels_.end()) return pane;
    pane = found->surface->rehome_pane(std::move(pane), home);
    if (!pane) found->dirty = true;
    return pane;
}

std::unique_ptr<docking::DockPanel> Stage::offer_to_panel(std::uint64_t panel_id, PanelId tab,
                                                          std::unique_ptr<docking::DockPanel> content,
                                                          ui_paint::FontSystem& fonts) {
    const auto found = std::find_if(panels_.begin(), panels_.end(),
                                    [&](const Panel& panel) { return panel.id == panel_id && panel.surface; });
    if (found == panels_.end()) return content;
    content = found->surface->offer_tab_content(tab, std::move(content), fonts);
    if (!content) found->dirty = true;
    return content;
}

}  // namespace velmar::dashboard_view
