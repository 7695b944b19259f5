#include "platform/system.hpp"

#include <SDL2/SDL.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/log.hpp"
#include "platform/child_reaper.hpp"

extern char** environ;

namespace velmar::platform {

std::expected<std::filesystem::path, PlatformError> executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected(PlatformError{error.message()});
    return path;
}

std::expected<std::filesystem::file_time_type, PlatformError> executable_write_time() {
    auto path = executable_path();
    if (!path) return std::unexpected(path.error());
    std::error_code error;
    const auto time = std::filesystem::last_write_time(*path, error);
    if (error) return std::unexpected(PlatformError{error.message()});
    return time;
}

std::optional<std::string> clipboard_text() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string copy = text;
    SDL_free(text);
    return copy;
}

bool set_clipboard_text(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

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

bool raise_timer_resolution() {
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) log::info("platform", "[shell] timer resolution: the system's timers are fine-grained here; nothing to raise");
    return false;
}

void restore_timer_resolution() {}

}  // namespace velmar::platform
