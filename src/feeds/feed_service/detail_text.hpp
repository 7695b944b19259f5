#pragma once
// Server texts shown to users (a failed run's result, a rejected request's body) are trimmed and
// kept short so that one answer cannot flood a notice or a row.
#include <string>
#include <string_view>

namespace velmar::feed_service {

inline constexpr std::size_t kDetailLimit = 200;  // characters, not bytes

// Up to kDetailLimit characters unchanged; longer texts cut there, never inside a character,
// followed by "…".
std::string clip_detail(std::string_view text);

}  // namespace velmar::feed_service
