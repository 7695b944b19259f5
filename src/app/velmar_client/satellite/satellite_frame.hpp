#pragma once
// The content of a satellite window (the "Teams & people", "Event" and data view editor
// windows): a tool pane that paints itself in two layers, its body and an overlay over it. Each
// frame `SatelliteFrame` records both layers and compares them with the sheet it holds: only a
// window whose size, clear colour or painted items changed gets a new sheet, so the renderer is
// sent nothing for a window that did not change. Frame thread only.
//
//   if (auto sheet = content.frame({0, 0, w, h}, dt, scale, clear)) send(sheet);  // else: unchanged
#include <array>
#include <cstdint>
#include <memory>

#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/shared/overlay_sheet.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_frames/float_window.hpp"

namespace velmar::dashboard_gfx {
struct SheetContent;
}

namespace velmar::velmar_client {

// The satellite windows' look: the light theme, whatever the stage shows.
const ui_paint::Theme& satellite_theme();
// A palette whose background reads dark (perceived brightness of its bytes below one half).
bool palette_is_dark(const ui_paint::Palette& palette);

// A floating frame filling a satellite window: its chrome with `title` (shaped here when the text
// changed), and the rectangle under its title bar that the content gets.
void paint_window_frame(ui_paint::PaintSink& sink, const ui_frames::FloatWindow& frame, const ui_paint::Rect& host,
                        ui_paint::TextBuffer& title, std::string_view text, ui_paint::FontSystem& fonts,
                        const ui_paint::Theme& theme, std::uint64_t ui_size);
ui_paint::Rect window_content_rect(const ui_frames::FloatWindow& frame, const ui_paint::Rect& host);

class SatelliteFrame {
public:
    // Records both layers at `width` x `height` logical pixels; true when the result differs from
    // the held sheet (which it then replaces with the next generation).
    bool paint(ui_paint::FontSystem& fonts, const ui_paint::IconSource& icons, float width, float height, float scale,
               const std::array<float, 3>& clear, const OverlayRecorder& body, const OverlayRecorder& overlay);
    const std::shared_ptr<const dashboard_gfx::SheetContent>& held() const noexcept { return held_; }
    std::uint64_t generation() const noexcept { return generation_; }
    // The held sheet never reached the screen: the next paint makes a new one.
    void forget() { held_.reset(); }

private:
    std::shared_ptr<const dashboard_gfx::SheetContent> held_;
    std::uint64_t generation_ = 0;
    float width_ = 0.0f, height_ = 0.0f, scale_ = 0.0f;
};

// Field by field, floats numerically (a NaN never equals anything, so it always counts as a change).
bool same_sheet(const dashboard_gfx::SheetContent& a, const dashboard_gfx::SheetContent& b);

class SatelliteContent : public ToolPanePort {
public:
    SatelliteContent(std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons)
        : fonts_(std::move(fonts)), icons_(std::move(icons)) {}

    // One frame of its window: steps it, paints it and answers the new sheet, or none when what
    // it shows did not change. `animating` says whether it wants another frame.
    std::shared_ptr<const dashboard_gfx::SheetContent> frame(FrameRect area, float dt, float scale,
                                                             const std::array<float, 3>& clear, bool& animating);
    // What the last frame laid out; its generation counts the frames made.
    const SatelliteFrame& frame_cache() const noexcept { return cache_; }
    // Its last sheet was not presented: the next frame paints and sends a new one.
    void forget_picture() { cache_.forget(); }

    // Its two layers at `host` (logical pixels), after `step`.
    virtual void paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) = 0;
    virtual void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect& host) { (void)sink, (void)host; }

    // Closing its window: true when it may hide now; otherwise it asked the user first (changed
    // text) and says so through `take_hide_request` once answered.
    virtual bool close_window() { return true; }
    // Set once the content closed itself (an answered question, its own close button).
    virtual bool take_hide_request() { return false; }
    // False when nothing it shows changed since its last painted frame: the frame is not recorded.
    virtual bool shows_change() const { return true; }

protected:
    ui_paint::FontSystem& fonts() { return *fonts_; }

private:
    std::shared_ptr<ui_paint::FontSystem> fonts_;
    std::shared_ptr<const ui_paint::IconSource> icons_;
    SatelliteFrame cache_;
};

}  // namespace velmar::velmar_client
