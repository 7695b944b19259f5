/*
 * The three density presets are built here and compared field by field. for_density fills a whole
 * Look from constants, and same_look joins the partial eq_ comparisons with direct ones on the
 * remaining fields to decide whether a pane may keep what it has.
 */
#include "feeds/wire/look.hpp"

#include <algorithm>

namespace velmar::wire {
namespace {

// Exact float comparison on purpose: a NaN makes a look differ from every other.
template <std::size_t N>
bool same_floats(const std::array<float, N>& a, const std::array<float, N>& b) {
    return std::ranges::equal(a, b, [](float x, float y) { return x == y; });
}

}  // namespace

Look Look::for_density(std::uint64_t density) {
    Look look;
    // Clamping first lets the default branch serve 2 and everything above: a density of 7 becomes
    // 2, and the stored density is then 2 as well. No branch sets heading_weight, so it keeps its
    // default of 600.
    switch (std::min<std::uint64_t>(density, 2)) {
        case 0:
            look.head = {24, 11, 14, 8, 11, 18, 4};
            look.body_size = 12, look.body_line = 16, look.small_size = 10, look.small_line = 13;
            look.space = {2, 3, 5, 7, 11, 14};
            look.type_scale = {{{20.5f, 26}, {18.5f, 24}, {16.5f, 21}, {14.5f, 19}, {13.5f, 19}, {12.5f, 17},
                                {12.5f, 18}, {11.5f, 16}, {11, 15}}};
            look.density = 0;
            // The named accessors read this array by position, so the order matters: here
            // row_height is 28, list_width 560, control_height 26, icon_size 12 and
            // menu_item_height 24.
            look.tail = {28, 18, 32, 560, 26, 9, 3, 2, 460, 12, 24, 96};
            break;
        case 1:
            look.head = {28, 12, 16, 10, 12, 20, 5};
            look.body_size = 13, look.body_line = 18, look.small_size = 11, look.small_line = 14;
            look.space = {2, 4, 6, 8, 12, 16};
            look.type_scale = {{{22, 28}, {20, 26}, {18, 24}, {16, 21}, {15, 21}, {14, 19}, {14, 20}, {13, 18}, {12, 17}}};
            look.density = 1;
            look.tail = {32, 22, 36, 620, 28, 9, 3, 2, 520, 14, 26, 110};
            break;
        default:
            look.head = {32, 13, 18, 12, 13, 22, 6};
            look.body_size = 14, look.body_line = 20, look.small_size = 12, look.small_line = 16;
            look.space = {2, 5, 7, 9, 14, 18};
            look.type_scale = {{{24, 30}, {22, 28}, {20, 26}, {18, 23}, {17, 23}, {16, 21}, {16, 23}, {15, 21},
                                {13.5f, 19}}};
            look.density = 2;
            look.tail = {36, 26, 40, 680, 30, 10, 4, 2, 580, 16, 28, 124};
            break;
    }
    return look;
}

bool Look::eq_head(const Look& a, const Look& b) {
    return same_floats(a.head, b.head) && a.heading_weight == b.heading_weight;
}

bool Look::eq_type(const Look& a, const Look& b) { return same_floats(a.space, b.space); }

bool Look::eq_inks(const Look& a, const Look& b) {
    return std::ranges::equal(a.type_scale, b.type_scale, [](const auto& x, const auto& y) {
        return x.first == y.first && x.second == y.second;
    });
}

// A field added to Look must also be compared here or in one of the eq_ helpers; otherwise a
// change in that field alone leaves panes on their old look.
bool same_look(const Look& a, const Look& b) {
    return same_floats(a.tail, b.tail) && a.body_size == b.body_size && a.body_line == b.body_line &&
           a.small_size == b.small_size && a.small_line == b.small_line && Look::eq_head(a, b) &&
           Look::eq_type(a, b) && Look::eq_inks(a, b) && a.density == b.density;
}

}  // namespace velmar::wire
