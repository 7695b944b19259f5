#pragma once
// The root window's prompt and in-scene dashboard browser as the stage's own layers, so that the
// stage's cursor, window-drag and own-layer answers see them. The root input still hands them the
// pointer first; the stage asks them in the same order. Frame thread only.
//
//   RootLayers layers(prompt, browser, host);   // host: the window in logical pixels, kept current
//   layers.attach(viewer.stage());
#include "app/velmar_client/app/window_types.hpp"
#include "dashboard/dashboard_view/viewer/stage_layers.hpp"
#include "paint/ui_paint/colour.hpp"

namespace velmar::dashboard_view {
class Stage;
}

namespace velmar::velmar_client {

class RootBrowser;
class RootPrompt;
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

private:
    RootPrompt& prompt_;
    const ui_paint::Rect& host_;
};

class BrowserLayer final : public dashboard_view::StageLayer {
public:
    BrowserLayer(RootBrowser& browser, const ui_paint::Rect& host) : browser_(browser), host_(host) {}
    bool open() const override;
    std::optional<dashboard_view::SurfaceRect> area() const override;
    bool press(float x, float y) override;
    void release(float x, float y) override;
    bool hover(float x, float y) override;
    bool wheel(float x, float y, float delta, bool modifier) override;
    std::optional<dashboard_view::StageCursor> cursor_at(float x, float y) const override;
    void cancel_pointer() override;
    void end_drags() override;

private:
    RootBrowser& browser_;
    const ui_paint::Rect& host_;
};

// The root window's settings pop-over: modal while shown, with no cursor of its own.
class SettingsLayer final : public dashboard_view::StageLayer {
public:
    SettingsLayer(RootSettings& settings, const ui_paint::Rect& host) : settings_(settings), host_(host) {}
    bool open() const override;
    bool press(float x, float y) override;
    void release(float x, float y) override;
    bool hover(float x, float y) override;
    bool wheel(float, float, float, bool) override { return true; }
    std::optional<dashboard_view::StageCursor> cursor_at(float, float) const override {
        return dashboard_view::StageCursor::kArrow;
    }

private:
    RootSettings& settings_;
    const ui_paint::Rect& host_;
};

}  // namespace velmar::velmar_client
