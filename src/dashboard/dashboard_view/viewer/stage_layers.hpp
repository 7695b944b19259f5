#pragma once
// The stage's own layers over the ring and the chrome: the modal prompt, the application's
// overlay (menus and sheets), and the dashboard browser's sheet. The stage asks them in that order
// before anything else sees the pointer; a press one of them takes belongs to it until the release.
// Each frame the stage paints them into its keyed layers: the browser (6), the overlay's two
// lists (7 and 8), the prompt (9).
// The application implements the prompt and the sheet over its prompt and browser and attaches
// them with `Stage::set_layers`; its overlay is handed over whole with `Stage::set_overlay`.
//
//   struct PromptLayer final : StageLayer { ... };   // open() while the prompt shows
//   stage.set_layers({.prompt = &prompt_layer, .browser = &browser_layer});
//   stage.set_overlay(std::make_unique<MenusOverlay>(...));
#include <cstdint>
#include <optional>

#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::dashboard_view {

// The pointer shapes a layer or the stage may wish for.
enum class StageCursor : std::uint8_t {
    kArrow, kPointer, kEwResize, kNsResize, kNeswResize, kNwseResize, kColResize, kRowResize, kMove,
};

class StageLayer {
public:
    virtual ~StageLayer() = default;

    // While open the layer takes the pointer: a modal layer (no area) everywhere, a sheet over its area.
    virtual bool open() const = 0;
    // Where the layer shows on the stage; none for a layer that takes the whole window.
    virtual std::optional<SurfaceRect> area() const { return std::nullopt; }

    // Points are the window's logical pixels. A press answers whether the layer took it.
    virtual bool press(float x, float y) = 0;
    virtual void release(float x, float y) = 0;
    // Pointer movement; true when what the layer shows changed.
    virtual bool hover(float x, float y) = 0;
    // A wheel turn in lines; true when the layer used it.
    virtual bool wheel(float x, float y, float delta, bool modifier) = 0;
    virtual std::optional<StageCursor> cursor_at(float x, float y) const = 0;
    // The pointer left the window: hover and press are forgotten (a drag may go on).
    virtual void cancel_pointer() {}
    // A drag of the layer's own is under way (it keeps the press past the pointer leaving).
    virtual bool dragging() const { return false; }
    // The window lost the focus: every drag of the layer ends.
    virtual void end_drags() {}
    // The look or the interface size changed: every text the layer measured is measured again.
    virtual void invalidate_text() {}

    // Whether the layer paints this frame: open, or still fading in or out.
    virtual bool shown() const { return open(); }
    // The layer still moves on its own (a fade under way), so the window needs frames without input.
    virtual bool animating() const { return false; }
    // Paints what the layer shows over `host` (the window, logical pixels) at `scale` device
    // pixels a pixel: the browser and the prompt into `lower` alone (`upper` is the same list).
    // Called by the stage's frame while `shown`.
    virtual void paint(ui_paint::PainterSink& lower, ui_paint::PainterSink& upper, const ui_paint::Rect& host,
                       float scale) {
        (void)lower, (void)upper, (void)host, (void)scale;
    }
};

// The layers a stage asks, each optional.
struct StageLayers {
    StageLayer* prompt = nullptr;
    StageLayer* browser = nullptr;
};

// A cursor answer of an overlay that wishes for none.
inline constexpr std::uint8_t kNoCursorWish = 255;

// The application's modal overlay: while open it takes the pointer before everything but the
// prompt, and it paints into the stage's two modal lists. The stage owns it (`Stage::set_overlay`).
// Points are the window's logical pixels; `content` is the window's rectangle and `fonts` the text
// context the overlay measures with. The operations stand in the order the stage calls them.
class Overlay {
public:
    virtual ~Overlay() = default;

    virtual bool is_open() const = 0;
    // Steps the overlay's own motion by `dt` seconds; true while it still moves.
    virtual bool tick(float dt) {
        (void)dt;
        return animating();
    }
    // It moves on its own (a fade under way), so the window needs frames without input.
    virtual bool animating() const { return false; }
    // Pointer movement; true when what the overlay shows changed.
    virtual bool pointer_moved(float x, float y, const SurfaceRect& content, ui_paint::FontSystem& fonts) = 0;
    // A press while the overlay is open, and the release that follows it.
    virtual void press(float x, float y, const SurfaceRect& content, ui_paint::FontSystem& fonts) = 0;
    virtual void release(float x, float y, const SurfaceRect& content, ui_paint::FontSystem& fonts) = 0;
    // A wheel turn in lines; true when the overlay used it.
    virtual bool wheel(float x, float y, float delta, bool modifier) = 0;
    // The pointer left the window: its pointer state is forgotten.
    virtual void cancel_pointer() {}
    // A `StageCursor` as its byte, or `kNoCursorWish`.
    virtual std::uint8_t cursor_at(const SurfaceRect& content, float x, float y) const = 0;

    // Whether it paints this frame: open, or still fading in or out.
    virtual bool shown() const { return is_open(); }
    // Paints over `host` (the window, logical pixels) at `scale`, the lower list first.
    virtual void paint(ui_paint::PainterSink& lower, ui_paint::PainterSink& upper, const ui_paint::Rect& host,
                       float scale) = 0;
};

}  // namespace velmar::dashboard_view
