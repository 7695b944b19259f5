#pragma once
// The dashboard browser as a layer of the root window: it lists what the store lets the user
// read, and paints itself (sheet, tables and the preview item) into the stage's browser layer,
// or fills the browser's own window. Frame thread only.
//
//   RootBrowser browser(fonts, rows);
//   browser.browser().set_open(true);
//   if (browser.in_scene()) browser.record_layer(sink, window, scale);   // the stage's browser layer
//   viewer.paint_browser_window(browser, fonts, window, scale, browser.window_list());  // its own window
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/satellite/satellite_frame.hpp"
#include "app/velmar_client/shared/overlay_sheet.hpp"
#include "dashboard/dashboard_browser/browser.hpp"

namespace velmar::dashboard_gfx {
struct SheetContent;
}
namespace velmar::ui_paint {
class IconSource;
}

namespace velmar::velmar_client {

// The browser's spacing steps and text sizes for the look's text scale of an interface size.
dashboard_browser::BrowserStyle browser_style(const TextScale& scale);
// The cursor a point on the browser asks for: the divider's, then the resizer's, then a link's;
// the arrow on none of them.
CursorShape browser_cursor_shape(BrowserCursorFlags flags);

class RootBrowser final : public BrowserPort {
public:
    RootBrowser(std::shared_ptr<platform::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons);

    dashboard_browser::Browser& browser() { return browser_; }
    // Paints the browser's layer over `window` (the root window, logical pixels) at `scale`; the
    // pointer is measured in the same bounds. Nothing while it is not in the scene.
    void record_layer(ui_paint::PainterSink& sink, const ui_paint::Rect& window, float scale);
    // The browser fills its own window: it is hosted there and its sheet shows or still closes.
    bool window_shown() const { return browser_.window_hosted && browser_.visible(); }
    // Records the browser over its own window `host` (logical pixels) at `scale`; the pointer is
    // measured in the same bounds.
    void record_window(ui_paint::PainterSink& sink, const ui_paint::Rect& host, float scale);
    // Its own window's record list: the sheet last sent, replaced only when the painting changed.
    SatelliteFrame& window_list() { return window_list_; }
    const ui_paint::IconSource& icons() const { return *icons_; }
    bool windowed() const override { return browser_.window_hosted; }
    bool dragging() const { return browser_.dragging(); }
    bool in_scene() const { return browser_.visible() && !browser_.window_hosted; }
    // What the open, settled browser shows, for the runs that read the "[ui]" lines: the selected
    // id, the listed ids, and the centres of the search field and of the selection's actions in
    // the bounds it was last laid out in. Empty while it is closed or still opening.
    std::string shown_line() const;

    // ---- BrowserPort: keys, then the pointer at logical positions within the last bounds
    bool is_open() const override { return browser_.is_open(); }
    // The viewer's palette the browser paints with (it follows the theme); light until given.
    void use_palette(const ui_paint::Theme& palette) { palette_ = &palette; }
    void set_open(bool open) override { browser_.set_open(open); }
    void open_highlighted() override { browser_.open_selected(); }
    void type_text(std::string_view text) override { browser_.insert_text(text); }
    void move_highlight(int step) override { browser_.move_selection(step); }
    void move_cursor(MoveDirection direction, bool extend) override;
    void delete_backward() override { browser_.key(dashboard_browser::BrowserKey::kBackspace, false, false); }
    void delete_forward() override { browser_.key(dashboard_browser::BrowserKey::kDelete, false, false); }
    void select_all() override { browser_.key(dashboard_browser::BrowserKey::kA, false, true); }
    // False when Escape asks to close the browser (its versions pane was already collapsed).
    bool escape() override { return !browser_.key(dashboard_browser::BrowserKey::kEscape, false, false); }
    bool hover(float x, float y, FrameRect bounds) override;
    // In its own window: the sheet's edges, then what `cursor_flags` finds. As a sheet of the
    // main window only the edges answer here; the root viewer's flags say the rest.
    CursorShape cursor(float x, float y) override;
    // The cursor of a resizing edge of the sheet under the point, if any.
    std::optional<CursorShape> edge_cursor(float x, float y);
    BrowserCursorFlags cursor_flags(float x, float y) override;
    void clear_hover() override { browser_.leave(); }
    void end_press() override { browser_.blur(); }
    void invalidate_text() override { browser_.invalidate_text(); }
    void set_text_scale(const TextScale& scale) override;
    bool press(float x, float y) override { return browser_.press(host_, x, y); }
    void release(float x, float y) override { browser_.release(host_, x, y); }
    bool wheel(float x, float y, float delta) override { return browser_.wheel(host_, x, y, delta); }
    std::optional<WindowDrag> take_drag() override;
    bool set_visiting(bool visiting) override { return browser_.set_visit_active(visiting); }
    void set_windowed(bool windowed) override { browser_.set_window_hosted(windowed); }
    bool advance(float dt) override { return browser_.tick(dt); }

private:
    std::shared_ptr<platform::FontSystem> fonts_;
    std::shared_ptr<const ui_paint::IconSource> icons_;
    dashboard_browser::Browser browser_;
    SatelliteFrame window_list_;
    dashboard_browser::Rect host_{};  // the bounds the pointer is measured in, from the last frame or hover
    const ui_paint::Theme* palette_ = nullptr;  // the root viewer's, which outlives the browser's frames
    const ui_paint::Theme& palette() const;
};

}  // namespace velmar::velmar_client
