#pragma once
// A new people directory reaches the readers beside the persistence host: the Hub page of the
// root window's deck, whose authors and members show their photos once the directory has them,
// and the live hub's session, which names them;
// with the team slot live, also the access feed, the Share room and the Teams window, whose rows
// and searches list the backend's people (offline they keep the access world's own).
// Frame thread only.
//
//   if (turn.new_directory) redraw |= hand_directory_to_hosts(app, drive.people(), drive.people_revision());
#include <cstdint>

namespace velmar::principals {
class Directory;
}

namespace velmar::velmar_client {

class App;

// Readers other than the hub keep `directory`, which must outlive their use of it (the hub takes a
// copy of each new revision); true when a reader changed what it shows.
bool hand_directory_to_hosts(App& app, const principals::Directory* directory, std::uint64_t revision);

}  // namespace velmar::velmar_client
