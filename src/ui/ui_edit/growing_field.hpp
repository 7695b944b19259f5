#pragma once
// The hub composer's field: a wrapping text edit that grows with its text from one line (36) to
// 160 and then scrolls, unless the user has dragged it to a height of their own. Beside it the
// pane shows "someone is writing" with three small dots placed by typing_dots.
//   GrowingTextField field(fonts);
//   field.edit.set_width(width, fonts);
//   field.layout(fonts, std::max(free_height / 2.0f, 0.0f));  // field.height is the frame's
#include <array>
#include <optional>

#include "paint/render_core/geometry.hpp"
#include "ui/ui_edit/text_edit.hpp"

namespace velmar::ui_edit {

class GrowingTextField {
public:
    static constexpr float kMinHeight = 36.0f;
    static constexpr float kMaxHeight = 160.0f;

    explicit GrowingTextField(FontSystem& fonts) : edit(14.0f, 20.0f, 8.0f, "sans-serif", fonts) {}

    // Sizes the field for this frame (`height`) and keeps the cursor in view; returns the
    // scroll that leaves. `limit` caps a height the user chose (the hub passes half its pane's
    // free height).
    float layout(FontSystem& fonts, float limit, const SpellCheck& checker = {});

    TextEdit edit;
    // The heights the field grows between; an owner whose text sizes follow its own metrics
    // sets its own.
    float min_height = kMinHeight;
    float max_height = kMaxHeight;
    std::optional<float> requested_height;  // chosen by the user
    float height = 0.0f;                     // found by the last layout
};

// The three squares shown beside a line that says someone is writing.
struct TypingDots {
    static constexpr float kSize = 6.0f;
    std::array<render_core::RectF, 3> squares{};
};

// Three 6 by 6 squares 11 apart, 8 after the end of the label, centred on its rectangle.
TypingDots typing_dots(float label_top, float label_height, float label_x, float label_width);

}  // namespace velmar::ui_edit
