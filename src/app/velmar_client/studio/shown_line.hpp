#pragma once
// What the Studio shows, in the words of the "[ui]" debug lines that a run under a test's own X
// server reads: where the section tabs stand and, with Data open, the SQL pane's focus, editor
// text, status line and result filter, with the places of its editor and rows. Places are window
// logical pixels; `origin` is where the Studio page's (0, 0) stands in the window.
//
//   if (std::string line = studio_shown_line(studio, deck.page_origin()); line != last) log(line);
#include <string>

#include "paint/ui_paint/colour.hpp"

namespace velmar::velmar_client {

class StudioHost;

std::string studio_shown_line(StudioHost& studio, ui_paint::Point origin);

}  // namespace velmar::velmar_client
