#include "base/files.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "base/log.hpp"
#include "base/unicode.hpp"

namespace velmar {
namespace {

constexpr std::string_view kTempMark = ".tmp-";

std::unexpected<FileReplaceError> fail(const std::filesystem::path& path, int error) {
    return std::unexpected(FileReplaceError{path, std::error_code(error, std::generic_category())});
}

// Taken when the library is loaded, which is as the process starts.
std::chrono::system_clock::time_point process_start() {
    static const std::chrono::system_clock::time_point started = std::chrono::system_clock::now();
    return started;
}
const auto g_process_start_taken = process_start();
// File times come from a coarser clock than ours and may read a little early: a temporary made
// just after this process started must not pass for one left from before it.
constexpr std::chrono::seconds kStartMargin{2};

// The rename is only durable once the folder's entry list is on disk.
int sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    // Some file systems cannot sync a folder; the rename itself has happened.
    return error == EINVAL || error == EROFS ? 0 : error;
}

}  // namespace

std::string FileReplaceError::message() const { return path.string() + ": " + code.message(); }

bool is_replace_temporary(std::string_view name) {
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0 || name.size() != mark + kTempMark.size() + 6) return false;
    // mkostemp's suffix: letters and digits only.
    const std::string_view suffix = name.substr(mark + kTempMark.size());
    return std::all_of(suffix.begin(), suffix.end(), [](char c) { return unicode::is_ascii_alnum(c); });
}

std::vector<std::filesystem::path> sweep_replace_temporaries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> removed;
    std::error_code code;
    const std::filesystem::path key = std::filesystem::absolute(folder.empty() ? "." : folder, code).lexically_normal();
    {
        static std::mutex lock;
        static std::set<std::filesystem::path> swept;
        std::lock_guard guard(lock);
        if (!swept.insert(key).second) return removed;
    }
    std::filesystem::directory_iterator entries(key, code);
    if (code) return removed;
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::filesystem::path& path = entry.path();
        if (!is_replace_temporary(path.filename().string())) continue;
        // No link is followed and nothing blocks: a FIFO under our pattern is left alone.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat seen {};
        const bool ours = ::fstat(fd, &seen) == 0 && S_ISREG(seen.st_mode) && seen.st_uid == ::geteuid() &&
                          std::chrono::system_clock::from_time_t(seen.st_mtim.tv_sec) +
                                  std::chrono::nanoseconds(seen.st_mtim.tv_nsec) <
                              process_start() - kStartMargin;
        // A writer holds its temporary locked until the rename; a killed one has let go.
        if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0) {
            log::warn("velmar::files", "[files] removed {}, a temporary left by a write that was interrupted", path.string());
            removed.push_back(path);
        }
        ::close(fd);
    }
    return removed;
}

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::expected<void, FileReplaceError> replace_file_with(const std::filesystem::path& target,
                                                        const std::function<int(int fd)>& fill, unsigned mode) {
    const std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code code;
        std::filesystem::create_directories(folder, code);
        if (code) return std::unexpected(FileReplaceError{folder, code});
    }
    // mkostemp creates the name exclusively with mode 0600: never a file someone else prepared,
    // never another client's temporary.
    std::string pattern = target.string();
    pattern += kTempMark;
    pattern += "XXXXXX";
    sweep_replace_temporaries(folder);
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fail(target, errno);
    // Held until the close: a sweep in another client leaves a temporary that is being written.
    (void)::flock(fd, LOCK_EX);
    const std::filesystem::path temp(pattern);
    int error = mode == 0600 ? 0 : (::fchmod(fd, static_cast<mode_t>(mode)) != 0 ? errno : 0);
    if (error == 0) error = fill(fd);
    // Without the sync a crash right after the rename can leave an empty target on ext4.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    // rename replaces the folder entry itself: a link at the target is replaced, not followed.
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(temp.c_str());
        return fail(target, error);
    }
    if (error != 0) {
        ::unlink(temp.c_str());
        return fail(temp, error);
    }
    if (const int synced = sync_folder(folder); synced != 0) return fail(folder, synced);
    return {};
}

std::expected<void, FileReplaceError> replace_file_atomically(const std::filesystem::path& target,
                                                              std::string_view text, unsigned mode) {
    return replace_file_with(target, [text](int fd) { return write_all(fd, text); }, mode);
}

namespace {

class FileReadCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "file read"; }
    std::string message(int code) const override {
        switch (static_cast<FileReadErrc>(code)) {
            case FileReadErrc::kNotRegular: return "not a regular file";
            case FileReadErrc::kTooLarge: return "larger than the reader accepts";
            case FileReadErrc::kOutside: return "leads out of its folder";
        }
        return "unreadable";
    }
};

}  // namespace

const std::error_category& file_read_category() {
    static const FileReadCategory category;
    return category;
}

std::error_code make_error_code(FileReadErrc code) { return {static_cast<int>(code), file_read_category()}; }

bool stays_inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    std::error_code code;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, code);
    if (code) return false;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, code);
    if (code) return false;
    const auto root_end = std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first;
    // weakly_canonical may end a folder's path with an empty element.
    return root_end == root.end() || (std::next(root_end) == root.end() && root_end->empty());
}

std::expected<std::optional<std::string>, std::error_code> read_regular_file(const std::filesystem::path& file,
                                                                             std::size_t limit,
                                                                             const std::filesystem::path& inside) {
    const auto errno_code = [](int error) { return std::error_code(error, std::generic_category()); };
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer; fstat then
    // refuses it like any file that is not regular.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return std::optional<std::string>{};
        if (error == ENXIO) return std::unexpected(make_error_code(FileReadErrc::kNotRegular));
        return std::unexpected(errno_code(error));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info{};
    if (::fstat(fd, &info) != 0) return std::unexpected(errno_code(errno));
    if (!S_ISREG(info.st_mode)) return std::unexpected(make_error_code(FileReadErrc::kNotRegular));
    if (!inside.empty() && !stays_inside(inside, file)) return std::unexpected(make_error_code(FileReadErrc::kOutside));
    if (static_cast<std::uint64_t>(info.st_size) > limit) return std::unexpected(make_error_code(FileReadErrc::kTooLarge));
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t have = 0;
    for (;;) {
        // A file that grows while it is read is read up to the limit and one byte beyond.
        if (have == bytes.size()) {
            if (bytes.size() > limit) return std::unexpected(make_error_code(FileReadErrc::kTooLarge));
            bytes.resize(std::min(limit + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::unexpected(errno_code(errno));
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have > limit) return std::unexpected(make_error_code(FileReadErrc::kTooLarge));
    bytes.resize(have);
    return std::optional<std::string>{std::move(bytes)};
}

std::expected<std::filesystem::path, FileReplaceError> set_file_aside(const std::filesystem::path& file) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::string base = fmt::format("{}.unreadable-{:%Y%m%dT%H%M%SZ}", file.string(), now);
    std::filesystem::path aside = base;
    for (int attempt = 2;; ++attempt) {
        // RENAME_NOREPLACE: a file set aside earlier is never replaced.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) break;
        int error = errno;
        if (error == EINVAL || error == ENOSYS) {
            // A file system without the flag: look first, then rename.
            std::error_code code;
            if (!std::filesystem::exists(std::filesystem::symlink_status(aside, code))) {
                if (::rename(file.c_str(), aside.c_str()) == 0) break;
                error = errno;
            } else {
                error = EEXIST;
            }
        }
        if (error != EEXIST || attempt > 1000) return fail(aside, error);
        aside = fmt::format("{}-{}", base, attempt);
    }
    if (const int synced = sync_folder(file.parent_path()); synced != 0) return fail(file.parent_path(), synced);
    return aside;
}

}  // namespace velmar
