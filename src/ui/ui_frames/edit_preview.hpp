#pragma once
// A source editor and its rendered preview in one area. A switch of three icon buttons at the
// top right picks edit only, side by side or preview only; side by side, a Split with a thin
// draggable divider shares the width. It computes rectangles and tracks the mode; the host puts
// its editor and preview into pane_rects().
//   EditPreview view;  view.layout(area);
//   auto pressed = view.press(at);  view.drag_divider(at);  view.split.drag.reset();  // release
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "ui/ui_core/button.hpp"
#include "ui/ui_splits/split.hpp"

namespace velmar::ui_frames {

enum class EditPreviewMode : std::uint8_t { Edit = 0, Split = 1, Preview = 2 };

struct EditPreviewRects {
    std::optional<ui_paint::Rect> editor, preview, divider;
    ui_paint::Point content_origin{};
    float content_width = 0.0f;
    float toolbar = 0.0f;  // the height the switch takes at the top
};

// What a press did: chose a mode (also the current one), began a divider drag, or nothing.
struct DividerPressed {
    bool operator==(const DividerPressed&) const = default;
};
struct Ignored {
    bool operator==(const Ignored&) const = default;
};
using EditPreviewPress = std::variant<EditPreviewMode, DividerPressed, Ignored>;

class EditPreview {
public:
    EditPreview();

    void set_switch_metrics(float toolbar, float button, float gap);
    std::pair<bool, bool> layout(const ui_paint::Rect& area);  // (locked, locked or hidden)
    void hide_switch(bool hidden);
    void set_mode(EditPreviewMode forced);
    bool choose_mode(EditPreviewMode chosen);
    EditPreviewPress press(ui_paint::Point at);
    void drag_divider(ui_paint::Point at);
    // For a host that draws the switch in its own header row: the three buttons right-aligned in
    // `row` and centred in its height, each followed by the gap. A layout places them anew.
    void place_buttons_in(const ui_paint::Rect& row);
    bool tick(float dt) { return split.tick(dt); }
    EditPreviewRects pane_rects() const;

    EditPreviewMode mode() const noexcept { return mode_; }
    bool mode_locked() const noexcept { return mode_locked_; }
    bool switch_shown() const noexcept { return !mode_locked_ && !switch_hidden_; }
    float toolbar_shown() const noexcept { return switch_shown() ? toolbar_height_ : 0.0f; }
    ui_paint::Rect content_rect() const noexcept;
    float button_size() const noexcept { return button_size_; }
    float button_gap() const noexcept { return button_gap_; }

    ui_splits::Split split;
    ui_core::Button edit_button{.label = "pencil-simple"};
    ui_core::Button split_button{.label = "square-split-horizontal"};
    ui_core::Button preview_button{.label = "eye"};

private:
    void place_buttons();

    ui_paint::Rect rect_{};
    float toolbar_height_ = 30.0f, button_size_ = 22.0f, button_gap_ = 8.0f;
    bool mode_locked_ = false;
    bool switch_hidden_ = false;
    EditPreviewMode mode_ = EditPreviewMode::Split;
};

}  // namespace velmar::ui_frames
