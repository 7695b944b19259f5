#pragma once
// The hub's small coded glyphs: tint dots, mail and agent tiles, run status boxes, pills and
// feed tiles. Transcript bodies ask the sink for a glyph by code; the host installs this record
// as the sink's glyph delegate, so the colours follow the look without the bodies knowing it.
//
//   TranscriptTheme glyphs = TranscriptTheme::from_palette(theme);
//   painter_sink.glyph_delegate = &glyphs;
//   sink.glyph(kFeedTile + 2, rect, {});      // in a body
#include <array>
#include <cstdint>

#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::hub_pane {

inline constexpr std::uint32_t kTintDot = 16;    // 16..21: a tint by number
inline constexpr std::uint32_t kMailTile = 32;
inline constexpr std::uint32_t kAgentTile = 40;  // 40..47
inline constexpr std::uint32_t kStatusBox = 48;  // 48 + status; 49 success, 50 danger
inline constexpr std::uint32_t kPill = 64;       // 64 + status; 65 success, 66 danger
inline constexpr std::uint32_t kFeedTile = 80;   // 80..85: a tint by number

class TranscriptTheme final : public ui_paint::GlyphDelegate {
public:
    std::array<ui_paint::Rgba, 6> tints{};
    ui_paint::Rgba box_fill, border, success_edge, danger_edge, pill_fill, success_fill, danger_fill;
    ui_paint::Rgba mail_fill, mail_ink, agent_fill, agent_ink, on_tint;
    float box_radius = 2.0f;

    static TranscriptTheme from_palette(const ui_paint::Theme& theme);
    // `colour` is unused: every glyph takes its colours from the record.
    void paint_glyph(ui_paint::PaintSink& sink, std::uint32_t code, const ui_paint::Rect& rect,
                     ui_paint::Rgba colour) override;
};

}  // namespace velmar::hub_pane
