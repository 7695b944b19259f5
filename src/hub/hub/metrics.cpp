/*
 * Each preset is a flat run of numbers that from_numbers spreads over the named fields purely by
 * position. HubMetrics::preset picks the run for a text size and returns a fresh copy. Changing
 * the order in one place means changing it in all three presets and in from_numbers, since the
 * compiler only checks that a list is not too long.
 */
#include "hub/hub/metrics.hpp"

#include <cstddef>

namespace velmar::hub {
namespace {

// One preset in its record order: six heading-to-body pairs, the composer, label and tiny pairs;
// the table widget's flags and values; then the pane's own sizes.
struct PresetNumbers {
    std::array<float, 18> texts;
    std::uint64_t table_flags;
    std::array<float, 27> table;
    std::array<float, 22> pane;
};

// A list that is too short still compiles and leaves its last sizes at zero, so count the values
// when adding or removing one.
constexpr PresetNumbers kSmall{
    {20.5f, 26, 18.5f, 24, 16.5f, 21, 14.5f, 19, 13.5f, 19, 12.5f, 17, 12.5f, 18, 11.5f, 16, 11, 15},
    9,
    {14, 9.5f, 14, 1, 28, 7, 10, 12, 10, 23, 5, 19, 19, 12, 6, 19, 28, 5, 33, 13, 4, 12, 17, 10, 15, 9.5f, 13.5f},
    {28, 13, 15, 5, 7, 38, 12, 12, 17, 7, 140, 54, 23, 8, 6, 21, 7, 23, 12.5f, 18, 7, 21}};
constexpr PresetNumbers kMedium{
    {22, 28, 20, 26, 18, 24, 16, 21, 15, 21, 14, 19, 14, 20, 13, 18, 12, 17},
    9,
    {16, 10.5f, 16, 1, 32, 8, 12, 14, 12, 26, 6, 22, 22, 14, 7, 22, 32, 6, 38, 15, 5, 13.5f, 19.5f, 11, 17, 10.5f, 15},
    {30, 14, 16, 6, 8, 44, 14, 14, 19, 8, 160, 62, 26, 10, 8, 24, 8, 26, 13.5f, 20, 8, 24}};
constexpr PresetNumbers kLarge{
    {24, 30, 22, 28, 20, 26, 18, 23, 17, 23, 16, 21, 16, 23, 15, 21, 13.5f, 19},
    9,
    {19, 12.5f, 19, 1.5f, 38, 10, 14, 16, 14, 30, 7, 26, 26, 17, 8, 26, 38, 7, 46, 18, 6, 15.5f, 22, 12.5f, 19, 12, 17},
    {33, 16, 18, 7, 9, 52, 16, 16, 22, 10, 190, 72, 31, 12, 10, 28, 10, 30, 15.5f, 23, 10, 28}};

HubMetrics from_numbers(const PresetNumbers& n) {
    HubMetrics m;
    // Pair i sits at 2i and 2i + 1: the fifth pair of the medium preset reads texts[8] and
    // texts[9], size 15 on a line of 21. The six pairs use up indices 0 to 11, so the composer
    // starts at 12.
    for (std::size_t i = 0; i < m.text.size(); ++i) m.text[i] = TextPair{n.texts[2 * i], n.texts[2 * i + 1]};
    m.composer_font = n.texts[12];
    m.composer_line = n.texts[13];
    m.small_font = n.texts[14];
    m.small_line = n.texts[15];
    m.tiny = {n.texts[16], n.texts[17]};
    // The table values are copied whole, so their order must match what the HubTableSizes
    // accessors index: values[4], the row height, is 32 in the medium preset.
    m.table_style = {n.table_flags, n.table};
    const std::array<float, 22>& p = n.pane;
    m.button_height = p[0];
    m.button_pad_x = p[1];
    m.button_row = p[2];
    m.button_gap = p[3];
    m.footer_pad = p[4];
    m.header_height = p[5];
    m.region_pad = p[6];
    m.side_pad = p[7];
    m.label_line = p[8];
    m.composer_pad = p[9];
    m.composer_max = p[10];
    m.send_width = p[11];
    m.send_height = p[12];
    m.inset_x = p[13];
    m.inset_y = p[14];
    m.header_button = p[15];
    m.header_button_margin = p[16];
    m.mention_row = p[17];
    m.input_font = p[18];
    m.input_line = p[19];
    m.input_pad = p[20];
    m.chip_size = p[21];
    return m;
}

}  // namespace

HubMetrics HubMetrics::preset(HubTextSize size) {
    switch (size) {
        case HubTextSize::kSmall: return from_numbers(kSmall);
        case HubTextSize::kLarge: return from_numbers(kLarge);
        // Medium leaves the switch for the final return, which also serves a value outside the
        // enum.
        case HubTextSize::kMedium: break;
    }
    return from_numbers(kMedium);
}

}  // namespace velmar::hub
