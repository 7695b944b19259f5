#include "shell/ui_shell/off_thread_job.hpp"

#include <fmt/core.h>

namespace velmar::ui_shell {

void write_stderr_line(std::string_view line) {
    std::string whole(line);
    whole += '\n';
    std::fwrite(whole.data(), 1, whole.size(), stderr);
}

std::string build_failed_line(std::string_view host, std::uint64_t serial) {
    return fmt::format("[pipeline] the build for {} (serial {}) panicked; the tab keeps its last rows", host, serial);
}
std::string chart_preview_failed_line(std::string_view host, std::uint64_t serial) {
    return fmt::format("[pipeline] the preview job on {} (serial {}) panicked; the dialog keeps its picture", host,
                       serial);
}
std::string fit_failed_line(std::string_view host) {
    return fmt::format("[pipeline] the column fit on {} panicked; the table's widths stand", host);
}
std::string capture_failed_line() { return "[pipeline] a personal capture panicked; the tab's last text stands"; }
std::string reproject_failed_line(std::string_view host) {
    return fmt::format("[pipeline] the reprojection for {} panicked; the tab resolves inline", host);
}
std::string inspect_resolve_failed_line(std::uint64_t ask) {
    return fmt::format("[inspector] the data half of ask {} panicked; the body lands as text", ask);
}
std::string csv_exported_line(std::size_t bytes, std::string_view path) {
    return fmt::format("[data] exported {} bytes of CSV to {} (a file ask is the host's -- the temp file until one exists)",
                       bytes, path);
}
std::string csv_failed_line(std::string_view path, std::string_view error) {
    return fmt::format("[data] CSV export to {} failed: {}", path, error);
}

}  // namespace velmar::ui_shell
