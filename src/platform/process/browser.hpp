#pragma once
// The browser opener: hands a web address to the desktop's default browser. Needs no display of
// our own, so display-free components (the session's sign-in) can use it.
#include <expected>
#include <string_view>

#include "platform/process/error.hpp"

namespace velmar::platform {

// Opens the URL in the default browser through xdg-open, started directly, never through a shell.
std::expected<void, PlatformError> open_in_browser(std::string_view url);

}  // namespace velmar::platform
