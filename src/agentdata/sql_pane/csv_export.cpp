#include "agentdata/sql_pane/csv_export.hpp"

#include <system_error>

#include <fmt/format.h>

#include "base/files.hpp"

namespace velmar::sql_pane {
std::filesystem::path export_folder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

std::expected<std::filesystem::path, std::string> write_csv_export(const agentdata::ResultPage& result,
                                                                   const std::filesystem::path& folder) {
    const std::filesystem::path target = folder / kExportFileName;
    std::error_code code;
    if (!std::filesystem::is_directory(folder, code))
        return std::unexpected(fmt::format("write {}: {}", target.string(),
                                           std::make_error_code(std::errc::no_such_file_or_directory).message()));
    if (auto written = replace_file_atomically(target, result.to_csv(), kOwnerOnlyFileMode); !written)
        return std::unexpected(fmt::format("write {}", written.error().message()));
    return target;
}

}  // namespace velmar::sql_pane
