#pragma once
// The root window's prompt, in-scene dashboard browser and modal overlay as the stage's own
// layers, so that the stage's cursor, window-drag and own-layer answers see them and the stage
// paints them into its layers. The root input still hands them the pointer first; the stage asks
// them in the same order. Frame thread only.
//
//   RootLayers layers(prompt, browser, host);   // host: the window in logical pixels, kept current
//   layers.attach(viewer.stage());
#include "app/velmar_client/app/window_types.hpp"
#include "app/velmar_client/shared/overlay_sheet.hpp"
#include "dashboard/dashboard_view/viewer/stage_layers.hpp"
#include "paint/ui_paint/colour.hpp"

namespace velmar::dashboard_view {
class Stage;
}

namespace velmar::velmar_client {

class RootBrowser;
class RootPrompt;
class RootViewer;
class RootSettings;

CursorShape cursor_shape(dashboard_view::StageCursor cursor);
dashboard_view::StageCursor stage_cursor(CursorShape shape);

class PromptLayer final : public dashboard_view::StageLayer {
public:
    PromptLayer(RootPrompt& prompt, const ui_paint::Rect& host) : prompt_(prompt), host_(host) {}
    bool open() const override;
    bool press(float x, float y) override;
    void release(float x, float y) override;
    bool hover(float x, float y) override;
    bool wheel(float, float, float, bool) override { return true; }
    std::optional<dashboard_view::StageCursor> cursor_at(float x, float y) const override;
    void cancel_pointer() override;
    // What the layer paints this frame: the prompt and the persistence dialog; none hides it.
    void set_painting(OverlayRecorder painting) { painting_ = std::move(painting); }
    bool shown() const override { return static_cast<bool>(painting_); }
    void paint(ui_paint::PainterSink& lower, ui_paint::PainterSink& upper, const ui_paint::Rect& host,
               float scale) override;

private:
    RootPrompt& prompt_;
    const ui_paint::Rect& host_;
    OverlayRecorder painting_;
};

// The prompt of a dashboard window of its own, whose card host takes its pointer before the stage:
// the stage only paints it.
class PaintedPromptLayer final : public dashboard_view::StageLayer {
public:
    bool open() const override { return false; }
    bool press(float, float) override { return false; }
    void release(float, float) override {}
    bool hover(float, float) override { return false; }
    bool wheel(float, float, float, bool) override { return false; }
    std::optional<dashboard_view::StageCursor> cursor_at(float, float) const override { return std::nullopt; }
    void set_painting(OverlayRecorder painting) { painting_ = std::move(painting); }
    bool shown() const override { return static_cast<bool>(painting_); }
    void paint(ui_paint::PainterSink& lower, ui_paint::PainterSink&, const ui_paint::Rect& host, float) override {
        painting_(lower, host);
    }

private:
    OverlayRecorder painting_;
};

class BrowserLayer final : public dashboard_view::StageLayer {
public:
    // The viewer answers what the pointer is on (its browser is this one).
    BrowserLayer(RootBrowser& browser, const ui_paint::Rect& host, const RootViewer& viewer)
        : browser_(browser), host_(host), viewer_(viewer) {}
    bool open() const override;
    std::optional<dashboard_view::SurfaceRect> area() const override;
    bool press(float x, float y) override;
    void release(float x, float y) override;
    bool hover(float x, float y) override;
    bool wheel(float x, float y, float delta, bool modifier) override;
    std::optional<dashboard_view::StageCursor> cursor_at(float x, float y) const override;
    void cancel_pointer() override;
    bool dragging() const override;
    void end_drags() override;
    void invalidate_text() override;
    bool shown() const override;
    void paint(ui_paint::PainterSink& lower, ui_paint::PainterSink& upper, const ui_paint::Rect& host,
               float scale) override;

private:
    RootBrowser& browser_;
    const ui_paint::Rect& host_;
    const RootViewer& viewer_;
};

// The root window's modal overlay: the settings pop-over, modal while shown and with the arrow for
// its cursor, and the rooms painted with it (a data view's configure sheet, the sharing dialog, the
// card menu), whose pointer the root input routes.
class SettingsLayer final : public dashboard_view::Overlay {
public:
    SettingsLayer(RootSettings& settings, const ui_paint::Rect& host, const ui_paint::Theme& theme,
                  ui_paint::FontSystem& fonts)
        : settings_(settings), host_(host), theme_(theme), fonts_(fonts) {}
    bool is_open() const override;
    bool animating() const override;
    bool pointer_moved(float x, float y, const dashboard_view::SurfaceRect& content, ui_paint::FontSystem& fonts) override;
    void press(float x, float y, const dashboard_view::SurfaceRect& content, ui_paint::FontSystem& fonts) override;
    void release(float x, float y, const dashboard_view::SurfaceRect& content, ui_paint::FontSystem& fonts) override;
    bool wheel(float, float, float, bool) override { return true; }
    std::uint8_t cursor_at(const dashboard_view::SurfaceRect&, float, float) const override {
        return static_cast<std::uint8_t>(dashboard_view::StageCursor::kArrow);
    }
    // The rooms painted this frame over the pop-over, in the overlay's lower and upper list.
    void set_rooms(OverlayRecorder lower, OverlayRecorder upper) {
        rooms_lower_ = std::move(lower);
        rooms_upper_ = std::move(upper);
    }
    bool shown() const override;
    void paint(ui_paint::PainterSink& lower, ui_paint::PainterSink& upper, const ui_paint::Rect& host,
               float scale) override;

private:
    RootSettings& settings_;
    const ui_paint::Rect& host_;  // the stage under the top bar, where the pop-over stands
    const ui_paint::Theme& theme_;
    ui_paint::FontSystem& fonts_;
    OverlayRecorder rooms_lower_, rooms_upper_;
};

}  // namespace velmar::velmar_client
