/*
 * Gathers from the App what DialogHome.follow needs to choose the window a persistence question
 * stands in.
 */
#include "app/velmar_client/windows/dialog_home.hpp"

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/viewer/drive.hpp"

namespace velmar::velmar_client {

// Gives an id only when the satellite record is shown with a nonzero window id and the browser is
// both windowed and open.
std::optional<std::uint64_t> browser_window(const App& app, const RootBrowser* browser) {
    const auto& record = satellites_of(app)[kBrowserSlot];
    if (!record || !record->shown || record->window_id == 0 || !browser || !browser->windowed() || !browser->is_open())
        return std::nullopt;
    return record->window_id;
}

// Without a drive the question counts as closed; without dashboard windows the main id is 0.
std::uint64_t dialog_window(const App& app, DialogHome& home, PersistDrive* drive, const RootBrowser* browser) {
    const std::uint64_t main = windows_of(app).empty() ? 0 : windows_of(app).front().window_id;
    const bool open = drive && drive->dialog_prompt().is_open();
    return home.follow(open, main, browser_window(app, browser));
}

}  // namespace velmar::velmar_client
