#pragma once
// What a markdown body paints through: the widget kit's paint sink. Images go to it by address;
// the sink decides whether it has a picture for one or frames the reserved box.
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::markdown {

using PaintSink = ui_paint::PaintSink;

}  // namespace velmar::markdown
