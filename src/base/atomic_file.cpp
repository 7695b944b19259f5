/*
 * Runs the replacement as a chain in which each step needs the one before it to have succeeded.
 * Once the temporary is open, a failure tries to remove it and leaves the target's old content in
 * place.
 */
#include "base/atomic_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace velmar {
namespace {
std::unexpected<FileReplaceError> fail(const std::filesystem::path& path, int error) {
    return std::unexpected(FileReplaceError{path, std::error_code(error, std::generic_category())});
}
}  // namespace

std::string FileReplaceError::message() const { return path.string() + ": " + code.message(); }

std::filesystem::path replace_temp_path(const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    // Only the last extension is replaced, and the folder stays the same, so the rename does not
    // cross file systems.
    temp.replace_extension(".json.tmp");
    return temp;
}

std::expected<void, FileReplaceError> replace_file_atomically(const std::filesystem::path& target,
                                                              std::string_view text) {
    std::error_code code;
    // A bare file name has no parent, so there is no folder to create.
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), code);
        if (code) return std::unexpected(FileReplaceError{target.parent_path(), code});
    }
    const std::filesystem::path temp = replace_temp_path(target);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(temp, errno);
    std::size_t written = 0;
    while (written < text.size()) {
        // A write may take fewer bytes than asked: if 4 of 10 are taken, the next call sends the
        // remaining 6. An interrupted call is repeated.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because the cleanup calls may overwrite `errno`.
            const int error = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(temp, error);
        }
        written += static_cast<std::size_t>(n);
    }
    // Without the sync a crash right after the rename can leave an empty target on ext4.
    const int sync_error = ::fsync(fd) != 0 ? errno : 0;
    // The descriptor is closed even after a failed sync, and the sync error, being the earlier
    // one, is reported.
    const int close_error = ::close(fd) != 0 ? errno : 0;
    if (sync_error != 0 || close_error != 0) {
        ::unlink(temp.c_str());
        return fail(temp, sync_error != 0 ? sync_error : close_error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return fail(target, error);
    }
    return {};
}

}  // namespace velmar
