#pragma once
// The on-screen HUD of the root window (DASH_HUD): its text laid out in a strip over the foot of
// the stage, above the footer, recorded as one of the stage's keyed layers. The record is made
// again only when the text, the window or the footer changed. Frame thread only.
//
//   strip.set_text(hud_text(facts));
//   if (auto record = strip.record(theme, width, height, footer, scale, fonts)) layer.raster = handle.of(record);
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dashboard/dashboard/records/retained.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/painter.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::velmar_client {

class HudStrip {
public:
    static constexpr float kTextSize = 15.0f, kLineHeight = 22.0f, kMargin = 12.0f, kStripHeight = 64.0f;
    // The scene layer it is drawn in: the first after the stage's own ten, over them all.
    static constexpr std::uint8_t kLayer = 10;

    // None hides the strip.
    void set_text(std::optional<std::string> text);
    const std::optional<std::string>& text() const noexcept { return text_; }
    // The strip (0, H - 64 - F, W, 64 + F) with F the footer's height, in logical pixels.
    static ui_paint::Rect strip_rect(float width, float height, float footer);
    std::shared_ptr<dashboard::Retained> record(const ui_paint::Theme& theme, float width, float height,
                                                      float footer, float scale, ui_paint::FontSystem& fonts);

private:
    std::optional<std::string> text_;
    std::array<float, 4> keyed_{};  // width, height, footer, scale of the held record
    ui_paint::Painter painter_;
    ui_paint::Records records_;
    std::vector<ui_paint::GlyphRecord> glyphs_;
    std::shared_ptr<dashboard::Retained> record_;
    bool dirty_ = true;
};

}  // namespace velmar::velmar_client
