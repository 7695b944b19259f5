#pragma once
// The header strip a tab pane and the secondary strip share: the tabs with their components
// (the widget kit's drag box), the tab style, overflow hiding behind the caret, and the geometry
// of tabs, titles, close marks, the "+" and caret buttons. Owners add their buttons, content
// and painting.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/docking/panel.hpp"
#include "ui/tabpane/component.hpp"
#include "ui/tabpane/tab_style.hpp"
#include "ui/ui_splits/drag_box.hpp"

namespace velmar::tabpane {

// A tab before it joins a strip: its title and the component it shows.
struct Tab {
    std::string title;
    std::unique_ptr<Component> component;
};

class TabHeader {
public:
    using Strip = ui_splits::DragBox<std::unique_ptr<Component>>;

    TabHeader(const TabStyle& style, bool caret, std::size_t action_count);

    std::vector<float> tab_widths() const;
    float tabs_end() const;
    ui_paint::Rect plus_rect() const;
    ui_paint::Rect caret_rect() const;
    // Fits the title into its rectangle; the close mark's square follows the fitted title.
    std::pair<ui_paint::Rect, ui_paint::Rect> title_and_close_rects(std::size_t index, FontSystem& fonts);
    bool tick_header(double dt, double pointer_x, double pointer_y);
    std::vector<std::pair<std::uint64_t, std::string>> hidden_titles() const;

    std::size_t tab_count() const { return strip_.items.size(); }
    std::optional<std::uint64_t> selected_id() const { return strip_.selected; }
    std::optional<std::size_t> selected_index() const;
    const Strip& strip() const { return strip_; }
    const TabStyle& style() const { return style_; }
    ui_paint::Rect header_rect() const { return header_; }
    ui_paint::Rect strip_rect() const { return strip_.strip; }
    bool slide_running() const { return strip_.switch_state().state == ui_splits::DragSwitch::State::Running; }
    bool caret() const { return caret_; }

protected:
    std::size_t append_tab(Tab tab, FontSystem& fonts);
    // Header and strip rectangles at the top of `area`, tabs measured and overflow decided.
    void layout_header(const ui_paint::Rect& area, const TabStyle& style, float scale, FontSystem& fonts);
    // After a font change: every title and every component measures again.
    void refit_titles(FontSystem& fonts);
    // The selection changed from `previous`: a slide between two live tabs with animation on,
    // and the old selection's highlight fading out.
    void start_slide(std::optional<std::uint64_t> previous);
    void configure_strip(const TabStyle& style);
    void measure(FontSystem& fonts);
    float action_row_width() const;
    float tab_space() const;
    bool overflow_on() const;

    Strip strip_;
    TabStyle style_;
    bool caret_ = false;
    std::size_t action_count_ = 0;
    ui_paint::Rect header_{};
    // Metrics the titles were last measured with; a change re-measures them.
    std::array<float, 5> measured_with_{-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
};

// What a host saves of a strip: one record per tab in strip order (title, the component's ids
// and saved halves) and the selected index.
docking::TabsInfo tab_records(const TabHeader::Strip& strip);

}  // namespace velmar::tabpane
