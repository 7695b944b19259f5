#pragma once
// Writes an export into a shared folder (the user's temp folder) without ever writing through a
// file that is already there: the text goes into a new file with a unique name beside the target,
// created exclusively and owner-only, is synced, and is then renamed over the target. A symbolic
// link or a file planted at the target's name is replaced, never followed or truncated.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmar::velmar_client {

std::expected<void, std::string> write_export_file(const std::filesystem::path& target, std::string_view text);

}  // namespace velmar::velmar_client
