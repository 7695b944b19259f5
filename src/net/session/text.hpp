#pragma once
// Text helpers of the transport's log lines and bodies.
#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace velmar::session {

inline bool is_valid_utf8(std::string_view bytes) noexcept { return utf8::is_valid(bytes); }
// Invalid sequences become U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// The first `count` characters (not bytes); a shorter text whole.
using utf8::first_chars;

}  // namespace velmar::session
