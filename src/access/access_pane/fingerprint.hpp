#pragma once
// A 64-bit fingerprint of what the access views show of the directory: every entry's kind, id,
// display name and whether its photo is in, and the signed-in principal. Views rebuild their rows
// when it moves.
#include <cstdint>

namespace velmar::principals {
class Directory;
}

namespace velmar::access_pane {

std::uint64_t directory_fingerprint(const principals::Directory& directory);

}  // namespace velmar::access_pane
