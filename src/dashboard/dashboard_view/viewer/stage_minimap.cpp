// The docked dashboard's layout thumbnail beside the pointer while a pane is dragged over it, in
// the docked overlay layer (4).
#include <algorithm>
#include <cmath>

#include "dashboard/dashboard_view/chrome/chrome_colours.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::dashboard_view {

bool Stage::step_minimap(float dt) {
    bool wanted = false;
    if (is_flat() && viewer_.selected && *viewer_.selected < panels_.size())
        wanted = panels_[*viewer_.selected].surface->minimap_shown();
    const float target = wanted ? 1.0f : 0.0f;
    const float step = dt / minimap_seconds_;
    const float next =
        minimap_fade_ < target ? std::min(minimap_fade_ + step, target) : std::max(minimap_fade_ - step, target);
    if (!std::isnan(next)) minimap_fade_ = next;  // a NaN step leaves the fade where it stands
    return minimap_fade_ != target;
}

void Stage::paint_minimap(PaintedLayer& layer) {
    if (viewer_.paused || minimap_fade_ <= 0.0f || !viewer_.selected || *viewer_.selected >= panels_.size()) return;
    std::optional<MinimapView> view = panels_[*viewer_.selected].surface->minimap();
    // Fading out after the drag ended: the layout as it stands, without targets.
    if (!view) {
        const DashSurface& surface = *panels_[*viewer_.selected].surface;
        view = MinimapView{surface.content_rect(), surface.panel_rects(), {}};
    }
    const ChromeColours& c = chrome_.colours();
    const auto colour = [](const ui_paint::Linear& linear) { return docking::Colour{linear[0], linear[1], linear[2], linear[3]}; };
    const ui_paint::Linear accent = gamma_linear(c.accent);
    // A bordered plate with the panes in the panel colour on it, the drop target in the accent.
    const std::array<docking::Colour, 4> palette{docking::Colour{}, colour(c.border), colour(panel_colour(c)), colour(accent)};
    docking::paint_layout_minimap(minimap_fade_, layer.painter, palette, {window_.x + window_.width, window_.y + window_.height},
                                  {last_pointer_[0], last_pointer_[1]}, view->area, view->panes, view->targets);
}

}  // namespace velmar::dashboard_view
