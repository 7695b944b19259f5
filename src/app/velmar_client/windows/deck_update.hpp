#pragma once
// One frame of a dashboard window (the root with its deck, or a popped-out one): the window's
// timing, the viewer and the deck sized to it and advanced, whether more frames are owed, the
// optional stall of measurement runs, the viewer's frame with the deck's snapshot and the HUD
// text, and last the comparison that keeps an unchanged frame from the renderer.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/velmar_client/windows/tool_frames.hpp"

namespace velmar::velmar_client {

class App;

struct DeckUpdateServices {
    std::function<std::chrono::steady_clock::time_point()> now;  // the steady clock when empty
    std::function<double()> clock_ms;  // the process clock
    std::function<void(std::string_view mark)> mark;  // performance marks; the perf registry when empty
    std::function<void(std::chrono::milliseconds)> sleep;  // the injected stall; sleeps when empty
    // Renderer commands: the golden read-back of a window and the deck's snapshot.
    bool golden_capture = false;
    std::function<void(std::uint64_t window)> golden_readback;
    std::function<void(std::uint64_t window)> deck_snapshot;
    // The HUD text, when the deck shows the HUD; the HUD strip paints it.
    std::function<void(const std::string& text)> hud;
    std::string adapter_line;
    bool vsync = true;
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

// Fills `outcome` for dashboard window `window`.
void deck_update(FrameOutcome& outcome, App& app, std::size_t window, float dt, const DeckUpdateServices& services);

}  // namespace velmar::velmar_client
