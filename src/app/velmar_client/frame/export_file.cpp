#include "app/velmar_client/frame/export_file.hpp"

#include "base/files.hpp"

namespace velmar::velmar_client {

std::expected<void, std::string> write_export_file(const std::filesystem::path& target, std::string_view text) {
    if (auto written = replace_file_atomically(target, text, kOwnerOnlyFileMode); !written)
        return std::unexpected(written.error().message());
    return {};
}

}  // namespace velmar::velmar_client
