#pragma once
// The hub pane's sizes in three presets picked by the look's text size. The pane starts with the
// medium one and hands parts on to its widgets.
#include <array>
#include <cstdint>

namespace velmar::hub {

struct TextPair {
    float size = 0.0f;
    float line = 0.0f;
    friend bool operator==(const TextPair&, const TextPair&) = default;
};

// The table widget sizes of the rail and the member list, in the widget's own field order.
struct HubTableSizes {
    std::uint64_t flags = 0;
    std::array<float, 27> values{};

    float row_height() const noexcept { return values[4]; }  // also the wheel step
    float icon_size() const noexcept { return values[8]; }   // the header strip's close icon
    float gap() const noexcept { return values[10]; }        // between the header strip's chips
    friend bool operator==(const HubTableSizes&, const HubTableSizes&) = default;
};

enum class HubTextSize : std::uint8_t { kSmall, kMedium, kLarge };

struct HubMetrics {
    std::array<TextPair, 6> text;  // headings down to body; the fifth titles the header strip
    float composer_font = 0, composer_line = 0;
    float small_font = 0, small_line = 0;  // every pane label
    TextPair tiny;
    HubTableSizes table_style;
    float button_height = 0, button_pad_x = 0;
    float button_row = 0, button_gap = 0;
    float footer_pad = 0;
    float header_height = 0;
    float region_pad = 0;
    float side_pad = 0;
    float label_line = 0;
    float composer_pad = 0;
    float composer_max = 0;
    float send_width = 0, send_height = 0;
    float inset_x = 0, inset_y = 0;
    float header_button = 0, header_button_margin = 0;
    float mention_row = 0;
    float input_font = 0, input_line = 0, input_pad = 0;
    float chip_size = 0;

    static HubMetrics preset(HubTextSize size);

    friend bool operator==(const HubMetrics&, const HubMetrics&) = default;
};

}  // namespace velmar::hub
