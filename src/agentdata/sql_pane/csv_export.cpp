#include "agentdata/sql_pane/csv_export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace velmar::sql_pane {
namespace {

std::string failure(const char* step, const std::filesystem::path& path, int error) {
    return fmt::format("{} {}: {}", step, path.string(), std::strerror(error));
}

}  // namespace

std::filesystem::path export_folder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

std::expected<std::filesystem::path, std::string> write_csv_export(const agentdata::ResultPage& result,
                                                                   const std::filesystem::path& folder) {
    const std::string text = result.to_csv();
    const std::filesystem::path target = folder / kExportFileName;
    std::string pattern = (folder / (std::string(kExportFileName) + ".XXXXXX")).string();
    // mkstemp opens with O_CREAT | O_EXCL and mode 0600: a fresh file nobody else prepared.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(failure("create a file beside", target, errno));
    const std::filesystem::path temp(pattern);
    const auto give_up = [&](const char* step, int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        return std::unexpected(failure(step, temp, error));
    };
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + written, text.size() - written);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return give_up("write", errno);
        }
        written += static_cast<std::size_t>(wrote);
    }
    if (::fsync(fd) != 0) return give_up("flush", errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return std::unexpected(failure("close", temp, error));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return std::unexpected(failure("rename over", target, error));
    }
    return target;
}

}  // namespace velmar::sql_pane
