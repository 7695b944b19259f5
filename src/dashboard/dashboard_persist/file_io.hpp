#pragma once
// Reading a whole local file, telling a missing file (or folder) apart from a failure.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace velmar::dashboard_persist {

// The most a store, a workspace record or a principal file may hold.
inline constexpr std::size_t kStoreFileLimit = std::size_t{512} << 20;

// The file's bytes; none when the file or a folder on its path does not exist. Only a regular
// file within `kStoreFileLimit` is read (a FIFO or a device is refused without blocking); with
// `inside`, a path whose links lead out of that folder is refused.
std::expected<std::optional<std::string>, std::error_code> read_whole_file(const std::filesystem::path& file,
                                                                           const std::filesystem::path& inside = {});

}  // namespace velmar::dashboard_persist
