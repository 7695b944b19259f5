#pragma once
// A dashboard surface that paints what the test gives it: rectangles into the painter, shape
// records and highlights. Everything else is inert.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "dashboard/dashboard_view/viewer/panel.hpp"

namespace velmar::dashboard_view::fakes {

class FakeSurface final : public DashSurface {
public:
    std::vector<ui_paint::Rect> rects;
    std::vector<ui_paint::ShapeRecord> shapes;
    std::vector<Highlight> lit;
    SurfaceLook surface_look;
    SurfaceRect outer{};
    float scale = 0.0f;
    int paints = 0;
    bool empty = false;
    bool refuse = false;
    bool animating = false;
    bool moved = true;  // what changed() answers
    int presses = 0, releases = 0;
    std::uint32_t pressed_with = 0;  // the last press's modifier bits
    bool holds_input = false;  // a gesture of its own under way, until it is ended or cancelled
    int finished = 0;
    int lefts = 0;  // times the pointer was said to have left
    std::vector<float> wheels;

    docking::Size set_rect(SurfaceRect rect) override {
        outer = rect;
        return {rect.width, rect.height};
    }
    const SurfaceLook& look() const override { return surface_look; }
    void apply_look(const SurfaceLook& look) override { surface_look = look; }
    void set_scale(float value, std::int32_t) override { scale = value; }
    bool is_empty() const override { return empty; }
    float stepped = 0.0f;  // the time the updates gave it
    void update(float dt) override { stepped += dt; }
    bool needs_frame() const override { return animating; }
    bool changed() const override { return moved; }
    std::optional<bool> background;  // the last set_background
    void set_background(bool value) override { background = value; }
    std::optional<float> next_in;  // what next_frame_in answers
    std::optional<float> next_frame_in() const override { return next_in; }
    bool owes = false;  // a tab still waits for its content
    bool owes_content() const override { return owes; }
    std::uint64_t layout_hash() const override { return 0; }
    void paint(ui_paint::Painter& painter, ui_paint::Records& records, ui_paint::FontSystem&) override {
        ++paints;
        for (const ui_paint::Rect& rect : rects) painter.rect(rect, ui_paint::Linear{0.2f, 0.3f, 0.4f, 1.0f});
        records.shapes.insert(records.shapes.end(), shapes.begin(), shapes.end());
    }
    void collect_records(ui_paint::Painter&, ui_paint::Records&) override {}
    std::vector<Highlight> highlights() const override { return lit; }
    bool pointer_moved(float, float, ui_paint::FontSystem&) override { return false; }
    bool pointer_pressed(float, float, ui_paint::FontSystem&, std::uint32_t modifiers = 0) override {
        pressed_with = modifiers;
        return ++presses, false;
    }
    std::optional<bool> release(ui_paint::FontSystem&) override { return ++releases, std::nullopt; }
    bool pointer_left(ui_paint::FontSystem&) override { return ++lefts, false; }
    int cancels = 0;  // times the content under the pointer was told to drop its pointer state
    bool cancel_pointer(ui_paint::FontSystem&) override { return ++cancels, false; }
    std::optional<bool> wheel(float, float, float delta, bool) override {
        wheels.push_back(delta);
        return std::nullopt;
    }
    std::vector<float> sideways;  // the sideways turns it was given
    std::optional<bool> wheel_sideways(float, float, float lines) override {
        sideways.push_back(lines);
        return std::nullopt;
    }
    bool wants_events() const override { return holds_input; }
    void cancel_gesture(ui_paint::FontSystem&) override { holds_input = false, ++finished; }
    void step_drag_choice(std::int32_t n) override { steps.push_back(n); }
    bool is_carrying() const override { return carrying; }
    std::uint8_t splitter_axis_at(float, float) const override { return 2; }
    std::uint8_t cursor_at(float, float) override { return 2; }
    std::optional<PanelId> insert(std::unique_ptr<docking::DockPanel>, std::optional<PanelId>, docking::Side) override {
        return std::nullopt;
    }
    std::vector<PanelId> pane_ids() const override { return panes; }
    docking::DockPanel* content_of(PanelId) override { return nullptr; }
    bool restore(std::optional<docking::DockLayout>) override { return !refuse; }
    std::optional<docking::DockNode> layout_tree() const override { return std::nullopt; }
    std::vector<docking::PaneRect> pane_rects;  // what panel_rects answers
    std::vector<docking::PaneRect> panel_rects() const override { return pane_rects; }
    SurfaceRect content_rect() const override { return outer; }
    std::unique_ptr<docking::DockPanel> take_unhomed_cargo() override { return nullptr; }
    void flash(PanelId, float) override {}
    std::vector<PanelId> panes;  // what pane_ids answers
    std::optional<PanelId> focused;
    std::optional<PanelId> focus() const override { return focused; }
    void set_focus(bool on, PanelId pane) override {
        focused = on && std::find(panes.begin(), panes.end(), pane) != panes.end() ? std::optional<PanelId>(pane)
                                                                                    : std::nullopt;
    }

    // Panes that left: the pop-out mark, the pane itself while it is home, and what came back.
    bool carrying = false;
    std::vector<std::int32_t> steps;  // what step_drag_choice was given
    std::optional<PanelId> pop_out;
    std::unique_ptr<docking::DockPanel> home_pane;  // the one pane the surface holds
    std::optional<PaneHome> returned_home;
    bool refuse_panes = false;
    std::vector<std::array<float, 2>> secondary_presses;
    std::optional<MinimapView> thumbnail;

    std::optional<PanelId> take_pop_out() override { return std::exchange(pop_out, std::nullopt); }
    PaneHome split_of(PanelId) const override { return PaneHome{PaneHome::Kind::kAtRoot}; }
    std::vector<std::pair<PanelId, std::string>> titles;  // panes with a title of their own
    std::optional<std::string> pane_title(PanelId pane) const override {
        for (const auto& [id, title] : titles)
            if (id == pane) return title;
        return home_pane ? std::optional<std::string>("Pane") : std::nullopt;
    }
    std::unique_ptr<docking::DockPanel> remove_pane(PanelId) override { return std::move(home_pane); }
    std::unique_ptr<docking::DockPanel> rehome_pane(std::unique_ptr<docking::DockPanel> pane, const PaneHome& home) override {
        if (refuse_panes || home_pane) return pane;
        home_pane = std::move(pane);
        returned_home = home;
        return nullptr;
    }
    std::optional<docking::TakenCarry> finish_drag() override {
        if (!carrying || !home_pane) return std::nullopt;
        carrying = false;
        return docking::TakenCarry{PaneHome{}, std::move(home_pane)};
    }
    std::unique_ptr<docking::DockPanel> begin_carry(float, float, std::unique_ptr<docking::DockPanel> pane) override {
        if (refuse_panes) return pane;
        home_pane = std::move(pane);
        carrying = true;
        return nullptr;
    }
    bool secondary_press(float x, float y) override {
        secondary_presses.push_back({x, y});
        return true;
    }
    std::optional<MinimapView> minimap() const override { return thumbnail; }
};

// A viewer panel over a fake surface; `surface` (when given) receives the surface's address.
inline Panel fake_panel(std::string caption = "", FakeSurface** surface = nullptr) {
    auto owned = std::make_unique<FakeSurface>();
    if (surface) *surface = owned.get();
    Panel panel;
    panel.caption = std::move(caption);
    panel.surface = std::move(owned);
    panel.id = next_panel_id();
    return panel;
}

}  // namespace velmar::dashboard_view::fakes
