#pragma once
// The header band over a panel on the ring as a record: the bar and the dashboard's caption, in
// band pixels (the stage's width, 60 px high; the lower 12 px lie behind the panel's top edge,
// so the bar and the text keep to the upper 48). The renderer draws it through the band's pose.
#include <string_view>

#include "dashboard/dashboard_view/records/retained.hpp"

namespace velmar::dashboard_view {

inline constexpr float kBandRecordHeight = 60.0f;
inline constexpr float kBandBarHeight = 48.0f;
inline constexpr int kBandStations = 48;  // the panel mesh's columns

struct CaptionLook {
    ui_paint::Linear bar{0.030f, 0.034f, 0.044f, 1.0f};
    std::uint32_t text = 0xFFD8DCE2;
    float text_size = 26.0f;
};

// Writes the band into `record`, whose lists the caller's pool has emptied (`RetainedPool::writable`),
// and moves its generation on.
void caption_record(Retained& record, std::string_view caption, float width, ui_paint::FontSystem& fonts,
                    const CaptionLook& look = {});

}  // namespace velmar::dashboard_view
