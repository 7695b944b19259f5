#pragma once
// Layers a window shows as the sheet the renderer draws (a tool window, the dashboard browser in
// its own window, a popped-out dashboard's menu and question over its stage): what each recorder
// paints in logical pixels becomes its fills, shapes and glyphs, the upper layer wholly over the
// lower one.
//
//   frame.sheet = overlay_sheet(fonts, icons, width, height, scale, ++generation,
//                               [&](ui_paint::PainterSink& sink, const ui_paint::Rect& host) { ... });
#include <cstdint>
#include <functional>
#include <memory>

#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::dashboard_gfx {
struct SheetContent;
}

namespace velmar::velmar_client {

using OverlayRecorder = std::function<void(ui_paint::PainterSink& sink, const ui_paint::Rect& host)>;

// A new sheet content, its generation set; the caller may still compare or amend it. Without
// `ready`, the layers' draw data is left for `ready_sheet`, so that a caller comparing the record
// with the one it holds pays for that only when they differ.
std::shared_ptr<dashboard_gfx::SheetContent> record_sheet(ui_paint::FontSystem& fonts,
                                                                 const ui_paint::IconSource& icons, float width,
                                                                 float height, float scale, std::uint64_t generation,
                                                                 const OverlayRecorder& below,
                                                                 const OverlayRecorder& above = {}, bool ready = true);
void ready_sheet(dashboard_gfx::SheetContent& content);

inline std::shared_ptr<const dashboard_gfx::SheetContent> overlay_sheet(ui_paint::FontSystem& fonts,
                                                                        const ui_paint::IconSource& icons, float width,
                                                                        float height, float scale,
                                                                        std::uint64_t generation,
                                                                        const OverlayRecorder& below,
                                                                        const OverlayRecorder& above = {}) {
    return record_sheet(fonts, icons, width, height, scale, generation, below, above);
}

}  // namespace velmar::velmar_client
