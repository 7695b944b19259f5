#pragma once
// Start-up asks this guard about the capture and replay folders: a capture writes the service's
// live answers, which are production data, so a folder inside a source repository is refused
// unless it sits under one of the folders set aside (and ignored) for such files.
//
//   if (auto objection = capture_path_guard(capture_dir, kSourceWorkspace))
//       refuse(fmt::format("[app] {}: {}", "DASH_CAPTURE", *objection));
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::dataview_pane {

// The first folder below a repository root under which captures may live.
inline constexpr std::array<std::string_view, 2> kCaptureFolders{"fixtures-local", ".capture-staging"};

// None when the folder may hold a capture, else the objection. `source_workspace` is the
// build's source tree, a repository root even where no ".git" marks it.
std::optional<std::string> capture_path_guard(const std::filesystem::path& folder,
                                              const std::filesystem::path& source_workspace);

}  // namespace velmar::dataview_pane
