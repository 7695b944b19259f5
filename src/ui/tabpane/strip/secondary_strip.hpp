#pragma once
// SecondaryStrip: a lighter tab header for panes that show tabs inside their own content (the SQL
// workspace's query tabs). The tab pane's tabs, style, layout, drag to reorder, close mark and
// "+" and caret buttons, without header actions or a content area; the selected tab is marked
// by a sliding underline, and every request ("+", caret) is left to the owner.
//   strip.layout(rect, style, scale, fonts);
//   const StripHit hit = strip.press(at, style, fonts);
//   if (hit.kind == StripHit::Kind::kPlus) strip.add_tab(Tab{"Query 2", make_query()}, style, fonts);
//   strip.paint(style, sink, pointer, 1.0f, fonts);
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "paint/ui_paint/paint_sink.hpp"
#include "ui/tabpane/pane/tab_header.hpp"

namespace velmar::tabpane {

struct SecondaryStripStyle {
    docking::Colour rule{};
    docking::Colour underline{};
    docking::Colour hover{};
    TabStyle tab;
    float underline_thickness = 2.0f;
    float hover_radius = 6.0f;
    float hover_inset = 3.0f;  // top and bottom
    float slide_duration = 0.2f;
    Rgb hovered_title{};
    Rgb selected_title{};
};

// What a press hit; the owner acts on "+" and the caret itself.
struct StripHit {
    enum class Kind : std::uint8_t { kNothing, kTab, kClose, kPlus, kCaret };
    Kind kind = Kind::kNothing;
    std::size_t index = 0;  // kTab
    bool operator==(const StripHit&) const = default;
};

class SecondaryStrip : public TabHeader {
public:
    explicit SecondaryStrip(const SecondaryStripStyle& style, bool caret = true);

    void layout(const ui_paint::Rect& rect, const SecondaryStripStyle& style, float scale, FontSystem& fonts);
    // Appends, selects and slides from the previous selection.
    std::size_t add_tab(Tab tab, const SecondaryStripStyle& style, FontSystem& fonts);
    void select_index(std::size_t index, const SecondaryStripStyle& style);
    StripHit press(ui_paint::Point at, const SecondaryStripStyle& style, FontSystem& fonts);
    // A move with the button held: once it has gone 3 px the pressed tab follows the pointer,
    // trading places with a neighbour whose middle it passes.
    void drag_to(ui_paint::Point at) { strip_.drag_to(at); }
    bool dragging() const { return strip_.dragging(); }
    bool holds_press() const { return strip_.drag.has_value(); }
    void release();
    // The owner keeps the strip in step with its own list of tabs.
    void remove_tab(std::size_t index) { (void)strip_.remove(index); }
    void set_title(std::size_t index, std::string_view title) { strip_.items[index].label.set_text(title); }
    Component& component(std::size_t index) const { return *strip_.items[index].payload; }
    bool tick(double dt, ui_paint::Point pointer, const SecondaryStripStyle& style);
    void refit_labels(FontSystem& fonts) { refit_titles(fonts); }
    std::vector<std::pair<ui_paint::Rect, ui_paint::Rect>> title_and_close_rects(FontSystem& fonts);
    std::optional<ui_paint::Rect> underline_rect(const SecondaryStripStyle& style) const;
    void paint(const SecondaryStripStyle& style, ui_paint::PaintSink& sink, ui_paint::Point pointer, float opacity,
               FontSystem& fonts);
    bool animating() const { return animating_; }

private:
    struct Slide {
        bool running = false;
        float x = 0.0f, width = 0.0f;  // where the underline started
        float progress = 0.0f;
        float duration = 0.0f;
    };
    // The selected tab's laid-out x and width, before any slide.
    std::optional<std::pair<float, float>> selected_span() const;
    std::optional<std::pair<float, float>> underline_span() const;
    ui_paint::Rect snapped(float x, float width, float thickness) const;
    void paint_button(ui_paint::PaintSink& sink, const ui_paint::Rect& rect, ui_paint::Point pointer, float opacity,
                      std::string_view icon, float icon_size) const;

    ui_paint::Rect rect_{};
    float scale_ = 1.0f;
    Slide slide_;
    std::optional<std::uint64_t> last_seen_;
    std::optional<std::pair<float, float>> shown_;  // the underline as last ticked
    bool animating_ = false;
};

}  // namespace velmar::tabpane
