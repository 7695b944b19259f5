#pragma once
// A golden run: the client settles, plays one scripted scene on a fixed clock and hands the
// frame it ends on to the image writer, so two builds can be compared picture by picture. This
// is the run's driver: the switches, the scenes and their scripts, the phase machine fed one
// settle sample a tick and one call a root frame, and the PNG writer. Progress lines go to the
// given stream (standard error in the client). Frame thread only.
//
//   auto run = golden_setup(lookup, std::cerr);          // none: no run; exit 2 on a bad scene
//   GoldenStep step = golden_tick(*run, sample, now, std::cerr);   // each tick
//   GoldenStep frame_step = golden_require_running(*run, std::cerr);    // each root frame
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "dashboard/dashboard_gfx/exec/render_host.hpp"

namespace velmar::velmar_client {

enum class GoldenScene : std::uint8_t {
    kRing, kSpin, kFlat, kSegue, kFlip, kFlatReturn, kBrowser, kBrowserRow, kHub, kStudio, kFlatPath, kModal,
    kRailTip, kDialog, kBrowserWin, kFlatFocus, kPopOut, kDeckOff, kBrowserDocked, kCarry, kSave, kSaveAs,
    kReloadLatest, kTeams, kPaneMenu,
};
inline constexpr std::array<std::string_view, 25> kGoldenSceneNames = {
    "ring", "spin", "flat", "segue", "flip", "flat-return", "browser", "browser-row", "hub",
    "studio", "flat-path", "modal", "rail-tip", "dialog", "browser-win", "flat-focus", "pop-out", "deck-off",
    "browser-docked", "carry", "save", "save-as", "reload-latest", "teams", "pane-menu"};
std::string_view scene_name(GoldenScene scene);
// The name "save-as" gives the copy it saves.
inline constexpr std::string_view kSaveAsName = "Risk (my copy)";
// Trimmed, ASCII letters lower-cased; a hyphen may also be an underscore or left out.
std::optional<GoldenScene> parse_scene(std::string_view value);

struct GoldenStep {
    enum class Kind : std::uint8_t {
        kNone, kSelectFirst, kDeselect, kAutoRotate, kFlipNext, kOpenBrowser, kSelectBrowserRow, kDeck, kShowPath,
        kLatchFirstPanel, kOpenSettings, kHoverBadge, kGallery, kPopOutFirst, kDump, kFail, kToggleDeck,
        kDockBrowser, kCarryPane, kAdoptDividers, kSave, kDialogEnter, kDialogType, kDialogButton, kOpenTeams,
        kPaneMenu,
    };
    Kind kind = Kind::kNone;
    std::uint64_t section = 0;  // kDeck
    std::string text;           // kFail; kDialogType: what is typed; kDialogButton: the button's label
    bool operator==(const GoldenStep&) const = default;
};
// The step's text form: its name, a payload in parentheses.
std::string step_text(const GoldenStep& step);

struct GoldenPhase {
    enum class Kind : std::uint8_t { kBoot, kSettling, kRunning, kHolding, kDone };
    Kind kind = Kind::kBoot;
    std::uint64_t count = 0;  // Settling: the next step; Running: frames run; Holding: frames left
    bool operator==(const GoldenPhase&) const = default;
};
std::string phase_text(const GoldenPhase& phase);

using GoldenInstant = std::chrono::steady_clock::time_point;

struct SettleSample {
    std::uint64_t pending_work = 0;
    std::uint64_t pending_window_work = 0;
    std::uint64_t revision = 0;
    std::uint64_t activity = 0;
    std::uint64_t dashboards = 0;
    bool repaint_requested = false, services_busy = false, viewer_moving = false, component_busy = false;
};

inline constexpr std::uint32_t kTimeoutTicks = 7200;
inline constexpr std::uint32_t kQuietTicks = 30;

struct GoldenRun {
    std::optional<std::uint64_t> previous_revision, previous_activity;
    std::string folder = ".";
    std::optional<std::string> written_path;
    GoldenPhase phase;
    std::chrono::nanoseconds frame_period{16'667'000};
    std::optional<GoldenInstant> quiet_since;
    std::optional<GoldenInstant> next_wake;
    std::uint32_t ticks = 0, quiet_ticks = 0;
    float settle_seconds = 5.0f;
    std::uint32_t hold = 0;
    bool dump_requested = false, written = false;
    GoldenScene scene = GoldenScene::kRing;
    // The fixed clock's frame count, for the progress lines ("grid step -" without one).
    std::function<std::optional<std::uint64_t>()> grid_step;
};

using GoldenLookup = std::function<std::optional<std::string>(const char* name)>;
// The run DASH_GOLDEN asks for; none without it. A value that names no scene writes its line and
// answers the exit status 2.
std::expected<std::optional<GoldenRun>, int> golden_setup(const GoldenLookup& lookup, std::ostream& lines);

GoldenStep golden_tick(GoldenRun& run, const SettleSample& sample, GoldenInstant now, std::ostream& lines);
GoldenStep golden_require_running(GoldenRun& run, std::ostream& lines);

// "<folder>/<scene>@<scale with two decimals>.png".
std::string golden_path(const GoldenRun& run, float scale);

// The report's line for one extent the renderer recorded for the root window: its dashboard, size,
// density, whether a picture or the glass stood for it, and a retarget still pending.
std::string golden_extent_line(const dashboard_gfx::RecordSummary& extent);

// Writes the read-back as an RGBA PNG (alpha 255). `pixels` must hold (height - 1) x stride +
// 4 x width bytes and the stride at least 4 x width: a shorter read-back is an error, never read
// past.
std::expected<void, std::string> golden_write_image(const std::string& path, std::uint32_t width, std::uint32_t height,
                                                    std::size_t stride, bool blue_first,
                                                    std::span<const std::uint8_t> pixels);

}  // namespace velmar::velmar_client
