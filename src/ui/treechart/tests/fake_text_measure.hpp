#pragma once
// Shapes with the embedded fonts (so painted labels carry their text) but reports every byte as
// half the font size wide, which keeps box sizes easy to state in tests.
#include "paint/ui_paint/label.hpp"
#include "platform/fonts.hpp"
#include "ui/treechart/text_measure.hpp"

namespace velmar::treechart::testing {

inline platform::FontSystem& test_fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

class FakeTextMeasure : public TextMeasure {
public:
    FakeTextMeasure() : TextMeasure(test_fonts()) {}
    float natural_width(ui_paint::Label& label) override {
        ++calls;
        label.shape(fonts());
        return static_cast<float>(label.text().size()) * label.font_size() * 0.5f;
    }
    int calls = 0;
};

}  // namespace velmar::treechart::testing
