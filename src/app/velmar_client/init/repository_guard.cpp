#include "app/velmar_client/init/repository_guard.hpp"

#include <fmt/format.h>

#include "dataview/dataview_pane/host/capture_guard.hpp"

namespace velmar::velmar_client {

namespace {

// The repository the client was built from, recorded when the build was configured.
#ifdef VELMAR_SOURCE_WORKSPACE
constexpr const char* kSourceWorkspace = VELMAR_SOURCE_WORKSPACE;
#else
constexpr const char* kSourceWorkspace = ".";
#endif

// The folder a replay value names: the whole text, or the part before a count.
std::string replay_folder(const std::string& value) {
    const ReplaySource source = parse_host_port(value);
    if (const auto* plain = std::get_if<ReplayDirectory>(&source)) return plain->path;
    return std::get<HostPort>(source).host;
}

}  // namespace

std::optional<Refusal> judge_offline_folders(const OfflineSwitches& offline) {
    const std::pair<const char*, std::optional<std::string>> folders[] = {
        {"DASH_CAPTURE", offline.capture},
        {"DASH_REPLAY", offline.replay ? std::optional<std::string>(replay_folder(*offline.replay)) : std::nullopt},
    };
    for (const auto& [name, folder] : folders) {
        if (!folder) continue;
        if (auto objection = dataview_pane::capture_path_guard(*folder, kSourceWorkspace))
            return Refusal{fmt::format("[app] {}: {}", name, *objection)};
    }
    return std::nullopt;
}

}  // namespace velmar::velmar_client
