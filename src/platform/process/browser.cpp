#include "platform/process/browser.hpp"

#include <signal.h>
#include <spawn.h>

#include <cstring>
#include <string>

#include "platform/process/child_reaper.hpp"

extern char** environ;

namespace velmar::platform {

std::expected<void, PlatformError> open_in_browser(std::string_view url) {
    // Only web addresses go to the opener: anything else could name a local program or file.
    if (!(url.starts_with("https://") || url.starts_with("http://")))
        return std::unexpected(PlatformError{"only http and https addresses are opened"});
    std::string program = "xdg-open";
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The client ignores SIGPIPE and SIGXFSZ; the opener and the browser it starts get the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return std::unexpected(PlatformError{std::strerror(rc)});
    ChildReaper::shared().adopt(pid);
    return {};
}

}  // namespace velmar::platform
