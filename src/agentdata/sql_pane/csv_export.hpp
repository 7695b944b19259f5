#pragma once
// The result's CSV export: "agentdata-export.csv" in the system's temporary folder. The text goes
// into a new file with a fresh name (created exclusively, owner-only) that is then renamed over
// the target, so an existing file or a link planted under the target's name is replaced, never
// written through. Runs on a worker; touches nothing but its arguments.
#include <expected>
#include <filesystem>
#include <string>

#include "agentdata/agentdata/records.hpp"

namespace velmar::sql_pane {

inline constexpr const char* kExportFileName = "agentdata-export.csv";

// Where the export goes: `folder`/agentdata-export.csv. The error names the failing step.
std::expected<std::filesystem::path, std::string> write_csv_export(const agentdata::ResultPage& result,
                                                                   const std::filesystem::path& folder);
// The system's temporary folder ($TMPDIR, else /tmp).
std::filesystem::path export_folder();

}  // namespace velmar::sql_pane
