#include "base/folders.hpp"

#include <cstdlib>
#include <string_view>

namespace velmar {
namespace {
std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    // Relative values are invalid by the XDG rules; ignoring them keeps files out of the cwd.
    if (!path.is_absolute()) return std::nullopt;
    return path;
}
}  // namespace

std::optional<std::filesystem::path> local_app_data_dir() {
#ifdef _WIN32
    return absolute_env("LOCALAPPDATA");
#else
    if (auto xdg = absolute_env("XDG_DATA_HOME")) return xdg;
    if (auto home = absolute_env("HOME")) return *home / ".local" / "share";
    return std::nullopt;
#endif
}

}  // namespace velmar
