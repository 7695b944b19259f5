#pragma once
// The density look a host hands to its panes: sizes, line heights, spacing steps and list
// metrics of one of three densities. A pane adopts a new look only when it differs, because
// adopting one re-shapes text and rebuilds layouts; floats compare exactly, so a NaN is never
// equal and 0 equals -0.
//
//   if (!same_look(held_, look)) { held_ = look; restyle(); }
#include <array>
#include <cstdint>
#include <utility>

namespace velmar::wire {

struct Look {
    std::array<float, 7> head{};  // [0] the table header row's height; the rest as the panes use them
    std::uint16_t heading_weight = 600;
    float body_size = 0, body_line = 0;
    float small_size = 0, small_line = 0;
    std::array<float, 6> space{};
    std::array<std::pair<float, float>, 9> type_scale{};  // (size, line height)
    std::uint64_t density = 1;
    std::array<float, 12> tail{};  // list metrics; the named ones below

    float header_height() const { return head[0]; }
    float row_height() const { return tail[0]; }  // table rows and one wheel line
    float list_width() const { return tail[3]; }  // initial width of a list side
    float control_height() const { return tail[4]; }
    float icon_size() const { return tail[9]; }
    float menu_item_height() const { return tail[10]; }

    // Density 0, 1 or 2; anything above 2 is 2. Panes start with density 1 until a host sends one.
    static Look for_density(std::uint64_t density);

    static bool eq_head(const Look& a, const Look& b);  // the head floats and the heading weight
    static bool eq_type(const Look& a, const Look& b);  // the spacing steps
    static bool eq_inks(const Look& a, const Look& b);  // the type scale
};

// Every field the panes lay out from; a pane keeps its look when this holds.
bool same_look(const Look& a, const Look& b);

// What a split of `extent` leaves its first side at most: the extent less the divider.
inline float split_remaining(float extent, float divider) { return extent - divider; }

}  // namespace velmar::wire
