#include "app/velmar_client/frame/export_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace velmar::velmar_client {

namespace {

std::unexpected<std::string> failed(int error) { return std::unexpected(std::string(std::strerror(error))); }

}  // namespace

std::expected<void, std::string> write_export_file(const std::filesystem::path& target, std::string_view text) {
    std::string fresh = target.string() + ".XXXXXX";
    // mkstemp creates the name exclusively (O_EXCL) with mode 0600: a name planted by someone
    // else makes it pick another, never open theirs.
    const int fd = ::mkstemp(fresh.data());
    if (fd < 0) return failed(errno);
    std::size_t written = 0;
    int error = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    // rename replaces the directory entry itself, so a link at the target is not followed.
    if (error == 0 && ::rename(fresh.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(fresh.c_str());
        return failed(error);
    }
    return {};
}

}  // namespace velmar::velmar_client
