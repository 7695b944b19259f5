#pragma once
// The dashboard browser as a layer of the root window: it lists what the store lets the user
// read, and records itself (sheet, tables and the preview raster) as the sheet the renderer
// lays over the ring. Frame thread only.
//
//   RootBrowser browser(fonts, rows);
//   browser.browser().set_open(true);
//   if (auto sheet = browser.sheet(width, height, scale)) frame.sheet = std::move(sheet);
#include <cstdint>
#include <memory>
#include <vector>

#include "dashboard/dashboard_browser/browser.hpp"

namespace velmar::dashboard_gfx {
struct SheetContent;
}
namespace velmar::dashboard_persist {
class MockStore;
}
namespace velmar::ui_paint {
class IconSource;
}

namespace velmar::velmar_client {

class RootBrowser {
public:
    RootBrowser(std::shared_ptr<platform::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons);

    dashboard_browser::Browser& browser() { return browser_; }
    // The browser's layer at this window size (logical pixels) and scale; none while it is hidden.
    std::shared_ptr<const dashboard_gfx::SheetContent> sheet(float width, float height, float scale);
    bool advance(float dt) { return browser_.tick(dt); }

private:
    std::shared_ptr<platform::FontSystem> fonts_;
    std::shared_ptr<const ui_paint::IconSource> icons_;
    dashboard_browser::Browser browser_;
    std::uint64_t generation_ = 0;
};

// The browser's rows for the mock store's user: every dashboard they may read, in store order.
std::vector<dashboard_browser::BrowserRow> mock_browser_rows(const dashboard_persist::MockStore& store);

}  // namespace velmar::velmar_client
