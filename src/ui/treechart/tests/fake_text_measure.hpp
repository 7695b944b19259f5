#pragma once
// Stands in for the shaping text system: every byte is half the font size wide.
#include <string_view>

#include "ui/treechart/text_measure.hpp"

namespace velmar::treechart::testing {

class FakeTextMeasure : public TextMeasure {
public:
    float natural_width(std::string_view text, float font_size, float) override {
        ++calls;
        return static_cast<float>(text.size()) * font_size * 0.5f;
    }
    int calls = 0;
};

}  // namespace velmar::treechart::testing
