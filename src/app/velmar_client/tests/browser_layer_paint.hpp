#pragma once
// Paints the root browser's layer as the root stage does each frame, into a painter and its
// records: the layout and the pointer's bounds follow the window given.
#include "app/velmar_client/persist/root_browser.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::velmar_client {

struct BrowserLayerPaint {
    ui_paint::Painter painter;
    ui_paint::Records records;
};

inline BrowserLayerPaint paint_browser_layer(RootBrowser& browser, float width, float height, float scale = 1.0f) {
    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    BrowserLayerPaint out;
    ui_paint::PainterSink sink(out.painter, out.records, icons, {0.0f, 0.0f}, {0.0f, 0.0f, width * scale, height * scale});
    sink.scale = scale;
    browser.record_layer(sink, {0.0f, 0.0f, width, height}, scale);
    return out;
}

}  // namespace velmar::velmar_client
