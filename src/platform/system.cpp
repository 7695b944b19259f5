/*
 * Reads the running binary's path and write time from the filesystem and passes clipboard text
 * through SDL. A failed filesystem call comes back as a PlatformError with the error code's
 * message. The two timer calls leave the system unchanged, so a caller has nothing to undo.
 */
#include "platform/system.hpp"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/log.hpp"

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
    // SDL allocated this text, so it is copied into a string before SDL_free gives the buffer
    // back.
    std::string copy = text;
    SDL_free(text);
    return copy;
}

bool set_clipboard_text(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

bool raise_timer_resolution() {
    static std::atomic<bool> said{false};
    // exchange returns the old value, so only the first caller logs, even when threads race here.
    if (!said.exchange(true)) log::info("platform", "[shell] timer resolution: the system's timers are fine-grained here; nothing to raise");
    return false;
}

void restore_timer_resolution() {}

}  // namespace velmar::platform
