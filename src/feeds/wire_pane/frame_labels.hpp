#pragma once
// The texts one frame of a feeds pane part paints, shaped on demand. A deque keeps each buffer in
// place while the sink still reads it; `clear` at the start of the next paint.
#include <cstdint>
#include <deque>
#include <string_view>

#include "paint/ui_paint/text.hpp"

namespace velmar::wire_pane {

class FrameLabels {
public:
    void clear() { labels_.clear(); }
    const ui_paint::TextBuffer& shaped(std::string_view text, float size, float line, std::uint16_t weight,
                                       ui_paint::FontSystem& fonts) {
        labels_.emplace_back(size, line);
        ui_paint::TextAttrs attrs;
        attrs.weight = weight;
        labels_.back().set_text(text, attrs);
        labels_.back().shape(fonts);
        return labels_.back();
    }

private:
    std::deque<ui_paint::TextBuffer> labels_;
};

}  // namespace velmar::wire_pane
