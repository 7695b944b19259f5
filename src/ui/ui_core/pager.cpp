/*
 * Steps an optional position through a count: a press arms a button, and a release over that same
 * button moves the position.
 */
#include "ui/ui_core/pager.hpp"

#include <algorithm>

namespace velmar::ui_core {

void Pager::set_count(std::size_t n) {
    count = n;
    prev.enabled = next.enabled = n > 0;
    // Shrinking the count from 10 to 4 moves position 7 to 3; an unset position stays unset.
    if (n == 0) current.reset();
    else if (current) current = std::min(*current, n - 1);
}

bool Pager::hover(Point at) {
    bool changed = false;
    for (Button* button : {&prev, &next}) {
        const bool hovered = button->enabled && button->contains(at);
        changed |= hovered != button->hovered;
        button->hovered = hovered;
    }
    return changed;
}

bool Pager::press(Point at) {
    for (Button* button : {&prev, &next}) {
        if (button->enabled && button->contains(at)) {
            button->pressed = true;
            return true;
        }
    }
    return false;
}

std::optional<PagerStep> Pager::release(Point at) {
    // Both outcomes are read before the pressed flags are cleared below; a positive count also
    // guards the modulo.
    const bool next_acts = next.pressed && next.enabled && next.contains(at) && count > 0;
    const bool prev_acts = prev.pressed && prev.enabled && prev.contains(at) && count > 0;
    prev.pressed = next.pressed = false;
    if (next_acts) {
        // From no position, forward starts at 0. With a count of 3, position 2 wraps to 0.
        current = current ? (*current + 1) % count : 0;
        return PagerStep{PagerStep::Direction::kForward, *current};
    }
    if (prev_acts) {
        // No position and position 0 both lead to the last entry.
        current = current && *current > 0 ? *current - 1 : count - 1;
        return PagerStep{PagerStep::Direction::kBack, *current};
    }
    return std::nullopt;
}

}  // namespace velmar::ui_core
