#pragma once
// What the App asks of the shell's windows: a tool or dashboard window to make, with what it
// will hold, and the window operations (create, release, focus, hide, exit) queued for the shell.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/velmar_client/app/satellite_kinds.hpp"
#include "app/velmar_client/app/window_types.hpp"

namespace velmar::velmar_client {

enum class SatelliteRequestKind : std::uint8_t {
    kSatellite = 0, kRestoredSatellite, kPopOut, kBrowser, kAssistant, kInspector, kEditor, kTeams,
};
struct SatelliteRequest {
    std::uint64_t number = 0;
    SatelliteSpec spec;  // the tool windows' size and title
    SatelliteRequestKind kind = SatelliteRequestKind::kBrowser;
    std::uint8_t assistant_slot = 0;
    std::uint64_t panel_id = 0;                      // PopOut
    std::unique_ptr<DashboardPayload> content;       // Satellite, RestoredSatellite
    std::string caption;                             // Satellite
    PanePlacement placement;                         // Satellite
};
enum class WindowOp : std::uint8_t { kCreate = 0, kShow = 2, kRelease = 3, kFocus = 4, kExit = 5, kHide = 6 };
// A window operation for the shell. A create carries the attributes with the size already at the
// root's scale; show, hide, release and focus name the window.
struct WindowRequest {
    std::uint64_t number = 0;
    std::string title;
    std::uint32_t width = 0, height = 0, min_width = 0, min_height = 0;
    std::int32_t dx = 0, dy = 0;
    WindowOp op = WindowOp::kCreate;
    std::uint64_t window = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> position;  // physical, instead of dx, dy
    bool hidden = true;          // tool windows wait for their verb
    std::int32_t wait_mode = 0;  // 2 during a golden run
    float scale = 1.0f, frame_period = 1.0f / 60.0f;
};

}  // namespace velmar::velmar_client
