#pragma once
// Which whole rows of a list show in a viewport that fits `capacity` of them: the access views
// scroll by whole rows, so a row is either shown with all its parts pressable or not at all.
//
//   window.fit(rows.size(), fits, selected);        // each layout
//   for (std::size_t row = window.first; row < window.end(); ++row) ...
//   if (window.scroll_lines(delta)) repaint();      // a wheel step
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace velmar::access_pane {

struct RowWindow {
    std::size_t first = 0, capacity = 0, count = 0;
    std::optional<std::size_t> followed;  // the selected row the window last moved to

    // Clamps to the rows there are and brings a newly selected row into view.
    void fit(std::size_t rows, std::size_t fits, std::optional<std::size_t> selected = std::nullopt) {
        count = rows;
        capacity = fits;
        if (selected != followed) {
            followed = selected;
            if (selected && *selected < first) first = *selected;
            if (selected && fits > 0 && *selected >= first + fits) first = *selected + 1 - fits;
        }
        first = std::min(first, last_first());
    }
    std::size_t end() const { return std::min(count, first + capacity); }
    std::size_t last_first() const { return count > capacity ? count - capacity : 0; }

    // Three rows a wheel line, `delta` positive away from the user; true when it moved. A touchpad
    // sends small fractions of a line: what a step leaves short of a whole row is kept for the
    // next, so a slow scroll adds up instead of rounding away.
    bool scroll_lines(float delta) {
        pending_rows += -3.0f * delta;
        const auto step = static_cast<std::ptrdiff_t>(std::lround(pending_rows));
        pending_rows -= static_cast<float>(step);
        const std::ptrdiff_t wanted = static_cast<std::ptrdiff_t>(first) + step;
        const auto last = static_cast<std::ptrdiff_t>(last_first());
        const auto moved = std::clamp<std::ptrdiff_t>(wanted, 0, last);
        // Nothing is owed past either end: scrolling back from there moves at once.
        if (moved != wanted || (moved == 0 && pending_rows < 0.0f) || (moved == last && pending_rows > 0.0f))
            pending_rows = 0.0f;
        if (static_cast<std::size_t>(moved) == first) return false;
        first = static_cast<std::size_t>(moved);
        return true;
    }

    float pending_rows = 0.0f;  // the part of a row the wheel has moved but the window has not
};

}  // namespace velmar::access_pane
