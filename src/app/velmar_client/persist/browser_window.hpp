#pragma once
// The dashboard browser in its own "Dashboards" window: the window shows while the browser is
// open and hides when it closes; while the widget gallery is on the browser goes back into the
// root window's scene, where the gallery shows its sample rows. Frame thread, once a tick.
//
//   step_browser_window(app, browser, gallery_on);  // its redraws leave with take_redraw_requests
//   if (is_browser_window(app, id) && viewer.paint_browser_window(browser, fonts, window, scale, list))
//       frame.sheet = list.held();
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmar::velmar_client {

class App;
class RootBrowser;

// Shows or hides the browser's window with the browser and asks it to draw while the browser
// moves; nothing while it has no window of its own.
void step_browser_window(App& app, RootBrowser& browser, bool gallery_on);

bool is_browser_window(const App& app, std::uint64_t window);

// The user closed the browser's window: the browser closes with it and the host stops listing.
void close_browser_window(App& app, RootBrowser& browser);

}  // namespace velmar::velmar_client
