#include "dashboard/dashboard_persist/file_io.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>

namespace velmar::dashboard_persist {

std::expected<std::optional<std::string>, std::error_code> read_whole_file(const std::filesystem::path& file) {
    std::error_code code;
    const auto status = std::filesystem::status(file, code);
    if (status.type() == std::filesystem::file_type::not_found) return std::optional<std::string>{};
    if (code) {
        if (code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory)
            return std::optional<std::string>{};
        return std::unexpected(code);
    }
    if (std::filesystem::is_directory(status)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    errno = 0;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        const int error = errno != 0 ? errno : EIO;
        if (error == ENOENT || error == ENOTDIR) return std::optional<std::string>{};
        return std::unexpected(std::error_code(error, std::generic_category()));
    }
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) return std::unexpected(std::make_error_code(std::errc::io_error));
    return std::optional<std::string>{std::move(bytes)};
}

}  // namespace velmar::dashboard_persist
