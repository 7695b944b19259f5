#pragma once
// One text a feeds pane part paints, shaped when its content or look changes and kept until the
// next change, so that painting only reads it.
//   status_.set("Every day at 00:00", 11, 14, 400, fonts);  // shapes only when something differs
//   sink.text(status_.buffer, x, y, clip, ink);
#include <cstdint>
#include <string>
#include <string_view>

#include "paint/ui_paint/text.hpp"

namespace velmar::wire_pane {

struct ShapedText {
    std::string text;
    ui_paint::TextBuffer buffer{13.0f, 18.0f};
    std::uint16_t weight = 0;
    bool shaped = false;

    // True when the text was shaped again.
    bool set(std::string_view wanted, float size, float line, std::uint16_t wanted_weight, ui_paint::FontSystem& fonts) {
        if (shaped && text == wanted && buffer.font_size() == size && buffer.line_height() == line &&
            weight == wanted_weight)
            return false;
        text = std::string(wanted);
        weight = wanted_weight;
        ui_paint::TextAttrs attrs;
        attrs.weight = wanted_weight;
        buffer.set_metrics(size, line);
        buffer.set_text(text, attrs);
        buffer.shape(fonts);
        shaped = true;
        return true;
    }
};

}  // namespace velmar::wire_pane
