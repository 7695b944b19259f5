/*
 * Fills in a label, its height starting at one line, before it is first measured.
 */
#include "ui/docking/panel.hpp"

namespace velmar::docking {

Label::Label(std::string text_, float font_size_, float line_height_, TextContext& context)
    : text(std::move(text_)), font_size(font_size_), line_height(line_height_), height(line_height_) {
    remeasure(context);
}

}  // namespace velmar::docking
