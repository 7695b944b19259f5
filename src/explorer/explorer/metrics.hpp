#pragma once
// The layout metrics the host passes to the explorer and the asset editor, one of three presets
// by the look's size setting; each part reads the ones it needs. The defaults are the middle preset.
namespace velmar::explorer {

struct ExplorerMetrics {
    float nav_row_height = 24;      // the navigator's tree rows
    float text_size = 13;           // labels, menu items, the issue list's rows
    float line_height = 18;
    float small_text_size = 11;     // the spine label, the issue list's group headings
    float small_line_height = 15;   // also the legend labels
    float title_text_size = 17;     // the graph header's title
    float title_row_height = 22;
    float card_title_size = 13;
    float card_subtitle_size = 11;
    float card_padding = 8;
    float icon_size = 16;           // card and navigator icons
    float max_corner_radius = 6;    // of the canvas style
    float card_min_width = 96;      // at most card_max_width
    float card_max_width = 240;
    float graph_header_height = 58;
    float legend_min_height = 30;
    float legend_chip_size = 18;
    float header_height = 30;       // the Issues pane's and the issue list's
    float row_height = 22;          // the issue list's rows; also the graph header's icon buttons
    float padding = 10;
    float dot_radius = 3.5f;
    float menu_row_height = 26;

    bool operator==(const ExplorerMetrics&) const = default;
};

}  // namespace velmar::explorer
