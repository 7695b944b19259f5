#pragma once
// The docked browser: the last dashboard listing as plain text lines in a panel on the ring, a
// prototype beside the browser drawer. The persistence host builds its lines; the viewer shows
// them as one tab.
//
//   DockedBrowserText text = DockedBrowser::show(collect_visibility_rows(listing), text_colour);
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velmar::dashboard_persist {
struct DashboardSummary;
}

namespace velmar::velmar_client {

struct DockedLine {
    std::string text;
    float size = 11.0f;
    float line_height = 18.0f;
    std::uint32_t colour = 0;  // 0xAARRGGBB
};

// What the docked browser shows: its lines, each with its own size and colour, and the height of
// every line.
struct DockedBrowserText {
    std::vector<DockedLine> labels;
    float line_height = 18.0f;
};

struct DockedBrowser {
    // A heading, a hint while there is no listing, then each row's dashboard name and detail line.
    // Secondary lines take the colour with alpha 0xAA.
    static DockedBrowserText show(const std::vector<std::pair<std::string, std::string>>& rows, std::uint32_t colour);
};

// Each listed dashboard as (name, "owner — vN — public|private — YYYY-MM-DD hh:mm"), in listing
// order; the owner's id stands in for an empty display name.
std::vector<std::pair<std::string, std::string>> collect_visibility_rows(
    std::span<const dashboard_persist::DashboardSummary> listing);

}  // namespace velmar::velmar_client
