#include "app/velmar_client/persist/browser_window.hpp"

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/app/input_dispatch.hpp"

namespace velmar::velmar_client {

void step_browser_window(App& app, RootBrowser& browser, bool gallery_on) {
    auto& record = satellites_of(app)[kBrowserSlot];
    if (!record) return;  // no window of its own: the browser stays in the scene
    if (browser.windowed() == gallery_on) browser.set_windowed(!gallery_on);
    sync_browser_window(app);
    // The browser's fades and scrolls are stepped with the root frame; its window follows them.
    if (record->shown && browser.browser().animating()) record->redraw.emplace_back("anim");
}

bool is_browser_window(const App& app, std::uint64_t window) {
    const auto& record = satellites_of(app)[kBrowserSlot];
    return record && record->window_id == window;
}

void close_browser_window(App& app, RootBrowser& browser) {
    browser.set_open(false);
    if (persist_host_of(app)) persist_host_of(app)->set_browser_open(false);
    sync_browser_window(app);
}

}  // namespace velmar::velmar_client
