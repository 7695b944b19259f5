#pragma once
// Replaces a file so that readers see the old or the new content, never a torn one: create the
// folder, write the text to a temporary beside the target ("workspace.json" is written through
// "workspace.json.tmp"), flush it to disk, then rename it over the target.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace velmar {

struct FileReplaceError {
    std::filesystem::path path;  // the file or folder the failing step worked on
    std::error_code code;
    std::string message() const;  // "<path>: <system error>"
};

std::expected<void, FileReplaceError> replace_file_atomically(const std::filesystem::path& target,
                                                              std::string_view text);
// The temporary a replace of `target` writes first: its extension becomes "json.tmp".
std::filesystem::path replace_temp_path(const std::filesystem::path& target);

}  // namespace velmar
