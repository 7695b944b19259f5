#pragma once
// App initialisation: turns the App the shell built over the mock arms into the running client,
// in a fixed order of steps (each later step relies on the earlier ones), and answers what the
// shell's root runner starts from. Informational lines go to `say`; a refusal comes back as a
// value and the caller ends the process with status 1.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/app/satellite_kinds.hpp"
#include "app/velmar_client/init/environment.hpp"
#include "app/velmar_client/init/settings.hpp"
#include "app/velmar_client/live/live_services.hpp"
#include "app/velmar_client/slots/slot.hpp"

namespace velmar::ui_shell_gfx {
class PerfHud;
class RenderHandle;
}  // namespace velmar::ui_shell_gfx

namespace velmar::velmar_client {

class App;
class Deck;
struct ServiceSlotStart;
struct GoldenRun;

struct InitHooks {
    Lookup lookup = process_environment();
    std::function<void(const std::string&)> say;
    std::function<Fonts()> fonts;  // the embedded fonts, loaded
    // Starts the root's render executor from the settings.
    std::function<std::expected<ui_shell_gfx::RenderHandle*, std::string>(const RendererSettings&)> start_renderer;
    // Tells the root's render executor that the font choice changed (the look's font change).
    std::function<void()> renderer_fonts;
    // The performance HUD for DASH_PERF=1, given whether the render executor is threaded.
    std::function<std::shared_ptr<ui_shell_gfx::PerfHud>(bool threaded)> make_hud;
    // The dashboards' pane kinds and the root tab pane over the host context.
    std::function<void(App&)> make_pane_kinds;
    // The root viewer over the fonts, the metrics for the UI size and the root tab pane; held by
    // the client until the root window's state exists.
    std::function<void(App&)> build_root_viewer;
    // The tool windows' panes over the App's slots, one step each after the viewer: the two
    // assistants, the inspector, the editor and the Teams window. The Teams window answers the
    // refusal when it was built over another team feed than the App's; the assistants answer
    // theirs with the other hosting checks, once the deck stands.
    std::function<void(App&)> make_assistants;
    std::function<void(App&)> make_inspector;
    std::function<void(App&)> make_editor;
    std::function<std::optional<std::string>(App&)> make_teams_window;
    std::function<std::optional<std::string>(App&)> check_assistants;
    // The viewer's shared cell and its section buttons over the built deck.
    std::function<void(App&, Deck*)> set_up_viewer;
    // The viewer switches (read just before) onto the built viewer.
    std::function<void(App&)> apply_viewer_switches;
    // The persistence host over the built viewer and the dashboard service slot of the chosen arm,
    // which the host keeps; the viewer shows the principal the slot acts as.
    std::function<void(App&, ServiceSlotStart&&)> start_persistence;
    // The built viewer, with its card host, caption strip and deck, into the root window's state;
    // then the host's first turns there, which restore the workspace before init returns.
    std::function<void(App&)> house_root_viewer;
    std::function<void(App&)> first_persist_turns;
    // The root window as the shell created it.
    std::uint64_t root_window_id = 0;
    std::uint32_t width = 0, height = 0;  // physical pixels
    float scale = 1.0f;
    float monitor_period = 1.0f / 60.0f;  // seconds, as the monitor reports it
    // Gives the render executor the period it paces its frames at.
    std::function<void(std::chrono::nanoseconds)> set_frame_period;
    // The golden run's plan, when one was asked for; the root driver holds it.
    std::shared_ptr<GoldenRun> golden;
    // The golden run pictures the browser's row over the ring, so the browser stays in the scene.
    bool golden_browser_row = false;
    // The golden run pictures the open browser over the ring: it stays in the scene too. The
    // pictures of that scene were taken so; no line is written for it.
    bool golden_browser_layer = false;
    // Tests only: trust the loopback backend's certificate, shorten the sign-in wait.
    std::filesystem::path extra_ca_file;
    std::chrono::milliseconds registration_wait = session::kRegistrationWait;
};

// The App's environment variables: "VELMAR_ENV" answers the environment the App runs against (its
// default applied), whatever the process holds; any other name the process variable when it is
// set, valid UTF-8 and not empty. The service configuration is read through it.
std::optional<std::string> env_var(const App& app, const Lookup& lookup, std::string_view name);

// What the root runner starts from.
struct RootRunnerSeed {
    std::optional<double> fixed_step_ms;
    std::vector<std::string> redraw{"damage", "sweep"};
    bool wall_clock = true;
    std::int32_t wait_mode = 0;  // 2 during a golden run
    float nominal_interval = 1.0f / 60.0f;
    std::uint32_t width = 0, height = 0;
    float scale = 1.0f;
    float monitor_period = 0.0f;  // as read, not raised
    ui_shell_gfx::RenderHandle* render = nullptr;
    bool renderer_settings = true;
};

std::expected<RootRunnerSeed, Refusal> init_app(App& app, const InitHooks& hooks);

// The frame period for a monitor's refresh period in seconds: never below 1/240 s.
std::chrono::nanoseconds frame_period_for(float monitor_period);

// The satellites requested at init, in order, for the panes that exist.
std::vector<SatelliteKind> satellite_plan(const std::array<bool, kSatelliteCount>& pane_exists, bool browser_in_scene);

// The root window's id as init recorded it (0 before); set once per process.
std::uint64_t root_window_cell();

// The line of a fed slot whose live swap found nothing to run on; start-up then stops.
std::string live_slot_failed_line(FedSlot slot);

}  // namespace velmar::velmar_client
