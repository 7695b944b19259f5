#pragma once
// A hint that shows beside the control under a resting pointer: it waits half a second once the
// pointer settles on an anchor, then shows until the anchor is left.
//
//   tooltip.set("Show properties", toggle.rect);  // on every pointer move over the control
//   tooltip.clear();                              // over nothing that has a hint
//   if (tooltip.tick(dt)) request_frame();        // while it waits
//   if (tooltip.shown()) paint at tooltip_box(tooltip.anchor, label width + pad, height, pane);
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ui_core/linear_layout.hpp"

namespace velmar::ui_core {

struct Tooltip {
    enum class State : std::uint8_t { kWaiting, kShown, kNone };
    static constexpr float kDelay = 0.5f;
    std::string text;
    Rect anchor{};
    float waited = 0.0f;
    State state = State::kNone;

    // The same anchor again changes nothing; another one takes the text and restarts the wait.
    bool set(std::string_view new_text, const Rect& new_anchor);
    // True when a shown hint went away.
    bool clear();
    // True while it is still waiting.
    bool tick(float dt);
    bool shown() const noexcept { return state == State::kShown; }
};

// Where the hint's box goes: `gap` right of the anchor when it fits inside the host, else left of
// it but never past the host's left edge; centred on the anchor vertically, kept inside the host
// (its top wins when the host is lower than the box).
Rect tooltip_box(const Rect& anchor, float width, float height, const Rect& host, float gap = 8.0f);

}  // namespace velmar::ui_core
