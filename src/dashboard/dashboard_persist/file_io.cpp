#include "dashboard/dashboard_persist/file_io.hpp"

#include "base/files.hpp"

namespace velmar::dashboard_persist {

std::expected<std::optional<std::string>, std::error_code> read_whole_file(const std::filesystem::path& file,
                                                                           const std::filesystem::path& inside) {
    return read_regular_file(file, kStoreFileLimit, inside);
}

}  // namespace velmar::dashboard_persist
