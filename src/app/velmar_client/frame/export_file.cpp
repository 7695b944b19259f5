#include "app/velmar_client/frame/export_file.hpp"

#include "base/files.hpp"

namespace velmar::velmar_client {

std::expected<void, std::string> write_export_file(const std::filesystem::path& target, std::string_view text) {
    // The export goes into a folder that exists; the writer would create a missing one.
    std::error_code code;
    if (!std::filesystem::is_directory(target.parent_path(), code))
        return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory).message());
    if (auto written = replace_file_atomically(target, text, kOwnerOnlyFileMode); !written)
        return std::unexpected(written.error().code.message());
    return {};
}

}  // namespace velmar::velmar_client
