#pragma once
// The client's one way to write a file it keeps, and what it does with a kept file it cannot read.
//
// `replace_file_atomically` writes the new content into a fresh file beside the target (a unique
// name, created exclusively), syncs it, renames it over the target and syncs the folder: after a
// crash at any moment the target holds the old or the new content, never a torn one, and any
// failure leaves the old file as it was. Two clients writing the same file at once each write
// their own temporary.
//
//   if (auto written = replace_file_atomically(folder / "workspace.json", text); !written)
//       log(written.error().message());
//
// `read_regular_file` reads a file the client did not write itself (a replay folder, a store
// that may have been replaced): only a regular file, within a size limit, and optionally only
// within one folder.
//
// `set_file_aside` renames a file the client cannot read to a name that says so, beside it
// ("mock-store.json" becomes "mock-store.json.unreadable-20261218T101500Z"), so that the next
// write starts a fresh file without losing the old bytes.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace velmar {

struct FileReplaceError {
    std::filesystem::path path;  // the file or folder the failing step worked on
    std::error_code code;
    std::string message() const;  // "<path>: <system error>"
};

// Permission bits of the file written (0600 for what only its owner may read).
inline constexpr unsigned kSharedFileMode = 0644;
inline constexpr unsigned kOwnerOnlyFileMode = 0600;

// Creates the target's folder when missing, then replaces the target with `text`.
std::expected<void, FileReplaceError> replace_file_atomically(const std::filesystem::path& target,
                                                              std::string_view text,
                                                              unsigned mode = kSharedFileMode);
// The same for content written in pieces: `fill` writes to the open temporary and returns 0, or an
// errno value that abandons the write (the temporary is removed, the target left as it was).
std::expected<void, FileReplaceError> replace_file_with(const std::filesystem::path& target,
                                                        const std::function<int(int fd)>& fill,
                                                        unsigned mode = kSharedFileMode);
// Whether `name` is a temporary such a replace writes (a crash can leave one behind).
bool is_replace_temporary(std::string_view name);
// Removes the temporaries a replace left in `folder` when its process was killed: only names of
// our own pattern, regular files of this user, last written before this process started and not
// locked by a writer (a replace holds a lock on its temporary until the rename, so another
// client's write in progress is never touched). Each removal is logged. Runs once per folder and
// process (the first replace into a folder runs it); gives the files removed.
std::vector<std::filesystem::path> sweep_replace_temporaries(const std::filesystem::path& folder);
// Writes all of `bytes` to `fd`; 0 or the errno value of the failing write.
int write_all(int fd, std::string_view bytes);

// Why a read refused a file, as error codes of `file_read_category()`.
enum class FileReadErrc {
    kNotRegular = 1,  // a folder, a FIFO, a device (/dev/zero), a socket
    kTooLarge,        // larger than the reader's limit
    kOutside,         // the path, or a link on it, leads out of the folder it must stay in
};
const std::error_category& file_read_category();
std::error_code make_error_code(FileReadErrc code);

// Reads a whole regular file of at most `limit` bytes; none when the file (or a folder on its
// path) does not exist. Never blocks on a FIFO or reads a device. With `inside`, a path whose
// links lead out of that folder is refused.
std::expected<std::optional<std::string>, std::error_code> read_regular_file(const std::filesystem::path& file,
                                                                             std::size_t limit,
                                                                             const std::filesystem::path& inside = {});
// Whether `path` (its links followed) stays within `folder` (its links followed too).
bool stays_inside(const std::filesystem::path& folder, const std::filesystem::path& path);

// Renames `file` to "<file>.unreadable-<UTC time>" (with "-2", "-3", ... when taken) and gives
// the new path; the file's bytes are not touched.
std::expected<std::filesystem::path, FileReplaceError> set_file_aside(const std::filesystem::path& file);

}  // namespace velmar

template <>
struct std::is_error_code_enum<velmar::FileReadErrc> : std::true_type {};
