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
    if (auto written = replace_file_atomically(target, result.to_csv(), kOwnerOnlyFileMode); !written)
        return std::unexpected(fmt::format("write {}", written.error().message()));
    return target;
}

}  // namespace velmar::sql_pane
