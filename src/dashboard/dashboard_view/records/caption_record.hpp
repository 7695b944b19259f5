#pragma once
// The dashboard's caption on the header band over a panel on the ring, as a record in band pixels
// (the stage's width, 60 px high; the lower 12 px lie behind the panel's top edge, so the text
// keeps to the upper 48). The bar under it is the renderer's band quad, in the scene's card
// colour; the record holds the text alone and is drawn through the band's pose.
#include <cstdint>
#include <string_view>

#include "dashboard/dashboard_view/records/retained.hpp"

namespace velmar::dashboard_view {

inline constexpr float kBandRecordHeight = 60.0f;
inline constexpr float kBandBarHeight = 48.0f;

// `text` is the caption colour, 0xAARRGGBB: the first panel's dock colour, or the palette's text
// colour without panels.
struct CaptionLook {
    std::uint32_t text = 0xFF2A2F38;
    float text_size = 26.0f;
};

// Writes the band into `record`, whose lists the caller's pool has emptied (`RetainedPool::writable`),
// and moves its generation on.
void caption_record(Retained& record, std::string_view caption, float width, ui_paint::FontSystem& fonts,
                    const CaptionLook& look = {});

// The ghost pane's "New dashboard" label: 44 px text at weight 1 in a record `width` wide (the
// label's measured width and a little air) and 60 px high, which the renderer stands under the
// ghost pane. `colour` is 0xAARRGGBB.
inline constexpr std::string_view kNewDashboardText = "New dashboard";
inline constexpr float kNewDashboardSize = 44.0f, kNewDashboardLine = 54.0f, kNewDashboardHeight = 60.0f;
inline constexpr std::uint16_t kNewDashboardWeight = 1;
void new_dashboard_record(Retained& record, float width, std::uint32_t colour, ui_paint::FontSystem& fonts);

}  // namespace velmar::dashboard_view
