#pragma once
// A vertical split whose collapsible pane carries a header strip: a title, the host's icon
// buttons and a collapse button. The pane keeps its height in pixels across resizes, collapses
// to its header, and is resized by dragging the divider or the header once the pointer has
// travelled 3 px. Feed it press / pointer_move / click (release) and tick it every frame.
//   SplitPane pane(style, "Results");
//   pane.layout(area, scale, {});  pane.update_title(fonts);
//   if (pane.press(at, now_ms)) ...;  if (pane.pointer_move(at)) repaint();  auto event = pane.click(at);
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/ui_paint/label.hpp"
#include "ui/ui_core/button.hpp"
#include "ui/ui_splits/split.hpp"

namespace velmar::ui_splits {

struct SplitPaneStyle {
    std::function<float(float, float)> collapse_size_fn = [](float, float) { return 0.0f; };
    float divider = 1.0f;
    float grab_thickness = 7.0f;
    float min_first = 0.0f, min_second = 0.0f;
    float collapse_duration = 0.2f;
    bool locked = false;
    float pane_size = 200.0f;
    bool header_on_second = false;
    bool click_toggles = false;
    bool double_press_toggles = false;
    bool collapsible = true;
    bool headerless = false;
};

struct SplitHeaderMetrics {
    float header_height = 28.0f;
    float title_size = 12.0f;
    float title_line_height = 16.0f;
    float inset = 10.0f;
    float icon_size = 12.0f;
    float icon_button = 20.0f;
    float gap = 5.0f;
    std::uint16_t title_weight = 600;
};

struct HeaderButton {
    std::string_view id;  // the icon name by convention
    ui_core::Button button;
};

struct SplitPaneEvent {
    enum class Kind : std::uint8_t { None, CollapseToggled, HeaderButton };
    Kind kind = Kind::None;
    std::string_view id;  // the header button's
    bool operator==(const SplitPaneEvent&) const = default;
};

class SplitPane {
public:
    enum class Press : std::uint8_t { None, Pressed, Dragging };
    static constexpr float kDragThreshold = 3.0f;
    static constexpr double kDoublePressMs = 400.0;

    SplitPane(const SplitPaneStyle& style, std::string title);

    void layout(const ui_paint::Rect& rect, float scale, const SplitHeaderMetrics& metrics);
    void update_title(ui_paint::FontSystem& fonts);
    void set_title(std::string title);

    ui_paint::Rect pane_rect() const noexcept { return header_on_second ? split.second_rect() : split.first_rect(); }
    ui_paint::Rect header_rect() const noexcept;
    ui_paint::Rect body_rect() const noexcept;
    ui_paint::Rect title_rect() const noexcept;
    ui_paint::Rect divider_rect() const noexcept { return split.divider_rect(); }
    bool hit_divider(ui_paint::Point at) const noexcept { return split.hit_divider(at); }

    void set_pane_size(float size);
    void set_collapsed(bool value);
    // Collapses or expands with the animation a click on the collapse button runs.
    void set_collapsed_animated(bool value);
    bool hover(ui_paint::Point at);
    bool clear_hover();
    bool press(ui_paint::Point at, double time_ms);
    // True when the gesture changed: a press became a drag, or the dragged divider moved.
    bool pointer_move(ui_paint::Point at);
    SplitPaneEvent click(ui_paint::Point at);  // the release handler
    // The pointer left: drops the header buttons' presses and a press not yet a drag; a drag
    // under way goes on (the window keeps the pointer until the release).
    void clear_press();
    void end_drag();                 // focus lost: commits a drag at its last position, no click
    bool tick(float dt);             // true while anything still moves

    // The collapse button's icon: the arrow points the way the pane will move.
    std::string_view collapse_icon() const noexcept { return collapsed_ == header_on_second ? "caret-up" : "caret-down"; }
    bool collapsed() const noexcept { return collapsed_; }
    bool dragging() const noexcept { return drag_started_; }
    float pane_size() const noexcept { return pane_size_; }
    Press press_state() const noexcept { return press_; }
    const std::optional<ui_paint::Label>& title_label() const noexcept { return title_label_; }
    float header_height() const noexcept { return metrics_.header_height; }

    Split split;
    std::vector<HeaderButton> left_buttons, right_buttons;
    std::optional<ui_core::Button> collapse_button;
    bool header_on_second = false;
    bool click_toggles = false;
    bool double_press_toggles = false;
    bool headerless = false;

private:
    void resize_split();
    void place_buttons();
    void toggle_animated();
    void set_collapsed_jump(bool value);
    void relabel();
    void finish_press(bool allow_click_toggle, ui_paint::Point at, SplitPaneEvent& event);
    float pane_first_size(float pane) const noexcept;  // the split's first side for a header pane size
    template <typename F> void for_each_button(F&& visit);

    std::string title_;
    std::optional<ui_paint::Label> title_label_;
    bool title_dirty_ = true;
    SplitHeaderMetrics metrics_{};
    float pane_size_ = 200.0f;
    bool collapsed_ = false;
    bool drag_started_ = false;
    bool size_animating_ = false;
    float size_progress_ = 0.0f, size_duration_ = 0.2f, size_from_ = 0.0f;
    Press press_ = Press::None;
    float drag_size_ = 0.0f;
    ui_paint::Point press_point_{};
    float press_offset_ = 0.0f;
    float size_before_drag_ = 0.0f;
    bool collapsed_at_press_ = false;
    std::optional<double> last_press_;
};

}  // namespace velmar::ui_splits
