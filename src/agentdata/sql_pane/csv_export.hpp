#pragma once
// The result's CSV export, the one writer behind the pane's export action wherever it is applied:
// "agentdata-export.csv" in a folder that exists (the system's temporary folder in the client).
// The text goes into a new file with a fresh name (created exclusively, owner-only) that is then
// renamed over the target, so an existing file or a link planted under the target's name is
// replaced, never written through. Runs on a worker; touches nothing but its arguments.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

#include "agentdata/agentdata/records.hpp"

namespace velmar::sql_pane {

inline constexpr const char* kExportFileName = "agentdata-export.csv";

struct CsvExported {
    std::filesystem::path path;
    std::size_t bytes = 0;  // of CSV text written
};

// Writes `folder`/agentdata-export.csv. The error is the reason alone ("No such file or
// directory" for a folder that is not there); the caller names the path.
std::expected<CsvExported, std::string> write_csv_export(const agentdata::ResultPage& result,
                                                         const std::filesystem::path& folder);
// The system's temporary folder ($TMPDIR, else /tmp).
std::filesystem::path export_folder();

}  // namespace velmar::sql_pane
