/*
 * Writes a result as CSV text, built whole in memory, over a fixed file name in the given folder,
 * and finds the default folder for it.
 */
#include "agentdata/sql_pane/csv_export.hpp"

#include <system_error>

#include "base/files.hpp"

namespace velmar::sql_pane {
std::filesystem::path export_folder() {
    // The error_code overload reports a failed lookup here instead of throwing.
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

std::expected<CsvExported, std::string> write_csv_export(const agentdata::ResultPage& result,
                                                         const std::filesystem::path& folder) {
    // The export goes into a folder that exists; the durable writer would create a missing one.
    std::error_code code;
    // A path that exists but is not a directory, or cannot be examined, gets the same message as a
    // missing one.
    if (!std::filesystem::is_directory(folder, code))
        return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory).message());
    const std::string text = result.to_csv();
    const std::filesystem::path target = folder / kExportFileName;
    if (auto written = replace_file_atomically(target, text, kOwnerOnlyFileMode); !written)
        return std::unexpected(written.error().code.message());
    return CsvExported{target, text.size()};
}

}  // namespace velmar::sql_pane
