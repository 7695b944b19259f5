#pragma once
// Reading a whole local file, telling a missing file (or folder) apart from a failure.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace velmar::dashboard_persist {

// The file's bytes; none when the file or a folder on its path does not exist.
std::expected<std::optional<std::string>, std::error_code> read_whole_file(const std::filesystem::path& file);

}  // namespace velmar::dashboard_persist
