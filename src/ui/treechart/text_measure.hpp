#pragma once
// What the chart needs of the text system while it lays out: the natural (unelided) width of a
// one-line text at a size. Hosts pass their shaping text system behind this.
#include <string_view>

namespace velmar::treechart {

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual float natural_width(std::string_view text, float font_size, float line_height) = 0;
};

}  // namespace velmar::treechart
