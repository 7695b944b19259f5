#include "hub/hub/metrics.hpp"

namespace velmar::hub {
namespace {

HubMetrics medium() {
    HubMetrics m;
    m.text = {TextPair{22, 28}, {20, 26}, {18, 24}, {16, 21}, {15, 21}, {14, 19}};
    m.composer_font = 14;
    m.composer_line = 20;
    m.small_font = 13;
    m.small_line = 18;
    m.tiny = {12, 17};
    m.table_style = {9, {16, 10.5f, 16, 1, 32, 8, 12, 14, 12, 26, 6, 22, 22, 14, 7, 22, 32, 6, 38, 15, 5, 13.5f,
                         19.5f, 11, 17, 10.5f, 15}};
    m.button_height = 30;
    m.button_pad_x = 14;
    m.button_row = 16;
    m.button_gap = 6;
    m.footer_pad = 8;
    m.header_height = 44;
    m.region_pad = 14;
    m.side_pad = 14;
    m.label_line = 19;
    m.composer_pad = 8;
    m.composer_max = 160;
    m.send_width = 62;
    m.send_height = 26;
    m.inset_x = 10;
    m.inset_y = 8;
    m.header_button = 24;
    m.header_button_margin = 8;
    m.mention_row = 26;
    m.input_font = 13.5f;
    m.input_line = 20;
    m.input_pad = 8;
    m.chip_size = 24;
    return m;
}

}  // namespace

// The small and large presets move the sizes a reader notices; the rest keep the medium values.
HubMetrics HubMetrics::preset(HubTextSize size) {
    HubMetrics m = medium();
    if (size == HubTextSize::kSmall) {
        m.text[0] = {20.5f, 26};
        m.composer_font = 12.5f;
        m.composer_line = 18;
        m.small_font = 11.5f;
        m.small_line = 16;
        m.table_style.values[4] = 28;
        m.header_height = 38;
        m.side_pad = 12;
        m.label_line = 17;
        m.composer_pad = 7;
        m.composer_max = 140;
        m.send_width = 54;
        m.send_height = 23;
        m.header_button = 21;
        m.mention_row = 23;
        m.inset_x = 8;
        m.inset_y = 6;
    } else if (size == HubTextSize::kLarge) {
        m.text[0] = {24, 30};
        m.composer_font = 16;
        m.composer_line = 23;
        m.small_font = 15;
        m.small_line = 21;
        m.table_style.values[4] = 38;
        m.header_height = 52;
        m.side_pad = 16;
        m.label_line = 22;
        m.composer_pad = 10;
        m.composer_max = 190;
        m.send_width = 72;
        m.send_height = 31;
        m.header_button = 28;
        m.mention_row = 30;
        m.inset_x = 12;
        m.inset_y = 10;
    }
    return m;
}

}  // namespace velmar::hub
