#pragma once
// How the chart measures its labels while it lays out. The default measures through the shaping
// text system (shaping the label too, so painting only positions it); tests override the width.
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::treechart {

class TextMeasure {
public:
    explicit TextMeasure(ui_paint::FontSystem& fonts) : fonts_(fonts) {}
    virtual ~TextMeasure() = default;

    ui_paint::FontSystem& fonts() { return fonts_; }
    // The label's unelided width; the same figure `ui_paint::text_width` gives for its text.
    virtual float natural_width(ui_paint::Label& label) { return label.natural_width(fonts_); }

private:
    ui_paint::FontSystem& fonts_;
};

}  // namespace velmar::treechart
