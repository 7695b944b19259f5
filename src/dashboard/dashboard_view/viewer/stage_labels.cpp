// The ring's caption labels: each panel's label stands over it where the placement puts it,
// shown while captions are on (or, with name labels, while its panel is hovered); the hovered
// panel's label carries a close cell.
#include <algorithm>

#include "base/ease.hpp"
#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {

std::optional<std::uint64_t> Stage::label_close_hit(float x, float y, float scale) const {
    if (viewer_.selected || !hovered_panel) return std::nullopt;
    const std::size_t index = *hovered_panel;
    if (index >= panels_.size() || index >= preview_labels_.size() || closing_[index]) return std::nullopt;
    if (dashboard::approach_value(preview_labels_[index].selection, viewer_.now_ms()) <= 0.05f) return std::nullopt;
    const dashboard::LabelPlacement at = label_geometry(index, scale);
    if (!at.visible) return std::nullopt;
    const bool inside = x >= at.badge_left - 4.0f && x <= at.badge_left + at.badge_side + 4.0f &&
                        y >= at.badge_top - 4.0f && y <= at.badge_top + at.badge_side + 4.0f;
    return inside ? std::optional<std::uint64_t>(panels_[index].id) : std::nullopt;
}

void Stage::paint_label_layer(float scale) {
    PaintedLayer& layer = layers_[4];
    layer.painter.vertices.clear();
    layer.texts.begin_frame();
    layer.pushed.clear();
    layer.ops.clear();
    const double now = viewer_.now_ms();
    // The labels fade out as the camera closes in on a selected panel.
    const float zoom = viewer_.zoom().present() ? std::clamp(dashboard::scene_blend_value(viewer_.zoom().blend, now), 0.0f, 1.0f)
                                                : 0.0f;
    if (!viewer_.paused && !is_flat() && zoom < 1.0f) {
        for (std::size_t index = 0; index < std::min(panels_.size(), preview_labels_.size()); ++index) {
            const PreviewLabel& label = preview_labels_[index];
            const float shown_on = std::clamp(dashboard::approach_value(label.emphasis, now), 0.0f, 1.0f);
            const float lit = std::clamp(dashboard::approach_value(label.selection, now), 0.0f, 1.0f);
            float shown = std::max(shown_on, name_labels ? lit : 0.0f) * (1.0f - zoom) *
                          std::clamp(dashboard::scene_blend_value(viewer_.panel_presence[index], now), 0.0f, 1.0f);
            if (shown <= 0.003f) continue;
            // Drawn over the ring, a label shows only while its panel turns toward the camera:
            // a panel side-on or on the far side keeps its label hidden.
            const dashboard::LabelPlacement at = label_geometry(index, scale);
            shown *= smoothstep((at.badge_world[3] - 0.5f) / 0.3f);
            if (shown <= 0.003f) continue;
            const std::uint64_t id = panels_[index].id;
            const std::uint8_t close_state = close_hot_ != id ? 0 : label_press_ == id ? 2 : 1;
            chrome_.paint_caption_label(layer, at, label.label.text(), viewer_.metrics, shown, lit, close_state);
        }
    }
    if (is_flat()) paint_minimap(layer);
    commit(layer, fonts_, window_.x + window_.width, window_.y + window_.height, layer.published->background);
}

}  // namespace velmar::dashboard_view
