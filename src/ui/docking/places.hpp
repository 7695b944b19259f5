#pragma once
// How many times the process's docks have changed which panes they hold so far (a pane placed or
// taken out, a tree rearranged or restored); it moves with every rise of any dock's generation.
// A reader that remembers the count knows, without asking every dock, whether one may hold other
// panes, or stand at another generation, than it last saw.
//   if (docking::place_changes_so_far() != seen) look_again();
#include <cstdint>

namespace velmar::docking {

std::uint64_t place_changes_so_far();
// The tree and the dock call it wherever they change their panes.
void note_place_change();

}  // namespace velmar::docking
