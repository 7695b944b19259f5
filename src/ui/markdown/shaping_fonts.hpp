#pragma once
// The markdown layout's font stack over the client's shaping font system: cluster advances are
// shaped with HarfBuzz in the run's face and kept, since layout asks for the same clusters often.
#include <string>
#include <unordered_map>

#include "ui/markdown/shaped_text.hpp"

namespace velmar::markdown {

class ShapingFonts final : public FontSystem {
public:
    explicit ShapingFonts(ui_paint::FontSystem& fonts) : fonts_(fonts) {}
    float advance(std::string_view cluster, const FontFace& face, float size) const override;
    ui_paint::FontSystem* shaping() const override { return &fonts_; }

private:
    ui_paint::FontSystem& fonts_;
    mutable std::unordered_map<std::string, float> advances_;
};

}  // namespace velmar::markdown
