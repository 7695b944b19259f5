#pragma once
// The caption labels of the stage's panels, one a panel in panel order: the shaped caption and
// two eased values, an emphasis that rises while the panel is hovered or selected and a
// selection that rises while it is selected. The viewer inserts, moves and animates them with
// its panels; the label pills are painted from them.
//   labels.insert(0, "Risk", 16.0f, 22.0f, fonts);
//   if (labels.animate(index, hovered, selected, now_ms)) redraw();
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "dashboard/dashboard/scene/animation.hpp"
#include "paint/ui_paint/label.hpp"

namespace velmar::dashboard_view {

struct PreviewLabel {
    ui_paint::Label label;
    dashboard::Approach emphasis{0.0, 0.0f, 0.0f, 12.0f, 0.003f};
    dashboard::Approach selection{0.0, 0.0f, 0.0f, 12.0f, 0.003f};
    float width = 0.0f;  // the natural width plus 2
    float max_width = std::numeric_limits<float>::infinity();
};

class PreviewLabels {
public:
    // `index` must be at most the length.
    void insert(std::size_t index, std::string_view text, float font_size, float line_height, ui_paint::FontSystem& fonts);
    // Moves a label as its panel moves on the ring; out-of-range or equal indices change nothing.
    void move_label(std::size_t from, std::size_t to);
    void erase(std::size_t index);
    // Steps both channels toward the panel's state; true when a target changed or a channel
    // snapped to its end. An index past the end changes nothing.
    bool animate(std::size_t index, bool hovered, bool selected, double now_ms);
    // A new text (a status changed, the look changed): emphasis, selection and max width stay.
    void set_text(std::size_t index, std::string_view text, float font_size, float line_height, ui_paint::FontSystem& fonts);

    std::size_t size() const { return labels_.size(); }
    // Changes with every insert, move, erase and new text, to a value no list had before: while it
    // stands, every label keeps the text it had (a label's text changes only through these), so a
    // reader need not compare the texts.
    std::uint64_t texts_serial() const { return texts_serial_; }
    const PreviewLabel& operator[](std::size_t index) const { return labels_.at(index); }
    PreviewLabel& operator[](std::size_t index) { return labels_.at(index); }

private:
    std::vector<PreviewLabel> labels_;
    std::uint64_t texts_serial_ = 0;
};

}  // namespace velmar::dashboard_view
