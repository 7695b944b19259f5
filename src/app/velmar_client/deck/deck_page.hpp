#pragma once
// A page of the main window's deck (the Hub, the Studio): what the deck asks of it. Points are in
// page coordinates (relative to the page's content rectangle); a bool answer says whether
// something shown changed unless the operation says otherwise.
#include <array>
#include <cstdint>
#include <optional>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::platform {
struct Event;
}

namespace velmar::velmar_client {

using ui_paint::FontSystem;

// The viewer's top-bar measures a page places its own header by: the bar height, then where the
// page's header text goes beside the bar's own items (left inset, font size, line height, right
// inset). Any change is a change of layout.
struct HeaderMetrics {
    std::array<float, 5> values{0.0f, 0.0f, 16.0f, 22.0f, 0.0f};
    float bar_height() const noexcept { return values[0]; }
    bool operator==(const HeaderMetrics&) const = default;
};

inline constexpr std::uint8_t kCursorArrow = 2;

class DeckPage {
public:
    virtual ~DeckPage() = default;
    virtual bool layout(float width, float height, const HeaderMetrics& header, FontSystem& fonts) = 0;
    virtual bool header_hit(ui_paint::Point) const { return false; }
    // A menu or dialog of the page stands open: a press anywhere in the window, the rail's
    // included, is the page's then, so the pop-up closes (the Studio opens none over the window).
    virtual bool popup_open() const { return false; }
    virtual float header_extent() const { return 0.0f; }
    // Body, overlay and pop-up layers, each drawn over the one before (a layer's text over its own
    // fills); `content` is (0, 0, width, height) in logical pixels.
    virtual void paint(ui_paint::PaintSink& sink, const ui_paint::Rect& content, float scale, FontSystem& fonts) = 0;
    virtual void paint_overlay(ui_paint::PaintSink&, const ui_paint::Rect&, float, FontSystem&) {}
    virtual void paint_popups(ui_paint::PaintSink&, const ui_paint::Rect&, float, FontSystem&) {}
    // `modifiers` are the keys held with the press (Shift 0x4, Control 0x20, Alt 0x100).
    virtual void press(ui_paint::Point, FontSystem&, std::uint32_t /*modifiers*/ = 0) {}
    virtual void secondary_press(ui_paint::Point, FontSystem&) {}
    virtual bool pointer_move(ui_paint::Point, FontSystem&) { return false; }
    virtual void release(ui_paint::Point, FontSystem&) {}
    virtual void cancel(FontSystem&) {}
    virtual bool leave(FontSystem&) { return false; }
    virtual bool wheel(ui_paint::Point, float, std::uint32_t, FontSystem&) { return false; }
    virtual bool key(const platform::Event&, FontSystem&) { return false; }
    // A field, prompt or editor of the page has the keyboard: what is typed goes into it.
    virtual bool takes_text() const { return false; }
    // The text of that field, for the window's state line.
    virtual std::string field_text() const { return {}; }
    virtual bool tick(float) { return false; }  // true: the page wants another frame
    virtual bool needs_paint() const = 0;
    virtual bool wants_frame() const { return false; }
    virtual std::uint8_t cursor_at(ui_paint::Point) const { return kCursorArrow; }
    virtual std::optional<std::uint64_t> caret_focus() const { return std::nullopt; }
    virtual void set_caret(bool) {}
    virtual void restyle(FontSystem& fonts) = 0;
    // Work the page still holds off the frame thread, added into the frame's count of pending work.
    virtual std::uint64_t job_word() const { return 0; }
};

}  // namespace velmar::velmar_client
