#pragma once
// What the App calls in the neighbours that show dashboards and tool windows and keep the
// workspace: the viewer, the deck, the hosted dashboard pane, a tool window and the persistence
// host. Each lands with its own component and is reached only through these; tests use fakes.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/frame/market_clocks.hpp"
#include "app/velmar_client/init/viewer_switches.hpp"

namespace velmar::platform {
class FontSystem;
}

namespace velmar::velmar_client {

using Fonts = std::shared_ptr<platform::FontSystem>;
struct LookCell;
using TextScale = std::array<float, 24>;

// A dashboard window's viewer.
class ViewerPort {
public:
    virtual ~ViewerPort() = default;
    virtual void set_metrics(const ViewerMetrics& metrics) = 0;
    virtual void set_text_scale(const TextScale& scale) = 0;
    virtual void relayout_text(const Fonts& fonts) = 0;
    // Keeps the index within 0..2 and answers the theme it now shows.
    virtual std::uint64_t set_theme(std::uint64_t index) = 0;
    virtual bool grid() const = 0;
    virtual void set_grid_layout() = 0;
    // Each true when what the viewer shows changed.
    virtual bool set_clocks(std::span<const ClockRow> rows) = 0;
    virtual bool set_connection_status(std::string_view text, std::string_view icon, std::uint8_t tone) = 0;
};

// The root window's stack of cards.
class DeckPort {
public:
    virtual ~DeckPort() = default;
    // Drops the glyph layouts, hands the fonts to every card, lays the cards out again and
    // marks the deck for repaint.
    virtual void relayout_fonts(const Fonts& fonts) = 0;
    // After any change of size, font or motion, with the look as it now stands.
    virtual void apply_look(const LookCell& look) = 0;
};

// A window's hosted dashboard pane with its size, font, motion and theme selectors.
class HostedPanePort {
public:
    virtual ~HostedPanePort() = default;
    virtual void select_look(std::uint64_t size, std::uint64_t font, bool reduced_motion) = 0;
    virtual void relayout_fonts(const Fonts& fonts) = 0;
    virtual void select_theme(std::uint64_t index) = 0;
};

// A satellite's tool pane (browser scene, assistant, inspector, editor, teams).
class ToolPanePort {
public:
    virtual ~ToolPanePort() = default;
    virtual void relayout_fonts(const Fonts& fonts) = 0;
};

// The workspace record's look, each field as stored.
struct WorkspaceLook {
    bool grid = false;
    std::optional<std::string> theme, size, font, motion;
};

// The persistence host as far as start-up and the look use it.
class PersistHostPort {
public:
    virtual ~PersistHostPort() = default;
    virtual WorkspaceLook workspace_look() const = 0;
    virtual void record_look(std::string_view size_word, std::string_view font_name, std::string_view motion_word) = 0;
    virtual void record_theme(std::string_view theme_name) = 0;
    // The identity labels of its dashboard service slot: (caption, text).
    virtual std::pair<std::string, std::string> principal() const = 0;
    // Its own next deadline for the frame loop's fold.
    virtual std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point now,
                                                                               std::chrono::nanoseconds period) const = 0;
    // The pending action becomes Quit: the quit flow runs from the next pump.
    virtual void request_quit() = 0;
};

}  // namespace velmar::velmar_client
