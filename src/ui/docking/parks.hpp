#pragma once
// How many panes the process's docks have parked so far (a pane parks once it has faded out of
// its dock, ready to be taken out). A reader that remembers the count knows, without asking
// every dock, whether one may hold a parked pane it has not seen.
//   if (docking::parks_so_far() != seen) look_for_parked();
#include <cstdint>

namespace velmar::docking {

std::uint64_t parks_so_far();

}  // namespace velmar::docking
