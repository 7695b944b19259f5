#include "dataview/dataview_pane/host/capture_guard.hpp"

#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/utf8.hpp"

namespace velmar::dataview_pane {
namespace {

namespace fs = std::filesystem;

// The longest existing prefix made canonical, with the missing names appended: a folder that
// is about to be created is judged where it will be. The appended names are normalised too, so
// a ".." after a missing name cannot lead back into a repository unseen.
std::optional<fs::path> resolve_path_leniently(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) return std::nullopt;
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error) return std::nullopt;
    return resolved;
}

// The root's relative path's first name, when the folder lies under the root.
std::optional<fs::path> first_below(const fs::path& folder, const fs::path& root) {
    auto inside = folder.begin();
    for (const fs::path& part : root) {
        if (part.empty()) continue;  // a trailing separator
        if (inside == folder.end() || *inside != part) return std::nullopt;
        ++inside;
    }
    while (inside != folder.end() && inside->empty()) ++inside;
    return inside == folder.end() ? fs::path{} : *inside;
}

bool valid_text(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = utf8::sequence_length(name, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool allowed(const fs::path& first) {
    const std::string name = first.native();
    if (name.empty() || !valid_text(name)) return false;
    for (std::string_view folder : kCaptureFolders)
        if (name == folder) return true;
    return false;
}

std::string allowed_list() {
    std::string out;
    for (std::string_view folder : kCaptureFolders) {
        if (!out.empty()) out += " or ";
        out += folder;
        out += '/';
    }
    return out;
}

}  // namespace

std::optional<std::string> capture_path_guard(const fs::path& folder, const fs::path& source_workspace) {
    const std::optional<fs::path> resolved = resolve_path_leniently(folder);
    if (!resolved) {
        log::warn("dataview_pane::dvtab",
                  "[app] {} cannot be resolved against any existing directory -- not judged for the repository rule",
                  folder.string());
        return std::nullopt;
    }
    std::vector<fs::path> roots;
    if (auto workspace = resolve_path_leniently(source_workspace)) roots.push_back(std::move(*workspace));
    // The file-system root is never taken for a repository, even with a ".git" in it.
    for (fs::path at = *resolved; at.has_relative_path(); at = at.parent_path()) {
        std::error_code error;
        if (!fs::exists(at / ".git", error)) continue;
        bool known = false;
        for (const fs::path& root : roots) known = known || root.compare(at) == 0;
        if (!known) roots.push_back(at);
    }
    for (const fs::path& root : roots) {
        const std::optional<fs::path> first = first_below(*resolved, root);
        if (!first || allowed(*first)) continue;
        return fmt::format(
            "{} is inside the repository ({}) -- a capture is production data; use {} or a directory outside the tree",
            resolved->string(), root.string(), allowed_list());
    }
    return std::nullopt;
}

}  // namespace velmar::dataview_pane
