#pragma once
// What the Studio shows, in the words of the "[ui]" debug lines that a run under a test's own X
// server reads: where the section tabs stand; with Run open, the agents listed and where their
// list stands; with Data open, the SQL pane's focus, editor text, status line and result filter,
// with the places of its editor and rows. Places are window logical pixels. Empty while the deck does not hold the Studio still.
//
//   if (std::string line = studio_shown_line(app); !line.empty() && line != last) log(line);
#include <string>

namespace velmar::velmar_client {

class App;

std::string studio_shown_line(App& app);
// With the Hub shown still: each event of the transcript whose id link shows whole, as
// "<item>@x,y" at the link's centre.
std::string hub_shown_line(App& app);
// With the Share room's dialog open: its rows by key, the centres of their level cells and
// toggles, whether a level menu is open and the centre of "Done".
std::string share_shown_line(App& app);

// Logs the lines at debug level under "velmar_client::ui" when one changed since it was last
// logged; nothing while that level is off.
class StudioShownLog {
public:
    void log(App& app);

private:
    std::string last_, last_hub_, last_share_;
};

}  // namespace velmar::velmar_client
