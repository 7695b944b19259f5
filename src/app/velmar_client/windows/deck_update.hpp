#pragma once
// One frame of a dashboard window (the root with its deck, or a popped-out one): the window's
// timing, the viewer and the deck sized to it and advanced, whether more frames are owed, the
// optional stall of measurement runs, the frame built by the caller, and last the statistics row.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/velmar_client/windows/tool_frames.hpp"

namespace velmar::velmar_client {

class App;

struct DeckUpdateServices {
    std::function<std::chrono::steady_clock::time_point()> now;  // the steady clock when empty
    std::function<double()> clock_ms;  // the process clock
    std::function<void(std::string_view mark)> mark;  // performance marks; the perf registry when empty
    std::function<void(std::chrono::milliseconds)> sleep;  // the injected stall; sleeps when empty
    // The running client's root viewer steps its deck inside its own advance: when set, this
    // steps it (true when what it shows changed) in place of the port's advance.
    std::function<bool(float dt)> step;
    // The work still pending for the root driver, for the statistics row.
    std::function<std::uint64_t()> pending_work;
    // The window's render target refreshed at its current scale, then its size in pixels. Unset
    // (no renderer), the window's inner size stands in.
    std::function<std::pair<std::uint32_t, std::uint32_t>(std::uint64_t window)> target_size;
    // The root window's first-animation latency in milliseconds, taken (and cleared) once an update.
    std::function<std::optional<float>(std::chrono::steady_clock::time_point now)> first_anim;
};

// What the first half of an update decided, for the second half after the frame is built.
struct DeckUpdate {
    std::chrono::steady_clock::time_point now;
    bool owed_before = false, hud_on = false;
    bool viewer_changed = false, busy = false, animating = false, covered = false;
    bool owed = false, content_folded = false;
    float since_update_ms = 0.0f, since_built_ms = 0.0f;
    // The wall clock at the start, for the update's own time (an injected stall included).
    std::chrono::steady_clock::time_point measured_from;
    std::optional<float> first_anim_ms;
    std::uint32_t pixels_w = 1, pixels_h = 1;
    float scale = 1.0f;
    // The built frame's pending items (its fresh allocations, the deck's included), set by the
    // caller once the frame is built.
    std::uint32_t pending_items = 0;
};

// The HUD's text: the timing line, the deck line and the key line.
struct HudFacts {
    float fps = 0.0f, ms_per_frame = 0.0f;
    bool switching = false;
    std::optional<std::size_t> card;     // the card current, when not the dashboards
    std::string section_name;            // the current section's name on the rail
    std::string_view motion = "push";
    bool one_dashboard_open = false;     // the viewer shows one dashboard flat
    std::size_t panels = 0, popped_out = 0;
    bool vsync = true;
    std::string adapter_line;
};
std::string hud_text(const HudFacts& facts);

struct DeckFrameState;
// Counts a frame of the root window into its frames-per-second sample, which closes after 0.25 s.
void sample_fps(DeckFrameState& frame, std::chrono::steady_clock::time_point now);

// Builds and publishes the window's frame between the two halves of the update (the client's
// viewer builds its own frame, its publication gate keeping an unchanged one from the renderer);
// answers whether a frame went to the renderer. It may fold more into what the update decided.
using DeckFrameBuild = std::function<bool(DeckUpdate& update)>;

// Fills `outcome` for dashboard window `window`: first the timing, the viewer and the deck sized
// to the window and stepped, what is owed (content still owed included, so that it forces the
// frame) and the stall; then `build`; last the statistics row and the outcome.
void deck_update(FrameOutcome& outcome, App& app, std::size_t window, float dt, const DeckUpdateServices& services,
                 const DeckFrameBuild& build);

}  // namespace velmar::velmar_client
