#pragma once
// Text helpers of the transport's log lines and bodies.
#include <string>
#include <string_view>

namespace velmar::session {

bool is_valid_utf8(std::string_view bytes) noexcept;
// Invalid sequences become U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// The first `count` characters (not bytes) of valid UTF-8 text; a shorter text whole.
std::string_view first_chars(std::string_view text, std::size_t count) noexcept;

}  // namespace velmar::session
