#pragma once
// The user's local application-data folder: $XDG_DATA_HOME when set and absolute, else
// ~/.local/share (%LOCALAPPDATA% on Windows). Nothing when neither can be found.
#include <filesystem>
#include <optional>

namespace velmar {

std::optional<std::filesystem::path> local_app_data_dir();

}  // namespace velmar
